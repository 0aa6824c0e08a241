// The output files: exact bytes, rewrite and append, which traces, any block size, a write failing
// part way; and in runs, a name that fails: one message a block, the run going on, whole blocks.
#include "display/output_files.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "display_test.h"

namespace fs = std::filesystem;

namespace {

std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class OutputFilesTest : public DisplayTest {
  protected:
    void SetUp() override {
        DisplayTest::SetUp();
        dir = fs::path(testing::TempDir()) / ("k7720_output_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        DisplayTest::TearDown();
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }
    static void write(int16_t append) { write_trace_files(append); }  // takes a reference

    // Shows trace t on input 1 with these samples (element num_points added as 0) and a file.
    void set_trace(int t, std::vector<double> samples, const std::string& file) {
        samples.push_back(0.0);
        global::trace_data(t) = samples;
        global::trace_channel[t] = 1;
        global::trace_file[t] = file;
    }

    static std::string failed(const std::string& file) {
        return "Couldn't create " + file + ".  No output file was created";
    }

    fs::path dir;
};

TEST_F(OutputFilesTest, ShownTracesWithAFileGetWholeBlocksOfQuotedStandardTextsRewrittenOrAppended) {
    global::num_points = 4;
    const std::string file = path("trace.txt"),
                      block = "\" 1.5\"\r\n\"-2\"\r\n\" 0\"\r\n\" 1E-20\"\r\n\" 0\"\r\n";
    std::ofstream(file) << "old contents of an earlier run\n";
    set_trace(0, {1.5, -2.0, 0.0, 1E-20}, file);
    set_trace(2, {0.25, -0.5, 123456789012345.0, 1E15}, path("t3.txt"));
    write(global::flag_false);
    write(global::flag_false);
    EXPECT_EQ(contents(file), block);  // element num_points as 0
    EXPECT_EQ(contents(path("t3.txt")),
              "\" .25\"\r\n\"-.5\"\r\n\" 123456789012345\"\r\n\" 1E+15\"\r\n\" 0\"\r\n");
    write(global::flag_true);
    write(global::flag_true);
    EXPECT_EQ(contents(file), block + block + block);

    // Only shown traces (channel above 0) with a file name are written; slot 4 is never a trace.
    fs::remove_all(dir);
    fs::create_directory(dir);
    global::num_points = 1;
    for (int t = 0; t < 4; ++t)
        set_trace(t, {t + 1.0}, t == 0 ? "" : path("t" + std::to_string(t)));
    global::trace_channel = {1, 0, -1, 1, 1};
    global::trace_file[4] = path("t4");
    write(global::flag_false);
    EXPECT_EQ(contents(path("t3")), "\" 4\"\r\n\" 0\"\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // More lines than 16 bits count, from an array that ends part way: the missing samples as 0.
    global::num_points = 140000;
    set_trace(0, std::vector<double>(99999), path("big.txt"));
    for (size_t k = 0; k < 100000; ++k)
        global::trace_data(0)[k] = static_cast<double>(k);
    write(global::flag_false);
    std::string want;
    for (size_t k = 0; k <= 140000; ++k)
        want += k < 100000 ? "\" " + std::to_string(k) + "\"\r\n" : std::string("\" 0\"\r\n");
    EXPECT_TRUE(contents(path("big.txt")) == want);
    global::num_points = 2;
    global::trace_data(0).clear();
    write(global::flag_false);
    EXPECT_EQ(contents(path("big.txt")), "\" 0\"\r\n\" 0\"\r\n\" 0\"\r\n");
    EXPECT_TRUE(messages.empty());

    // A write failing part way (a file size limit, SIGXFSZ ignored, as on a full disk) leaves no
    // part of a block: the old blocks on an append, nothing on a rewrite.
    std::ofstream(path("big.txt")) << "earlier";
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const rlimit lowered{10, old.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    write(global::flag_true);
    const std::string appended = contents(path("big.txt"));
    write(global::flag_false);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(appended, "earlier");
    EXPECT_EQ(contents(path("big.txt")), "");
    EXPECT_EQ(notices(), Texts(2, failed(path("big.txt"))));
}

// Names that cannot be written (a missing folder; a full disk) in a run of 1024-point blocks.
TEST_F(OutputFilesTest, AFailingNameGetsOneMessagePerBlockTheRunGoesOnAndTheEarlierFileStaysWhole) {
    main().Form_Load();
    sim::use_virtual_clock();
    global::single_block = global::flag_false;
    const std::string before = path("before.txt"), after = path("after.txt");
    std::ofstream(after) << "earlier run";
    for (const std::string& bad : {path("gone/trace.txt"), std::string("/dev/full")}) {
        if (bad == "/dev/full" && !fs::exists(bad))
            continue;
        SCOPED_TRACE(bad);
        fs::remove(before);
        messages.clear();
        for (int t = 0; t < 3; ++t)
            set_trace(t, {}, std::vector{before, bad, after}[t]);
        click(main().GoBtn);
        for (long block = 1; block <= 3; ++block) {
            SCOPED_TRACE(block);
            tick(1024.0 / 51200.0);
            EXPECT_EQ(notices(), Texts(block, failed(bad)));
            EXPECT_TRUE(global::running == global::flag_true && main().MainTimer->isActive() &&
                        main().GoBtn->text() == "Stop" && main().GoBtn->isEnabled());  // the run goes on
            EXPECT_EQ(std::ranges::count(contents(before), '\n'), 1025 * block);
            EXPECT_EQ(contents(after), "earlier run");  // the traces after the failure are skipped
        }
        click(main().GoBtn);  // Stop
    }
}

}  // namespace
