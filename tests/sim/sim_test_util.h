// Helpers shared by the simulator tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <optional>

#include "errors.h"
#include "ost7720.h"
#include "sim_control.h"

namespace simtest {

// The details of a session's last error, as the panel reads them.
inline std::string details(int32_t session) {
    char buf[256];
    ost7720_errorDetails(session, buf, sizeof buf);
    return buf;
}

// Module 16 first, as the panel's resource list has it.
inline int32_t open_both() {
    int32_t s = 0;
    ost7720_init("VXI0::16,8::INSTR", 1, 1, &s);
    return s;
}

// One setting of a channel; the read itself must succeed.
template <class T>
T get(int32_t (*getter)(int32_t, int32_t, T*), int32_t s, int32_t channel) {
    T v{};
    EXPECT_EQ(getter(s, channel, &v), 0) << details(s);
    return v;
}

inline double mean(const std::vector<double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

// What ost7720_find reports; address slots it does not write keep -7.
struct Found {
    int32_t status = 0, count = -1;
    std::vector<int32_t> addresses = std::vector<int32_t>(60, -7);
    std::string iface = std::string(60, '#');
    std::vector<int32_t> head(size_t n) const { return {addresses.begin(), addresses.begin() + n}; }
};

inline Found find(int32_t max_modules = 50) {
    Found f;
    f.status = ost7720_find(0, f.addresses.data(), max_modules, &f.count, f.iface.data(), 10);
    return f;
}

// Sets an environment variable (unsets it for nullptr) for the life of the guard.
struct EnvVar {
    std::string name;
    std::optional<std::string> old;
    EnvVar(const char* n, const char* value) : name(n) {
        if (const char* o = std::getenv(n))
            old = o;
        value ? setenv(n, value, 1) : unsetenv(n);
    }
    ~EnvVar() { old ? setenv(name.c_str(), old->c_str(), 1) : unsetenv(name.c_str()); }
};

}  // namespace simtest
