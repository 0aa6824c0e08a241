// Fuzz target: to_number (a whole text: a number with only blanks around, within range) and val (the
// number at the start, 0 when none, saturating) against strtod and a matcher of the grammar: a sign,
// digits with an optional "." (a digit in all), and an exponent (E or D, any case, a sign) if it has digits.
#include <cfloat>
#include <cmath>
#include <optional>

#include "core/number_text.h"
#include "fuzz.h"

namespace {

bool one_of(std::string_view s, size_t i, std::string_view chars) {
    return i < s.size() && chars.find(s[i]) != std::string_view::npos;
}

// Length of the number at the start of s (0 when there is none), and whether its mantissa holds
// a digit other than 0.
size_t number_length(std::string_view s, bool& nonzero) {
    size_t i = one_of(s, 0, "+-") ? 1 : 0;
    size_t digits = 0;
    bool point = false;
    nonzero = false;
    for (; one_of(s, i, "0123456789") || (!point && one_of(s, i, ".")); ++i) {
        point |= s[i] == '.';
        digits += s[i] != '.';
        nonzero |= s[i] != '.' && s[i] != '0';
    }
    if (digits == 0)
        return 0;
    if (one_of(s, i, "EeDd")) {
        size_t j = one_of(s, i + 1, "+-") ? i + 2 : i + 1;
        while (one_of(s, j, "0123456789"))
            i = ++j;
    }
    return i;
}

bool same(double a, double b) {
    return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t start = std::min(text.find_first_not_of(" \t\r\n"), size);
    bool nonzero = false;
    const size_t length = number_length(text.substr(start), nonzero);
    const size_t end = std::min(text.find_first_not_of(" \t\r\n", start + length), size);

    // The leading number by strtod, the D exponent spelt E; beyond the range the largest double.
    std::string number(text.substr(start, length));
    std::ranges::replace_if(
        number, [](char c) { return c == 'D' || c == 'd'; }, 'e');
    double want = length > 0 ? std::strtod(number.c_str(), nullptr) : 0.0;
    const bool overflow = std::isinf(want);
    const bool underflow = want == 0 && nonzero;
    if (overflow)
        want = std::copysign(DBL_MAX, want);
    const double got = numtext::val(text);
    // An underflow may come back as 0 or as the nearest subnormal; its sign must stay.
    if (underflow ? std::fabs(got) > DBL_TRUE_MIN || std::signbit(got) != std::signbit(want)
                  : !same(got, want))
        fuzz::fail("val", text, fuzz::as_text(got), fuzz::as_text(want));

    // The whole text: such a number with only blanks around it, within the range, read as val reads it.
    const std::optional<double> strict = numtext::to_number(text);
    const bool whole = length > 0 && end == size && !overflow;
    if (strict.has_value() != whole || (strict && !same(*strict, got)))
        fuzz::fail("to_number", text, strict ? fuzz::as_text(*strict) : "nothing",
                   whole ? fuzz::as_text(got) : "nothing");
    return 0;
}
