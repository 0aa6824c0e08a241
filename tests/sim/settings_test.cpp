// Per-channel settings: coercion and refusal with their details, power-on values, preset.
#include <limits>

#include "sim_test_util.h"

using simtest::details;
using simtest::get;

namespace {

// Short names for the three statuses the tables expect, so each row fits on one line; ok is the
// success status 0.
constexpr int32_t ok = 0, bad_value = sim::err_invalid_value, bad_code = sim::err_invalid_code;

// A setting's set and get calls, whole-number settings carried as doubles so one table holds all.
struct Setting {
    // Takes session, channel and the requested value, and returns the call's status.
    int32_t (*set)(int32_t, int32_t, double);
    // Returns the value read back, for whole-number settings converted to double so both kinds
    // compare in one table.
    double (*get)(int32_t, int32_t);
};

// Builds a Setting from two lambdas without captures, which convert to the plain function pointers
// Setting holds. The getter goes through simtest::get, so a failing read also fails the test.
#define SETTING(name)                                                                    \
    Setting([](int32_t s, int32_t ch, double v) { return ost7720_set##name(s, ch, v); }, \
            [](int32_t s, int32_t ch) { return static_cast<double>(get(ost7720_get##name, s, ch)); })

}  // namespace

TEST(SimSettings, EverySettingPowersOnKeepsOrCoercesValidValuesRefusesOthersAndComesBackWithPreset) {
    // Module 8 has 8 inputs, 1 source, 2 tachometers and 8 MB; module 30 has 64 inputs and 1 MB.
    // Because 8 is listed first at open, inputs 1..8 are module 8's and input 9 is module 30's
    // first.
    sim::reset({{8, 8, 1, 2, 8}, {30, 64, 0, 0, 1}});
    int32_t s = 0;
    ASSERT_EQ(ost7720_init("VXI0::8,30::INSTR", 1, 1, &s), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // clang-format off
    struct Step { double request, kept; int32_t status; const char* detail = nullptr; };
    // Each run's steps run in sequence on one channel. Accepted requests round up to the next
    // allowed value: block size 1000 to 1024, 1 to 64, 2000 to 2048; span 600 to 625, 1e-9 to
    // 20000/2^19; range 0.15 to 0.2, 0 to 0.1.
    const struct { Setting setting; int32_t channel; std::vector<Step> steps; } runs[] = {
        // In order: a refused request keeps the value before it.
        {SETTING(Blocksize), 1, {{1000, 1024, ok}, {1, 64, ok}, {65536, 65536, ok}, {0, 65536, bad_value},
            {65537, 65536, bad_value, "ost7720_setBlocksize: block size 65537 not in 1..65536 (module 8)"}}},
        // 1 MB for 64 inputs holds two 4-byte buffers of 2048 samples each.
        {SETTING(Blocksize), 9, {{2000, 2048, ok}, {2049, 2048, bad_value, "(module 30)"}}},
        {SETTING(Span), 1, {{15000, 20000, ok}, {9999.5, 10000, ok}, {625, 625, ok}, {600, 625, ok},
            {1e-9, 20000.0 / 524288, ok}, {20000.001, 20000.0 / 524288, bad_value}, {nan, 20000.0 / 524288, bad_value},
            {0, 20000.0 / 524288, bad_value, "ost7720_setSpan: span 0 Hz not above 0"}}},
        {SETTING(Range), 1, {{3, 5, ok}, {0.15, 0.2, ok}, {0, 0.1, ok}, {5.5, 10, ok}, {-1, 10, bad_value},
            {20, 10, bad_value, "ost7720_setRange: range 20 V above 10 V"}}}};
    // clang-format on
    for (const auto& run : runs) {
        for (const Step& c : run.steps) {
            // Adds channel and request to any failure, since rows share one loop.
            SCOPED_TRACE(testing::Message() << run.channel << " <- " << c.request);
            EXPECT_EQ(run.setting.set(s, run.channel, c.request), c.status);
            // Exact comparison: a coerced span such as 20000.0 / 524288 must match to the last
            // bit.
            EXPECT_EQ(run.setting.get(s, run.channel), c.kept);
            if (c.detail) {
                // The detail is matched as a substring, so "(module 30)" only checks which module
                // is named.
                EXPECT_NE(details(s).find(c.detail), std::string::npos) << details(s);
            }
        }
    }
    // 4097 is the first source, so an input-only setting is refused by channel type, not by value.
    EXPECT_EQ(ost7720_setBlocksize(s, 4097, 1024), sim::err_wrong_channel_type);
    EXPECT_EQ(details(s), "ost7720_setBlocksize: channel 4097 is a source; the call takes inputs");

    // Reset with no arguments returns to the default system, which open_both opens as modules 16
    // and 8.
    sim::reset();
    s = simtest::open_both();  // module 16 first: source 4097 is module 16's, 4098 module 8's
    // The lowest module's source powers on active in Sine at 1 kHz, 1 V, Normal: a first Go shows it.
    // clang-format off
    const struct { Setting setting; int32_t channel; double power_on, good, bad; int32_t status; } cases[] = {
        {SETTING(Active), 4098, 420, 421, 422, bad_code}, {SETTING(Active), 4097, 421, 420, 0, bad_code},
        {SETTING(Active), 16, 420, 421, 419, bad_code}, {SETTING(SourceMode), 4098, 170, 177, 178, bad_code},
        {SETTING(SourceOutput), 4098, 700, 704, 705, bad_code}, {SETTING(Range), 4098, 1.0, 3.0, 10.5, bad_value},
        {SETTING(SineFreq), 4098, 1000, 25600, 25601, bad_value}, {SETTING(SinePhase), 4098, 0, -360, -361, bad_value},
        {SETTING(RampRate), 4098, 0, 2.5, -1, bad_value}, {SETTING(DutyCycle), 4098, 1.0, 0.25, 1.5, bad_value},
        {SETTING(SourceSum), 4098, 190, 191, 192, bad_code}, {SETTING(SourceCola), 4098, 180, 181, 182, bad_code},
        {SETTING(SourceSeed), 4098, 1, 255, 256, bad_value}, {SETTING(TriggerChannel), 8194, 421, 420, 422, bad_code},
        {SETTING(TriggerChannel), 16, 421, 420, 0, bad_code}, {SETTING(Blocksize), 16, 1024, 4096, 0, bad_value},
        {SETTING(Span), 16, 20000, 2500, 30000, bad_value}, {SETTING(Range), 16, 2.0, 10, 20, bad_value},
        {SETTING(Coupling), 16, 101, 100, 102, bad_code}, {SETTING(AntiAliasDigital), 16, 615, 616, 617, bad_code},
        {SETTING(InputMode), 16, 130, 134, 135, bad_code}, {SETTING(TriggerSlope), 16, 410, 411, 412, bad_code},
        {SETTING(TriggerMode), 16, 414, 415, 416, bad_code}};
    // clang-format on
    const auto level = [&](int32_t which) {
        // which selects one of channel 16's trigger levels by code; a failed read also fails the
        // test.
        double v = 0;
        EXPECT_EQ(ost7720_getTriggerLevel(s, 16, which, &v), 0);
        return v;
    };
    // Reused before any change and again after preset, so one table states both the power-on and
    // the preset values.
    auto expect_power_on = [&] {
        for (const auto& c : cases)
            EXPECT_EQ(c.setting.get(s, c.channel), c.power_on) << c.channel << ": " << c.power_on;
        EXPECT_EQ(level(416), 5.0);
        EXPECT_EQ(level(417), 10.0);
    };
    expect_power_on();
    // Each good value differs from the power-on one, so a set that did nothing would show. The bad
    // one must be refused with the row's status and leave the good value in place.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << " <- " << c.good << ", " << c.bad);
        EXPECT_EQ(c.setting.set(s, c.channel, c.good), ok);
        EXPECT_EQ(c.setting.set(s, c.channel, c.bad), c.status);
        EXPECT_EQ(c.setting.get(s, c.channel), c.good);
    }
    ASSERT_EQ(ost7720_setTriggerLevel(s, 16, 416, -50), 0);
    EXPECT_EQ(ost7720_setTriggerLevel(s, 16, 417, 100.5), bad_value);
    EXPECT_EQ(details(s), "ost7720_setTriggerLevel: trigger level 100.5 % not in -100..100");
    // 418 is not a level code, so it is refused as a code, not as a value.
    EXPECT_EQ(ost7720_setTriggerLevel(s, 16, 418, 0.0), bad_code);
    // Neither refused call above changed level 416.
    EXPECT_EQ(level(416), -50);
    // Settings the panel writes but never reads back.
    const std::tuple<decltype(&ost7720_setWindow), int32_t, int32_t> write_only[] = {
        {ost7720_setDataMode, 341, 342}, {ost7720_setCalcData, 725, 726}, {ost7720_setAvgMode, 703, 704},
        {ost7720_setWindow, 712, 713},   {ost7720_setArmMode, 431, 432},  {ost7720_setAutoTrigger, 441, 442},
        {ost7720_setAvgNumber, 32767, 0}};
    // Both pairs are refused as codes.
    EXPECT_EQ(ost7720_setEnable(s, 5, 272, 280), bad_code);
    EXPECT_EQ(ost7720_setEnable(s, 5, 270, 282), bad_code);
    // No getter exists, so only statuses are checked; the bad value may fail with any nonzero
    // status.
    for (const auto& [set, good, bad] : write_only) {
        EXPECT_EQ(set(s, 5, good), ok) << good;
        EXPECT_NE(set(s, 5, bad), ok) << bad;
    }
    // The arbitrary buffer takes a table only after checkSrcArbRdy said ready, and no more than it holds.
    const std::vector<int32_t> table(1025, 1 << 20);
    int32_t ready = 0;
    ASSERT_EQ(ost7720_setSrcBufferInit(s, 4098, 1), 0);
    // Initialising the buffer is not enough: without a prior readiness check the write is refused.
    EXPECT_EQ(ost7720_writeSrcBufferData(s, 4098, table.data(), 1024, 4), sim::err_source_not_ready);
    // Only the calls' statuses are checked; ready's value is not read.
    for (int poll = 0; poll < 3; ++poll)
        ASSERT_EQ(ost7720_checkSrcArbRdy(s, 4098, 4, &ready), 0);
    EXPECT_EQ(ost7720_writeSrcBufferData(s, 4098, table.data(), 1025, 4), sim::err_invalid_count);
    // Input 3 is changed away from its power-on 101 to show below that preset leaves it alone.
    ASSERT_EQ(ost7720_setCoupling(s, 3, 100), 0);
    // Preset only the channels the cases table and the trigger levels use.
    for (int32_t ch : {16, 4097, 4098, 8194})
        ASSERT_EQ(ost7720_preset(s, ch), 0);
    expect_power_on();
    EXPECT_EQ(get(ost7720_getCoupling, s, 3), 100);  // not preset
    int32_t fresh = 0;                               // opening with reset restores every setting
    // Module 16 is reopened with reset through a new session.
    ASSERT_EQ(ost7720_init("VXI0::16::INSTR", 1, 1, &fresh), 0);
    // The change shows through the old session s, so settings live with the module, not the
    // session.
    EXPECT_EQ(get(ost7720_getCoupling, s, 3), 101);
    // With no source on the lowest module, the next module's first source is the one that is on.
    sim::reset({{4, 8, 0, 0, 8}, {9, 8, 2, 0, 8}});
    // Module 9 is listed first, so 4097 and 4098 are its two sources, while module 4 is the lowest
    // and has none.
    ASSERT_EQ(ost7720_init("VXI0::9,4::INSTR", 1, 1, &s), 0);
    // Module 9's first source reads the code the lowest module's source read at power-on above;
    // the other source reads the opposite code.
    EXPECT_EQ(get(ost7720_getActive, s, 4097), 420);
    EXPECT_EQ(get(ost7720_getActive, s, 4098), 421);
}
