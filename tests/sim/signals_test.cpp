// The simulator's waveform maths, checked against values worked out by hand.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "signals.h"
#include "sim_test_util.h"

namespace sg = sim::signals;
namespace code = sim::code;
using simtest::mean;

namespace {

constexpr double fs = 51200.0;  // the sample rate at span 20000 Hz
constexpr double dt = 1.0 / fs;

sg::SourceParams source(int32_t mode, double range = 1.0, double frequency = 1000.0, double phase = 0.0) {
    return {.mode = mode, .range = range, .frequency = frequency, .phase_deg = phase};
}

std::vector<double> render(const sg::SourceParams& p, double t0, size_t n, bool ac = false, bool aa = false) {
    std::vector<double> v(n);
    sg::render_source(p, t0, dt, v, ac, aa);
    return v;
}

double rms(const std::vector<double>& v) {
    return std::sqrt(std::inner_product(v.begin(), v.end(), v.begin(), 0.0) / static_cast<double>(v.size()));
}

// A table of 1024 entries, entry k = f(k).
std::vector<int32_t> table(double (*f)(int)) {
    std::vector<int32_t> t(1024);
    for (int k = 0; k < 1024; ++k)
        t[k] = static_cast<int32_t>(std::lround(f(k)));
    return t;
}

// Input noise sample k of a channel, one at a time: SplitMix64 output k, its eight bytes summed.
double input_noise(uint32_t seed, uint64_t k, double rms) {
    const auto mix = [](uint64_t x) {
        x += 0x9e3779b97f4a7c15ULL;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        return x ^ (x >> 31);
    };
    uint64_t sum = 0;
    for (uint64_t bits = mix(mix(0x1a97'0000'0000'0000ULL ^ seed) + k * 0x9e3779b97f4a7c15ULL); bits != 0;
         bits >>= 8)
        sum += bits & 0xff;
    return rms / std::sqrt(43690.0) * (static_cast<double>(sum) - 1020.0);
}

// A rising ramp: entry k is k / 1024 of 2147000000 (2^31 is full scale).
const std::vector<int32_t> ramp = table([](int k) { return k * 2096679.6875; });

}  // namespace

TEST(SimSignals, FormsJoinAcrossBlocksTheFilterRollsOffTriggersFireWithHysteresisAndPeriodsStartByMode) {
    for (int32_t mode : {code::mode_sine, code::mode_random, code::mode_zoom_random, code::mode_arbitrary,
                         code::mode_burst_sine}) {
        for (bool aa : {false, true}) {
            sg::SourceParams p = source(mode, 1.0, 1234.5, 17.0);
            p.duty_cycle = 0.5;
            p.arb_table = ramp;
            const std::vector<double> whole = render(p, 7.3, 3000, false, aa),
                                      first = render(p, 7.3, 1024, false, aa),
                                      second = render(p, 7.3 + 1024 * dt, 1976, false, aa);
            for (size_t i = 0; i < 3000; ++i)
                ASSERT_NEAR(i < 1024 ? first[i] : second[i - 1024], whole[i], 1e-9) << mode << " " << i;
        }
    }

    const double span = fs / 2.56;
    // At x times the span: the band passes, -6 dB near 1.04, 80 dB down short of Nyquist, 0 beyond.
    const std::tuple<double, double, double> points[] = {
        {0.0, 1.0, 0.0}, {0.8, 1.0, 0.01}, {1.04, 0.5, 0.05}, {1.27, 0.0, 1e-4}, {1.28, 0.0, 0.0}};
    for (const auto& [x, gain, tolerance] : points)
        EXPECT_NEAR(sg::anti_alias_gain(x * span, fs), gain, tolerance) << x;
    // A table holding a sine takes its frequency's gain: 460 periods in 1024 samples, in the roll-off.
    sg::SourceParams p = source(code::mode_arbitrary);
    const std::vector<int32_t> sine =
        table([](int k) { return 1e9 * std::sin(2 * std::numbers::pi * 460 * k / 1024.0); });
    p.arb_table = sine;
    const double expected = sg::anti_alias_gain(460 * fs / 1024.0, fs) * 1e9 / 2147483648.0 / std::sqrt(2.0);
    EXPECT_NEAR(rms(render(p, 0.0, 1024, false, true)), expected, 0.001);
    // Noise: the seed picks the stream, rms range / 4. Input noise is sample for sample the formula,
    // added, wherever a block starts and whatever its length.
    p = source(code::mode_random, 2.0);
    const std::vector<double> s1 = render(p, 0.0, 16384);
    EXPECT_NEAR(rms(s1), 0.5, 0.025);
    p.seed = 8;
    EXPECT_NE(s1, render(p, 0.0, 16384));
    for (uint32_t seed : {3u, 90001u})
        for (uint64_t first : {0u, 1u, 4196u, 123456789u})
            for (size_t n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1000}) {
                std::vector<double> v(n), expected(n);
                for (size_t i = 0; i < n; ++i) {
                    v[i] = 0.25 * static_cast<double>(i) - 1.0;
                    expected[i] = v[i] + input_noise(seed, first + i, 0.01);
                }
                sg::add_input_noise(seed, first, 0.01, v);
                ASSERT_EQ(v, expected) << seed << " " << first << " " << n;
            }
    std::vector<double> noise(8192, 0.0);
    sg::add_input_noise(3, 100, sg::default_input_noise_rms, noise);
    EXPECT_NEAR(rms(noise), 1e-3, 1e-4);

    std::vector<int32_t> steps = table([](int k) { return (k % 4 - 2) * 536870912.0; });  // -1/2 .. 1/4
    steps[1000] = 1 << 30;
    steps[7] = std::numeric_limits<int32_t>::min();
    p = source(code::mode_arbitrary, 4.0);
    p.arb_table = steps;
    const std::vector<double> v = render(p, 0.0, 2100);
    EXPECT_EQ(std::vector<double>(v.begin(), v.begin() + 8),
              (std::vector<double>{-2, -1, 0, 1, -2, -1, 0, -4}));
    EXPECT_EQ(v[2024], 2.0);                     // one table per 1024 samples
    EXPECT_EQ(render(p, 1000 * dt, 1)[0], 2.0);  // a block that starts mid-table starts there
    p.arb_table = ramp;                          // mean 1023/2048 of 2147000000 / 2^31
    EXPECT_NEAR(mean(render(p, 0.0, 2048)), 4 * 0.499399, 1e-6);
    EXPECT_NEAR(mean(render(p, 0.0, 2048, true)), 0.0, 1e-9);
    // Half of each burst period plays the table's first half: 255.5 * 2096679.6875 / 2^31 / 2.
    p.mode = code::mode_burst_arbitrary;
    p.duty_cycle = 0.5;
    const std::vector<double> burst = render(p, 0.0, 4096);
    EXPECT_NEAR(mean(burst), 4 * 0.124728, 1e-6);
    EXPECT_NEAR(mean(render(p, 0.0, 4096, true)), 0.0, 1e-9);
    EXPECT_TRUE(std::all_of(burst.begin() + 512, burst.begin() + 1024, [](double x) { return x == 0.0; }));
    EXPECT_NE(burst[511], 0.0);
    EXPECT_NE(burst[1025], 0.0);

    p = source(code::mode_burst_sine, 3.0, 0.0, 90.0);  // a constant 3 V, on a quarter of the time
    p.duty_cycle = 0.25;
    EXPECT_NEAR(render(p, 0.0, 1)[0], 3.0, 1e-12);
    EXPECT_NEAR(render(p, 0.0, 1, true)[0], 3.0 - 0.75, 1e-12);

    const std::vector<double> jitter = {-1.0, -0.5, 0.0, 0.45, 0.55, 0.48, 0.52, 0.49, 0.6, 0.8},
                              falling = {1.0, 0.6, 0.35, 0.25, 0.35, 0.28, 0.1},
                              low_high = {-0.2, -0.1, 0.7, 0.9}, leave = {1.0, 0.0, 0.3, 0.6, 0.2, 0.7},
                              enter = {0.0, 1.0, 0.7, 0.4, -0.9, -0.2}, above = {0.1, 0.3, 0.2, 0.4};
    constexpr std::optional<size_t> never = std::nullopt;
    // Each signal is fed as two blocks split at `split`, the armed state carried across.
    // clang-format off
    const struct {
        const std::vector<double>& v; size_t split; bool bound; double upper, lower; bool positive;
        std::optional<size_t> first, second;  // the firing index in each block
    } cases[] = {
        {jitter, 5, false, 0.5, 0.3, true, 4, never},   // the jitter round 0.5 does not re-arm
        {jitter, 5, false, 0.3, 0.5, true, 4, never},   // levels the wrong way round
        {falling, 4, false, 0.5, 0.3, false, 3, never}, // negative slope mirrors it
        {low_high, 2, false, 0.5, 0.3, true, never, 0}, // armed in one block, fires in the next
        {above, 2, false, 0.2, 0.1, true, never, never},// never below the lower level: never
        {leave, 2, true, 0.5, -0.5, true, never, 1},    // bound, exit
        {enter, 4, true, 0.5, -0.5, false, 3, 1}};      // bound, enter
    // clang-format on
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const auto find = c.bound ? sg::find_bound_trigger : sg::find_level_trigger;
        bool armed = false;
        EXPECT_EQ(find(std::span(c.v).first(c.split), c.upper, c.lower, c.positive, armed), c.first) << i;
        EXPECT_EQ(find(std::span(c.v).subspan(c.split), c.upper, c.lower, c.positive, armed), c.second) << i;
    }

    p = source(code::mode_sine, 1.0, 1000.0, 90.0);
    EXPECT_NEAR(sg::next_period_start(p, 0.0), 0.00075, 1e-15);  // a quarter period before the whole
    p.active_since = 2.00005;                                    // not before the source is running
    EXPECT_NEAR(sg::next_period_start(p, 1.0), 2.00075, 1e-12);
    p.frequency = 0.0;
    EXPECT_EQ(sg::next_period_start(p, 1.0), std::numeric_limits<double>::infinity());
    // Noise and burst forms start a period with each 1024-sample source block: 20 ms at 51200 Hz.
    for (int32_t mode : {code::mode_random, code::mode_burst_sine, code::mode_burst_arbitrary})
        EXPECT_NEAR(sg::next_period_start(source(mode), 0.001), 0.02, 1e-15) << mode;
    const std::vector<int32_t> half(512, 0);  // arbitrary: each pass through the table
    p = source(code::mode_arbitrary);
    p.arb_table = half;
    EXPECT_NEAR(sg::next_period_start(p, 0.001), 0.01, 1e-15);

    const std::vector<int32_t> copy = ramp;  // the same output: every setting, the table by content
    sg::SourceParams a = source(code::mode_arbitrary), b = a;
    a.arb_table = ramp;
    b.arb_table = copy;
    EXPECT_TRUE(sg::same_output(a, b));
#define CHANGE(what) [](sg::SourceParams& p) { what; }
    // clang-format off
    const std::vector<void (*)(sg::SourceParams&)> changes = {
        CHANGE(p.mode = code::mode_burst_arbitrary), CHANGE(p.output = code::output_cal), CHANGE(p.range = 1.5),
        CHANGE(p.frequency = 999.0), CHANGE(p.phase_deg = -0.0), CHANGE(p.duty_cycle = 0.5), CHANGE(p.seed = 2),
        CHANGE(p.ramp_seconds = 1.0), CHANGE(p.sample_rate = 25600.0), CHANGE(p.block_size = 2048),
        CHANGE(p.amp_scale = 0.5), CHANGE(p.active_since = 3.0), CHANGE(p.arb_table = p.arb_table.first(1000))};
    // clang-format on
#undef CHANGE
    for (size_t i = 0; i < changes.size(); ++i) {
        sg::SourceParams c = a;
        changes[i](c);
        EXPECT_FALSE(sg::same_output(a, c)) << i;
    }
    std::vector<int32_t> changed = ramp;
    changed[600] += 1;
    b.arb_table = changed;
    EXPECT_FALSE(sg::same_output(a, b));
}
