// Measurement set-up: the calls sent for the settings, read-back, arming and trigger warnings.
#include <set>

#include "core/global.h"
#include "core/windows.h"
#include "display/MainFrm.h"
#include "measure/measurement.h"
#include "ost7720.h"
#include "panel_fixture.h"

namespace {

// Each test starts from a loaded main window and an empty call log, so only the calls a test makes
// itself are compared.
class SetupTest : public PanelTest {
  protected:
    void SetUp() override {
        PanelTest::SetUp();
        start();
    }
    // Also called after use_system to reload the window for another system; clearing after
    // Form_Load keeps the loading calls out of the log.
    static void start() {
        forms::get<MainFrm>().Form_Load();
        sim::clear_call_log();
    }
    // A set-up's last `last` calls (0: all), the group ids as names.
    static Texts sent(size_t last = 0) {
        // Only this set-up's calls are kept, so earlier tests' or steps' calls never shift the
        // `last` window.
        sim::clear_call_log();
        setup_measurement();
        Texts out;
        for (std::string c : calls({"set", "get", "initMeasure", "arm"})) {
            // Only the first "(id" in a call is rewritten, the group as first argument: with
            // group_inputs 7, "setSpan(7, 20000)" becomes "setSpan(inputs, 20000)".
            for (const auto& [id, name] : {std::pair{global::group_inputs, "inputs"},
                                           {global::group_all, "all"},
                                           {global::group_tachs, "tachs"}})
                if (const size_t at = c.find("(" + std::to_string(id)); at != std::string::npos)
                    c.replace(at + 1, std::to_string(id).size(), name);
            out.push_back(c);
        }
        // With 16 calls and `last` 11 this keeps calls 6 to 16; a `last` above the count keeps
        // them all.
        return last ? Texts(out.end() - static_cast<ptrdiff_t>(std::min(last, out.size())), out.end()) : out;
    }
};

TEST_F(SetupTest, EachSettingSendsItsCodesInOrderBlockSizeAndSpanAreReadBackARefusedSpanIsTold) {
    // Block size and span are each followed by their read-back, which is what global::num_points
    // and global::span take their values from.
    EXPECT_EQ(sent(), (Texts{"setBlocksize(inputs, 1024)", "getBlocksize(inputs)", "setSpan(inputs, 20000)",
                             "getSpan(inputs)", "setActive(inputs, 421)", "setActive(tachs, 421)",
                             "setActive(inputs, 420)", "setDataMode(inputs, 340)", "setCalcData(inputs, 724)",
                             "setEnable(inputs, 271, 281)", "setEnable(inputs, 270, 280)",
                             "setAvgMode(inputs, 700)", "setAvgNumber(inputs, 1)", "setArmMode(all, 431)",
                             "setAutoTrigger(all, 441)", "initMeasure(all)"}));
    EXPECT_EQ(global::num_points, 1024);
    // Frequency domain, continuous, manual trigger.
    global::domain = 1;
    global::block_mode = global::flag_false;
    global::trigger_source = 1;
    // Only the tail is compared: the domain, block mode and trigger source change the codes from
    // data mode on, while the earlier calls stay as in the default run.
    EXPECT_EQ(sent(11),
              (Texts{"setDataMode(inputs, 341)", "setCalcData(inputs, 725)", "setEnable(inputs, 271, 280)",
                     "setEnable(inputs, 270, 281)", "setAvgMode(inputs, 703)", "setAvgNumber(inputs, 1)",
                     "setAvgUpdate(inputs, 1)", "setWindow(inputs, 711)", "setArmMode(all, 431)",
                     "setAutoTrigger(all, 440)", "initMeasure(all)"}));
    // Across mainframes: the master on the last input, the slave on the first.
    global::multi_mainframe = 1;
    // The master gets input 16, the last of the default system's inputs, and the slave input 1.
    EXPECT_EQ(sent(4), (Texts{"armMeasureMasterSetup(16)", "armMeasure(all, 0)", "armMeasureSlaveFinish(1)",
                              "armMeasureMasterFinish(16)"}));
    EXPECT_TRUE(messages.empty());

    global::blocksize = 1000;
    global::span = 15000;
    // A block size of 1000 and a span of 15000 are replaced by what the simulated module read
    // back, 1024 and 20000.
    setup_measurement();
    EXPECT_EQ(global::blocksize, 1024);
    EXPECT_EQ(global::span, 20000.0);
    global::span = 5000;
    setup_measurement();
    global::span = 76800;
    // Only 76800 raises the notice, so exactly one message follows the three set-ups.
    setup_measurement();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(notices(), Texts{"The selected span is too high\r\n"
                               "Return to the MEAS page and select a lower span\r\n"
                               "Maximum spans supported by this soft front panel\r\n"
                               "K7720 = 20000,  K7740 = 76800\r\n"});
    EXPECT_EQ(global::span, 5000.0);  // what the module kept
    // Without inputs the master is channel 0 and the slave the first source.
    forms::destroy_all();
    use_system({{8, 0, 1, 0, 8}});
    start();
    global::multi_mainframe = 1;
    setup_measurement();
    EXPECT_EQ(calls({"armMeasureMasterSetup", "armMeasureSlaveFinish"}),
              (Texts{"armMeasureMasterSetup(0)", "armMeasureSlaveFinish(4097)"}));
}

TEST_F(SetupTest, YesToAReportGoesOnWithTheNextCallAndEachTriggerSourceWarnsOfItsContradictions) {
    // Every function the set-up calls fails once in turn; since Yes lets the set-up go on, the
    // logged calls, the failed one included, must match the clean run.
    const Texts clean = sent(), names = sim::call_names();
    for (const std::string& function : std::set<std::string>(names.begin(), names.end())) {
        sim::fail(function, -1074003951, 1);
        EXPECT_EQ(sent(), clean) << function;
    }

    auto text = [](const std::string& selected, const std::string& but, const std::string& advice,
                   const std::string& page) {
        return "WARNING:\r\n" + selected + " triggering has been selected, but " + but +
               "You may want to turn " + advice + " triggering in the " + page + " page.";
    };
    // Two warnings that apply together share one box, joined by these three line breaks.
    const std::string gap = "\r\n\r\n\r\n", some_sources = "some sources have been set to trigger.\r\n";
    const std::string I2 = text("Input", some_sources, "off channel", "Source"),
                      M2 = text("Manual", some_sources, "off channel", "Source");
    // Codes 420 and 421 turn a channel's triggering on and off; ASSERT works here because the
    // lambda returns void.
    auto set_trigger = [](int32_t channel, bool on) {
        ASSERT_EQ(ost7720_setTriggerChannel(global::session, channel, on ? 420 : 421), 0);
    };
    // The one box's text, "" when none shows.
    auto warnings = [this](int16_t source) {
        global::trigger_source = source;
        messages.clear();
        sim::clear_call_log();
        check_trigger_setup();
        EXPECT_LE(notices().size(), 1u);
        return messages.empty() ? "" : notices().at(0);
    };
    // Starting with every source off makes Source triggering contradict and Auto and Input agree.
    for (int32_t i = 0; i < global::num_sources; ++i)
        set_trigger(global::source_ids[i], false);
    EXPECT_EQ(warnings(0), "");
    EXPECT_TRUE(sim::call_log().empty());  // Auto asks nothing
    EXPECT_EQ(warnings(3), text("Source", "no sources have been set to trigger\r\n", "on source", "Source"));
    // Source triggering queries every source and every input once each.
    EXPECT_EQ(sim::call_log().size(), size_t(global::num_sources + global::num_inputs));
    set_trigger(4098, true);
    set_trigger(3, true);
    EXPECT_EQ(warnings(3),
              text("Source", "some inputs have been set to trigger.\r\n", "off channel", "Input"));
    EXPECT_EQ(warnings(2), I2);
    set_trigger(3, false);
    // With input 3 off again, Input triggering warns both that no inputs trigger and that a source
    // does.
    EXPECT_EQ(warnings(2),
              text("Input", "no inputs have been set to trigger\r\n", "on channel", "Input") + gap + I2);
    EXPECT_EQ(warnings(1), M2);
    // Turning input 16 on makes Manual triggering warn about inputs as well as sources.
    set_trigger(16, true);
    EXPECT_EQ(warnings(1),
              text("Manual", "some input channels have been set to trigger\r\n\r\n", "off channel", "Input") +
                  gap + M2);
}

}  // namespace
