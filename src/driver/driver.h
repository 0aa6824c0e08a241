// The driver seam: the 80 functions of the driver the panel drives, chosen when the panel
// starts (the built-in simulator, or the library OST7720_DRIVER names), and the call trace.
// In the panel's sources (compiled with K7720_DRIVER_SEAM) a call such as ost7720_find(...)
// goes through driver::calls; the call sites do not change with the driver.
#pragma once

#ifndef K7720_DRIVER_SEAM
#error "driver.h is for sources compiled with K7720_DRIVER_SEAM (the panel's)"
#endif

#include "ost7720.h"
#include "ost7720_functions.h"

namespace driver {

#define K7720_DRIVER_SLOT(name) decltype(&ost7720_c::name) name;
struct Table {
    OST7720_FUNCTION_NAMES(K7720_DRIVER_SLOT)
};
#undef K7720_DRIVER_SLOT

// Where the panel's calls go: the driver's functions, or while the trace is on, wrappers that
// call them and write one line each. Holds the built-in simulator's until start chooses, and
// never a null pointer.
extern Table calls;

// Chooses the driver: the library at the path in OST7720_DRIVER (a relative path is taken from
// the current folder; the loader's search path is never used), or without it the built-in
// simulator; and starts the call trace afresh in the file OST7720_TRACE (or OST7720_SIM_TRACE)
// names. A library that does not load, or lacks one of the functions, is not used: a notice
// says why and start returns false, the driver and the trace left as they were.
bool start();

// Sends the calls to these functions, through the trace into a file begun afresh at
// trace_path when that is not null (trace.cpp).
void route(const Table& functions, const char* trace_path);

}  // namespace driver

// The names the panel calls.
namespace ost7720_calls {
#define K7720_DRIVER_CALL(name) inline auto& name = driver::calls.name;
OST7720_FUNCTION_NAMES(K7720_DRIVER_CALL)
#undef K7720_DRIVER_CALL
}  // namespace ost7720_calls
using namespace ost7720_calls;
