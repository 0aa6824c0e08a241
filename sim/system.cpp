/*
 * Holds the single simulated system and powers it on, either from a module list given by a test or
 * from the environment, with the first call to state() doing that lazily. Power-on builds each
 * module's channels at their power-on values in address order and marks the first source as the
 * primary one. The clock, input-sample overrides, arbitrary-buffer poll count and source view read
 * or change that shared state. number_channels gives a session's channels their ids and
 * find_channel maps an id back to a ChannelRef, which channel_at resolves into the module's
 * channel.
 */
#include "system.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "calllog.h"
#include "parse.h"

namespace sim {

namespace {

// The one System; powered_ turns true on the first reset, and origin_ is the real-clock zero that
// power-on moves to its own time.
System sys_;
bool powered_ = false;
std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();

// A non-empty config_error skips module checking and leaves the system with no modules, only the
// error text, which is also written to the trace.
void power_on(const std::vector<ModuleConfig>& modules, std::string config_error) {
    sys_ = System{};
    origin_ = std::chrono::steady_clock::now();
    reset_call_log();
    sys_.config_error = std::move(config_error);
    if (sys_.config_error.empty()) {
        std::string error;
        if (!check_modules(modules, error)) {
            sys_.config_error = "simulated system: " + error;
        }
    }
    if (!sys_.config_error.empty())
        return trace_note(sys_.config_error);

    std::vector<ModuleConfig> sorted = modules;
    std::sort(sorted.begin(), sorted.end(),
              [](const ModuleConfig& a, const ModuleConfig& b) { return a.address < b.address; });
    // Shared by every call of make through the capture, so across all modules exactly one source,
    // the first of the lowest-address module that has one, becomes primary.
    bool primary_taken = false;
    for (size_t m = 0; m < sorted.size(); ++m) {
        Module mod;
        mod.config = sorted[m];
        mod.largest_blocksize = largest_blocksize_for(mod.config);
        auto make = [&](std::vector<Channel>& list, ChannelKind kind, int32_t count) {
            for (int32_t i = 0; i < count; ++i) {
                bool primary = kind == ChannelKind::source && !primary_taken;
                if (primary)
                    primary_taken = true;
                Channel ch = power_on_channel(kind, primary);
                ch.module = static_cast<int>(m);
                list.push_back(std::move(ch));
            }
        };
        make(mod.inputs, ChannelKind::input, mod.config.inputs);
        make(mod.sources, ChannelKind::source, mod.config.sources);
        make(mod.tachs, ChannelKind::tach, mod.config.tachs);
        sys_.modules.push_back(std::move(mod));
    }
}

}  // namespace

// Every public entry goes through here, so the environment is read at most once unless a test
// calls reset first.
System& state() {
    if (!powered_)
        reset_from_environment();
    return sys_;
}

std::vector<ModuleConfig> default_system() {
    return {{8, 8, 1, 2, 8}, {16, 8, 1, 0, 32}};
}

void reset(const std::vector<ModuleConfig>& modules) {
    powered_ = true;
    power_on(modules, {});
}

void reset() {
    reset(default_system());
}

void reset_from_environment() {
    powered_ = true;
    std::vector<ModuleConfig> modules = default_system();
    std::string error;
    // Without the variable the default system is used; a parse error in it takes precedence over
    // one in OST7720_SIM_FAIL.
    if (const char* env = std::getenv("OST7720_SIM_MODULES")) {
        std::string detail;
        if (!parse_modules(env, modules, detail))
            error = "OST7720_SIM_MODULES: " + detail;
    }
    std::vector<FailureRule> failures;
    if (const char* env = std::getenv("OST7720_SIM_FAIL")) {
        std::string detail;
        if (!parse_failures(env, failures, detail) && error.empty())
            error = "OST7720_SIM_FAIL: " + detail;
    }
    // Failures are installed after power_on, which resets the call log, so the parsed rules are in
    // place afterwards.
    power_on(error.empty() ? modules : std::vector<ModuleConfig>{}, error);
    set_failures(failures);
}

// Does not call state(), so reading the time never triggers power-on; callers that need it go
// through clock_seconds.
double now_seconds() {
    if (sys_.virtual_clock)
        return sys_.virtual_now;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
}

void use_virtual_clock() {
    System& sys = state();
    if (sys.virtual_clock)
        return;
    // Starts the virtual clock at the current real time so the time seen does not jump when
    // switching.
    sys.virtual_now = now_seconds();
    sys.virtual_clock = true;
}

void advance_clock(double seconds) {
    use_virtual_clock();
    // Zero or negative advances are ignored; the clock never runs backwards.
    if (seconds > 0)
        state().virtual_now += seconds;
}

double clock_seconds() {
    state();
    return now_seconds();
}

void set_input_samples(int32_t channel, const std::vector<double>& samples) {
    System& sys = state();
    if (samples.empty())
        sys.input_samples.erase(channel);
    else
        sys.input_samples[channel] = samples;
}

void set_arb_ready_polls(int polls) {
    state().arb_ready_polls = std::max(0, polls);
}

bool read_source(int32_t session, int32_t channel, SourceView& view) {
    System& sys = state();
    auto it = sys.sessions.find(session);
    if (it == sys.sessions.end())
        return false;
    const ChannelRef* ref = find_channel(it->second, channel);
    if (!ref || ref->kind != ChannelKind::source)
        return false;
    const Channel& c = channel_at(*ref);
    const SourceSettings& s = c.source;
    view =
        SourceView{c.active,    c.trigger_channel, s.mode,        s.output,      s.sum,         s.cola,
                   c.range,     s.ramp_rate,       s.sine_freq,   s.sine_phase,  s.seed,        s.duty_cycle,
                   s.amp_scale, s.blocksize,       s.buffer_size, s.buffer_mode, s.buffer_init, s.arb_table};
    return true;
}

// Sources power on at range 1 V and active only when primary; inputs and tachometers keep the
// Channel defaults (active, range 2 V).
Channel power_on_channel(ChannelKind kind, bool primary_source) {
    Channel ch;
    ch.kind = kind;
    ch.primary_source = primary_source;
    if (kind == ChannelKind::source) {
        ch.active = primary_source ? code::on : code::off;
        ch.range = 1.0;
    }
    return ch;
}

void preset_channel(Channel& ch) {
    int module = ch.module;
    ch = power_on_channel(ch.kind, ch.primary_source);
    ch.module = module;
    // Stamping the activation time restarts the source ramp, which counts from active_since.
    ch.active_since = now_seconds();
}

// Example: 8 MB with 8 inputs and 2 tachometers gives 8 * 1048576 / (8 * 10) = 104857 samples, so
// the size doubles from 64 up to 65536 (the cap); 1 MB with 8 inputs gives 16384 samples and a
// block size of 16384.
int32_t largest_blocksize_for(const ModuleConfig& module) {
    // Each measuring channel keeps two blocks of 4-byte samples (one filling, one to read).
    int64_t channels = std::max<int64_t>(1, int64_t{module.inputs} + module.tachs);
    int64_t samples = int64_t{module.megabytes} * 1048576 / (8 * channels);
    int32_t size = min_blocksize;
    while (size < max_blocksize && int64_t{size} * 2 <= samples)
        size *= 2;
    return size;
}

Module* find_module(int32_t address) {
    for (Module& m : state().modules) {
        if (m.config.address == address)
            return &m;
    }
    return nullptr;
}

Channel& channel_at(const ChannelRef& ref) {
    return state().modules[static_cast<size_t>(ref.module)].of(ref.kind)[static_cast<size_t>(ref.index)];
}

// Ids run on across the session's modules in list order: inputs 1, 2, ..., sources 4097, ...,
// tachometers 8193, ...
void number_channels(Session& s) {
    s.inputs.clear();
    s.sources.clear();
    s.tachs.clear();
    for (int m : s.modules) {
        const Module& mod = state().modules[static_cast<size_t>(m)];
        for (size_t i = 0; i < mod.inputs.size(); ++i)
            s.inputs.push_back(
                {m, ChannelKind::input, static_cast<int>(i), static_cast<int32_t>(s.inputs.size() + 1)});
        for (size_t i = 0; i < mod.sources.size(); ++i)
            s.sources.push_back({m, ChannelKind::source, static_cast<int>(i),
                                 source_id_base + static_cast<int32_t>(s.sources.size() + 1)});
        for (size_t i = 0; i < mod.tachs.size(); ++i)
            s.tachs.push_back({m, ChannelKind::tach, static_cast<int>(i),
                               tach_id_base + static_cast<int32_t>(s.tachs.size() + 1)});
    }
}

const ChannelRef* find_channel(const Session& s, int32_t id) {
    auto pick = [id](const std::vector<ChannelRef>& list, int32_t base) -> const ChannelRef* {
        // Ids at or below the base give k < 1 and no channel; for example id 4097 picks sources[0]
        // and id 4096 falls to the input list, where it is out of range.
        int64_t k = int64_t{id} - base;
        if (k < 1 || k > static_cast<int64_t>(list.size()))
            return nullptr;
        return &list[static_cast<size_t>(k - 1)];
    };
    if (id > tach_id_base)
        return pick(s.tachs, tach_id_base);
    if (id > source_id_base)
        return pick(s.sources, source_id_base);
    return pick(s.inputs, 0);
}

}  // namespace sim
