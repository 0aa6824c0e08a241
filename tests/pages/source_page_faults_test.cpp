// The Source page in the situations where it used to mislead: a low window for its hints, a
// one-source message after which every source is off, and a source number being typed.
#include <gtest/gtest.h>

#include <QTextDocument>

#include "ost7720.h"
#include "page_fixture.h"
#include "pages/SrcFrm.h"

class SourcePageFaultsTest : public PageTest {
  protected:
    // Three modules with one source each; source 3 (lowest address) powers on active.
    void SetUp() override {
        PageTest::SetUp();
        start({{8, 8, 1, 2, 8}, {16, 8, 1, 0, 32}, {24, 8, 1, 0, 8}});
    }
    SrcFrm& open() {
        main().SrcBtn_Click();
        return forms::get<SrcFrm>();
    }
    static int32_t active(int32_t channel) {
        int32_t code = 0;
        EXPECT_EQ(ost7720_getActive(global::session, channel, &code), 0);
        return code;
    }
};

TEST_F(SourcePageFaultsTest, EveryHintStaysInSightInLowWindows) {
    ASSERT_EQ(ost7720_setActive(global::session, 4097, 421), 0);
    ASSERT_EQ(ost7720_setSourceOutput(global::session, 4097, 701), 0);
    ASSERT_EQ(ost7720_setRampRate(global::session, 4097, 2.5), 0);
    ASSERT_EQ(ost7720_setRange(global::session, 4097, 0.5), 0);
    ASSERT_EQ(ost7720_setSineFreq(global::session, 4097, 50.0), 0);
    ASSERT_EQ(ost7720_setDutyCycle(global::session, 4097, 0.25), 0);
    // Two thirds of 1080 and of 768 screen lines, and lower still.
    for (const int height : {720, 512, 420}) {
        SCOPED_TRACE(height);
        main().resize(height * 4 / 3, height);
        SrcFrm& page = open();
        ASSERT_TRUE(page.NoteTxt->isVisible());
        EXPECT_FALSE(page.NoteTxt->isEnabled());
        EXPECT_LE(page.NoteTxt->document()->size().height(), page.NoteTxt->contentsRect().height());
        EXPECT_EQ(
            page.NoteTxt->toPlainText().simplified().toStdString(),
            "No Source? Try: Output -> Normal Active -> On RampRate -> 0 Range -> higher Freq -> higher "
            "Duty Cycle -> 1");
        click(page.cancelBtn);
    }
}

TEST_F(SourcePageFaultsTest, SwitchingTheShownSourceOffWhileTwoOthersAreOnSaysAllAreOff) {
    ASSERT_EQ(ost7720_setActive(global::session, 4097, 420), 0);
    SrcFrm& page = open();
    type(page.SrcWhoCmbo, "2");
    type(page.ActiveCmbo, "Off");
    page.setupsource();
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_TRUE(notices()[0].ends_with("\r\n\r\nAll sources are OFF")) << notices()[0];
    EXPECT_EQ(std::vector<int32_t>({active(4097), active(4098), active(4099)}),
              std::vector<int32_t>({421, 421, 421}));
}

TEST_F(SourcePageFaultsTest, ATypedSourceNumberStaysAsTypedUntilTheBoxLosesFocus) {
    SrcFrm& page = open();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.SrcWhoCmbo->lineEdit()->setFocus();
    ASSERT_TRUE(page.SrcWhoCmbo->lineEdit()->hasFocus());
    for (const char* typed : {"99", "0"}) {
        type(page.SrcWhoCmbo, typed);
        EXPECT_EQ(text(page.SrcWhoCmbo), typed);
    }
    EXPECT_EQ(page.cur_src, 1);  // 99 loaded source 3, then 0 source 1
    type(page.SrcWhoCmbo, "99");
    EXPECT_EQ(page.cur_src, 3);
    page.ActiveCmbo->setFocus();
    EXPECT_EQ(text(page.SrcWhoCmbo), "3");
}
