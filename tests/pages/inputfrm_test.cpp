// The Input Setup page: what it reads and shows, what OK sends to one channel or to all inputs,
// how typed texts become codes, and the refusals.
#include "page_fixture.h"

namespace {

// What OK sends for the page as first shown, in the order of its calls: range 2 V, DC, filter
// on, Pos/Exit, trigger off, VOLT, Level, lower and upper level 5 % and 10 %.
const Texts sent_first = {"2", "101", "615", "410", "421", "130", "414", "416, 5", "417, 10"};
const Texts shown_first = {"ALL", "2", "DC Coupling", "ON", "OFF", "Level", "Pos/Exit", " 10", " 5", "VOLT"};

class InputFrmTest : public PageTest {
  protected:
    InputFrm& open() {
        main().InpBtn_Click();
        return forms::get<InputFrm>();
    }
    static Texts fields(const InputFrm& p) {
        return {text(p.ChnNumCmbo), text(p.RangeTxt),     text(p.CoupCmbo),    text(p.DAACmbo),
                text(p.TrigOnCmbo), text(p.TrigModeCmbo), text(p.TrigDirCmbo), text(p.TrigLvlTxt),
                text(p.HystTxt),    text(p.inpmodeCmbo)};
    }
    // OK; the values of its set calls, each of which must go to the target (the group by default).
    Texts ok(std::string target = "") {
        target = target.empty() ? std::to_string(global::group_inputs) : target;
        sim::clear_call_log();
        click(forms::get<InputFrm>().doneBtn);
        Texts values;
        for (const std::string& c : calls({"set"})) {
            EXPECT_EQ(c.substr(c.find('('), target.size() + 3), "(" + target + ", ") << c;
            values.push_back(c.substr(c.find(',') + 2, c.size() - c.find(',') - 3));
        }
        return values;
    }
};

TEST_F(InputFrmTest, OpeningReadsChannelOneCancelSendsNothingOkSendsToTheGroupAndReopeningShowsIt) {
    InputFrm& p = open();
    EXPECT_EQ(calls({"get"}),
              (Texts{"getCoupling(1)", "getAntiAliasDigital(1)", "getRange(1)", "getTriggerChannel(1)",
                     "getTriggerLevel(1, 416)", "getTriggerLevel(1, 417)", "getTriggerSlope(1)",
                     "getTriggerMode(1)", "getInputMode(1)"}));
    EXPECT_FALSE(p.ChnNumCmbo->isEnabled() || p.GndCmbo->isEnabled() || p.AAACmbo->isEnabled());
    EXPECT_EQ(items(p.ChnNumCmbo).size(), 16u);
    EXPECT_EQ(fields(p), shown_first);
    type(p.RangeTxt, "5");
    sim::clear_call_log();
    click(p.cancelBtn);
    EXPECT_TRUE(main().isVisible() && sim::call_log().empty());
    EXPECT_EQ(fields(open()), shown_first);
    EXPECT_EQ(ok(), sent_first);

    // New settings reach every input; a negative slope shows the lower level.
    open();
    // clang-format off
    for (auto [box, typed] : {std::pair{p.CoupCmbo, "AC Coupling"}, {p.DAACmbo, "Off"}, {p.TrigOnCmbo, "ON"},
             {p.TrigModeCmbo, "Bound"}, {p.TrigDirCmbo, "Neg/Enter"}, {p.inpmodeCmbo, "ICP"}})
        type(box, typed);
    // clang-format on
    type(p.RangeTxt, "0.5");
    type(p.TrigLvlTxt, "-20");
    type(p.HystTxt, "15");
    EXPECT_EQ(ok(), (Texts{"0.5", "100", "616", "411", "420", "131", "415", "416, -20", "417, -5"}));
    EXPECT_EQ(fields(open()),
              (Texts{"ALL", ".5", "AC Coupling", "OFF", "ON", "Bound", "Neg/Enter", "-20", " 15", "ICP"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(InputFrmTest, TypedTextsBecomeCodesAndRangesAreLimited) {
    InputFrm& p = forms::get<InputFrm>();
    // Exact, case-sensitive texts, except the filter ("ON" in any case) and the trailing blanks
    // of the input mode; the range is kept within 0 to 20; a mode without a name is not sent.
    // clang-format off
    const std::tuple<QLineEdit*, const char*, size_t, const char*> cases[] = {
        {p.inpmodeCmbo->lineEdit(), " MIC", 5, "414"}, {p.DAACmbo->lineEdit(), "on", 2, "615"},
        {p.DAACmbo->lineEdit(), "ON ", 2, "616"}, {p.CoupCmbo->lineEdit(), "ac coupling", 1, "101"},
        {p.TrigDirCmbo->lineEdit(), "Pos/Exit ", 3, "411"}, {p.TrigOnCmbo->lineEdit(), "off", 4, "420"},
        {p.TrigModeCmbo->lineEdit(), "level", 6, "415"}, {p.inpmodeCmbo->lineEdit(), "MIC   ", 5, "133"},
        {p.inpmodeCmbo->lineEdit(), "MIC_200V", 5, "134"}, {p.inpmodeCmbo->lineEdit(), "CHARGE", 5, "132"},
        {p.RangeTxt, "25", 0, "20"}, {p.RangeTxt, " 7.5 V", 0, "7.5"}, {p.RangeTxt, "-3", 0, "0"}};
    // clang-format on
    for (const auto& [box, typed, call, sent] : cases) {
        open();
        type(box, typed);
        EXPECT_EQ(ok().at(call), sent) << '"' << typed << '"';  // the mode not sent: the next call's
    }
    // The module takes at most 10 V: 20 is refused, and said so; the mode kept is shown.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("ost7720_setRange returned -"), std::string::npos);
    EXPECT_EQ(text(open().inpmodeCmbo), "CHARGE");
}

TEST_F(InputFrmTest, OneChannelAtATimeWhenTheBoxIsClearedAndItsRefusals) {
    InputFrm& p = open();
    click(p.AllSameChk);
    EXPECT_EQ(global::all_channels_match, global::flag_false);
    EXPECT_EQ(text(p.ChnNumCmbo), "1");
    // Another number reads nothing: OK writes the page's values to that channel; reopening reads it.
    sim::clear_call_log();
    type(p.ChnNumCmbo, "3");
    EXPECT_TRUE(sim::call_log().empty());
    type(p.inpmodeCmbo, "MIC");
    EXPECT_EQ(ok("3").at(5), "133");
    sim::clear_call_log();
    EXPECT_EQ(text(open().inpmodeCmbo), "MIC");
    EXPECT_EQ(calls({"get"}).front(), "getCoupling(3)");
    // A channel the session lacks goes to the driver, whose refusals are each reported.
    type(p.ChnNumCmbo, "-32768.5");
    EXPECT_EQ(ok("-32768").size(), 9u);
    EXPECT_EQ(messages.size(), 9u);
    // Beyond 16 bits it would wrap round to another channel: refused without a call.
    messages.clear();
    type(open().ChnNumCmbo, "65537");
    EXPECT_EQ(ok(), Texts{});
    EXPECT_EQ(notices(), Texts{"Channel number 65537 is not an input channel of this session.\r\n"
                               "Choose a channel number from 1 to 16."});
    EXPECT_TRUE(p.isVisible());
    click(p.AllSameChk);  // checked again: all inputs, read from channel 1
    EXPECT_EQ(fields(p), shown_first);
    // Readable, and in a narrow window the fields start after their labels.
    p.resize(533, 400);
    EXPECT_EQ(page_check::layout_faults(&p), Texts{});
    EXPECT_GT(p.ChnNumCmbo->x(), p.AAALbl->x() + p.AAALbl->width());
    EXPECT_GT(p.inpmodeCmbo->x(), p.HystLbl->x() + p.HystLbl->width());
}

}  // namespace
