/*
 * Draws one block of samples into a PictureBox. The pointer form of plot_trace sets a user scale
 * with 1 % margins, clears the picture, draws a grey grid and then the clamped polyline. The span
 * form limits n to what both arrays hold. plot_trace_part picks only the samples near the shown x
 * range. Both end in the pointer form, so the picture is cleared and gridded even when no sample
 * is drawn.
 */
#include "display/trace_plot.h"

#include <QColor>
#include <QLineF>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QColor grid_grey(128, 128, 128);

}  // namespace

double clamp_value(double value, double low, double high) {
    if (value < low)
        value = low;
    if (value > high)
        value = high;
    return value;
}

void plot_trace(PictureBox& picture, double x1, double y1, double w, double h, const float* xs,
                const double* ys, int32_t n) {
    // The margins are 1 % of w and h beyond the area: x1 = 0 with w = 1000 gives xl = -10 and xr =
    // 1010.
    const double xl = x1 - 0.01 * w;
    const double xr = x1 + 1.01 * w;
    const double yt = y1 + 0.01 * h;
    const double yb = y1 - 1.01 * h;
    picture.set_scale(xl, yt, xr, yb);
    picture.clear();
    if (!picture.scale_valid())
        return;

    std::array<QLineF, 18> grid;
    // The grid lines start at the margin edges (yt and xl) and step by h/8 and w/10, so the last
    // line of each set falls short of the far margin.
    for (int k = 0; k < 8; ++k) {
        const double y = yt - k * h / 8;
        grid[k] = QLineF(xl, y, xr, y);
    }
    for (int k = 0; k < 10; ++k) {
        const double x = xl + k * w / 10;
        grid[8 + k] = QLineF(x, yt, x, yb);
    }
    picture.lines(grid.data(), static_cast<int>(grid.size()), grid_grey);
    // The grid stays on the picture even when there are no samples.
    if (n < 1 || xs == nullptr || ys == nullptr)
        return;

    // The visible range runs from yb up to yt; a scale set upside down (high below low) has
    // them the other way round, and its samples are kept inside it all the same.
    const double lo = std::min(yb, yt), hi = std::max(yb, yt);
    // The first point is clamped here; trace_to gets the same bounds for the rest.
    picture.set_current(xs[0], clamp_value(ys[0], lo, hi));
    picture.trace_to(xs, ys, n, lo, hi);
}

void plot_trace(PictureBox& picture, double x1, double y1, double w, double h, std::span<const float> xs,
                std::span<const double> ys, int32_t n) {
    const auto held = static_cast<int64_t>(std::min(xs.size(), ys.size()));
    // A negative n becomes 0, and null arrays are passed, so only the grid is drawn.
    n = static_cast<int32_t>(std::clamp<int64_t>(n, 0, held));
    plot_trace(picture, x1, y1, w, h, n > 0 ? xs.data() : nullptr, n > 0 ? ys.data() : nullptr, n);
}

void plot_trace_part(PictureBox& picture, double x1, double y1, double w, double h, std::span<const float> xs,
                     std::span<const double> ys, int32_t n) {
    const auto held = static_cast<int64_t>(std::min(xs.size(), ys.size()));
    const auto count = static_cast<size_t>(std::clamp<int64_t>(n, 0, held));
    const auto shown = xs.first(count);
    const double xl = x1 - 0.01 * w, xr = x1 + 1.01 * w;
    // With xs[k] = k + 1, x1 = 10 and w = 20, xl = 9.8 and xr = 30.2 give lo = 9 and hi = 30.
    // Widened by one on each side, this becomes indices 8 to 30, which is 23 samples.
    auto lo = static_cast<size_t>(std::lower_bound(shown.begin(), shown.end(), xl) - shown.begin());
    auto hi = static_cast<size_t>(std::upper_bound(shown.begin(), shown.end(), xr) - shown.begin());
    lo = lo > 0 ? lo - 1 : 0;
    hi = std::min(hi + 1, count);
    // This case arises, for instance, when no samples are held: lo = 0 and hi = min(1, 0) = 0.
    if (hi <= lo)
        return plot_trace(picture, x1, y1, w, h, nullptr, nullptr, 0);
    plot_trace(picture, x1, y1, w, h, xs.data() + lo, ys.data() + lo, static_cast<int32_t>(hi - lo));
}
