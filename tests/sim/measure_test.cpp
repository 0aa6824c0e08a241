// The simulated measurement: timing, data modes, triggers, data, sources looped back, arming.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim_test_util.h"

using simtest::details;
using simtest::mean;

namespace {

constexpr double fs = 51200.0;  // 2.56 x the power-on span of 20000 Hz

// The default system opened as the panel does, on the virtual clock, with every source off.
struct Rig {
    int32_t s = 0, inputs = 0, all = 0;

    Rig() {
        sim::reset();
        sim::use_virtual_clock();
        s = simtest::open_both();
        std::vector<int32_t> ids = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        ost7720_createChannelGroup(s, 16, ids.data(), &inputs);
        ids.insert(ids.end(), {4097, 4098, 8193, 8194});
        ost7720_createChannelGroup(s, 20, ids.data(), &all);
        ost7720_setActive(s, 4098, 421);
    }

    void start(int32_t data_mode = 340, int32_t auto_trigger = 441) {
        ASSERT_EQ(ost7720_setDataMode(s, inputs, data_mode), 0);
        ASSERT_EQ(ost7720_setAutoTrigger(s, all, auto_trigger), 0);
        ASSERT_EQ(ost7720_initMeasure(s, all), 0);
    }

    int32_t available(int32_t channel = 0) {
        int32_t a = -1;
        EXPECT_GE(ost7720_blockAvailable(s, channel ? channel : inputs, &a), 0);
        return a;
    }

    // No block until `samples` sample periods from now, one just after.
    void expect_block_after(double samples) {
        sim::advance_clock((samples - 0.5) / fs);
        EXPECT_EQ(available(), 0);
        sim::advance_clock(1.0 / fs);
        EXPECT_EQ(available(), 1);
    }

    // A read that must give `status`, and then all `count` values (none on failure), none past them.
    std::vector<double> read(int32_t channel, int32_t type = 345, int32_t count = 1024, int32_t status = 0) {
        std::vector<double> v(static_cast<size_t>(std::max(count, 0)) + 1, -99.0);
        int32_t actual = 0;
        EXPECT_EQ(ost7720_readFloat64Data(s, channel, type, v.data(), count, &actual, 1), status)
            << details(s);
        EXPECT_EQ(v.back(), -99.0);
        EXPECT_EQ(actual, status ? 0 : count);
        v.pop_back();
        return v;
    }

    // Source 4098 on its own: an active sine with the settings given.
    void source(double range, double freq, double phase = 0.0) {
        ASSERT_EQ(ost7720_setRange(s, 4098, range), 0);
        ASSERT_EQ(ost7720_setSineFreq(s, 4098, freq), 0);
        ASSERT_EQ(ost7720_setSinePhase(s, 4098, phase), 0);
        ASSERT_EQ(ost7720_setActive(s, 4098, 420), 0);
    }

    void trigger(int32_t status, const char* detail = "") {
        EXPECT_EQ(ost7720_triggerMeasure(s, all, 0), status);
        if (status) {
            EXPECT_EQ(details(s),
                      std::string("ost7720_triggerMeasure: ") + detail + ": the trigger is ignored");
        }
    }
};

double peak(const std::vector<double>& v, size_t from = 0) {
    return std::abs(*std::max_element(v.begin() + from, v.end(),
                                      [](double a, double b) { return std::abs(a) < std::abs(b); }));
}

}  // namespace

TEST(SimMeasure, BlocksCompleteOnTimeWaitForTheReadOrTriggerArmInOrderAndReadExactly) {
    for (const auto& [span, size] : {std::pair{20000.0, 1024}, {20000.0, 256}, {2500.0, 4096}}) {
        SCOPED_TRACE(testing::Message() << span << " Hz, " << size);
        Rig r;
        ASSERT_EQ(ost7720_setSpan(r.s, r.inputs, span), 0);
        ASSERT_EQ(ost7720_setBlocksize(r.s, r.inputs, size), 0);
        r.start(341);
        const double block = size / (2.56 * span);  // 20 ms, 5 ms, 640 ms
        for (const auto& [advance, blocks] : {std::pair{0.999, 0}, {0.001, 1}, {0.998, 1}, {0.002, 2}}) {
            sim::advance_clock(block * advance);
            EXPECT_EQ(r.available(), blocks);
        }
        r.read(1, 345, size);
        EXPECT_EQ(r.available(1), 1);
        EXPECT_EQ(r.available(2), 2);
        EXPECT_EQ(r.available(), 1);  // the fewest of the group
    }

    Rig r;
    sim::set_input_samples(4, {1.5, -2, 0, 1e-20});
    ASSERT_EQ(ost7720_setActive(r.s, 2, 421), 0);  // inactive inputs take no part
    r.start(341);
    sim::advance_clock(3 * 1024 / fs);
    ASSERT_EQ(r.available(), 3);
    const std::vector<double> v = r.read(4);
    EXPECT_EQ(std::vector<double>(v.begin(), v.begin() + 5), (std::vector<double>{1.5, -2, 0, 1e-20, 1.5}));
    r.read(1, 346, 512, sim::err_data_not_enabled);
    EXPECT_EQ(details(r.s), "ost7720_readFloat64Data: frequency data of channel 1 is not enabled");
    r.read(1, 345, 1025, sim::err_invalid_count);
    r.read(1, 347, 1024, sim::err_invalid_code);
    r.read(r.inputs, 345, 1024, sim::err_invalid_channel);
    r.read(4097, 345, 1024, sim::err_wrong_channel_type);
    r.read(2, 345, 1024, sim::err_no_data);
    EXPECT_EQ(details(r.s), "ost7720_readFloat64Data: channel 2 is not measuring");
    r.read(1, 345, 100);  // fewer values may be read
    // The module keeps 2 x 65536 / 1024 = 128 blocks; a reader 200 blocks behind is warned once.
    sim::advance_clock(200 * 1024 / fs);
    int32_t a = 0;
    EXPECT_EQ(ost7720_blockAvailable(r.s, 1, &a), 1);
    EXPECT_EQ(a, 128);
    EXPECT_EQ(ost7720_blockAvailable(r.s, 1, &a), 0);

    ASSERT_EQ(ost7720_resetMeasure(r.s, r.all), 0);
    r.read(1, 345, 1024, sim::err_no_data);
    sim::advance_clock(1.0);
    EXPECT_EQ(r.available(), 0);

    Rig m;  // auto trigger: one block, then nothing until it is read; the next follows the read
    m.start(340);
    sim::advance_clock(5 * 1024 / fs);
    EXPECT_EQ(m.available(), 1);
    for (int32_t ch = 1; ch <= 16; ++ch)
        m.read(ch);
    m.expect_block_after(1024);

    Rig h;
    h.start(340, 440);
    sim::advance_clock(10.0);
    h.read(1, 345, 1024, sim::err_no_data);
    EXPECT_EQ(details(h.s), "ost7720_readFloat64Data: no block of channel 1 is available");
    h.trigger(0);
    h.trigger(sim::warn_trigger_ignored, "an earlier trigger waits for its sample");
    sim::advance_clock(512 / fs);
    h.trigger(sim::warn_trigger_ignored, "a block is being acquired");  // two presses, one block
    h.expect_block_after(512);
    h.trigger(sim::warn_trigger_ignored, "the last block waits to be read");
    for (int32_t ch = 1; ch <= 16; ++ch)
        h.read(ch);
    sim::advance_clock(1.0);
    EXPECT_EQ(h.available(), 0);  // none of the ignored presses makes a block
    h.trigger(0);
    h.expect_block_after(1024);

    Rig c;
    c.start(341, 440);
    c.trigger(0);
    c.expect_block_after(1024);
    c.trigger(sim::warn_trigger_ignored, "continuous data runs on without further triggers");

    Rig x;  // across mainframes: the arming calls run only in their order
    EXPECT_EQ(ost7720_triggerMeasure(x.s, x.all, 0), sim::err_measurement_state);
    ASSERT_EQ(ost7720_setArmMode(x.s, x.all, 430), 0);
    EXPECT_EQ(ost7720_armMeasureMasterSetup(x.s, 16), sim::err_measurement_state);
    EXPECT_EQ(details(x.s), "ost7720_armMeasureMasterSetup: no measurement: call ost7720_initMeasure first");
    x.start(340);
    EXPECT_EQ(ost7720_armMeasure(x.s, x.all, 0), sim::err_measurement_state);
    EXPECT_EQ(details(x.s), "ost7720_armMeasure: must follow armMeasureMasterSetup, not initMeasure");
    ASSERT_EQ(ost7720_armMeasureMasterSetup(x.s, 16), 0);
    EXPECT_EQ(ost7720_armMeasureSlaveFinish(x.s, 1), sim::err_measurement_state);
    ASSERT_EQ(ost7720_armMeasure(x.s, x.all, 0), 0);
    EXPECT_EQ(ost7720_armMeasureMasterFinish(x.s, 16), sim::err_measurement_state);
    ASSERT_EQ(ost7720_armMeasureSlaveFinish(x.s, 1), 0);
    sim::advance_clock(1.0);
    EXPECT_EQ(x.available(), 0);  // nothing runs before the master finishes
    x.trigger(sim::warn_trigger_ignored, "the measurement is not armed yet");
    ASSERT_EQ(ost7720_armMeasureMasterFinish(x.s, 16), 0);
    x.expect_block_after(1024);
    EXPECT_EQ(ost7720_armMeasureMasterFinish(x.s, 16), sim::err_measurement_state);
}

TEST(SimMeasure, TriggersFireAsSignalsSayBlocksJoinAndLoopedBackSourcesAreFilteredClippedAndRamped) {
    // Levels in % of 2 V; the samples repeat, so -slope fires on the next pass; Exit leaves 0 .. 0.5 V.
    std::vector<double> step(1000, -1.0), leave(400, 0.25);
    std::fill(step.begin() + 300, step.end(), 1.0);
    std::fill(leave.begin() + 100, leave.end(), 1.0);
    for (const auto& [v, slope, mode, lower, fires] : {std::tuple{&step, 410, 414, 0.0, 300},
                                                       {&step, 411, 414, -25.0, 1000},
                                                       {&leave, 410, 415, 0.0, 100}}) {
        Rig r;
        sim::set_input_samples(3, *v);
        ASSERT_EQ(ost7720_setTriggerChannel(r.s, 3, 420), 0);
        ASSERT_EQ(ost7720_setTriggerSlope(r.s, 3, slope), 0);
        ASSERT_EQ(ost7720_setTriggerMode(r.s, 3, mode), 0);
        ASSERT_EQ(ost7720_setTriggerLevel(r.s, 3, 416, lower), 0);
        ASSERT_EQ(ost7720_setTriggerLevel(r.s, 3, 417, 25.0), 0);
        r.start(340, 440);
        r.expect_block_after(fires + 1024);
    }
    Rig r;  // a source trigger: the sine's periods start at whole milliseconds of the clock
    r.source(1.0, 1000.0);
    ASSERT_EQ(ost7720_setTriggerChannel(r.s, 4098, 420), 0);
    const double t0 = sim::clock_seconds();
    r.start(340, 440);
    sim::advance_clock(std::ceil(t0 * 1000.0) / 1000.0 - t0 + 1022.0 / fs);
    EXPECT_EQ(r.available(), 0);
    sim::advance_clock(3.0 / fs);
    std::vector<double> v = r.read(1);
    EXPECT_NEAR(v[0], 0.0, 2 * std::numbers::pi * 1000 / fs + 0.005);
    EXPECT_GT(v[2], v[0]);

    // Runs without and with changes: at sample 1536 the source's range and input 2's, at 2048 (after
    // block 2) source off and input 1 AC coupled. Both start on a whole millisecond, whole periods.
    std::vector<double> runs[2][3];
    for (bool change : {false, true}) {
        Rig r;
        r.source(1.0, 1000.0);
        sim::advance_clock(std::ceil(sim::clock_seconds() * 1000.0) / 1000.0 - sim::clock_seconds());
        r.start(341);
        sim::advance_clock(1536 / fs);
        if (change) {
            ASSERT_EQ(ost7720_setRange(r.s, 4098, 0.5), 0);
            ASSERT_EQ(ost7720_setRange(r.s, 2, 0.1), 0);
        }
        sim::advance_clock(512 / fs);
        if (change) {
            ASSERT_EQ(ost7720_setActive(r.s, 4098, 421), 0);
            ASSERT_EQ(ost7720_setCoupling(r.s, 1, 100), 0);
        }
        for (int32_t i = 0; i < 3; ++i)
            runs[change][i] = r.read(i == 1 ? 2 : 1);
    }
    for (size_t b = 0; b < 3; ++b)
        for (size_t i = 0; i < (b == 2 ? 512u : 1024u); ++i)
            ASSERT_NEAR(runs[0][b][i], runs[1][b][i], 1e-9) << b << " " << i;
    // A sampled sine obeys x[n+1] = 2 cos(w) x[n] - x[n-1]; across the join too (1 mV noise).
    const std::vector<double>&a = runs[0][0], &b = runs[0][2];
    const double k = 2 * std::cos(2 * std::numbers::pi * 1000.0 / fs);
    EXPECT_NEAR(b[0], k * a[1023] - a[1022], 0.01);
    EXPECT_NEAR(b[1], k * b[0] - a[1023], 0.01);
    EXPECT_NEAR(peak(runs[1][2], 512), 0.5, 0.005);
    EXPECT_NEAR(peak(runs[0][2], 512), 1.0, 0.005);

    // Span 625 Hz: 1600 samples/s, lines 1.5625 Hz apart; 1 kHz aliases to 600 Hz (line 384), 500 is 320.
    for (const auto& [freq, filter, line, amplitude] : {std::tuple{1000.0, 616, 384, 1.0},
                                                        {1000.0, 615, 384, 0.0},
                                                        {500.0, 615, 320, 1.0},
                                                        {500.0, 616, 320, 1.0}}) {
        SCOPED_TRACE(testing::Message() << freq << " Hz, filter " << filter);
        Rig c;
        c.source(1.0, freq);
        ASSERT_EQ(ost7720_setSpan(c.s, c.inputs, 625.0), 0);
        ASSERT_EQ(ost7720_setAntiAliasDigital(c.s, c.inputs, filter), 0);
        ASSERT_EQ(ost7720_setEnable(c.s, c.inputs, 271, 280), 0);
        c.start(341);
        sim::advance_clock(1024 / 1600.0);
        const std::vector<double> spectrum = c.read(1, 346, 512);
        EXPECT_NEAR(spectrum[line], amplitude, 0.01);
        EXPECT_NEAR(spectrum[line + 1], amplitude / 2, 0.01);  // Hann: half the line one away
        EXPECT_LT(*std::max_element(spectrum.begin(), spectrum.end()), amplitude + 0.01);
    }

    Rig c;  // looped back: clipped to the input's range
    c.source(5.0, 1000.0);
    ASSERT_EQ(ost7720_setRange(c.s, 1, 1.0), 0);
    c.start(341);
    sim::advance_clock(1024 / fs);
    std::vector<double> narrow = c.read(1), wide = c.read(2);  // ranges 1 V and 2 V
    EXPECT_EQ(*std::max_element(narrow.begin(), narrow.end()), 1.0);
    EXPECT_EQ(*std::min_element(narrow.begin(), narrow.end()), -1.0);
    EXPECT_EQ(*std::max_element(wide.begin(), wide.end()), 2.0);

    Rig d;  // a sine at 0 Hz is a constant: range * sin(phase) = 0.8 V, and AC coupling takes it off
    d.source(1.6, 0.0, 30.0);
    ASSERT_EQ(ost7720_setCoupling(d.s, 2, 100), 0);
    d.start(341);
    sim::advance_clock(2 * 1024 / fs);
    EXPECT_NEAR(mean(d.read(1)), 0.8, 0.001);
    EXPECT_NEAR(mean(d.read(2)), 0.0, 0.001);
    ASSERT_EQ(ost7720_setSourceOutput(d.s, 4098, 701), 0);  // Grounded: nothing in the next block
    EXPECT_NEAR(mean(d.read(1)), 0.8, 0.001);
    sim::advance_clock(1024 / fs);
    EXPECT_LT(peak(d.read(1)), 0.01);

    Rig m;  // the same constant ramped up over 2 s from its activation: 0.5 V after 1 s
    ASSERT_EQ(ost7720_setRampRate(m.s, 4098, 2.0), 0);
    m.source(1.0, 0.0, 90.0);
    m.start(341);
    sim::advance_clock(1.0);
    for (int32_t a = m.available(1); a > 1; --a)
        m.read(1);
    EXPECT_NEAR(mean(m.read(1)), 0.495, 0.01);  // the block over 0.98 .. 1.0 s
}
