// The Input Setup page: what it reads when shown, what OK sends to one channel or to all inputs,
// how typed texts become codes, and the refusals, checked against the simulator's call log.
#include <gtest/gtest.h>

#include "page_fixture.h"
#include "pages/InputFrm.h"

namespace {

const char* const set_names[] = {"setRange",        "setCoupling",       "setAntiAliasDigital",
                                 "setTriggerSlope", "setTriggerChannel", "setInputMode",
                                 "setTriggerMode",  "setTriggerLevel",   "setTriggerLevel"};
// What OK sends for the page as first shown: 2 V, DC, filter on, Pos/Exit, trigger off, VOLT,
// Level, lower and upper level 5 % and 10 %.
const Texts sent_first = {"2", "101", "615", "410", "421", "130", "414", "416, 5", "417, 10"};
const Texts shown_first = {"ALL", "2", "DC Coupling", "ON", "OFF", "Level", "Pos/Exit", " 10", " 5", "VOLT"};

class InputFrmTest : public PageTest {
  protected:
    InputFrm& open() {
        main().InpBtn_Click();
        return forms::get<InputFrm>();
    }
    // The set calls of OK to target with these values; an empty value: no call.
    static Texts nine(const std::string& target, const Texts& values) {
        Texts out;
        for (size_t i = 0; i < 9; ++i)
            if (!values[i].empty())
                out.push_back(set_names[i] + ("(" + target + ", ") + values[i] + ")");
        return out;
    }
    static Texts fields(const InputFrm& p) {
        return {text(p.ChnNumCmbo), text(p.RangeTxt),     text(p.CoupCmbo),    text(p.DAACmbo),
                text(p.TrigOnCmbo), text(p.TrigModeCmbo), text(p.TrigDirCmbo), text(p.TrigLvlTxt),
                text(p.HystTxt),    text(p.inpmodeCmbo)};
    }
    Texts ok() {
        sim::clear_call_log();
        click(forms::get<InputFrm>().doneBtn);
        return calls({"set"});
    }
    std::string group() const { return std::to_string(global::group_inputs); }
};

TEST_F(InputFrmTest, OpeningReadsChannelOneCancelSendsNothingOkSendsToTheGroupAndReopeningShowsIt) {
    InputFrm& p = open();
    EXPECT_FALSE(main().isVisible());
    EXPECT_EQ(calls({"get"}),
              (Texts{"getCoupling(1)", "getAntiAliasDigital(1)", "getRange(1)", "getTriggerChannel(1)",
                     "getTriggerLevel(1, 416)", "getTriggerLevel(1, 417)", "getTriggerSlope(1)",
                     "getTriggerMode(1)", "getInputMode(1)"}));
    EXPECT_TRUE(p.AllSameChk->isChecked());
    EXPECT_FALSE(p.ChnNumCmbo->isEnabled() || p.GndCmbo->isEnabled() || p.AAACmbo->isEnabled());
    EXPECT_EQ(items(p.ChnNumCmbo).size(), 16u);
    EXPECT_EQ(fields(p), shown_first);

    type(p.RangeTxt, "5");
    sim::clear_call_log();
    click(p.cancelBtn);
    EXPECT_TRUE(main().isVisible());
    EXPECT_TRUE(sim::call_log().empty());
    EXPECT_EQ(fields(open()), shown_first);
    EXPECT_EQ(ok(), nine(group(), sent_first));
    EXPECT_TRUE(main().isVisible());

    // New settings reach every input; a negative slope shows the lower level.
    open();
    for (auto [box, typed] : {std::pair{p.CoupCmbo, "AC Coupling"},
                              {p.DAACmbo, "Off"},
                              {p.TrigOnCmbo, "ON"},
                              {p.TrigModeCmbo, "Bound"},
                              {p.TrigDirCmbo, "Neg/Enter"},
                              {p.inpmodeCmbo, "ICP"}})
        type(box, typed);
    type(p.RangeTxt, "0.5");
    type(p.TrigLvlTxt, "-20");
    type(p.HystTxt, "15");
    EXPECT_EQ(ok(), nine(group(), {"0.5", "100", "616", "411", "420", "131", "415", "416, -20", "417, -5"}));
    EXPECT_EQ(fields(open()),
              (Texts{"ALL", ".5", "AC Coupling", "OFF", "ON", "Bound", "Neg/Enter", "-20", " 15", "ICP"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(InputFrmTest, TypedTextsBecomeCodesLimitedRangesAndLevelsByTheSlope) {
    InputFrm& p = forms::get<InputFrm>();
    struct Case {
        QLineEdit* box;
        const char* typed;
        size_t call;  // among the nine set calls
        const char* sent;
    };
    // Exact, case-sensitive texts, except the filter ("ON" in any case) and the trailing blanks
    // of the input mode; the range is kept within 0 to 20; a mode without a name is not sent.
    const Case cases[] = {{p.DAACmbo->lineEdit(), "on", 2, "615"},
                          {p.DAACmbo->lineEdit(), "ON ", 2, "616"},
                          {p.CoupCmbo->lineEdit(), "ac coupling", 1, "101"},
                          {p.TrigDirCmbo->lineEdit(), "Pos/Exit ", 3, "411"},
                          {p.TrigOnCmbo->lineEdit(), "off", 4, "420"},
                          {p.TrigModeCmbo->lineEdit(), "level", 6, "415"},
                          {p.inpmodeCmbo->lineEdit(), "MIC   ", 5, "133"},
                          {p.inpmodeCmbo->lineEdit(), "MIC_200V", 5, "134"},
                          {p.inpmodeCmbo->lineEdit(), "CHARGE", 5, "132"},
                          {p.inpmodeCmbo->lineEdit(), " MIC", 5, ""},
                          {p.RangeTxt, "25", 0, "20"},
                          {p.RangeTxt, " 7.5 V", 0, "7.5"},
                          {p.RangeTxt, "-3", 0, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        open();
        type(c.box, c.typed);
        const Texts sent = ok();  // earlier cases changed the other settings: look at this one
        if (*c.sent == '\0')
            EXPECT_EQ(count("setInputMode"), 0);
        else
            EXPECT_EQ(sent.at(c.call), set_names[c.call] + ("(" + group() + ", ") + c.sent + ")");
    }
    // The module takes at most 10 V: 20 is refused, and said so; the mode kept is shown.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("ost7720_setRange returned -"), std::string::npos);
    EXPECT_EQ(text(open().inpmodeCmbo), "CHARGE");

    // slope, level, hysteresis typed; lower and upper level sent
    for (const auto& [slope, level, hysteresis, lower, upper] :
         {std::array{"Neg/Enter", "50", "10", "50", "60"},
          std::array{"Pos/Exit", "-12.5", ".5", "-13", "-12.5"}}) {
        open();
        type(p.TrigDirCmbo, slope);
        type(p.TrigLvlTxt, level);
        type(p.HystTxt, hysteresis);
        const Texts sent = ok();
        EXPECT_EQ(Texts(sent.end() - 2, sent.end()),
                  (Texts{"setTriggerLevel(" + group() + ", 416, " + lower + ")",
                         "setTriggerLevel(" + group() + ", 417, " + upper + ")"}));
    }
}

TEST_F(InputFrmTest, OneChannelAtATimeWhenTheBoxIsClearedAndItsRefusals) {
    InputFrm& p = open();
    click(p.AllSameChk);
    EXPECT_EQ(global::all_channels_match, global::flag_false);
    EXPECT_TRUE(p.ChnNumCmbo->isEnabled());
    EXPECT_EQ(text(p.ChnNumCmbo), "1");
    // Another number reads nothing: OK writes the page's values to that channel, and reopening
    // reads it.
    sim::clear_call_log();
    type(p.ChnNumCmbo, "3");
    EXPECT_TRUE(sim::call_log().empty());
    type(p.inpmodeCmbo, "MIC");
    Texts values = sent_first;
    values[5] = "133";
    EXPECT_EQ(ok(), nine("3", values));
    sim::clear_call_log();
    EXPECT_EQ(text(open().ChnNumCmbo), "3");
    EXPECT_EQ(text(p.inpmodeCmbo), "MIC");
    EXPECT_EQ(calls({"get"}).front(), "getCoupling(3)");

    // A channel the session lacks goes to the driver, whose refusals are each reported; halves
    // go to the even neighbour.
    type(p.ChnNumCmbo, "-32768.5");
    EXPECT_EQ(ok().front(), "setRange(-32768, 2)");
    EXPECT_EQ(messages.size(), 9u);
    // Beyond 16 bits it would wrap round to another channel: refused without a call.
    messages.clear();
    type(open().ChnNumCmbo, "65537");
    EXPECT_EQ(ok(), Texts{});
    EXPECT_EQ(notices(), Texts{"Channel number 65537 is not an input channel of this session.\r\n"
                               "Choose a channel number from 1 to 16."});
    EXPECT_TRUE(p.isVisible());

    // Checked again: all inputs, read from channel 1.
    click(p.AllSameChk);
    EXPECT_EQ(fields(p), shown_first);
}

TEST_F(InputFrmTest, FieldsStayReadableAndStartAfterTheirLabelsInANarrowWindow) {
    InputFrm& p = open();
    for (const QSize size : {QSize(900, 700), QSize(533, 400)}) {
        SCOPED_TRACE(size.width());
        p.resize(size);
        EXPECT_EQ(page_check::layout_faults(&p), Texts{});
        EXPECT_GT(p.ChnNumCmbo->x(), p.AAALbl->x() + p.AAALbl->width());
        EXPECT_GT(p.inpmodeCmbo->x(), p.HystLbl->x() + p.HystLbl->width());
    }
}

}  // namespace
