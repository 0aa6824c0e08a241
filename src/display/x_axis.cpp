/*
 * Gives the x axis its sample step, its texts, and the range the pictures show. step turns the
 * span into seconds or hertz per sample. text rounds a value to four significant digits and picks
 * a unit. XRange keeps x1 and width in drawing coordinates, where sample k lies at k + 1: follow
 * resets it when the block changes, and zoom and pan move it within 0 to n.
 */
#include "display/x_axis.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "core/number_text.h"

namespace xaxis {

double step(int16_t domain, double span, int32_t num_points) {
    const double rate = 2.56 * span;
    // A span of 1000 gives a rate of 2560, so time data steps by 1/2560 s. A spectrum of 1024
    // points steps by 2.5 Hz.
    return domain == 1 ? rate / num_points : 1 / rate;
}

namespace {

// x to 4 significant digits.
double four_digits(double x) {
    if (x == 0 || !std::isfinite(x))
        return x;
    // For 0.019984, shift = 5 and the result is 0.01998. For 123456, shift = -2 and the value
    // rounds to hundreds, giving 123500.
    const int shift = 3 - static_cast<int>(std::floor(std::log10(std::fabs(x))));
    const double scale = std::pow(10.0, std::abs(shift));
    return shift >= 0 ? std::round(x * scale) / scale : std::round(x / scale) * scale;
}

}  // namespace

std::string text(double value, int16_t domain) {
    struct Unit {
        double size;
        const char* name;
    };
    static constexpr std::array<Unit, 3> time{{{1, "s"}, {1e-3, "ms"}, {1e-6, "us"}}};
    static constexpr std::array<Unit, 2> frequency{{{1e3, "kHz"}, {1, "Hz"}}};
    const std::span<const Unit> units = domain == 1 ? std::span<const Unit>(frequency) : time;
    // Zero is handled first because no unit would make it at least 1.
    if (value == 0)
        return domain == 1 ? "0 Hz" : "0 s";
    // The largest unit in which the rounded value is at least 1; the smallest for anything less.
    for (const Unit& u : units) {
        // With 0.01998 s, the "s" unit gives 0.01998, which is below 1, so "ms" is tried and gives
        // "19.98 ms". With 5e-7 s, "us" gives 0.5, which is kept as the last unit.
        const double shown = four_digits(value / u.size);
        if (std::fabs(shown) >= 1 || &u == &units.back())
            return numtext::text(shown) + " " + u.name;
    }
    return {};
}

}  // namespace xaxis

bool XRange::follow(int32_t n, int16_t domain, const std::array<int32_t, 5>& channels) {
    // Only a change of shape resets the range, so a new block of the same kind keeps the zoom. A
    // negative n is stored as 0.
    if (n == n_ && domain == domain_ && channels == channels_)
        return false;
    n_ = std::max<int32_t>(n, 0);
    domain_ = domain;
    channels_ = channels;
    whole();
    return true;
}

int32_t XRange::nearest_sample(double x) const {
    if (n_ < 1 || !std::isfinite(x))
        return 0;
    // The 1 is subtracted because sample k lies at k + 1.
    return static_cast<int32_t>(std::clamp(std::round(x - 1), 0.0, n_ - 1.0));
}

int32_t XRange::first_sample() const {
    // This is the first sample at or after x1. For x1 = 10.3, it is sample 10, which lies at x =
    // 11.
    return static_cast<int32_t>(std::clamp(std::ceil(x1_) - 1, 0.0, std::max(n_ - 1.0, 0.0)));
}

int32_t XRange::last_sample() const {
    return static_cast<int32_t>(std::clamp(std::floor(x1_ + width_) - 1, 0.0, std::max(n_ - 1.0, 0.0)));
}

void XRange::zoom(double fraction, double notches) {
    if (n_ < 1)
        return;
    const double x = at(fraction);
    // One notch on a 1024-wide range gives 819.2. Zooming out stops at the whole block, and a
    // block under 16 samples is never made wider than n.
    width_ = std::clamp(width_ * std::pow(zoom_step, notches), std::min<double>(min_width, n_),
                        static_cast<double>(n_));
    // This solves at(fraction) = x for x1, so the point under the pointer stays in place before
    // clamping.
    x1_ = x - fraction * 1.02 * width_ + 0.01 * width_;
    keep_inside();
}

void XRange::pan(double fraction) {
    x1_ += fraction * 1.02 * width_;
    keep_inside();
}

void XRange::keep_inside() {
    x1_ = std::clamp(x1_, 0.0, n_ - width_);
}
