// The call trace: with a trace file open, driver::calls holds wrappers that call the driver and
// write one flushed line per call, so that a crash or an ended program leaves every call made
// before it on file. With no file the calls go straight to the driver and cost nothing more.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "call_text.h"
#include "driver.h"

namespace driver {

namespace {

using namespace calltrace;

Table driven{};  // the driver's functions, which the wrappers call
std::FILE* file = nullptr;

constexpr size_t resource_text = 1024;
constexpr size_t interface_text = 50;
constexpr size_t revision_text = 255;
constexpr size_t message_text = 256;
constexpr int64_t hw_record_longs = 27;

template <auto Slot>
struct Tag {};

struct Line {
    std::vector<std::string> args;
    std::vector<std::string> outs;
};

template <class T>
std::string value(const T* p) {
    if (!p)
        return "null";
    if constexpr (std::is_floating_point_v<T>)
        return trace_double(*p);
    else
        return trace_int(*p);
}

// Most calls are told by their argument types: numbers and texts go in, and the values behind
// int32_t* and double* come out (shown when the call succeeded).
template <class T>
void in(Line& l, T v) {
    if constexpr (std::is_arithmetic_v<T>)
        l.args.push_back(std::is_floating_point_v<T> ? trace_double(v) : trace_int(v));
    else if constexpr (std::is_same_v<T, const char*>)
        l.args.push_back(trace_text(v, resource_text));
}

template <class T>
void out(Line& l, T v) {
    if constexpr (std::is_same_v<T, int32_t*> || std::is_same_v<T, double*>)
        l.outs.push_back(value(v));
}

template <class T, class... A>
void describe(T, Line& l, bool ok, A... a) {
    (in(l, a), ...);
    if (ok)
        (out(l, a), ...);
}

// The calls with arrays and text buffers, whose sizes other arguments give.
void describe(Tag<&Table::ost7720_find>, Line& l, bool ok, int32_t reserved, int32_t* addresses, int32_t max,
              int32_t* found, char* name, int32_t timeout) {
    l.args = {trace_int(reserved), trace_int(max), trace_int(timeout)};
    if (ok)
        l.outs = {trace_array(addresses, found ? *found : 0), value(found), trace_text(name, interface_text)};
}

void describe(Tag<&Table::ost7720_getHWConfig>, Line& l, bool ok, int32_t session, int32_t count,
              const int32_t* addresses, int32_t* records) {
    l.args = {trace_int(session), trace_int(count), trace_array(addresses, count)};
    if (ok)
        l.outs = {trace_array(records, count * hw_record_longs)};
}

void describe(Tag<&Table::ost7720_revision_query>, Line& l, bool ok, int32_t session, char* driver_rev,
              char* firmware_rev) {
    l.args = {trace_int(session)};
    if (ok)
        l.outs = {trace_text(driver_rev, revision_text), trace_text(firmware_rev, revision_text)};
}

void describe(Tag<&Table::ost7720_error_message>, Line& l, bool ok, int32_t session, int32_t status,
              char* message) {
    l.args = {trace_int(session), trace_int(status)};
    if (ok)
        l.outs = {trace_text(message, message_text)};
}

void describe(Tag<&Table::ost7720_errorDetails>, Line& l, bool ok, int32_t session, char* details,
              int32_t length) {
    l.args = {trace_int(session), trace_int(length)};
    if (ok)
        l.outs = {trace_text(details, length > 0 ? static_cast<size_t>(length) : 0)};
}

void describe(Tag<&Table::ost7720_createChannelGroup>, Line& l, bool ok, int32_t session, int32_t count,
              const int32_t* channels, int32_t* group) {
    l.args = {trace_int(session), trace_int(count), trace_array(channels, count)};
    if (ok)
        l.outs = {value(group)};
}

void describe(Tag<&Table::ost7720_readFloat64Data>, Line& l, bool ok, int32_t session, int32_t channel,
              int32_t type, double* data, int32_t count, int32_t* actual, int32_t wait) {
    l.args = {trace_int(session), trace_int(channel), trace_int(type), trace_int(count), trace_int(wait)};
    if (ok)
        l.outs = {trace_array(data, actual ? *actual : 0), value(actual)};
}

void describe(Tag<&Table::ost7720_writeSrcBufferData>, Line& l, bool, int32_t session, int32_t channel,
              const int32_t* data, int32_t count, int32_t mode) {
    l.args = {trace_int(session), trace_int(channel), trace_array(data, count), trace_int(count),
              trace_int(mode)};
}

template <class T, class... A>
int32_t record(T tag, const char* name, int32_t status, A... a) {
    Line l;
    describe(tag, l, status >= 0, a...);
    const std::string text = trace_line(name, l.args, status, l.outs) + "\n";
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
    return status;
}

Table make_traced() {
    Table t;
#define K7720_TRACED(name) \
    t.name = [](auto... a) { return record(Tag<&Table::name>{}, #name, driven.name(a...), a...); };
    OST7720_FUNCTION_NAMES(K7720_TRACED)
#undef K7720_TRACED
    return t;
}

const Table traced = make_traced();

}  // namespace

void route(const Table& functions, const char* trace_path) {
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    driven = functions;
    if (trace_path) {
        // Emptied, then appended to, so that the notes the simulator adds stay between the calls.
        if (std::FILE* emptied = std::fopen(trace_path, "w")) {
            std::fclose(emptied);
            file = std::fopen(trace_path, "a");
        }
        if (!file)
            std::fprintf(stderr, "k7720-panel: no call trace: %s: %s\n", trace_path, std::strerror(errno));
    }
    calls = file ? traced : driven;
}

}  // namespace driver
