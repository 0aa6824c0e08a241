// The call trace's text, shared by the driver seam (which writes the trace file) and the
// simulator (whose call log tests read): one line per call, "name(args) -> status => outs".
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace calltrace {

inline std::string trace_int(int64_t v) {
    return std::to_string(v);
}

// The shortest text that reads back as the same double.
inline std::string trace_double(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Quoted, at most max_length characters up to the NUL, trailing blanks removed, quotes,
// backslashes and unprintable bytes escaped; "null" for no text.
inline std::string trace_text(const char* text, size_t max_length) {
    if (!text)
        return "null";
    size_t n = strnlen(text, max_length);
    while (n > 0 && text[n - 1] == ' ')
        --n;
    std::string out = "\"";
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 32 || c > 126) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

// An array by its element count, "[count]", or "null".
inline std::string trace_array(const void* data, int64_t count) {
    if (!data)
        return "null";
    return "[" + std::to_string(count) + "]";
}

inline std::string trace_line(const std::string& name, const std::vector<std::string>& args, int32_t status,
                              const std::vector<std::string>& outs) {
    std::string s = name + "(";
    for (size_t i = 0; i < args.size(); ++i)
        s += (i ? ", " : "") + args[i];
    s += ") -> " + std::to_string(status);
    if (!outs.empty()) {
        s += " =>";
        for (size_t i = 0; i < outs.size(); ++i)
            s += (i ? ", " : " ") + outs[i];
    }
    return s;
}

// The trace file: OST7720_TRACE, or OST7720_SIM_TRACE, which means the same; null for none.
inline const char* trace_path() {
    for (const char* name : {"OST7720_TRACE", "OST7720_SIM_TRACE"}) {
        const char* path = std::getenv(name);
        if (path && *path)
            return path;
    }
    return nullptr;
}

}  // namespace calltrace
