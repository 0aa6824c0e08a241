// Run control on the main window: Go, the block poll, Trigger, the page buttons, and what a run
// leaves in the traces and the output files. Driven through the buttons, on the simulator's
// virtual clock. A file that cannot be written during a run: tests/display. The soak: a long Repeat
// run with four traces and files keeps memory flat from block 1000 on, writes every block and
// leaves no file open; 10000 blocks (2000 in the sanitizer build), K7720_SOAK_BLOCKS sets another
// count (1000 at least).
#include <malloc.h>

#include <QTimer>
#include <set>

#include "ost7720.h"
#include "pages/DispFrm.h"
#include "run_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer keeps freed blocks in quarantine, so only its live heap tells a leak there.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
constexpr long default_blocks = 2000;
long heap_kb() {
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
}
#else
constexpr long default_blocks = 10000;
long heap_kb() {
    return static_cast<long>((mallinfo2().uordblks + mallinfo2().hblkhd) / 1024);
}
#endif

namespace {

constexpr double block_seconds = 1024.0 / 51200.0;  // a 1024-point block at the top span

// What each open descriptor refers to, but Qt's own event descriptors, which come and go.
std::multiset<std::string> open_files() {
    std::multiset<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        if (!target.starts_with("anon_inode:") && target.find("/proc/") == std::string::npos)
            out.insert(target);
    }
    return out;
}

class RunControlTest : public RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        main().Form_Load();
        sim::use_virtual_clock();
        sim::clear_call_log();
    }
    // A tick that finds a block; the Go button's caption and state while it lets events run.
    std::pair<QString, bool> tick_with_block() {
        std::pair<QString, bool> seen;
        QTimer::singleShot(0, [&] { seen = {main().GoBtn->text(), main().GoBtn->isEnabled()}; });
        tick(block_seconds);
        return seen;
    }
    void expect_idle() {
        EXPECT_EQ(main().GoBtn->text(), "Go");
        EXPECT_EQ(global::running, global::flag_false);
        EXPECT_FALSE(main().MainTimer->isActive());
    }
};

TEST_F(RunControlTest, SingleBlockGoesStopReadingGoAndRewritesTheFile) {
    global::trace_file[0] = file("t1.txt");
    { std::ofstream(global::trace_file[0]) << "old contents that must go\r\n"; }
    click(main().GoBtn);
    EXPECT_EQ(main().GoBtn->text(), "Stop");
    EXPECT_TRUE(main().MainTimer->isActive());
    EXPECT_EQ(sim::call_names().back(), "ost7720_initMeasure");
    sim::clear_call_log();
    tick(block_seconds / 2);  // not yet
    EXPECT_EQ(sim::call_names(), Texts{"ost7720_blockAvailable"});
    EXPECT_EQ(tick_with_block(), std::make_pair(QString("Reading"), false));
    expect_idle();
    EXPECT_TRUE(main().GoBtn->isEnabled());
    EXPECT_EQ(count("readFloat64Data"), 16);  // every enabled input, once
    EXPECT_EQ(count("getRange"), 1);          // only the shown channel
    EXPECT_EQ(count("resetMeasure"), 1);
    EXPECT_EQ(lines_in(global::trace_file[0]), 1025u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(RunControlTest, RepeatAppendsOneBlockPerBlockUntilStopAndSharedChannelsAreReadOnce) {
    global::single_block = global::flag_false;
    global::trace_channel = {3, 3, 0, 5, 0};
    global::trace_file[0] = file("a.txt");
    global::trace_file[3] = file("b.txt");
    click(main().GoBtn);
    for (size_t block = 1; block <= 3; ++block) {
        EXPECT_EQ(tick_with_block().first, "Reading");
        EXPECT_EQ(main().GoBtn->text(), "Stop");
        EXPECT_EQ(lines_in(file("a.txt")), 1025u * block);
        EXPECT_EQ(lines_in(file("b.txt")), 1025u * block);
    }
    EXPECT_EQ(count("initMeasure"), 1);  // the module's own measurement goes on
    EXPECT_EQ(global::trace2_data, global::trace1_data);
    EXPECT_EQ(global::trace_has_data[2], global::flag_false);
    EXPECT_EQ(global::x_values[1023], 1024.0f);
    // A channel whose data kind is off is not read, even when a trace shows it.
    ASSERT_EQ(ost7720_setEnable(global::session, 3, 270, 281), 0);
    sim::clear_call_log();
    tick(block_seconds);
    EXPECT_EQ(count("readFloat64Data"), 15);
    EXPECT_EQ(global::trace_has_data[0], global::flag_false);

    sim::clear_call_log();
    click(main().GoBtn);
    expect_idle();
    tick(block_seconds);  // a stray tick after Stop does nothing
    EXPECT_EQ(sim::call_names(), Texts{"ost7720_resetMeasure"});
}

TEST_F(RunControlTest, ManualTriggerButtonIsUsableOnlyWhileWaiting) {
    global::trigger_source = 1;
    main().run_resize();
    EXPECT_FALSE(main().TriggerBtn->isHidden() || main().TriggerBtn->isEnabled());
    click(main().GoBtn);
    EXPECT_FALSE(main().TriggerBtn->isEnabled());
    tick(0);
    click(main().TriggerBtn);
    EXPECT_FALSE(main().TriggerBtn->isEnabled());
    click(main().TriggerBtn);  // disabled: no second call
    EXPECT_EQ(count("triggerMeasure"), 1);
    tick(block_seconds);  // triggered by hand: the block is there one block time later
    EXPECT_EQ(global::trace_has_data[0], global::flag_true);
    EXPECT_FALSE(main().TriggerBtn->isEnabled());
    global::trigger_source = 0;
    main().run_resize();
    EXPECT_TRUE(main().TriggerBtn->isHidden());
}

TEST_F(RunControlTest, OnlyANegativePollStatusIsReportedAndYesKeepsWaiting) {
    click(main().GoBtn);
    sim::fail("ost7720_blockAvailable", 3, 1);
    tick(0);
    EXPECT_TRUE(messages.empty());
    sim::fail("ost7720_blockAvailable", -1074003951, 1);
    tick(0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(global::running, global::flag_true);
    tick(block_seconds);
    EXPECT_EQ(main().GoBtn->text(), "Go");
}

TEST_F(RunControlTest, PageButtonStopsTheRunEvenWhileABlockIsRead) {
    click(main().GoBtn);
    sim::clear_call_log();
    click(main().DispBtn);
    EXPECT_EQ(sim::call_names().front(), "ost7720_resetMeasure");
    expect_idle();
    EXPECT_FALSE(main().isVisible());
    // The user presses a page button in the moment the tick shows "Reading": the reset
    // measurement is not read.
    click(forms::get<DispFrm>().cancelBtn);
    global::single_block = global::flag_false;
    click(main().GoBtn);
    sim::clear_call_log();
    QTimer::singleShot(0, [&] { main().DispBtn_Click(); });
    tick(block_seconds);
    EXPECT_EQ(count("resetMeasure"), 1);
    EXPECT_EQ(count("readFloat64Data"), 0);
    expect_idle();
    EXPECT_TRUE(main().GoBtn->isEnabledTo(&main()));  // usable again when the main window comes back
}

TEST_F(RunControlTest, FrequencyDomainReadsHalfTheBlock) {
    global::domain = 1;
    click(main().GoBtn);
    tick(block_seconds);
    for (const sim::Call& c : sim::call_log())
        if (c.name == "ost7720_readFloat64Data") {
            EXPECT_EQ(c.args.at(3), "512") << c.line();
        }
    EXPECT_EQ(global::trace1_data.size(), 1025u);
    EXPECT_EQ(global::trace1_data[600], 0.0);
}

TEST_F(RunControlTest, RepeatRunKeepsMemoryFlatWritesEveryBlockAndLeavesNoFileOpen) {
    const char* env = std::getenv("K7720_SOAK_BLOCKS");
    const long blocks = env ? std::max(1000L, std::atol(env)) : default_blocks;
    global::blocksize = 64;
    global::single_block = global::flag_false;
    for (int t = 0; t < 4; ++t) {
        global::trace_channel[t] = t + 1;
        global::trace_file[t] = file("trace" + std::to_string(t + 1) + ".txt");
    }
    const auto files_before = open_files();
    click(main().GoBtn);
    long read = 0, heap_1000 = 0;
    for (long ticks = 0; read < blocks && ticks < 2 * blocks; ++ticks) {
        sim::clear_call_log();  // the test's record, not the panel's: keep it short
        tick(64.0 / 51200.0);
        read += count("readFloat64Data") > 0;
        if (read == 1000 && heap_1000 == 0) {
            heap_1000 = heap_kb();
            EXPECT_EQ(open_files(), files_before);
        }
    }
    ASSERT_EQ(read, blocks);
    // Flat: a leak of even a few hundred bytes a block would show as megabytes here.
    EXPECT_LT(heap_kb() - heap_1000, 512) << heap_1000 << " kB at block 1000";
    click(main().GoBtn);
    EXPECT_EQ(open_files(), files_before);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(lines_in(global::trace_file[t]), static_cast<size_t>(blocks) * 65) << t;
    EXPECT_TRUE(messages.empty());
}

}  // namespace
