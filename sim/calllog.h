// The call log: every driver call is recorded with its arguments, out-values and status, kept in
// memory for tests (sim::call_log). The panel writes the call trace file itself; the simulator
// only adds notes to it. Also holds the injected failures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "call_text.h"
#include "parse.h"
#include "sim_control.h"

namespace sim {

// Trace forms of argument and out-values.
using calltrace::trace_array;
using calltrace::trace_double;
using calltrace::trace_int;
using calltrace::trace_text;

void record_call(Call call);

// Adds "# text" to the panel's call trace file (OST7720_TRACE or OST7720_SIM_TRACE), where it
// stands before the line of the call under way: why the simulated system cannot be used.
void trace_note(const std::string& text);

// Empties the log and the failure list (at power-on).
void reset_call_log();

void set_failures(const std::vector<FailureRule>& failures);
// True when the function is to fail now; counts the failure down.
bool take_failure(const std::string& function, int32_t& status);

}  // namespace sim
