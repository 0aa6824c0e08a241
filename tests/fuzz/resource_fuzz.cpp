// Fuzz target: the simulator's resource-string parser. Any text: no crash, no read past it, a
// one-line printable reason and no address on refusal; an accepted text is exactly the canonical
// list of its 1..50 distinct addresses in 1..255. A canonical list of the input bytes parses back.
#include <set>
#include <vector>

#include "fuzz.h"
#include "parse.h"

namespace {

std::string canonical(const std::vector<int32_t>& addresses) {
    std::string s;
    for (int32_t a : addresses)
        s += (s.empty() ? "VXI0::" : ",") + std::to_string(a);
    return s + "::INSTR";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<int32_t> addresses{99};
    std::string error;
    if (sim::parse_resource(text, addresses, error) == sim::ResourceError::none) {
        const std::set<int32_t> distinct(addresses.begin(), addresses.end());
        if (addresses.empty() || addresses.size() > 50 || distinct.size() != addresses.size() ||
            *distinct.begin() < 1 || *distinct.rbegin() > 255 || canonical(addresses) != text)
            fuzz::fail("accepted a text that is not a canonical list of 1..50 distinct addresses in 1..255",
                       text, canonical(addresses));
    } else if (!addresses.empty() || !fuzz::one_printable_line(error)) {
        fuzz::fail("refused without a one-line printable reason, or left addresses", text, error);
    }

    // The bytes as a list of addresses: each byte 1..255 once, up to 50 of them.
    std::vector<int32_t> wanted, got;
    for (size_t i = 0; i < size && wanted.size() < 50; ++i)
        if (data[i] != 0 && std::find(wanted.begin(), wanted.end(), data[i]) == wanted.end())
            wanted.push_back(data[i]);
    if (!wanted.empty() &&
        (sim::parse_resource(canonical(wanted), got, error) != sim::ResourceError::none || got != wanted))
        fuzz::fail("refused or changed a canonical list", canonical(wanted), error);
    return 0;
}
