// Fuzz target: the standard number text. The first 8 bytes as a double give the text laid out from the
// C library's exactly rounded "%.14e", read back as the value to 15 digits, and round to integers as
// nearbyint does; all whole 8 bytes, as a batch, give format_lines the same lines within its buffer.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "core/number_text.h"
#include "fuzz.h"

namespace {

using fuzz::as_text;

std::string reference_str(double x) {
    if (std::isnan(x))
        return "NaN";
    if (std::isinf(x))
        return x < 0 ? "-Inf" : " Inf";
    if (x == 0)
        return " 0";
    // The 15 significant digits and the decimal exponent of |x| as the C library rounds them:
    // "d.dddddddddddddde+XX", without the trailing zeros.
    char b[32];
    std::snprintf(b, sizeof b, "%.14e", std::fabs(x));
    std::string digits = b[0] + std::string(b + 2, 14);
    digits.erase(digits.find_last_not_of('0') + 1);
    const int e = std::atoi(b + 17);
    const int n = static_cast<int>(digits.size());
    std::string body;
    if (e >= 0 && e < 15) {
        body = n > e + 1 ? digits.insert(e + 1, ".") : digits + std::string(e + 1 - n, '0');
    } else if (e < 0 && e >= -4) {
        body = "." + std::string(-e - 1, '0') + digits;
    } else {
        char exp[16];
        std::snprintf(exp, sizeof exp, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
        body = digits.substr(0, 1) + (n > 1 ? "." + digits.substr(1) : "") + exp;
    }
    return (std::signbit(x) ? "-" : " ") + body;
}

// x rounded to nearest, halves to even (the default mode); nothing when it does not fit (or is NaN).
template <typename Int>
void check_integer(double x, std::optional<Int> got, const char* name) {
    const double r = std::nearbyint(x);
    const bool fits = r >= std::numeric_limits<Int>::min() && r <= std::numeric_limits<Int>::max();
    if (got.has_value() != fits || (fits && *got != static_cast<Int>(r)))
        fuzz::fail(name, as_text(x), got ? std::to_string(*got) : "nothing", fits ? as_text(r) : "nothing");
}

void check_double(double x) {
    check_integer(x, numtext::to_int16(x), "to_int16");
    check_integer(x, numtext::to_int32(x), "to_int32");
    const std::string want = reference_str(x);
    char buffer[32];  // just what it may use: the address sanitizer catches a write beyond
    const int n = numtext::format_to(buffer, x);
    if (n < 0 || n > 22 || std::string(buffer, n) != want)
        fuzz::fail("format_to", as_text(x), std::string(buffer, std::clamp(n, 0, 22)), want);
    if (!std::isfinite(x))
        return;
    // Near the largest double the 15-digit text lies beyond the range: it reads back as the
    // largest double, and is no number for the strict conversion.
    char b[32];
    std::snprintf(b, sizeof b, "%.14e", x);
    const double exact = std::strtod(b, nullptr);
    const bool beyond = std::isinf(exact);
    const double rounded = beyond ? std::copysign(DBL_MAX, x) : exact;
    if (numtext::val(want) != rounded)
        fuzz::fail("val(str(x)) is not x to 15 digits", as_text(x), as_text(numtext::val(want)), b);
    const std::optional<double> strict = numtext::to_number(want);
    if (beyond ? strict.has_value() : strict != rounded)
        fuzz::fail("to_number(str(x)) is not x to 15 digits", as_text(x),
                   strict ? as_text(*strict) : "nothing", beyond ? "nothing" : b);
}

// The batch form, framed as the output files frame it or otherwise.
void check_lines(const std::vector<double>& values, size_t frame) {
    static const std::string_view frames[][2] = {{"\"", "\"\r\n"}, {"", ""}, {"", ","}, {"<<", ">>\n"}};
    const auto [before, after] = frames[frame];
    std::vector<char> buffer(values.size() * (before.size() + 22 + after.size()) + 32);
    const size_t n = numtext::format_lines(buffer.data(), values.data(), values.size(), before, after);
    std::string want;
    for (double x : values)
        want += std::string(before) + reference_str(x) + std::string(after);
    const std::string got(buffer.data(), std::min(n, buffer.size()));
    const size_t at = std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin();
    if (got != want)
        fuzz::fail("format_lines", as_text(values.empty() ? 0.0 : values[0]), got.substr(at, 40),
                   want.substr(at, 40));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two batches of 64 and part of a third; more only slows the run.
    std::vector<double> values(std::min<size_t>(size / sizeof(double), 150));
    if (!values.empty()) {
        std::memcpy(values.data(), data, values.size() * sizeof(double));
        check_double(values[0]);
    }
    check_lines(values, size % 4);
    return 0;
}
