// Fuzz target: the simulator's parser of OST7720_SIM_MODULES. Any text: no crash, no read past it,
// a one-line printable reason on refusal. An accepted text passes the simulator's own checks, is
// the decimal digits of the fields it gave (leading zeros aside) and written out parses the same.
#include <regex>
#include <vector>

#include "fuzz.h"
#include "parse.h"

namespace {

std::string write_out(const std::vector<sim::ModuleConfig>& modules) {
    std::string s;
    for (const sim::ModuleConfig& m : modules) {
        const char* separator = s.empty() ? "" : ",";
        for (int32_t field : {m.address, m.inputs, m.sources, m.tachs, m.megabytes}) {
            s += separator + std::to_string(field);
            separator = ":";
        }
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<sim::ModuleConfig> modules(3), again;
    std::string error, why;
    if (!sim::parse_modules(text, modules, error)) {
        if (!fuzz::one_printable_line(error))
            fuzz::fail("refused without a one-line printable reason", text, error);
        return 0;
    }
    if (!sim::check_modules(modules, why))
        fuzz::fail("accepted a system its checks refuse", text, why);
    static const std::regex leading_zeros("(^|[:,])0+([0-9])");  // a field of zeros keeps one
    const std::string out = write_out(modules),
                      want = std::regex_replace(std::string(text), leading_zeros, "$1$2");
    if (out != want)
        fuzz::fail("accepted a text that is not the modules it gave", text, out, want);
    if (!sim::parse_modules(out, again, why) || write_out(again) != out)
        fuzz::fail("written-out modules do not parse back", out, why);
    return 0;
}
