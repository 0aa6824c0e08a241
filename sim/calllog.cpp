/*
 * Keeps the in-memory call log and the list of injected failures in two file-local vectors that
 * every function here shares. record_call appends a call and trims the log to its newer half once
 * it reaches the limit. take_failure consumes the first rule that names the function. trace_note
 * appends a line to the trace file when one is set. The test-facing calls fail, clear_failures,
 * call_log and clear_call_log call state() first; reset_call_log empties both lists.
 */
#include "calllog.h"

#include <cstdio>

#include "system.h"

namespace sim {

namespace {

// The log is trimmed to its newer half when it reaches this size, so a panel left running
// for days does not grow without bound.
constexpr size_t log_limit = 200000;

std::vector<Call> log_;
std::vector<FailureRule> failures_;

}  // namespace

std::string Call::line() const {
    return calltrace::trace_line(name, args, status, outs);
}

void record_call(Call call) {
    if (log_.size() >= log_limit)
        log_.erase(log_.begin(), log_.begin() + log_limit / 2);
    log_.push_back(std::move(call));
}

void trace_note(const std::string& text) {
    const char* path = calltrace::trace_path();
    // With no trace file set, the note is dropped.
    if (!path)
        return;
    // The file is opened for each note and closed again at once; a failed open drops the note
    // without a status.
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "# %s\n", text.c_str());
        std::fclose(f);
    }
}

void reset_call_log() {
    log_.clear();
    failures_.clear();
}

void set_failures(const std::vector<FailureRule>& failures) {
    failures_ = failures;
}

bool take_failure(const std::string& function, int32_t& status) {
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
        if (it->function != function)
            continue;
        // Rules are checked in the order they were added, so the oldest matching rule decides the
        // status.
        status = it->status;
        // A count of -1 never reaches zero, so that rule fails every call. A count of 2 fails two
        // calls and is then erased. The loop returns right after the erase, so the invalidated
        // iterator is not used again.
        if (it->count > 0 && --it->count == 0)
            failures_.erase(it);
        return true;
    }
    return false;
}

const std::vector<Call>& call_log() {
    state();
    return log_;
}

std::vector<std::string> call_names() {
    std::vector<std::string> names;
    names.reserve(log_.size());
    for (const Call& c : log_)
        names.push_back(c.name);
    return names;
}

void clear_call_log() {
    state();
    log_.clear();
}

void fail(const std::string& function, int32_t status, int count) {
    state();
    // A count of 0 adds no rule, and any negative count is stored as -1.
    if (count == 0)
        return;
    failures_.push_back({function, status, count < 0 ? -1 : count});
}

void clear_failures() {
    state();
    failures_.clear();
}

}  // namespace sim
