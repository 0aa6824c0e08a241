// The Source Setup page and source programming: choosing the source, loading, the buttons, the
// one-active-source rule, the arbitrary download, unknown texts and the limits of the numbers.
#include <QSignalBlocker>

#include "page_fixture.h"

namespace {

constexpr int32_t src1 = 4097, src2 = 4098, src3 = 4099;

class SrcFrmTest : public PageTest {
  protected:
    // Three modules with one source each. The source at the lowest address powers on active;
    // start-up lists the modules from the highest address, so that is source 3.
    void SetUp() override {
        PageTest::SetUp();
        start({{8, 8, 1, 2, 8}, {16, 8, 1, 0, 32}, {24, 8, 1, 0, 8}});
    }
    SrcFrm& open(const char* source = nullptr) {
        main().SrcBtn_Click();
        SrcFrm& page = forms::get<SrcFrm>();
        if (source != nullptr)
            type(page.SrcWhoCmbo, source);
        return page;
    }
    static void setup(SrcFrm& page) {
        sim::clear_call_log();
        page.setupsource();
    }
    static sim::SourceView source(int32_t channel) {
        sim::SourceView view;
        EXPECT_TRUE(sim::read_source(global::session, channel, view));
        return view;
    }
    static Texts shown(const SrcFrm& p) {
        return {text(p.ActiveCmbo), text(p.SrcTrigCmbo), text(p.ModeCmbo),    text(p.OutputCmbo),
                text(p.ColaCmbo),   text(p.SumCmbo),     text(p.RampRateTxt), text(p.FreqTxt),
                text(p.PhaseTxt),   text(p.SeedTxt),     text(p.RangeTxt),    text(p.DutyTxt)};
    }
};

TEST_F(SrcFrmTest, TheSourceNumberIsKeptWithinTheSessionsSourcesAndOkWritesTheOneShown) {
    SrcFrm& page = open();
    EXPECT_EQ(items(page.SrcWhoCmbo), (Texts{"1", "2", "3"}));
    for (const auto& [typed, shown, read] : {std::tuple{"7", "3", Texts{"getSourceMode(4099)"}},
                                             {"x", "1", Texts{"getSourceMode(4097)"}},
                                             {"1", "1", Texts{}}}) {
        sim::clear_call_log();
        type(page.SrcWhoCmbo, typed);
        EXPECT_EQ(text(page.SrcWhoCmbo), shown) << typed;
        EXPECT_EQ(calls({"getSourceMode"}), read) << typed;
    }
    // While the box has the focus the typed text stays (7 loads source 3); leaving the box shows
    // 3, and OK writes source 3 rather than silently nothing.
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.SrcWhoCmbo->lineEdit()->setFocus();
    type(page.SrcWhoCmbo, "7");
    EXPECT_EQ(text(page.SrcWhoCmbo), "7");
    type(page.FreqTxt, "1234");
    page.ActiveCmbo->setFocus();
    EXPECT_EQ(text(page.SrcWhoCmbo), "3");
    click(page.doneBtn);
    EXPECT_EQ(source(src3).sine_freq, 1234.0);

    // Texts the box can hold between two checks write nothing; 2.5 rounds to the even 2.
    for (const std::string typed : {"NONE", "0", "4", "3.5", "65537", "2.5"}) {
        QSignalBlocker quiet(page.SrcWhoCmbo);
        page.SrcWhoCmbo->setEditText(QString::fromStdString(typed));
        setup(page);
        EXPECT_EQ(calls({"setSourceMode"}), typed == "2.5" ? Texts{"setSourceMode(4098, 170)"} : Texts{})
            << typed;
    }

    // Without sources the page shows none and calls nothing.
    start({{8, 8, 0, 2, 8}});
    SrcFrm& none = open();
    EXPECT_EQ(text(none.SrcWhoCmbo), "NONE");
    sim::clear_call_log();
    click_all({none.PresetBtn, none.ApplyBtn, none.doneBtn});
    EXPECT_TRUE(sim::call_log().empty());
}

TEST_F(SrcFrmTest, LoadingShowsWhatTheSourceHoldsTheHintsAndDefaultValues) {
    const int32_t s = global::session;
    ASSERT_EQ(ost7720_setSourceMode(s, src2, 175) | ost7720_setSourceOutput(s, src2, 704) |
                  ost7720_setSourceCola(s, src2, 181) | ost7720_setSinePhase(s, src2, -90.25) |
                  ost7720_setRange(s, src2, 0.5) | ost7720_setDutyCycle(s, src2, 0.25),
              0);
    SrcFrm& page = open("2");
    EXPECT_EQ(shown(page), (Texts{"Off", "Off", "Burst Zoom Random", "Multi", "On", "Off", "0", "1000",
                                  "-90.25", "1", ".5", ".25"}));
    EXPECT_EQ(page.NoteTxt->toPlainText().toStdString(),
              "No Source?  Try:\nOutput -> Normal\nActive -> On\nRange -> higher\nDuty Cycle -> 1");
    // With every hint, in low windows too, the hints stay in sight (in two columns when needed).
    ASSERT_EQ(ost7720_setRampRate(s, src2, 2.5) | ost7720_setSineFreq(s, src2, 50.0), 0);
    for (const int height : {720, 420}) {
        click(page.cancelBtn);
        main().resize(height * 4 / 3, height);
        open();
        EXPECT_LE(page.NoteTxt->document()->size().height(), page.NoteTxt->contentsRect().height());
        EXPECT_EQ(
            page.NoteTxt->toPlainText().simplified().toStdString(),
            "No Source? Try: Output -> Normal Active -> On RampRate -> 0 Range -> higher Freq -> higher "
            "Duty Cycle -> 1");
    }

    // Default Values presets the source shown and reloads it.
    type(open("2").FreqTxt, "9999");
    sim::clear_call_log();
    click(page.PresetBtn);
    EXPECT_EQ(calls({"preset", "getSourceMode"}), (Texts{"preset(4098)", "getSourceMode(4098)"}));
    EXPECT_EQ(shown(page),
              (Texts{"Off", "Off", "Sine", "Normal", "Off", "Off", "0", "1000", "0", "1", "1", "1"}));
}

TEST_F(SrcFrmTest, OkWritesAndReturnsApplyStaysReloadedCancelAndResizeDropEdits) {
    SrcFrm& page = open();
    type(page.FreqTxt, "2000");
    sim::clear_call_log();
    click(page.ApplyBtn);
    EXPECT_TRUE(page.isVisible());
    // Written, read back, written again as read back, then laid out and read once more.
    EXPECT_EQ(calls({"setSineFreq", "getSineFreq"}), (Texts{"setSineFreq(4097, 2000)", "getSineFreq(4097)",
                                                            "setSineFreq(4097, 2000)", "getSineFreq(4097)"}));
    type(page.FreqTxt, "3000");
    page.resize(880, 690);
    EXPECT_EQ(text(page.FreqTxt), "2000");
    type(page.FreqTxt, "3000");
    sim::clear_call_log();
    click(page.cancelBtn);
    EXPECT_TRUE(main().isVisible() && sim::call_log().empty());
    type(open().FreqTxt, "3000");
    click(page.doneBtn);
    EXPECT_EQ(source(src1).sine_freq, 3000.0);
    // The page reopens on the source it showed last, readable in a low window too.
    type(open().SrcWhoCmbo, "3");
    click(page.cancelBtn);
    main().resize(853, 600);
    EXPECT_EQ(text(open().SrcWhoCmbo), "3");
    EXPECT_EQ(page_check::layout_faults(&page), Texts{});
    EXPECT_GE(page.doneBtn->y(), page.SrcTrigCmbo->geometry().bottom());
}

TEST_F(SrcFrmTest, SwitchingOnASecondSourceSwitchesAllOthersOff) {
    SrcFrm& page = open("2");  // source 3 is on from power-on
    type(page.ActiveCmbo, "On");
    setup(page);
    EXPECT_EQ(notices(), Texts{"Only one source can be enabled\r\n"
                               "This is a limitation of this example program, not the Plug&Play library\r\n"
                               "The C example \"srcgang\" can control on multiple sources\r\n"
                               "\r\n"
                               "Source channel 2 is ON, all others are OFF"});
    EXPECT_EQ(calls({"setActive", "getActive"}),
              (Texts{"setActive(4098, 420)", "getActive(4097)", "getActive(4098)", "getActive(4099)",
                     "setActive(4097, 421)", "setActive(4098, 421)", "setActive(4099, 421)",
                     "setActive(4098, 420)"}));
    // With no other source on, no message.
    messages.clear();
    setup(page);
    EXPECT_TRUE(messages.empty());
    // Switching the shown source off while two others are on leaves them all off, and says so.
    ASSERT_EQ(ost7720_setActive(global::session, src1, 420) | ost7720_setActive(global::session, src3, 420),
              0);
    type(page.ActiveCmbo, "Off");
    setup(page);
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_TRUE(notices()[0].ends_with("\r\n\r\nAll sources are OFF")) << notices()[0];
    EXPECT_EQ(source(src1).active + source(src2).active + source(src3).active, 3 * 421);
}

TEST_F(SrcFrmTest, AnActiveArbitrarySourceGetsTheTestWaveformAfterTheReadinessWait) {
    SrcFrm& page = open("3");
    type(page.ActiveCmbo, "On");
    type(page.ModeCmbo, "Burst Arbitrary");
    setup(page);
    EXPECT_EQ(calls({"setSourceMode", "setAmpScale", "setSourceBlocksize", "setSrcBuffer", "checkSrcArbRdy",
                     "writeSrcBufferData", "setSourceOutput"}),
              (Texts{"setSourceMode(4099, 177)", "setAmpScale(4099, 1)", "setSourceBlocksize(4099, 1024)",
                     "setSrcBufferSize(4099, 1024)", "setSrcBufferMode(4099, 4)", "setSrcBufferInit(4099, 1)",
                     // the simulated buffer is ready at its third poll
                     "checkSrcArbRdy(4099, 4)", "checkSrcArbRdy(4099, 4)", "checkSrcArbRdy(4099, 4)",
                     "writeSrcBufferData(4099, [1024], 1024, 4)", "setSourceOutput(4099, 700)"}));
    // The ramp k x 2096679.6875 (halves to even) with quarters 1-2 and 3-4 swapped.
    const std::vector<int32_t> table = source(src3).table;
    ASSERT_EQ(table.size(), 1024u);
    for (int i = 0; i < 1024; ++i)
        EXPECT_EQ(table[i], static_cast<int32_t>(std::nearbyint((i ^ 256) * 2096679.6875))) << i;
    // A source left off, or in another mode, gets nothing.
    for (const auto& [active, mode] : {std::pair{"Off", "Arbitrary"}, {"On", "Random"}}) {
        type(page.ActiveCmbo, active);
        type(page.ModeCmbo, mode);
        setup(page);
        EXPECT_EQ(count("setAmpScale") + count("setSrcBufferInit") + count("writeSrcBufferData"), 0) << mode;
    }
    // Ready at the last poll allowed, or after a failed check (reported once): downloaded. One poll
    // short, or failing to the limit: the message, no download, and later settings still go out.
    type(page.ActiveCmbo, "On");
    type(page.ModeCmbo, "Arbitrary");
    for (const auto& [polls, failures, checks, refused] : {std::tuple{100000, 0, 100000, false},
                                                           {100001, 0, 100000, true},
                                                           {1, 1, 2, false},
                                                           {1, -1, 100000, true}}) {
        sim::set_arb_ready_polls(polls);
        if (failures != 0)
            sim::fail("ost7720_checkSrcArbRdy", -1074001, failures);
        messages.clear();
        setup(page);
        EXPECT_EQ(count("checkSrcArbRdy"), checks);
        EXPECT_EQ(count("writeSrcBufferData"), refused ? 0 : 1);
        EXPECT_EQ(count("setDutyCycle"), 1);
        EXPECT_EQ(notices(), refused ? Texts{"The arbritray source is refusing to take data"} : Texts{});
        EXPECT_EQ(messages.size() - notices().size(), failures != 0 ? 1u : 0u);
    }
}

TEST_F(SrcFrmTest, UnknownTextsGetTheirMessageAndNumbersAreBroughtWithinTheirLimits) {
    SrcFrm& page = open("1");
    // clang-format off
    for (auto [box, typed] : {std::pair{page.ActiveCmbo->lineEdit(), "on"}, {page.SrcTrigCmbo->lineEdit(), "Yes"},
             {page.ModeCmbo->lineEdit(), "Square"}, {page.OutputCmbo->lineEdit(), "Float"},
             {page.SumCmbo->lineEdit(), "off"}, {page.ColaCmbo->lineEdit(), ""}, {page.RampRateTxt, "250"},
             {page.FreqTxt, "1E999"}, {page.PhaseTxt, "-720"}, {page.SeedTxt, "2.5"}, {page.RangeTxt, ""},
             {page.DutyTxt, "-.5"}})
        type(box, typed);
    // clang-format on
    setup(page);
    EXPECT_EQ(notices(),
              (Texts{"bad active string", "bad trig active string", "Unknown source mode Square - ignored",
                     "Unknown source output Float - ignored", "bad src sum string", "bad cola string"}));
    // An unknown mode becomes Sine; the other unknown texts make no call.
    EXPECT_EQ(calls({"set"}),
              (Texts{"setSourceMode(4097, 170)", "setRampRate(4097, 100)", "setSineFreq(4097, 25600)",
                     "setSinePhase(4097, -360)", "setSourceSeed(4097, 2)", "setRange(4097, 0)",
                     "setDutyCycle(4097, 0)"}));
}

}  // namespace
