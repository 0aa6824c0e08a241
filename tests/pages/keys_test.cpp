// Keys: Tab follows each page's grid, Enter is OK, Esc and closing a page are Cancel, Alt opens pages.
#include <QRadioButton>
#include <algorithm>
#include <set>
#include <tuple>

#include "page_fixture.h"

namespace {

struct Page {
    const char* caption;  // of the main window's button that opens the page
    QPushButton* MainFrm::*button;
    Form& (*form)();
    QWidget* (*edit)();  // changes a setting, returns the control to press keys on
    bool (*stored)();    // whether that change reached the panel or the module
};

template <class F>
Form& get() {
    return forms::get<F>();
}

// Where a control stands on its page: the column of the frame or field holding it, then down.
std::tuple<int, int, int> place(QWidget* w, QWidget* window) {
    QWidget* outer = w;
    while (outer->parentWidget() != window)
        outer = outer->parentWidget();
    return {outer->x(), outer->y(), w->y()};
}

// Every control Tab should reach: enabled, shown, editable, and of each option group the checked one.
std::set<QWidget*> expected_stops(Form& f) {
    std::set<QWidget*> out;
    for (QWidget* w : f.findChildren<QWidget*>()) {
        auto* box = qobject_cast<QLineEdit*>(w);
        auto* option = qobject_cast<QRadioButton*>(w);
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QTextEdit*>(w) || (box && !box->isReadOnly() && !box->focusProxy());
        if (control && w->isEnabled() && w->isVisibleTo(&f) && !(option && !option->isChecked()))
            out.insert(w);
    }
    return out;
}

class KeysTest : public PageTest {
  protected:
    template <class Box>
    static QWidget* typed(Box* box, const char* text) {
        type(box, text);
        return box;
    }
    Form& open(const Page& p) {
        (main().*p.button)->click();
        return p.form();
    }
    // clang-format off
    const std::vector<Page> pages = {
        {"Meas", &MainFrm::MeasBtn, get<MeasFrm>, [] { return typed(forms::get<MeasFrm>().BlocksizeTxt, "2048"); },
         [] { return global::blocksize == 2048; }},
        {"Display", &MainFrm::DispBtn, get<DispFrm>, [] { return typed(forms::get<DispFrm>().TrcChanCmbo[1], "3"); },
         [] { return global::trace_channel[1] == 3; }},
        {"Input", &MainFrm::InpBtn, get<InputFrm>, [] { return typed(forms::get<InputFrm>().RangeTxt, "5"); },
         [] { return count("setRange") == 1; }},
        {"Source", &MainFrm::SrcBtn, get<SrcFrm>, [] { return typed(forms::get<SrcFrm>().FreqTxt, "200"); },
         [] { return count("setSineFreq") > 0; }},
        {"VXI", &MainFrm::VxiBtn, get<VxiFrm>, []() -> QWidget* { QCheckBox* use = forms::get<VxiFrm>().UseCkbx[1]; click(use); return use; },
         [] { return global::module_use[0] == global::flag_false; }}};
    // clang-format on
};

TEST_F(KeysTest, TabVisitsEachControlOnceColumnByColumnThenOkAndCancel) {
    // Repeat, Continuous, Manual and Frequency: none is the first button of its group.
    global::single_block = global::flag_false;
    global::block_mode = global::flag_false;
    global::trigger_source = 1;
    global::domain = 1;
    for (const Page& p : pages) {
        Form& f = open(p);
        std::vector<QWidget*> visited{f.focusWidget()};
        for (int i = 0; i < 40; ++i) {
            QTest::keyPress(f.focusWidget(), Qt::Key_Tab);
            if (f.focusWidget() == visited.front())
                break;
            visited.push_back(f.focusWidget());
        }
        EXPECT_EQ(std::set<QWidget*>(visited.begin(), visited.end()), expected_stops(f)) << p.caption;
        EXPECT_EQ(std::set<QWidget*>(visited.begin(), visited.end()).size(), visited.size()) << p.caption;
        // OK and Cancel last; the rest in columns, each from the top down.
        const size_t buttons = p.caption == std::string("VXI") ? 1 : 2;
        ASSERT_GT(visited.size(), buttons) << p.caption;
        EXPECT_EQ(visited[visited.size() - buttons]->property("text").toString(), "OK") << p.caption;
        EXPECT_TRUE(std::is_sorted(visited.begin(), visited.end() - buttons, [&f](QWidget* a, QWidget* b) {
            return place(a, &f) < place(b, &f);
        })) << p.caption;
        QTest::keyPress(f.focusWidget(), Qt::Key_Escape);
    }
}

TEST_F(KeysTest, EnterIsOkWhileEscAndClosingTheWindowAreCancel) {
    for (const Page& p : pages) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_unknown}) {  // unknown: closed
            start(sim::default_system());
            Form& f = open(p);
            QWidget* target = p.edit();
            if (key != Qt::Key_unknown)
                QTest::keyPress(target, key);
            else
                f.close();
            EXPECT_EQ(p.stored(), key == Qt::Key_Return) << p.caption << " " << key;
            EXPECT_TRUE(!f.isVisible() && main().isVisible()) << p.caption << " " << key;
        }
    }
    // Enter on a focused button presses that button, as in any dialog.
    auto& disp = static_cast<DispFrm&>(open(pages[1]));
    pages[1].edit();
    disp.cancelBtn->setFocus();
    QTest::keyPress(disp.cancelBtn, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(pages[1].stored());
}

TEST_F(KeysTest, PageButtonsOpenWithAltAndTheirUnderlinedFirstLetterAndKeepTheirCaptions) {
    main().show();
    for (const Page& p : pages) {
        QPushButton* button = main().*p.button;
        EXPECT_EQ(button->text(), p.caption);
        QPushButton plain(button->text(), &main());  // the same button without the underline
        plain.setGeometry(button->geometry());
        EXPECT_NE(plain.grab().toImage(), button->grab().toImage()) << p.caption;
        main().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
        QTest::keyPress(&main(), static_cast<Qt::Key>(p.caption[0]), Qt::AltModifier);
        // The main window hands over its place before the page is the active window.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &p.form(); })) << p.caption;
        QTest::keyPress(&p.form(), Qt::Key_Escape);
    }
}

}  // namespace
