// What the fuzz targets share: the report of a failure and the test of a refusal's reason.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

// What failed on which input (its first 200 bytes), what came and what was due; libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what, std::string_view input, const std::string& got,
                              const std::string& want = "") {
    std::fprintf(stderr, "%s: input \"%.*s\" (%zu bytes): got \"%s\"", what,
                 static_cast<int>(std::min<size_t>(input.size(), 200)), input.data(), input.size(),
                 got.c_str());
    std::fprintf(stderr, want.empty() ? "\n" : ", want \"%s\"\n", want.c_str());
    std::abort();
}

// A double, exactly and readably.
inline std::string as_text(double x) {
    char b[64];
    return {b, static_cast<size_t>(std::snprintf(b, sizeof b, "%a (%.17g)", x, x))};
}

// A refusal's reason fit for a message: one line of printable text.
inline bool one_printable_line(const std::string& s) {
    return !s.empty() && s.size() <= 300 &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= 32 && c <= 126; });
}

}  // namespace fuzz
