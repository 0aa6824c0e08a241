/*
 * Edits the measurement settings held in globals: single block or repeat, block or continuous
 * mode, trigger source, time or frequency domain, multi mainframe, block size and span. The
 * constructor leaves the controls unset; load_Meas_Form copies the globals into them.
 * doneBtn_Click reads the controls back, keeps only block sizes and spans in range, writes the
 * globals and returns to the main form, while Cancel returns without writing. Form_Resize places
 * the group boxes in two columns sized from the window and caption widths, then places the radio
 * buttons inside them; buttons that share a group box exclude each other.
 */
#include "pages/MeasFrm.h"

#include <algorithm>
#include <optional>

#include "core/dialogs.h"
#include "core/global.h"
#include "core/number_text.h"
#include "core/windows.h"
#include "display/page_layout.h"

namespace {

// Spans the module can take lie strictly between these.
constexpr double span_floor = 0.0;
// A span is kept only if it is above 0 and below 76801: 76800 is taken, while 0 or 76801 leaves
// the old span.
constexpr double span_ceiling = 76801.0;

// Shown by OK when Repeat and Multi Mainframe are both chosen; OK then stores single block
// instead.
constexpr const char* repeat_notice =
    "Soft Front Panel does not support repeat and multi mainframe.\r\n"
    "\r\n"
    "This is a limitation of this example program, not the Plug&Play library\r\n"
    "\r\n"
    "Repeat has been turned off";

}  // namespace

MeasFrm::MeasFrm() : Form(QStringLiteral("Measurement Control")) {
    auto frame = [this](const char* caption) { return new QGroupBox(QString::fromUtf8(caption), this); };
    auto option = [](QGroupBox* in, const char* caption) {
        return new QRadioButton(QString::fromUtf8(caption), in);
    };
    mmcheck = new QCheckBox(QStringLiteral("Multi Mainframe"), this);
    mmcheck->adjustSize();
    DomFrm = frame("Domain");
    FreqBtn = option(DomFrm, "Frequency");
    TimeBtn = option(DomFrm, "Time");
    // The domain buttons' left, which the layout keeps.
    twips::set_left(FreqBtn, 240);
    twips::set_left(TimeBtn, 240);
    SpanFrame = frame("Freq Span");
    SpanTxt = new QLineEdit(SpanFrame);
    BlocksizeFrame = frame("Blocksize");
    BlocksizeTxt = new QLineEdit(BlocksizeFrame);
    TrigFrame = frame("Trigger");
    SourceBtn = option(TrigFrame, "Source");
    InputBtn = option(TrigFrame, "Input");
    ManualBtn = option(TrigFrame, "Manual");
    AutoBtn = option(TrigFrame, "Auto");
    ModeFrame = frame("Mode");
    ContBtn = option(ModeFrame, "Continous");
    BlockBtn = option(ModeFrame, "Block ");
    MeasFrame = frame("Meas ");
    RepeatBtn = option(MeasFrame, "Repeat");
    SingleBtn = option(MeasFrame, "Single Block");
    cancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    doneBtn = new QPushButton(QStringLiteral("OK"), this);
    connect(doneBtn, &QPushButton::clicked, this, &MeasFrm::doneBtn_Click);
    connect(cancelBtn, &QPushButton::clicked, this, &MeasFrm::cancelBtn_Click);
    set_page_keys(doneBtn, [this] { cancelBtn_Click(); });
    // Tab runs top to bottom through the Meas, Mode and Trigger buttons, then the span and block
    // size fields, the domain buttons, the check box, OK and Cancel.
    set_tab_chain({SingleBtn, RepeatBtn, BlockBtn, ContBtn, AutoBtn, ManualBtn, InputBtn, SourceBtn, SpanTxt,
                   BlocksizeTxt, TimeBtn, FreqBtn, mmcheck, doneBtn, cancelBtn});
}

void MeasFrm::load_Meas_Form() {
    using namespace global;
    (single_block == flag_true ? SingleBtn : RepeatBtn)->setChecked(true);
    (block_mode == flag_true ? BlockBtn : ContBtn)->setChecked(true);
    // Codes 0 to 3 pick Auto, Manual, Input and Source; any other value checks none of them and
    // leaves the earlier choice showing.
    switch (trigger_source) {
        case 0:
            AutoBtn->setChecked(true);
            break;
        case 1:
            ManualBtn->setChecked(true);
            break;
        case 2:
            InputBtn->setChecked(true);
            break;
        case 3:
            SourceBtn->setChecked(true);
            break;
        default:
            break;
    }
    // A domain other than 0 or 1 leaves both buttons as they were.
    if (domain == 0)
        TimeBtn->setChecked(true);
    if (domain == 1)
        FreqBtn->setChecked(true);
    mmcheck->setChecked(multi_mainframe != 0);
    BlocksizeTxt->setText(QString::fromStdString(numtext::str(blocksize)));
    SpanTxt->setText(QString::fromStdString(numtext::str(span)));
}

void MeasFrm::doneBtn_Click() {
    using namespace global;
    // Each flag follows one button of its pair, so with neither button checked it comes out false.
    single_block = SingleBtn->isChecked() ? flag_true : flag_false;
    block_mode = BlockBtn->isChecked() ? flag_true : flag_false;
    multi_mainframe = mmcheck->isChecked() ? 1 : 0;
    // After the notice, Repeat with Multi Mainframe is overridden by forcing single block; the
    // buttons are left as they are, since the page is left below.
    if (single_block == flag_false && multi_mainframe == 1) {
        dialogs::notice(repeat_notice);
        single_block = flag_true;
    }
    // If no trigger button is checked, trigger_source keeps its value.
    if (AutoBtn->isChecked()) {
        trigger_source = 0;
    } else if (ManualBtn->isChecked()) {
        trigger_source = 1;
    } else if (InputBtn->isChecked()) {
        trigger_source = 2;
    } else if (SourceBtn->isChecked()) {
        trigger_source = 3;
    }
    // A block size beyond 32 bits is no size the module can take: the old one stays, as for
    // any other size that is refused.
    std::optional<int32_t> size = numtext::to_int32(numtext::val(BlocksizeTxt->text().toStdString()));
    // Only a positive size is stored: 1024 is taken, while 0 or -8 leaves blocksize as it was.
    if (size && *size > 0)
        blocksize = *size;
    const double new_span = numtext::val(SpanTxt->text().toStdString());
    if (new_span > span_floor && new_span < span_ceiling)
        span = new_span;
    // Anything but Time being checked stores 1, the code load_Meas_Form shows as Frequency.
    domain = TimeBtn->isChecked() ? 0 : 1;
    switch_page(*this, forms::main_form());
}

// Leaves every global as it was.
void MeasFrm::cancelBtn_Click() {
    switch_page(*this, forms::main_form());
}

void MeasFrm::Form_Resize() {
    const double w = ScaleWidth();
    const double h = ScaleHeight();
    constexpr double scale_left = 0;

    // Domain is sized to its own longest caption, and the other five frames copy the Meas frame's
    // width, so that width must be set first.
    twips::set_width(DomFrm, 2 * TextWidth(QStringLiteral("Frequency")));
    twips::set_width(MeasFrame, 2 * TextWidth(QStringLiteral("Continous")));
    for (QGroupBox* f : {ModeFrame, TrigFrame, BlocksizeFrame, SpanFrame})
        twips::set_width(f, twips::width(MeasFrame));

    twips::set_left(MeasFrame, scale_left + w / 10);
    twips::set_left(ModeFrame, twips::left(MeasFrame));
    twips::set_left(TrigFrame, twips::left(MeasFrame));

    // The right column starts half a frame width past the left column's right edge: a frame 1200
    // twips wide at left 800 puts it at 2600.
    twips::set_left(BlocksizeFrame, twips::left(MeasFrame) + 1.5 * twips::width(MeasFrame));
    twips::set_left(SpanFrame, twips::left(BlocksizeFrame));
    twips::set_left(DomFrm, twips::left(BlocksizeFrame));

    // Heights and tops are in fourteenths of the scale height: Meas and Span cover 1 to 3, Mode
    // and Blocksize 4 to 6, Trigger 7 to 11 and Domain 7 to 9.
    twips::set_height(MeasFrame, 2 * h / 14);
    twips::set_height(ModeFrame, 2 * h / 14);
    twips::set_height(TrigFrame, 4 * h / 14);
    twips::set_height(BlocksizeFrame, 2 * h / 14);
    twips::set_height(SpanFrame, twips::height(BlocksizeFrame));
    twips::set_height(DomFrm, 2 * h / 14);

    twips::set_top(MeasFrame, h / 14);
    twips::set_top(ModeFrame, 4 * h / 14);
    twips::set_top(TrigFrame, 7 * h / 14);
    twips::set_top(DomFrm, twips::top(TrigFrame));
    twips::set_top(BlocksizeFrame, twips::top(ModeFrame));
    twips::set_top(SpanFrame, twips::top(MeasFrame));

    // Option tops are measured inside the group box each button belongs to.
    auto place = [this](QRadioButton* option, double top) {
        twips::set_top(option, top);
        size_option_button(*this, option);
        // The fixed allowance for the indicator is narrower than this style's indicator and gap;
        // never cut the caption short.
        option->resize(std::max(option->width(), option->sizeHint().width()), option->height());
    };
    const double meas_h = twips::height(MeasFrame);
    // Two options stand at a third and two thirds of the frame height, and four at fifths: a
    // Trigger frame 2000 twips high puts them at 400, 800, 1200 and 1600.
    place(SingleBtn, meas_h / 3);
    place(RepeatBtn, 2 * meas_h / 3);
    const double mode_h = twips::height(ModeFrame);
    place(BlockBtn, mode_h / 3);
    place(ContBtn, 2 * mode_h / 3);
    const double trig_h = twips::height(TrigFrame);
    place(AutoBtn, trig_h / 5);
    place(ManualBtn, 2 * trig_h / 5);
    place(InputBtn, 3 * trig_h / 5);
    place(SourceBtn, 4 * trig_h / 5);
    for (QRadioButton* option :
         {SingleBtn, RepeatBtn, BlockBtn, ContBtn, AutoBtn, ManualBtn, InputBtn, SourceBtn})
        twips::set_left(option, 90);
    // The domain buttons keep their left.
    const double dom_h = twips::height(DomFrm);
    place(TimeBtn, dom_h / 3);
    place(FreqBtn, 2 * dom_h / 3);

    // Both boxes are inset 50 twips on each side and start halfway down; the Span frame shares the
    // Blocksize frame's width and height, so one size fits both.
    for (QLineEdit* box : {BlocksizeTxt, SpanTxt}) {
        twips::set_width(box, twips::width(BlocksizeFrame) - 100);
        twips::set_left(box, 50);
        twips::set_height(box, TextHeight(QStringLiteral("12342")) + 20);
        twips::set_top(box, twips::height(BlocksizeFrame) / 2);
    }

    // The check box sits halfway between the bottoms of Trigger and Domain: with a height of 7000,
    // these are 5500 and 4500, so its top is 5000.
    twips::set_top(
        mmcheck,
        (twips::top(TrigFrame) + twips::height(TrigFrame) + twips::top(DomFrm) + twips::height(DomFrm)) / 2);
    twips::set_left(mmcheck, twips::left(DomFrm));

    place_ok_cancel(*this, doneBtn, cancelBtn);
}
