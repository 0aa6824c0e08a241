// The number <-> text conversions: the standard number text against hand-worked examples and an
// independent reference, round trips, the strict conversion and the rounding to integers.
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstring>
#include <random>

using namespace numtext;
using namespace std::string_literals;

namespace {

// Reference text: the C library's correctly rounded "%.15G" follows the same rule for the choice
// of exponent form; only the sign, the zero before the point and the rare values differ.
std::string reference_str(double v) {
    if (std::isnan(v) || v == 0)
        return std::isnan(v) ? "NaN" : " 0";
    char b[64];
    std::snprintf(b, sizeof b, "%+.15G", v);  // +0.5, -1.5E+20, +INF
    std::string text = std::isinf(v) ? std::string(b, 1) + "Inf" : b;
    if (text.compare(1, 2, "0.") == 0)
        text.erase(1, 1);
    text[0] = text[0] == '+' ? ' ' : '-';
    return text;
}

// format_to gives the reference text within its 32 characters, and the text reads back as the
// value to 15 digits (saturating near the largest double).
void expect_reference(double v) {
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    const std::string want = reference_str(v);
    ASSERT_EQ(std::string(buffer, static_cast<size_t>(format_to(buffer, v))), want) << std::hexfloat << v;
    ASSERT_EQ(std::string(buffer + 32, 32), std::string(32, '#')) << "wrote past 32 for " << want;
    if (std::isfinite(v)) {
        const double back = val(want), want_back = std::strtod(want.c_str(), nullptr);
        ASSERT_EQ(back, std::isinf(want_back) ? std::copysign(DBL_MAX, want_back) : want_back) << want;
        ASSERT_EQ(str(back), want);
    }
}

TEST(StandardText, HandWorkedExamplesAndTheReferenceOnRandomValuesPowersOfTwoAndDecadeEdges) {
    // clang-format off
    const std::pair<double, std::string> cases[] = {
        {0.5, " .5"}, {-0.25, "-.25"}, {1E-05, " 1E-05"}, {1.5E+20, " 1.5E+20"}, {123456789012345.0, " 123456789012345"},
        {999999999999999.9, " 1E+15"}, {1234567890123456.0, " 1.23456789012346E+15"}, {0.0001, " .0001"},
        {9.999999999999E-05, " 9.999999999999E-05"}, {-2.0 / 3.0, "-.666666666666667"},
        {DBL_MAX, " 1.79769313486232E+308"}, {DBL_TRUE_MIN, " 4.94065645841247E-324"}, {-0.0, " 0"}, {NAN, "NaN"},
        {-INFINITY, "-Inf"},
        // Exact halves at the 16th digit go to the even neighbour.
        {123456789012345.5, " 123456789012346"}, {123456789012344.5, " 123456789012344"},
        {10000000000000150.0, " 1.00000000000002E+16"}, {1.0 + std::ldexp(1.0, -15), " 1.00003051757812"}};
    // clang-format on
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(str(value), expected);
        EXPECT_EQ(text(value), expected.substr(expected[0] == ' ' ? 1 : 0));
        EXPECT_EQ(reference_str(value), expected) << "the reference disagrees";
    }
    std::mt19937_64 rng(20240611);
    for (int i = 0; i < 100000 && !HasFatalFailure(); ++i) {
        expect_reference(std::bit_cast<double>(rng()));  // any bit pattern, subnormals included
        expect_reference(std::pow(10.0, static_cast<double>(rng() % 40000) / 1000 - 20));
        // The doubles nearest to a half at the 16th digit, and their neighbours.
        char tie[64];
        std::snprintf(tie, sizeof tie, "%llu5e%d", 100000000000000ULL + rng() % 900000000000000ULL,
                      static_cast<int>(rng() % 640) - 335);
        const double near = std::strtod(tie, nullptr);
        for (double v : {near, std::nextafter(near, 0.0), std::nextafter(near, INFINITY)})
            expect_reference(v);
    }
    for (int i = -1074; i <= 1023; ++i)
        for (double p = std::ldexp(1.0, i); double v : {p, std::nextafter(p, 0.0), 3 * p, 5 * p})
            expect_reference(v);
    // 999999999999999.5 * 10^j is where the 15-digit text moves to the next decade: both sides.
    for (int j = -338; j <= 293; ++j) {
        char edge[32];
        std::snprintf(edge, sizeof edge, "999999999999999.5e%d", j);
        const double v = std::strtod(edge, nullptr);
        if (v != 0 && std::isfinite(v))
            for (double w : {std::nextafter(v, 0.0), v, std::nextafter(v, INFINITY)})
                expect_reference(w);
    }
}

TEST(StandardText, ExactPathDoesNotDependOnTheLocalesPoint) {
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const std::string dir = testing::TempDir() + "k7720-locale";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") &&
        !(setenv("LOCPATH", dir.c_str(), 1) == 0 && std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))) {
        // None installed, nor made by an earlier run: made for the test.
        const std::string make =
            "mkdir -p " + dir + " && localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0 || !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            GTEST_SKIP() << "no German locale and none could be made (Debian package locales)";
    }
    const std::string got = str(10000000000000150.0);  // an exact half only the exact path decides
    std::setlocale(LC_NUMERIC, saved.c_str());
    unsetenv("LOCPATH");
    EXPECT_EQ(got, " 1.00000000000002E+16");
}

TEST(FormatLines, SameTextsAsFormatToBetweenAnyEndsWithinTheBuffer) {
    std::mt19937_64 rng(4242);
    const std::string ends[] = {"", "\"", "\"\r\n", "12345678", "123456789"};
    for (int run = 0; run < 200; ++run) {
        std::vector<double> values(rng() % 300);
        for (double& v : values)
            v = rng() % 3 == 0 ? std::bit_cast<double>(rng())
                               : (double(rng() % 2000001) - 1E6) / std::pow(10.0, rng() % 12);
        const std::string& before = ends[rng() % 5];
        const std::string& after = ends[rng() % 5];
        std::string want;
        for (double v : values)
            want += before + str(v) + after;
        const size_t room = values.size() * (before.size() + 22 + after.size()) + 32;
        std::vector<char> buffer(room + 16, '#');
        const size_t length = format_lines(buffer.data(), values.data(), values.size(), before, after);
        ASSERT_EQ(std::string(buffer.data(), length), want) << "run " << run;
        ASSERT_EQ(std::string(buffer.begin() + room, buffer.end()), std::string(16, '#')) << "run " << run;
    }
}

TEST(Val, ReadsTheNumberAtTheStartOfTheTextSaturatesAndToNumberWantsTheWholeText) {
    // clang-format off
    const std::pair<std::string, double> cases[] = {
        {".5", 0.5}, {"1.5D+20", 1.5E+20}, {"2d-1", 0.2}, {"  \t 42", 42.0}, {"+7", 7.0}, {"12abc", 12.0}, {"1.2.3", 1.2},
        {"3e-x", 3.0}, {"1,5", 1.0}, {"4.9e-324", DBL_TRUE_MIN}, {"0.0000001e315", 1e308}, {"-1e999", -DBL_MAX},
        {std::string(1000000, '9'), DBL_MAX}, {"1" + std::string(400, '0') + "e-400", 1.0}, {"12\0x"s, 12.0},
        {"", 0}, {"-", 0}, {".e5", 0}, {"inf", 0}, {"nan", 0}, {"&H10", 0}, {"0x10", 0}, {"1e-999", 0},
        {"-1e-99999999999999999999", 0}, {"0e99999999", 0}};
    // clang-format on
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(val(text), expected) << '"' << text.substr(0, 40) << '"';
    EXPECT_TRUE(std::signbit(val("-0")));
    EXPECT_EQ(val(std::string_view("1e5", 2)), 1.0);  // the view's end is respected
    for (const auto& [text, expected] :
         {std::pair{"  -.25 \t"s, -0.25}, {"5."s, 5.0}, {"2D2"s, 200.0}, {"1e-999"s, 0.0}})
        EXPECT_EQ(to_number(text), expected) << '"' << text << '"';
    for (const std::string& bad : {""s, "   "s, "1,5"s, "12abc"s, "1E+"s, "."s, "1 2"s, "--1"s, "1e999"s,
                                   "nan"s, "inf"s, "&H10"s, "1\0"s, std::string(200000, '1')})
        EXPECT_EQ(to_number(bad), std::nullopt) << '"' << bad.substr(0, 20) << '"';
}

TEST(ToInt, RoundsHalvesToEvenAndReportsValuesThatDoNotFit) {
    // clang-format off
    for (double v : {2.5, 3.5, -2.5, -0.5, -7.6, 32767.4, -32768.5, 1.4999999999999998, 2.5000000000000004, 32767.5,
                     -32769.5, 12345679.5, 2147483647.0, -2147483648.5, 2147483647.5, -2147483649.5,
                     4503599627370497.0, double(NAN), double(INFINITY)}) {
        // clang-format on
        const double r = std::nearbyint(v);  // the nearest integer, a half to the even one
        EXPECT_EQ(to_int32(v), r >= INT32_MIN && r <= INT32_MAX ? std::optional(int32_t(r)) : std::nullopt)
            << v;
        EXPECT_EQ(to_int16(v), r >= INT16_MIN && r <= INT16_MAX ? std::optional(int16_t(r)) : std::nullopt)
            << v;
    }
}

}  // namespace
