/*
 * Chooses the driver functions the panel will call and checks them before use. The table starts as
 * a copy of the built-in simulator's functions. When OST7720_DRIVER names a library, every listed
 * name is looked up in it by the platform loader. If the library fails to load or lacks any
 * function, a notice explains why and nothing changes. Otherwise the table goes to route, which
 * also sets up the call trace.
 */
#include "driver.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "call_text.h"
#include "core/dialogs.h"

namespace driver {

namespace {

// Each slot points at the linked-in function of the same name in ost7720_c, in the order of the
// name list.
#define K7720_BUILT_IN(name) &ost7720_c::name,
constexpr Table built_in = {OST7720_FUNCTION_NAMES(K7720_BUILT_IN)};
#undef K7720_BUILT_IN

// Each name expands to +1, so function_count becomes 0 +1 +1 ..., the number of names in the list.
#define K7720_COUNT(name) +1
constexpr int function_count = 0 OST7720_FUNCTION_NAMES(K7720_COUNT);
#undef K7720_COUNT

// At most this many missing names are written out: with 8 missing, 5 are named, then "and 3 more".
constexpr size_t missing_shown = 5;

// The platform loader, on exactly the file given: a handle, or null and the loader's own text.
#ifdef _WIN32
using Handle = HMODULE;
Handle open_library(const std::filesystem::path& file, std::string& error) {
    Handle h = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!h) {
        char text[512] = "";
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0,
                       text, sizeof text, nullptr);
        error = text;
    }
    return h;
}
void* find_symbol(Handle h, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(h, name));
}
void close_library(Handle h) {
    FreeLibrary(h);
}
#else
using Handle = void*;
Handle open_library(const std::filesystem::path& file, std::string& error) {
    // RTLD_NOW resolves the library's own symbols at load, so an unresolved dependency fails here
    // rather than at a later call.
    Handle h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        error = dlerror();
    return h;
}
void* find_symbol(Handle h, const char* name) {
    return dlsym(h, name);
}
void close_library(Handle h) {
    dlclose(h);
}
#endif

template <class F>
F function_at(void* address) {
    return reinterpret_cast<F>(address);
}

// Takes every function from the library into t; an empty text when all are there, else the
// message saying what is wrong.
std::string load(const char* path, Table& t) {
    std::error_code ec;
    // An absolute path keeps the loader's search path out of it; if it cannot be formed, the text
    // as given is used.
    std::filesystem::path file = std::filesystem::absolute(path, ec);
    if (ec)
        file = path;
    const std::string intro = "The driver library named by OST7720_DRIVER";
    std::string error;
    Handle h = open_library(file, error);
    if (!h)
        return intro + " cannot be loaded:\r\n" + file.string() + "\r\n\r\n" + error;
    std::vector<const char*> missing;
// Every slot is overwritten, so a name not found leaves a null slot; t is only usable when missing
// stays empty.
#define K7720_RESOLVE(name)                                               \
    if (!(t.name = function_at<decltype(t.name)>(find_symbol(h, #name)))) \
        missing.push_back(#name);
    OST7720_FUNCTION_NAMES(K7720_RESOLVE)
#undef K7720_RESOLVE
    if (missing.empty())
        return {};
    // The handle is closed only on failure; on success it stays open, because the table points
    // into the library.
    close_library(h);
    std::string names;
    for (size_t i = 0; i < missing.size() && i < missing_shown; ++i)
        names += (i ? ", " : "") + std::string(missing[i]);
    if (missing.size() > missing_shown)
        names += " and " + std::to_string(missing.size() - missing_shown) + " more";
    return intro + " lacks " + std::to_string(missing.size()) + " of the " + std::to_string(function_count) +
           " driver functions:\r\n" + file.string() + "\r\n\r\n" + names;
}

}  // namespace

Table calls = built_in;

bool start() {
    // Loading into a copy means a failed library leaves calls untouched.
    Table functions = built_in;
    const char* library = std::getenv("OST7720_DRIVER");
    if (library && *library) {
        const std::string problem = load(library, functions);
        if (!problem.empty()) {
            dialogs::notice(problem);
            return false;
        }
    }
    route(functions, calltrace::trace_path());
    return true;
}

}  // namespace driver
