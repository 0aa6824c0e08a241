// Keys on every page: Tab follows the grid, Enter is OK, Esc and closing the window are Cancel.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

#include "page_fixture.h"
#include "pages/DispFrm.h"
#include "pages/InputFrm.h"
#include "pages/MeasFrm.h"
#include "pages/SrcFrm.h"
#include "pages/VxiFrm.h"

namespace {

struct Page {
    const char* name;
    std::function<Form&(MainFrm&)> open;
    std::function<QWidget*(Form&)> edit;  // changes a setting, returns the control to press keys on
    std::function<bool()> stored;         // whether that change reached the panel or the module
};

template <class F>
Page page(const char* name, void (MainFrm::*button)(), std::function<QWidget*(F&)> edit,
          std::function<bool()> stored) {
    return {name,
            [button](MainFrm& m) -> Form& {
                (m.*button)();
                return forms::get<F>();
            },
            [edit](Form& f) { return edit(static_cast<F&>(f)); }, std::move(stored)};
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
    const std::vector<Page> pages = {
        page<MeasFrm>(
            "Meas", &MainFrm::MeasBtn_Click, [](MeasFrm& f) { return typed(f.BlocksizeTxt, "2048"); },
            [] { return global::blocksize == 2048; }),
        page<DispFrm>(
            "Display", &MainFrm::DispBtn_Click, [](DispFrm& f) { return typed(f.TrcChanCmbo[1], "3"); },
            [] { return global::trace_channel[1] == 3; }),
        page<InputFrm>(
            "Input", &MainFrm::InpBtn_Click, [](InputFrm& f) { return typed(f.RangeTxt, "5"); },
            [] { return count("setRange") == 1; }),
        page<SrcFrm>(
            "Source", &MainFrm::SrcBtn_Click, [](SrcFrm& f) { return typed(f.FreqTxt, "200"); },
            [] { return count("setSineFreq") > 0; }),
        page<VxiFrm>(
            "VXI", &MainFrm::VxiBtn_Click,
            [](VxiFrm& f) {
                click(f.UseCkbx[1]);
                return f.UseCkbx[1];
            },
            [] { return global::module_use[0] == global::flag_false; }),
    };
};

TEST_F(KeysTest, TabVisitsEachControlOnceColumnByColumnThenOkAndCancel) {
    // Repeat, Continuous, Manual and Frequency: none is the first button of its group.
    global::single_block = global::flag_false;
    global::block_mode = global::flag_false;
    global::trigger_source = 1;
    global::domain = 1;
    for (const Page& p : pages) {
        Form& f = p.open(main());
        std::vector<QWidget*> visited{f.focusWidget()};
        for (int i = 0; i < 40; ++i) {
            QTest::keyPress(f.focusWidget(), Qt::Key_Tab);
            if (f.focusWidget() == visited.front())
                break;
            visited.push_back(f.focusWidget());
        }
        EXPECT_EQ(std::set<QWidget*>(visited.begin(), visited.end()), expected_stops(f)) << p.name;
        EXPECT_EQ(std::set<QWidget*>(visited.begin(), visited.end()).size(), visited.size()) << p.name;
        // OK and Cancel last; the rest in columns, each from the top down.
        const size_t buttons = p.name == std::string("VXI") ? 1 : 2;
        ASSERT_GT(visited.size(), buttons) << p.name;
        EXPECT_EQ(visited[visited.size() - buttons]->property("text").toString(), "OK") << p.name;
        EXPECT_TRUE(std::is_sorted(visited.begin(), visited.end() - buttons, [&f](QWidget* a, QWidget* b) {
            return place(a, &f) < place(b, &f);
        })) << p.name;
        QTest::keyPress(f.focusWidget(), Qt::Key_Escape);
    }
}

TEST_F(KeysTest, EnterIsOkWhileEscAndClosingTheWindowAreCancel) {
    for (const Page& p : pages) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_unknown}) {  // unknown: closed
            start(sim::default_system());
            Form& f = p.open(main());
            QWidget* target = p.edit(f);
            if (key != Qt::Key_unknown)
                QTest::keyPress(target, key);
            else
                f.close();
            EXPECT_EQ(p.stored(), key == Qt::Key_Return) << p.name << " " << key;
            EXPECT_FALSE(f.isVisible()) << p.name << " " << key;
            EXPECT_TRUE(main().isVisible()) << p.name << " " << key;
        }
    }
    // Enter on a focused button presses that button, as in any dialog.
    auto& disp = static_cast<DispFrm&>(pages[1].open(main()));
    pages[1].edit(disp);
    disp.cancelBtn->setFocus();
    QTest::keyPress(disp.cancelBtn, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(pages[1].stored());
}

TEST_F(KeysTest, PageButtonsOpenWithAltAndTheirUnderlinedFirstLetterAndKeepTheirCaptions) {
    main().show();
    const std::vector<std::tuple<QPushButton*, const char*, const char*>> buttons = {
        {main().MeasBtn, "Meas", "Measurement Control"},
        {main().InpBtn, "Input", "Input Setup"},
        {main().SrcBtn, "Source", "Source Setup"},
        {main().DispBtn, "Display", "Display Controls"},
        {main().VxiBtn, "VXI", "VXI setup"}};
    for (auto [button, caption, title] : buttons) {
        EXPECT_EQ(button->text(), caption);
        QPushButton plain(QString::fromUtf8(caption), &main());  // the same button without the underline
        plain.setGeometry(button->geometry());
        EXPECT_NE(plain.grab().toImage(), button->grab().toImage()) << caption;
        main().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
        QTest::keyPress(&main(), static_cast<Qt::Key>(caption[0]), Qt::AltModifier);
        QWidget* shown = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (shown = QApplication::activeWindow()) && shown != &main(); }))
            << caption << " main visible " << main().isVisible();
        EXPECT_EQ(shown->windowTitle(), title);
        QTest::keyPress(shown, Qt::Key_Escape);
    }
}

}  // namespace
