// The driver seam: the library OST7720_DRIVER names serves the calls or is refused with a notice;
// and the call trace, written by the seam whichever driver serves.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../sim/sim_test_util.h"
#include "driver.h"
#include "panel_fixture.h"

namespace {

using simtest::EnvVar;

std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Each test ends back on the built-in simulator without a trace.
class DriverTest : public PanelTest {
  protected:
    void TearDown() override {
        for (const char* name : {"OST7720_DRIVER", "OST7720_TRACE", "OST7720_SIM_TRACE"})
            unsetenv(name);
        driver::start();
        PanelTest::TearDown();
    }
};

TEST_F(DriverTest, LibrariesThatCannotServeAreRefusedWithTheReasonAndOneThatCanServesTheCalls) {
    // A bare name is a file in the current folder, never one the loader would find on its path.
    const std::string bare = std::filesystem::path(NOT_A_DRIVER).filename().string();
    const std::string here = std::filesystem::current_path().string() + "/" + bare;
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        // the path, words in the notice
        {bare, {"cannot be loaded:\r\n" + here + "\r\n\r\n" + here + ": "}},  // then the loader's text
        {NOT_A_LIBRARY, {"cannot be loaded:\r\n" NOT_A_LIBRARY "\r\n\r\n" NOT_A_LIBRARY ": "}},
        {LACKS_ONE, {"lacks 1 of the 80 driver functions:\r\n" LACKS_ONE "\r\n\r\nost7720_triggerMeasure"}},
        {NOT_A_DRIVER,
         {"lacks 80 of the 80 driver functions:\r\n",
          "\r\n\r\nost7720_find, ost7720_initA, ost7720_initB3, ost7720_initC, ost7720_init and 75 more"}},
    };
    for (const auto& [path, words] : cases) {
        EnvVar env("OST7720_DRIVER", path.c_str());
        EXPECT_FALSE(driver::start()) << path;
        ASSERT_EQ(messages.size(), 1u) << path;
        const std::string& got = messages[0].text;
        EXPECT_EQ(messages[0].kind, dialogs::Kind::notice);
        EXPECT_EQ(got.rfind("The driver library named by OST7720_DRIVER ", 0), 0u) << got;
        for (const std::string& w : words)
            EXPECT_NE(got.find(w), std::string::npos) << got << "\nlacks: " << w;
        sim::clear_call_log();
        EXPECT_EQ(simtest::find().count, 2) << path;
        EXPECT_EQ(sim::call_names(), std::vector<std::string>{"ost7720_find"}) << path;
        messages.clear();
    }

    EnvVar env("OST7720_DRIVER", SIM_LIBRARY);
    ASSERT_TRUE(driver::start());
    use_system({{8, 8, 1, 0, 8}});  // the built-in copy: one module, and no call reaches it
    EXPECT_EQ(simtest::find().head(3), (std::vector<int32_t>{8, 16, -7}));
    EXPECT_TRUE(sim::call_log().empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(DriverTest, TheTraceStartsAfreshWithOneFlushedLinePerCallAndTheSimulatorsNotes) {
    const std::vector<std::string> expected = {
        "ost7720_find(0, 50, 10) -> 0 => [2], 2, \"VXI0\"",
        "ost7720_init(\"VXI0::16,8::INSTR\", 1, 1) -> 0 => 1",
        "ost7720_getHWConfig(1, 1, [1]) -> 0 => [27]",
        "ost7720_revision_query(1) -> 0 => \"ost7720 simulator 1.0.0\", \"A.02.10 simulated\"",
        "ost7720_createChannelGroup(1, 3, [3]) -> 0 => 65536",
        "ost7720_setBlocksize(1, 65536, 1000) -> 0",
        "ost7720_getBlocksize(1, 65536) -> 0 => 1024",
        "ost7720_setTriggerLevel(1, 1, 416, -12.25) -> 0",
        "ost7720_getTriggerLevel(1, 1, 416) -> 0 => -12.25",
        "ost7720_setSpan(1, 1, 1e+21) -> -1105",
        "ost7720_errorDetails(1, 256) -> 0 => \"ost7720_setSpan: span 1e+21 Hz above the maximum 20000 Hz\"",
        "ost7720_initA(\"VXI0::8::INSTR\", 1, 1) -> -1201",
    };
    const std::string path = testing::TempDir() + "driver_trace_" + std::to_string(getpid()) + ".txt";
    std::ofstream(path) << "a line of an earlier run\n";
    EnvVar env("OST7720_TRACE", path.c_str());
    ASSERT_TRUE(driver::start());
    simtest::find();
    const int32_t s = simtest::open_both(), ids[3] = {1, 2, 3}, address = 8;
    int32_t g = 0, bs = 0, records[27];
    double level = 0;
    char driver_rev[256], firmware_rev[256];
    ost7720_getHWConfig(s, 1, &address, records);
    ost7720_revision_query(s, driver_rev, firmware_rev);
    ost7720_createChannelGroup(s, 3, ids, &g);
    ost7720_setBlocksize(s, g, 1000);
    ost7720_getBlocksize(s, g, &bs);
    ost7720_setTriggerLevel(s, 1, 416, -12.25);
    ost7720_getTriggerLevel(s, 1, 416, &level);
    ost7720_setSpan(s, 1, 1e21);
    simtest::details(s);
    ost7720_initA("VXI0::8::INSTR   ", 1, 1, &g);
    EXPECT_EQ(read_lines(path), expected);  // on file while the trace is open

    // The simulator notes an unreadable system in the same file.
    EnvVar modules("OST7720_SIM_MODULES", "8:8:1");
    ASSERT_TRUE(driver::start());
    sim::reset_from_environment();
    simtest::find();
    const std::vector<std::string> lines = read_lines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("# OST7720_SIM_MODULES: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "ost7720_find(0, 50, 10) -> -1203");
    std::remove(path.c_str());
}

}  // namespace
