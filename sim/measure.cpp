/*
 * Runs the simulated measurement of a session: a sample clock counted from t0, trigger searches, a
 * ring of block start samples, and input samples worked out when they are read. advance settles a
 * pending scene change, then catch_up finds triggers and completes blocks up to the clock, then
 * scenes no longer needed are dropped. Each input reads blocks through its own cursor into that
 * ring. render_input computes samples from the kept scenes first and from the live sources after
 * them. before_change must run before a setting is written, so the scene before it is kept for
 * settle to judge on the next advance.
 */
#include "measure.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>

#include "signals.h"

namespace sim {

namespace {

constexpr double index_tolerance = 1e-6;  // so t = k / rate never lands just below sample k
// Trigger inputs are rendered and scanned this many samples at a time, so an early crossing ends
// the scan without rendering the rest.
constexpr int64_t scan_chunk = 4096;
constexpr double scan_limit_seconds = 10.0;  // input triggers look back at most this far

// This is the count of samples complete at `now`, which is also the index of the next sample. For
// example, with t0 0, rate 1000 and now 0.0025, it gives floor(2.500001) = 2.
int64_t samples_taken(const Measurement& m, double now) {
    return static_cast<int64_t>(std::floor((now - m.t0) * m.sample_rate + index_tolerance));
}

// For example, t = 0.002 at rate 1000 gives ceil(1.999999) = 2, even when the product comes out a
// hair above 2.
int64_t first_sample_at_or_after(const Measurement& m, double t) {
    return static_cast<int64_t>(std::ceil((t - m.t0) * m.sample_rate - index_tolerance));
}

signals::SourceParams source_params(const Channel& src, double sample_rate) {
    signals::SourceParams p;
    // Sources are compared only through these params, in same_scene and sources_sum. A setting
    // left out here could therefore neither split a scene nor invalidate a cached sum.
    p.mode = src.source.mode;
    p.output = src.source.output;
    p.range = src.range;
    p.frequency = src.source.sine_freq;
    p.phase_deg = src.source.sine_phase;
    p.duty_cycle = src.source.duty_cycle;
    p.seed = src.source.seed;
    p.ramp_seconds = src.source.ramp_rate;
    p.sample_rate = sample_rate;
    p.block_size = src.source.blocksize;
    p.amp_scale = src.source.amp_scale;
    p.arb_table = src.source.arb_table;
    p.active_since = src.active_since;
    return p;
}

uint32_t noise_seed(const Channel& ch, const System& sys, int32_t index) {
    // The seed is the module address times 256 plus the index plus 1. For example, address 3 and
    // input 2 give 771.
    return static_cast<uint32_t>(sys.modules[static_cast<size_t>(ch.module)].config.address) * 256u +
           static_cast<uint32_t>(index) + 1u;
}

// Index of a channel among its module's inputs (for the noise seed).
int32_t input_index(const Channel& ch) {
    const auto& inputs = state().modules[static_cast<size_t>(ch.module)].inputs;
    // The channel must be an element of its module's inputs vector, because the index comes from
    // the pointer difference.
    return static_cast<int32_t>(&ch - inputs.data());
}

const Channel* channel_of(const Session& s, int32_t id) {
    const ChannelRef* ref = find_channel(s, id);
    return ref ? &channel_at(*ref) : nullptr;
}

// Equal to the bit, so that -0 and 0 count as different and a NaN as equal to itself.
bool same_bits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

InputLook look_of(const Channel& ch) {
    return {ch.range, ch.input.coupling, ch.input.anti_alias};
}

// The active sources of the session's modules as they are now.
std::vector<const Channel*> live_sources(const Session& s) {
    std::vector<const Channel*> sources;
    for (int module : s.modules) {
        for (const Channel& src : state().modules[static_cast<size_t>(module)].sources) {
            if (src.active == code::on)
                sources.push_back(&src);
        }
    }
    return sources;
}

// The sources are copied by value, so later setting changes do not reach the scene. Input looks
// follow the order of m.inputs, so render_input can index them by an input's position, and a
// missing channel gets a default look.
Scene scene_now(const Session& s, int64_t until) {
    Scene scene;
    scene.until = until;
    for (const Channel* src : live_sources(s))
        scene.sources.push_back(*src);
    for (int32_t id : s.measurement.inputs) {
        const Channel* ch = channel_of(s, id);
        scene.inputs.push_back(ch ? look_of(*ch) : InputLook{});
    }
    return scene;
}

bool same_scene(const Scene& a, const Scene& b, double rate) {
    // Sources are compared pairwise in order, so the same sources in another order count as a
    // different scene.
    if (a.inputs != b.inputs || a.sources.size() != b.sources.size())
        return false;
    for (size_t i = 0; i < a.sources.size(); ++i) {
        if (!signals::same_output(source_params(a.sources[i], rate), source_params(b.sources[i], rate)))
            return false;
    }
    return true;
}

// Keeps the scene taken before the last change when the change altered what the inputs see.
void settle(Session& s) {
    Measurement& m = s.measurement;
    if (!m.unsettled)
        return;
    // The pending scene is taken out and cleared first, so each change is judged exactly once.
    Scene before = std::move(*m.unsettled);
    m.unsettled.reset();
    // A change that leaves every input seeing the same thing, such as a setting written back to
    // its old value, keeps no scene.
    if (same_scene(before, scene_now(s, 0), m.sample_rate))
        return;
    if (!m.scenes.empty() && m.scenes.back().until >= before.until)
        return;  // a scene of this very sample is kept already
    // Consecutive equal scenes are merged by moving the end of the last one forward.
    if (!m.scenes.empty() && same_scene(m.scenes.back(), before, m.sample_rate))
        m.scenes.back().until = before.until;
    else
        m.scenes.push_back(std::move(before));
}

// The first sample a later read or trigger search can still ask for.
int64_t oldest_needed(const Measurement& m) {
    // The candidates are, in turn: the first uncompleted continuous block, the pending block's
    // start, or the search start. With none of them there is no limit. Kept blocks can still be
    // read, so the oldest kept start also counts. advance drops scenes that end at or before this
    // sample.
    int64_t oldest = m.continuous_from ? *m.continuous_from + m.completed * m.blocksize
                     : m.pending       ? *m.pending
                     : m.searching     ? m.search_from
                                       : std::numeric_limits<int64_t>::max();
    if (!m.starts.empty())
        oldest = std::min(oldest, m.starts.front());
    return oldest;
}

// The sum of these sources as an input sees them (AC coupled or not, through the anti-alias filter
// or not) over n samples from t_first. Every input of a block sees the same sum, so the last few
// sums are kept with everything they were worked out from (the sources' settings, tables
// included, the times, the coupling and the filter) and handed out again while all of that holds.
const std::vector<double>& sources_sum(const std::vector<const Channel*>& sources, double rate,
                                       double t_first, double dt, size_t n, bool ac, bool aa) {
    struct Sum {
        double t_first = 0, dt = 0;
        bool ac = false, aa = false;
        std::vector<signals::SourceParams> sources;
        std::vector<std::vector<int32_t>> tables;  // copies: the params' tables point here
        std::vector<double> values;
        uint64_t used = 0;
    };
    constexpr size_t kept = 4;  // AC and DC inputs, and trigger scans, without pushing each other out
    // This cache is per thread and holds four entries. Each entry is stamped with a use counter,
    // and the entry with the lowest stamp is replaced first.
    thread_local std::array<Sum, kept> sums;
    thread_local uint64_t uses = 0;

    thread_local std::vector<signals::SourceParams> active;
    active.clear();
    for (const Channel* src : sources)
        active.push_back(source_params(*src, rate));
    // A hit needs the same length, bit-identical times, the same coupling and filter flags, and
    // each source's params producing the same output in the same order.
    const auto same = [&](const Sum& sum) {
        if (sum.values.size() != n || !same_bits(sum.t_first, t_first) || !same_bits(sum.dt, dt) ||
            sum.ac != ac || sum.aa != aa || sum.sources.size() != active.size())
            return false;
        for (size_t i = 0; i < active.size(); ++i) {
            if (!signals::same_output(active[i], sum.sources[i]))
                return false;
        }
        return true;
    };
    ++uses;
    for (Sum& sum : sums) {
        if (same(sum)) {
            sum.used = uses;
            return sum.values;
        }
    }
    // Unused slots still have stamp 0, and min_element returns the first of equal entries, so
    // empty slots are filled before any used one is replaced.
    Sum& sum = *std::ranges::min_element(sums, {}, &Sum::used);
    sum.used = uses;
    sum.t_first = t_first;
    sum.dt = dt;
    sum.ac = ac;
    sum.aa = aa;
    sum.sources = active;
    sum.tables.resize(active.size());
    for (size_t i = 0; i < active.size(); ++i) {
        sum.tables[i].assign(active[i].arb_table.begin(), active[i].arb_table.end());
        // Pointing the cached params at the sum's own copy keeps the key comparable after the
        // channel's table is changed or freed.
        sum.sources[i].arb_table = sum.tables[i];
    }
    sum.values.assign(n, 0.0);
    // This buffer is reused across calls so that rendering each source does not allocate.
    thread_local std::vector<double> part;
    part.resize(n);
    for (const signals::SourceParams& p : active) {
        signals::render_source(p, t_first, dt, part, ac, aa);
        // Each source's rendering is added sample by sample into the sum.
        for (size_t i = 0; i < n; ++i)
            sum.values[i] += part[i];
    }
    return sum.values;
}

// Samples first .. first + out.size() - 1 of an input seeing these sources with these settings.
void render_piece(const Session& s, const Channel& ch, int64_t first, std::span<double> out,
                  const std::vector<const Channel*>& sources, const InputLook& look) {
    const Measurement& m = s.measurement;
    const double dt = 1.0 / m.sample_rate;
    // For example, with t0 5, rate 1000 and first 1000, t_first is 6.0.
    const double t_first = m.t0 + static_cast<double>(first) * dt;
    const std::vector<double>& sum =
        sources_sum(sources, m.sample_rate, t_first, dt, out.size(), look.coupling == code::coupling_ac,
                    look.anti_alias == code::anti_alias_on);
    // The shared sum is copied first, so the noise and clipping that follow change only this
    // input's samples.
    std::copy(sum.begin(), sum.end(), out.begin());
    signals::add_input_noise(noise_seed(ch, state(), input_index(ch)),
                             static_cast<uint64_t>(std::max<int64_t>(0, first)),
                             signals::default_input_noise_rms, out);
    signals::clip(out, look.range);
}

// The earliest firing of the trigger inputs in samples from .. to - 1, carrying each input's
// hysteresis state along.
std::optional<int64_t> scan_inputs(Session& s, int64_t from, int64_t to) {
    // The trigger inputs are listed once here, and the same list is used for every chunk.
    Measurement& m = s.measurement;
    std::vector<std::pair<int32_t, const Channel*>> triggers;
    for (int32_t id : m.inputs) {
        const Channel* ch = channel_of(s, id);
        if (ch && ch->trigger_channel == code::on)
            triggers.emplace_back(id, ch);
    }
    if (triggers.empty() || from >= to)
        return std::nullopt;
    // For example, at rate 2560 the limit is 25600 samples. A longer gap starts the scan that far
    // back and forgets the hysteresis states, because the skipped samples no longer determine
    // them.
    int64_t limit = static_cast<int64_t>(scan_limit_seconds * m.sample_rate);
    if (to - from > limit) {
        from = to - limit;
        m.trigger_armed.clear();
    }
    std::vector<double> chunk;
    for (int64_t start = from; start < to; start += scan_chunk) {
        int64_t n = std::min(scan_chunk, to - start);
        chunk.assign(static_cast<size_t>(n), 0.0);
        std::optional<int64_t> best;
        for (auto& [id, ch] : triggers) {
            // The samples are not block-aligned, so stored input samples repeat by their absolute
            // index here.
            render_input(s, id, start, chunk, false);
            // The levels are percent of the range: 50 on a 10 V range gives 5.0.
            double upper = ch->input.level_upper / 100.0 * ch->range;
            double lower = ch->input.level_lower / 100.0 * ch->range;
            bool positive = ch->input.trigger_slope == code::slope_positive;
            // The state is stored per input id in the measurement, so hysteresis carries across
            // chunks and calls. A new id starts as false.
            bool& armed = m.trigger_armed[id];
            std::optional<size_t> hit =
                ch->input.trigger_mode == code::trigger_bound
                    ? signals::find_bound_trigger(chunk, upper, lower, positive, armed)
                    : signals::find_level_trigger(chunk, upper, lower, positive, armed);
            // The earliest hit among all trigger inputs in this chunk wins, and later chunks are
            // not scanned.
            if (hit && (!best || start + static_cast<int64_t>(*hit) < *best))
                best = start + static_cast<int64_t>(*hit);
        }
        if (best)
            return best;
    }
    return std::nullopt;
}

// The first trigger at or after search_from among the samples taken so far (now_n).
std::optional<int64_t> find_trigger(Session& s, int64_t now_n) {
    Measurement& m = s.measurement;
    const int64_t from = m.search_from;
    std::optional<int64_t> best;
    auto consider = [&](std::optional<int64_t> sample) {
        if (sample && *sample < now_n && (!best || *sample < *best))
            best = sample;
    };
    // An automatic trigger fires at the search start itself.
    if (m.auto_trigger)
        consider(from);
    std::optional<int64_t> manual;
    if (m.manual_pending)
        manual = std::max(from, first_sample_at_or_after(m, m.manual_time));
    consider(manual);
    // Only active source channels among the measured ones, with their trigger on, fire at the
    // start of their next period.
    for (int32_t id : m.channels) {
        const Channel* ch = channel_of(s, id);
        if (!ch || ch->kind != ChannelKind::source || ch->trigger_channel != code::on ||
            ch->active != code::on)
            continue;
        double t = signals::next_period_start(source_params(*ch, m.sample_rate), m.t0 + from / m.sample_rate);
        if (std::isfinite(t))
            consider(std::max(from, first_sample_at_or_after(m, t)));
    }
    // Inputs are scanned only up to the best candidate so far, because a later crossing could not
    // win.
    const int64_t scan_end = best ? *best : now_n;
    consider(scan_inputs(s, std::max(m.scanned_to, from), scan_end));
    // scanned_to keeps earlier calls' scanned samples from being scanned again, which hysteresis
    // relies on.
    m.scanned_to = std::max(m.scanned_to, scan_end);
    // A manual trigger is consumed only when it is chosen. One whose sample is not taken yet (at
    // or past now_n) stays pending.
    if (manual && best == manual)
        m.manual_pending = false;
    return best;
}

void keep_block(Measurement& m, int64_t start) {
    m.starts.push_back(start);
    ++m.completed;
    // For example, with capacity 4, keeping a fifth block drops the oldest and makes first_number
    // 1, the number of the oldest kept block.
    while (m.starts.size() > m.capacity) {
        m.starts.pop_front();
        ++m.first_number;
    }
}

}  // namespace

void start_measurement(Session& s, const std::vector<int32_t>& ids, double now) {
    Measurement& m = s.measurement;
    // Every earlier block, cursor, scene and trigger state is discarded.
    m = Measurement{};
    m.started = true;
    m.channels = ids;
    const Channel* lead = nullptr;
    for (int32_t id : ids) {
        const Channel* ch = channel_of(s, id);
        if (!ch)
            continue;
        // One channel in multi-arm mode is enough to defer the clock start.
        if (ch->measure.arm_mode == code::arm_multi)
            m.multi_mainframe = true;
        // Active inputs become the measured inputs with their cursors at block 0, and the first of
        // them is the lead.
        if (ch->kind == ChannelKind::input && ch->active == code::on) {
            m.inputs.push_back(id);
            m.cursor[id] = 0;
            if (!lead)
                lead = ch;
        }
    }
    // With no active input, the first id's channel gives the settings instead.
    if (!lead && !ids.empty())
        lead = channel_of(s, ids.front());
    if (lead) {
        // For example, a span of 20000 gives 51200 samples per second.
        m.sample_rate = 2.56 * lead->measure.span;
        m.blocksize = lead->measure.blocksize;
        m.continuous = lead->measure.data_mode == code::data_continuous;
        m.auto_trigger = lead->measure.auto_trigger == code::auto_trigger_on;
        int32_t largest = state().modules[static_cast<size_t>(lead->module)].largest_blocksize;
        // For example, a largest size of 8192 with block size 1024 keeps 16 blocks, and with block
        // size 8192 it keeps 2.
        m.capacity = std::max<size_t>(2, static_cast<size_t>(2 * largest / m.blocksize));
    }
    if (!m.multi_mainframe)
        start_running(m, now);
}

void start_running(Measurement& m, double now) {
    m.running = true;
    m.t0 = now;
}

namespace {

// Finds the triggers and completes the blocks up to the clock.
void catch_up(Session& s, double now) {
    // In continuous mode, the count of complete blocks comes from continuous_from. For example,
    // block size 1024, continuous_from 100 and now_n 5000 give 4 blocks.
    Measurement& m = s.measurement;
    const int64_t n = m.blocksize;
    const int64_t now_n = samples_taken(m, now);
    while (true) {
        if (m.continuous_from) {
            int64_t total = (now_n - *m.continuous_from) / n;
            if (total <= m.completed)
                return;
            // When more blocks are complete than fit, the older ones are never kept. For example,
            // with completed 2, total 30 and capacity 16, the ring restarts at block 14 and holds
            // blocks 14 to 29, and lagging readers see an overrun.
            int64_t first_new = std::max(m.completed, total - static_cast<int64_t>(m.capacity));
            if (first_new > m.completed) {
                m.starts.clear();
                m.first_number = first_new;
                m.completed = first_new;
            }
            for (int64_t k = m.completed; k < total; ++k)
                keep_block(m, *m.continuous_from + k * n);
            return;
        }
        if (!m.pending) {
            if (!m.searching)
                return;
            m.pending = find_trigger(s, now_n);
            if (!m.pending)
                return;
        }
        // A block is complete only once all n of its samples are taken.
        if (*m.pending + n > now_n)
            return;
        if (m.continuous) {
            // The first trigger fixes continuous_from, and the loop runs again to count the blocks
            // that follow it.
            m.continuous_from = m.pending;
            m.pending.reset();
            continue;
        }
        // In block mode one block is kept and searching stops until take_block re-arms.
        keep_block(m, *m.pending);
        m.pending.reset();
        m.searching = false;
        return;
    }
}

}  // namespace

void advance(Session& s, double now) {
    Measurement& m = s.measurement;
    if (!m.running)
        return;
    // settle runs before catch_up because the trigger scan renders inputs from the kept scenes.
    settle(s);
    catch_up(s, now);
    const int64_t oldest = oldest_needed(m);
    // A scene covers only samples before its until, so one ending at or before the oldest needed
    // sample can no longer be read.
    std::erase_if(m.scenes, [oldest](const Scene& scene) { return scene.until <= oldest; });
}

int64_t available_blocks(Session& s, const std::vector<int32_t>& ids, bool& overrun) {
    Measurement& m = s.measurement;
    std::optional<int64_t> fewest;
    for (int32_t id : ids) {
        auto c = m.cursor.find(id);
        if (c == m.cursor.end())
            continue;
        // A cursor behind the oldest kept block jumps to it and reports lost blocks.
        if (c->second < m.first_number) {
            c->second = m.first_number;
            overrun = true;
        }
        int64_t unread = m.completed - c->second;
        if (!fewest || unread < *fewest)
            fewest = unread;
    }
    return fewest.value_or(0);
}

void render_input(const Session& s, int32_t id, int64_t first, std::span<double> out, bool block_aligned) {
    const Measurement& m = s.measurement;
    const System& sys = state();
    auto exact = sys.input_samples.find(id);
    if (exact != sys.input_samples.end()) {
        // The samples repeat: copied in runs up to the end of the stored ones.
        const std::vector<double>& v = exact->second;
        const auto size = static_cast<int64_t>(v.size());
        const int64_t k = block_aligned ? 0 : first;
        // Block-aligned reads start at stored sample 0. Otherwise the position is first modulo the
        // size, kept non-negative: with size 100, first 250 gives 50 and first -30 gives 70.
        auto from = static_cast<size_t>(((k % size) + size) % size);
        for (size_t done = 0; done < out.size();) {
            const size_t run = std::min(out.size() - done, v.size() - from);
            std::copy_n(v.begin() + static_cast<std::ptrdiff_t>(from), run,
                        out.begin() + static_cast<std::ptrdiff_t>(done));
            done += run;
            from = 0;
        }
        return;
    }
    const Channel* ch = channel_of(s, id);
    if (!ch) {
        std::fill(out.begin(), out.end(), 0.0);
        return;
    }
    // When the id is not a measured input, this equals the count of inputs, and the scene lookups
    // below fall back to the channel's current look.
    const auto input = static_cast<size_t>(std::ranges::find(m.inputs, id) - m.inputs.begin());
    int64_t pos = first;
    const int64_t end = first + static_cast<int64_t>(out.size());
    const auto piece = [&](int64_t stop) {
        return out.subspan(static_cast<size_t>(pos - first), static_cast<size_t>(stop - pos));
    };
    // Scenes are in the order of their until, and each one renders the samples before its until
    // that are not yet done. The rest comes from the live sources.
    for (const Scene& scene : m.scenes) {
        if (scene.until <= pos)
            continue;
        const int64_t stop = std::min(end, scene.until);
        std::vector<const Channel*> sources;
        for (const Channel& src : scene.sources)
            sources.push_back(&src);
        render_piece(s, *ch, pos, piece(stop), sources,
                     input < scene.inputs.size() ? scene.inputs[input] : look_of(*ch));
        pos = stop;
        if (pos == end)
            return;
    }
    render_piece(s, *ch, pos, piece(end), live_sources(s), look_of(*ch));
}

void before_change(const Channel& ch) {
    const double now = now_seconds();
    for (auto& [handle, s] : state().sessions) {
        Measurement& m = s.measurement;
        if (!m.running || std::ranges::find(s.modules, ch.module) == s.modules.end())
            continue;
        // The change takes effect from the first sample at or after now.
        const int64_t from = first_sample_at_or_after(m, now);
        if (m.unsettled && m.unsettled->until == from)
            continue;  // an earlier change at this sample kept the scene before it
        // Advancing first completes triggers and blocks up to now under the old settings, and
        // settles any earlier change.
        advance(s, now);
        m.unsettled = scene_now(s, from);
    }
}

// The checks run in the order of the measurement's stages, so the first one that fits names the
// reason.
const char* not_waiting_for_trigger(const Measurement& m) {
    if (!m.running)
        return "the measurement is not armed yet";
    if (m.continuous_from)
        return "continuous data runs on without further triggers";
    if (m.pending)
        return "a block is being acquired";
    if (!m.searching)
        return "the last block waits to be read";
    if (m.manual_pending)
        return "an earlier trigger waits for its sample";
    return nullptr;
}

bool take_block(Session& s, int32_t id, double now, std::vector<double>& samples) {
    Measurement& m = s.measurement;
    bool overrun = false;
    if (available_blocks(s, {id}, overrun) < 1)
        return false;
    int64_t& cursor = m.cursor[id];
    // available_blocks has already moved the cursor to at least first_number and checked that it
    // is below completed, so this index lies inside the ring.
    int64_t start = m.starts[static_cast<size_t>(cursor - m.first_number)];
    samples.resize(static_cast<size_t>(m.blocksize));
    render_input(s, id, start, samples, true);
    ++cursor;
    // The re-arm is triggered by whichever input reads the newest block.
    if (!m.continuous && !m.searching && cursor == m.completed) {
        m.searching = true;
        // The search starts at the end of the block or at the clock, whichever is later. For
        // example, a block start of 1000 with size 1024 and now_n 5000 gives 5000.
        m.search_from = std::max(start + m.blocksize, samples_taken(m, now));
        m.scanned_to = m.search_from;
        m.trigger_armed.clear();
    }
    return true;
}

}  // namespace sim
