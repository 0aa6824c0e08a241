// Start-up: discovery, the session over the modules in use, and the fatal start-up messages.
#include <QFontMetrics>
#include <functional>

#include "core/GreetFrm.h"
#include "core/global.h"
#include "core/startup.h"
#include "core/windows.h"
#include "display/MainFrm.h"
#include "ost7720.h"
#include "pages/resource_list.h"
#include "panel_fixture.h"

namespace {

using Ids = std::vector<int32_t>;

class StartupTest : public PanelTest {};

TEST_F(StartupTest, DefaultSystemCallSequenceChannelListsAndFirstTrace) {
    forms::get<MainFrm>().Form_Load();
    // Each module probed (three init stages, channel count, memory, close), then the session.
    Texts expected = {"ost7720_find"};
    for (int module = 0; module < 2; ++module)
        expected.insert(expected.end(), {"ost7720_initA", "ost7720_initB3", "ost7720_initC",
                                         "ost7720_getNumChans", "ost7720_getHWConfig", "ost7720_close"});
    expected.insert(expected.end(), {"ost7720_init", "ost7720_getNumChans", "ost7720_revision_query",
                                     "ost7720_deleteAllChanGroups"});
    expected.insert(expected.end(), 4, "ost7720_createChannelGroup");
    EXPECT_EQ(sim::call_names(), expected);
    const auto& log = sim::call_log();
    EXPECT_EQ(log[1].args.at(0), "\"VXI0::8::INSTR\"");      // probed in address order
    EXPECT_EQ(log[5].args.at(0), "0");                       // memory query before any session exists
    EXPECT_EQ(log[13].args.at(0), "\"VXI0::16,8::INSTR\"");  // last found first
    EXPECT_EQ(global::module_memory, (Texts{" 8 MByte", " 32 MByte", ""}));
    EXPECT_EQ(global::all_ids,
              (Ids{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 4097, 4098, 8193, 8194, 0}));
    EXPECT_EQ(global::input_ids.size(), 17u);
    EXPECT_NE(global::driver_revision.back(), ' ');
    EXPECT_EQ(global::trace_channel[0], 1);
    EXPECT_TRUE(messages.empty());
    // The resource name follows the modules in use; only -1 counts as in use.
    global::module_use[0] = 1;
    EXPECT_EQ(getRscsString(), "VXI0::16::INSTR");
    global::module_use[1] = global::flag_false;
    EXPECT_EQ(getRscsString(), "");
}

TEST_F(StartupTest, SplashStandsInTheMainWindowsPlaceAndAFailedProbeGoesOn) {
    MainFrm& main = forms::get<MainFrm>();
    // A failing channel count raises the report while the splash is up: look at the windows then.
    sim::fail("ost7720_getNumChans", -1074003951, 1);
    dialogs::set_responder([&](dialogs::Kind, const std::string& text) {
        GreetFrm& splash = forms::get<GreetFrm>();
        EXPECT_TRUE(splash.isVisible() && !main.isVisible());
        EXPECT_EQ(splash.frameGeometry(), main.frameGeometry());
        const QLineEdit* box = splash.Text1;
        EXPECT_EQ(box->text().toStdString(), "Initializing K7720A VXI Modules");
        EXPECT_GE(box->width(), QFontMetrics(box->font()).horizontalAdvance(box->text()));  // whole text
        messages.push_back({dialogs::Kind::question, text});
        return dialogs::Answer::yes;
    });
    main.Form_Load();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("ost7720_getNumChans returned -1074003951"), std::string::npos);
    EXPECT_TRUE(main.isVisible() && !forms::get<GreetFrm>().isVisible());
    // Yes went on: the first module's counts stay 0, the second was probed normally.
    EXPECT_EQ(global::module_inputs, (Ids{0, 8, 0}));
}

// The fatal messages end the process: in a death test the responder says if the text was exact.
TEST_F(StartupTest, NoModulesFailingFindOrFailingInitShowsItsMessageAndEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string advice =
        "\r\n\r\nRecheck your configuration and run the resource manager.\r\n"
        "Run this soft front panel again after correcting the problem.\r\n";
    const std::string no_modules = "No Ostrana K7720A modules can be found in this system." + advice;
    std::string driver_text(250, ' ');
    ost7720_error_message(0, -1074003951, driver_text.data());
    const std::string init_error =
        "ost7720_init returned error: " + driver_text.substr(0, driver_text.find('\0')) + advice;
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[] { sim::reset({}); }, no_modules},
        {[] { sim::fail("ost7720_find", -1074003951); }, no_modules},
        {[] { sim::fail("ost7720_initB3", -1074003951, 1); }, init_error}};
    for (const auto& [arrange, expected] : cases) {
        EXPECT_EXIT(
            {
                arrange();
                dialogs::set_responder([&](dialogs::Kind kind, const std::string& text) {
                    const bool exact = text == expected && kind == dialogs::Kind::notice;
                    fprintf(stderr, "%s", exact ? "EXACT-MESSAGE" : text.c_str());
                    return dialogs::Answer::ok;
                });
                forms::get<MainFrm>().Form_Load();
                fprintf(stderr, "PROGRAM-WENT-ON");
            },
            testing::ExitedWithCode(0), "^EXACT-MESSAGE$");
    }
}

}  // namespace
