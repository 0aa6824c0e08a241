// The fault sweep: a scripted user session through the windows, run once cleanly to learn which
// driver functions each step calls, then twice per step with every one of them failing: throughout
// the step, and at its first call only (so that what follows a failed poll or read runs too). Every failure
// must be reported once, in call order, under the function's own name and code; Yes must let the session
// finish, and Go must still give a block afterwards. The report itself and what No does:
// tests/core/driver_error_test.cpp; discovery's fatal failures: tests/core/startup_test.cpp.
#include <regex>
#include <set>

#include "pages/DispFrm.h"
#include "pages/InputFrm.h"
#include "pages/MeasFrm.h"
#include "pages/SrcFrm.h"
#include "pages/VxiFrm.h"
#include "run_fixture.h"

namespace {

constexpr int32_t failure = -1074003951;
constexpr double tick_seconds = 0.05;  // longer than a 1024-point block at the top span

class FaultSweepTest : public RunTest {
  protected:
    inline static const std::set<std::string> arb_wait_failures = {"ost7720_checkSrcArbRdy",
                                                                   "ost7720_setSrcBufferInit"};
    static void go_until_idle() {
        click(main().GoBtn);
        for (int n = 0; n < 6 && global::running == global::flag_true; ++n)
            tick(tick_seconds);
    }
    // The session from a fresh program run; with `failing`, those functions fail `times` times
    // (-1: always) in step number `failing_step`. Returns the first call of each step in the log.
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
                    sim::fail(f, failure, arb_wait_failures.count(f) ? 1 : times);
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
        step();  // Repeat in the frequency domain, three blocks, Stop
        MeasFrm& meas = forms::get<MeasFrm>();
        click_all({main().MeasBtn, meas.RepeatBtn, meas.FreqBtn, meas.doneBtn, main().GoBtn});
        for (int n = 0; n < 3; ++n)
            tick(tick_seconds);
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
    // Every failed call in the log, but the ones the panel handles itself: the report's own calls,
    // the span (its own notice), a positive poll status, and discovery's close and memory query.
    static Texts failed_calls(size_t discovery_end) {
        Texts out;
        const auto& log = sim::call_log();
        bool check_failed = false;  // a readiness wait reports its first failing check only
        for (size_t i = 0; i < log.size(); ++i) {
            const std::string& n = log[i].name;
            const bool report_call = n == "ost7720_error_message" || n == "ost7720_errorDetails";
            const bool repeated_check = n == "ost7720_checkSrcArbRdy" && check_failed;
            if (!report_call)
                check_failed = n == "ost7720_checkSrcArbRdy" && (check_failed || log[i].status != 0);
            const bool handled = report_call || repeated_check || n == "ost7720_setSpan" ||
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
    std::vector<std::set<std::string>> functions(starts.size() - 1);
    for (size_t s = 0; s + 1 < starts.size(); ++s)
        for (size_t i = starts[s]; i < starts[s + 1]; ++i)
            functions[s].insert(sim::call_log()[i].name);
    for (const char* fatal : {"ost7720_find", "ost7720_initA", "ost7720_initB3", "ost7720_initC"})
        functions[0].erase(fatal);  // they end the program
    std::set<std::string> all;
    for (size_t run = 0; run < 2 * functions.size(); ++run) {
        const size_t s = run / 2;
        SCOPED_TRACE("step " + std::to_string(s) + (run % 2 ? ", first calls" : ""));
        all.insert(functions[s].begin(), functions[s].end());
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
    EXPECT_GE(all.size(), 40u);  // every function the session calls failed somewhere
}

}  // namespace
