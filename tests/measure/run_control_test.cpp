// Run control through the main window on the virtual clock; a soak of K7720_SOAK_BLOCKS (at least 1000)
// blocks; a sweep failing every call of a scripted session: each reported once, Yes goes on, Go reads.
#include <malloc.h>
#include <unistd.h>

#include <QTimer>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "core/global.h"
#include "core/windows.h"
#include "display/MainFrm.h"
#include "ost7720.h"
#include "pages/DispFrm.h"
#include "pages/InputFrm.h"
#include "pages/MeasFrm.h"
#include "pages/SrcFrm.h"
#include "pages/VxiFrm.h"
#include "panel_fixture.h"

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

class RunControlTest : public PanelTest {
  protected:
    void SetUp() override {
        PanelTest::SetUp();
        empty_folder();
        main().Form_Load();
        sim::use_virtual_clock();
        sim::clear_call_log();
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        PanelTest::TearDown();
    }
    void empty_folder() const {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }
    static MainFrm& main() { return forms::get<MainFrm>(); }
    // One timer tick after the clock moved on by this much.
    static void tick(double seconds) {
        sim::advance_clock(seconds);
        main().MainTimer_Timer();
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
    const std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() / ("k7720-run-" + std::to_string(::getpid()));
};

size_t lines_in(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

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

TEST_F(RunControlTest, SingleBlockGoesStopReadingGoFrequencyReadsHalfTriggerWhileWaitingPollErrorsReported) {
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
    EXPECT_EQ(count("readFloat64Data"), 16);  // every enabled input, once
    EXPECT_EQ(count("getRange"), 1);          // only the shown channel
    EXPECT_EQ(count("resetMeasure"), 1);
    EXPECT_EQ(lines_in(global::trace_file[0]), 1025u);
    EXPECT_TRUE(messages.empty());
    global::domain = 1;  // the frequency domain reads half the block
    sim::clear_call_log();
    click(main().GoBtn);
    tick(block_seconds);
    for (const sim::Call& c : sim::call_log())
        if (c.name == "ost7720_readFloat64Data") {
            EXPECT_EQ(c.args.at(3), "512") << c.line();
        }
    EXPECT_EQ(global::trace1_data.size(), 1025u);
    EXPECT_EQ(global::trace1_data[600], 0.0);

    // By hand: Trigger usable only while waiting; only a negative poll status reported, Yes waits on.
    global::trigger_source = 1;
    main().run_resize();
    click(main().GoBtn);
    EXPECT_FALSE(main().TriggerBtn->isEnabled());
    sim::fail("ost7720_blockAvailable", 3, 1);
    tick(0);
    EXPECT_TRUE(messages.empty());
    sim::fail("ost7720_blockAvailable", -1074003951, 1);
    tick(0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(global::running, global::flag_true);  // Yes keeps waiting
    click(main().TriggerBtn);
    EXPECT_FALSE(main().TriggerBtn->isEnabled());
    click(main().TriggerBtn);  // disabled: no second call
    EXPECT_EQ(count("triggerMeasure"), 1);
    tick(block_seconds);  // triggered by hand: the block is there one block time later
    EXPECT_FALSE(main().TriggerBtn->isEnabled());
    EXPECT_EQ(main().GoBtn->text(), "Go");
}

TEST_F(RunControlTest, RepeatAppendsABlockPerBlockUntilStopOrAPageButtonSharedChannelsAreReadOnce) {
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

    click(main().GoBtn);
    sim::clear_call_log();
    click(main().DispBtn);
    EXPECT_EQ(sim::call_names().front(), "ost7720_resetMeasure");
    expect_idle();
    EXPECT_FALSE(main().isVisible());
    // A page button pressed while the tick shows "Reading": the reset measurement is not read.
    click(forms::get<DispFrm>().cancelBtn);
    click(main().GoBtn);
    sim::clear_call_log();
    QTimer::singleShot(0, [&] { main().DispBtn_Click(); });
    tick(block_seconds);
    EXPECT_EQ(count("resetMeasure"), 1);
    EXPECT_EQ(count("readFloat64Data"), 0);
    expect_idle();
    EXPECT_TRUE(main().GoBtn->isEnabledTo(&main()));  // usable again when the main window comes back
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

constexpr double tick_seconds = 0.05;  // longer than a 1024-point block at the top span

class FaultSweepTest : public RunControlTest {
  protected:
    inline static const std::set<std::string> arb_wait_failures = {"ost7720_checkSrcArbRdy",
                                                                   "ost7720_setSrcBufferInit"};
    static void go_until_idle() {
        click(main().GoBtn);
        for (int n = 0; n < 6 && global::running == global::flag_true; ++n)
            tick(tick_seconds);
    }
    // A fresh program's session, `failing` failing `times` (-1: always) in its step; the steps' starts.
    std::vector<size_t> session(size_t failing_step = SIZE_MAX, const std::set<std::string>& failing = {},
                                int times = -1) {
        forms::destroy_all();
        use_system(sim::default_system());
        sim::use_virtual_clock();
        messages.clear();
        empty_folder();
        std::vector<size_t> starts;
        auto step = [&] {
            sim::clear_failures();
            if (starts.size() == failing_step)
                for (const std::string& f : failing)  // a readiness wait polls 100000 times: fail once
                    sim::fail(f, -1074003951, arb_wait_failures.count(f) ? 1 : times);
            starts.push_back(sim::call_log().size());
        };
        step();
        main().Form_Load();
        step();  // four traces with files
        click(main().DispBtn);
        DispFrm& display = forms::get<DispFrm>();
        for (int t = 0; t < 4; ++t) {
            display.TrcChanCmbo[t]->setEditText(QString::number(t + 1));
            display.Text1[t]->setText(QString::fromStdString(file("trace" + std::to_string(t + 1))));
        }
        click(display.doneBtn);
        step();
        go_until_idle();
        step();  // Repeat in the frequency domain, six blocks, Stop
        MeasFrm& meas = forms::get<MeasFrm>();
        click_all({main().MeasBtn, meas.RepeatBtn, meas.FreqBtn, meas.doneBtn});
        go_until_idle();
        if (global::running == global::flag_true)
            click(main().GoBtn);
        step();  // Manual trigger
        click_all({main().MeasBtn, meas.ManualBtn, meas.SingleBtn, meas.TimeBtn, meas.doneBtn, main().GoBtn});
        tick(tick_seconds);  // the first tick makes Trigger usable
        click(main().TriggerBtn);
        go_until_idle();
        step();  // across mainframes
        click_all({main().MeasBtn, meas.AutoBtn, meas.mmcheck, meas.doneBtn});
        go_until_idle();
        click_all({main().MeasBtn, meas.mmcheck, meas.doneBtn});
        step();
        click_all({main().InpBtn, forms::get<InputFrm>().doneBtn});
        step();  // Default Values, then an active arbitrary source
        SrcFrm& source = forms::get<SrcFrm>();
        click_all({main().SrcBtn, source.PresetBtn, source.ApplyBtn});
        source.ActiveCmbo->setEditText("On");
        source.ModeCmbo->setEditText("Arbitrary");
        click_all({source.ApplyBtn, source.doneBtn});
        step();  // the session opened again
        click_all({main().VxiBtn, forms::get<VxiFrm>().doneBtn});
        step();
        return starts;
    }
    // "name returned code" of every question asked, in order.
    Texts reports() const {
        static const std::regex report("ost7720_32\\.dll: (\\S+ returned -?\\d+) ");
        Texts out;
        std::smatch found;
        for (const Message& m : messages)
            if (m.kind == dialogs::Kind::question)
                out.push_back(std::regex_search(m.text, found, report) ? found[1].str() : m.text);
        return out;
    }
    // Every failed call but those the panel handles: the report's own, the span (its own notice), a
    // positive poll status, discovery's close and memory query, a readiness wait's later checks.
    static Texts failed_calls(size_t discovery_end) {
        Texts out;
        const auto& log = sim::call_log();
        bool check_failed = false;
        for (size_t i = 0; i < log.size(); ++i) {
            const std::string& n = log[i].name;
            if (n == "ost7720_error_message" || n == "ost7720_errorDetails")
                continue;
            const bool repeated_check = n == "ost7720_checkSrcArbRdy" && check_failed;
            check_failed = n == "ost7720_checkSrcArbRdy" && (check_failed || log[i].status != 0);
            const bool handled = repeated_check || n == "ost7720_setSpan" ||
                                 (n == "ost7720_blockAvailable" && log[i].status > 0) ||
                                 (i < discovery_end && (n == "ost7720_close" || n == "ost7720_getHWConfig"));
            if (log[i].status != 0 && !handled)
                out.push_back(n + " returned " + std::to_string(log[i].status));
        }
        return out;
    }
};

TEST_F(FaultSweepTest, EveryCallFailingIsReportedUnderItsNameYesFinishesAndGoStillWorks) {
    const std::vector<size_t> starts = session();
    EXPECT_EQ(reports(), Texts{});
    const Texts clean = sim::call_names();  // a session that calls most functions
    EXPECT_GE(std::set<std::string>(clean.begin(), clean.end()).size(), 44u);
    std::vector<std::set<std::string>> functions(starts.size() - 1);
    for (size_t s = 0; s + 1 < starts.size(); ++s)
        functions[s].insert(clean.begin() + starts[s], clean.begin() + starts[s + 1]);
    for (const char* fatal : {"ost7720_find", "ost7720_initA", "ost7720_initB3", "ost7720_initC"})
        functions[0].erase(fatal);  // they end the program
    for (size_t run = 0; run < 2 * functions.size(); ++run) {
        const size_t s = run / 2;
        SCOPED_TRACE("step " + std::to_string(s) + (run % 2 ? ", first calls" : ""));
        const size_t discovery_end = session(s, functions[s], run % 2 ? 1 : -1).at(1);
        EXPECT_EQ(reports(), failed_calls(discovery_end));
        // Yes let the session finish. A session the VXI page could not open needs its OK again.
        if (global::session == 0 || global::group_all == 0)
            click_all({main().VxiBtn, forms::get<VxiFrm>().doneBtn});
        ASSERT_TRUE(main().isVisible());
        const size_t before = messages.size();
        global::trace_has_data.fill(global::flag_false);
        go_until_idle();
        EXPECT_EQ(global::running, global::flag_false);
        for (int t = 0; t < 4; ++t) {
            EXPECT_EQ(global::trace_has_data[t], global::flag_true) << "trace " << t + 1;
            EXPECT_EQ(lines_in(file("trace" + std::to_string(t + 1))), size_t(global::num_points) + 1);
        }
        EXPECT_EQ(messages.size(), before);
    }
}

}  // namespace
