/*
 * Lets the user choose, for each of four traces, an input channel (or OFF) and an output file
 * name, and stores these in the globals when OK is pressed. The confirmed channel texts are kept
 * in trace_choice, which Form_Load seeds with "1" and three "OFF". Form_Resize lays out the grid
 * and refills every box from trace_choice and global::trace_file. OK writes trace_choice,
 * global::trace_channel and global::trace_file, then returns to the main form; Cancel returns
 * without writing anything.
 */
#include "pages/DispFrm.h"

#include <QCompleter>
#include <optional>

#include "core/global.h"
#include "core/number_text.h"
#include "core/windows.h"
#include "display/page_layout.h"

namespace {

// The channel a box's text selects: "OFF" (exactly) and text without a number give 0, the trace
// off. A number too large for a channel id also turns the trace off rather than wrapping round
// to some other channel.
int32_t channel_of(const std::string& text) {
    if (text == "OFF")
        return 0;
    std::optional<int32_t> channel = numtext::to_int32(numtext::val(text));
    return channel.value_or(0);
}

}  // namespace

DispFrm::DispFrm() : Form(QStringLiteral("Display Controls")) {
    auto label = [this](const QString& caption) {
        auto* l = new QLabel(caption, this);
        l->adjustSize();
        return l;
    };
    Label2 = label(QStringLiteral("Trace"));
    Label3 = label(QStringLiteral("Input Channel"));
    Label4 = label(QStringLiteral("Output File"));
    for (int i = 0; i < 4; ++i) {
        Label1[i] = label(QStringLiteral("Trace #%1").arg(i + 1));
        auto* box = new QComboBox(this);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        // Choices are compared letter case included, so completion must not turn "off" into "OFF".
        box->completer()->setCaseSensitivity(Qt::CaseSensitive);
        // Wide enough for "OFF" and a four-digit channel beside the drop-down arrow.
        box->setMinimumContentsLength(5);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->resize(box->sizeHint());
        box->setEditText(i == 0 ? QStringLiteral("TrcChanCmbo") : QStringLiteral("OFF"));
        TrcChanCmbo[i] = box;
        Text1[i] = new QLineEdit(this);
    }
    doneBtn = new QPushButton(QStringLiteral("OK"), this);
    cancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    connect(doneBtn, &QPushButton::clicked, this, &DispFrm::doneBtn_Click);
    connect(cancelBtn, &QPushButton::clicked, this, &DispFrm::cancelBtn_Click);
    set_page_keys(doneBtn, [this] { cancelBtn_Click(); });
    // Tab moves down the four channel boxes, then down the four file fields, then to OK and
    // Cancel.
    set_tab_chain({TrcChanCmbo[0], TrcChanCmbo[1], TrcChanCmbo[2], TrcChanCmbo[3], Text1[0], Text1[1],
                   Text1[2], Text1[3], doneBtn, cancelBtn});
    // Seeds trace_choice, which each Form_Resize then copies into the boxes.
    Form_Load();
}

void DispFrm::Form_Load() {
    trace_choice[0] = "1";
    trace_choice[1] = trace_choice[2] = trace_choice[3] = "OFF";
}

void DispFrm::Form_Resize() {
    // The page is cut into 7 rows and 8 columns: headings go on row 1 and traces on rows 2 to 5,
    // with labels at column 1, channels at 3 and files at 5. A width of 8000 twips gives columns
    // 1000 wide, so each file field spans 5000 to 7950.
    const double rh = ScaleHeight() / 7;
    const double cw = ScaleWidth() / 8;
    for (size_t i = 0; i < 4; ++i) {
        twips::set_left(Label1[i], cw);
        twips::set_top(Label1[i], static_cast<double>(i + 2) * rh);
        twips::set_height(Label1[i], TextHeight(QStringLiteral("test")));
        twips::set_width(Label1[i], TextWidth(Label1[i]->text()));

        twips::set_top(TrcChanCmbo[i], twips::top(Label1[i]));
        twips::set_left(TrcChanCmbo[i], 3 * cw);
        // Every box takes the width of the first, which the constructor sized for five characters.
        twips::set_width(TrcChanCmbo[i], twips::width(TrcChanCmbo[0]));

        twips::set_top(Text1[i], twips::top(Label1[i]));
        twips::set_left(Text1[i], 5 * cw);
        twips::set_height(Text1[i], TextHeight(QStringLiteral("W")) + 100);
        twips::set_width(Text1[i], 3 * cw - 50);
        Text1[i]->setText(QString::fromStdString(global::trace_file[i]));

        // Each resize rebuilds the list and resets the box to the confirmed choice, so any text
        // typed but not yet confirmed with OK is replaced.
        TrcChanCmbo[i]->clear();
        TrcChanCmbo[i]->addItem(QStringLiteral("OFF"));
        TrcChanCmbo[i]->setEditText(QString::fromStdString(trace_choice[i]));
    }
    // The numbers are added only after all four lists are cleared, so each box holds OFF followed
    // by 1 to num_inputs; with no inputs, only OFF.
    for (int32_t k = 1; k <= global::num_inputs; ++k) {
        const QString number = QString::fromStdString(numtext::text(k));
        for (QComboBox* box : TrcChanCmbo)
            box->addItem(number);
    }
    for (QLabel* heading : {Label2, Label3, Label4})
        twips::set_top(heading, rh);
    twips::set_left(Label2, cw);
    twips::set_left(Label3, 3 * cw);
    twips::set_left(Label4, 5 * cw);
    place_ok_cancel(*this, doneBtn, cancelBtn);
}

void DispFrm::doneBtn_Click() {
    for (size_t i = 0; i < 4; ++i) {
        // The text is kept exactly as typed for the next resize, while the global gets its number
        // from channel_of: "3" gives 3 and "OFF" gives 0.
        trace_choice[i] = TrcChanCmbo[i]->currentText().toStdString();
        global::trace_channel[i] = channel_of(trace_choice[i]);
        global::trace_file[i] = Text1[i]->text().toStdString();
    }
    switch_page(*this, forms::main_form());
}

void DispFrm::cancelBtn_Click() {
    // Leaves trace_choice and the globals unchanged, so the next resize shows the last confirmed
    // values again.
    switch_page(*this, forms::main_form());
}
