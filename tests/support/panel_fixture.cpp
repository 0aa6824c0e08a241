/*
 * Implements the PanelTest fixture. SetUp clears every form, resets the simulator and the panel
 * globals, and installs a dialog responder that logs each message and answers questions from the
 * queued answers. TearDown destroys the forms and removes the responder. The helpers drive widgets
 * through QTest and read back the simulator's call log.
 */
#include "panel_fixture.h"

#include <QTest>
#include <algorithm>

#include "core/global.h"
#include "core/windows.h"

void PanelTest::SetUp() {
    forms::destroy_all();
    use_system(sim::default_system());
    // Notices always get ok and never use up a queued answer; questions take the next queued
    // answer, or yes once the queue is empty.
    dialogs::set_responder([this](dialogs::Kind kind, const std::string& text) {
        messages.push_back({kind, text});
        if (kind == dialogs::Kind::notice)
            return dialogs::Answer::ok;
        if (answers_.empty())
            return dialogs::Answer::yes;
        dialogs::Answer a = answers_.front();
        answers_.pop_front();
        return a;
    });
}

void PanelTest::TearDown() {
    forms::destroy_all();
    dialogs::clear_responder();
}

void PanelTest::use_system(const std::vector<sim::ModuleConfig>& modules) {
    using namespace global;
    sim::reset(modules);
    set_defaults();
    interface_name.clear();
    driver_revision.clear();
    module_count = num_inputs = num_sources = num_tachs = 0;
    for (auto* list : {&module_address, &module_inputs, &module_sources, &module_tachs})
        list->clear();
    module_use.clear();
    module_memory.clear();
    // Each id list is left holding a single 0 rather than being empty.
    for (auto* ids : {&input_ids, &source_ids, &tach_ids, &all_ids})
        ids->assign(1, 0);
}

void PanelTest::type(QLineEdit* box, const char* text) {
    box->selectAll();
    // keyClicks with an empty text types nothing, so Delete is what clears the selected text.
    if (*text == '\0')
        QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, QString::fromUtf8(text));
}

void PanelTest::click(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
}

Texts PanelTest::items(const QComboBox* box) {
    Texts out;
    for (int i = 0; i < box->count(); ++i)
        out.push_back(box->itemText(i).toStdString());
    return out;
}

Texts PanelTest::calls(std::initializer_list<std::string> prefixes) {
    Texts out;
    for (const sim::Call& c : sim::call_log()) {
        // substr(8) strips the eight-character "ost7720_" prefix; a name shorter than eight
        // characters throws std::out_of_range.
        const std::string name = c.name.substr(8);
        if (std::none_of(prefixes.begin(), prefixes.end(),
                         [&](const std::string& p) { return name.starts_with(p); }))
            continue;
        // Argument 0 must be the session. It is checked but left out of the formatted line, so
        // setRange with args {"3","1","5"} becomes "setRange(1, 5)".
        EXPECT_EQ(c.args.at(0), std::to_string(global::session)) << c.line();
        std::string line = name + "(";
        for (size_t i = 1; i < c.args.size(); ++i)
            line += (i > 1 ? ", " : "") + c.args[i];
        out.push_back(line + ")");
    }
    return out;
}

int PanelTest::count(const std::string& name) {
    const auto& log = sim::call_log();
    return static_cast<int>(std::count_if(log.begin(), log.end(),
                                          [&](const sim::Call& c) { return c.name == "ost7720_" + name; }));
}

Texts PanelTest::notices() const {
    Texts out;
    for (const Message& m : messages)
        if (m.kind == dialogs::Kind::notice)
            out.push_back(m.text);
    return out;
}
