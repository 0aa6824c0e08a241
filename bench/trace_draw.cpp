// Drawing one block into a 900 x 150 pixel picture: plot_trace against the same drawing done
// with one line call per segment through the same PictureBox. Both must give the same pixels.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <array>
#include <string>
#include <vector>

#include "bench_support.h"
#include "display/PictureBox.h"
#include "display/trace_plot.h"
#include "trace_blocks.h"

namespace {

using bench::Blocks;
using bench::blocks;
using bench::draw_plot_trace;
using bench::picture;
using bench::scale_high;
using bench::scale_low;

// The same scale, clearing and grid as plot_trace, then one line_to per sample.
void draw_per_segment(PictureBox& pic, const std::vector<float>& xs, const std::vector<double>& ys,
                      int32_t n) {
    // The horizontal scale runs over sample numbers 0 to n and the vertical over the band from
    // scale_low to scale_high, with its top edge at scale_high; these four values are the ones
    // BM_plot_trace_zoomed passes to plot_trace_part for a part of a block.
    const double w = n, h = scale_high - scale_low, x1 = 0, y1 = scale_high;
    // A margin of 1% of the width and height goes on every side: for n = 1024, xl = -10.24 and xr
    // = 1034.24, and yb lies 1% of the band below scale_low.
    const double xl = x1 - 0.01 * w, xr = x1 + 1.01 * w, yt = y1 + 0.01 * h, yb = y1 - 1.01 * h;
    const QColor grey(128, 128, 128);
    // The scale is set before clearing and drawing, so every later coordinate is in samples and
    // values rather than pixels.
    pic.set_scale(xl, yt, xr, yb);
    pic.clear();
    // Eight horizontal grid lines step down from yt by an eighth of the band each; k = 7 is the
    // last one, so no grid line is drawn at yb itself.
    for (int k = 0; k < 8; ++k) {
        const double y = yt - k * h / 8;
        pic.line(xl, y, xr, y, grey);
    }
    // Ten vertical lines step right from xl by a tenth of the width; the last one is at xl + 0.9
    // w, so none is drawn at xr.
    for (int k = 0; k < 10; ++k) {
        const double x = xl + k * w / 10;
        pic.line(x, yt, x, yb, grey);
    }
    // Each value goes through clamp_value with yb and yt, so every point lies within the band. The
    // loop starts at k = 0, so its first segment runs from the first point to itself.
    pic.set_current(xs[0], clamp_value(ys[0], yb, yt));
    for (int32_t k = 0; k < n; ++k)
        pic.line_to(xs[k], clamp_value(ys[k], yb, yt));
}

// The drawing function is a template argument, so BM_plot_trace and BM_per_segment share one loop
// and differ only in the call they time. Any function taking the picture, xs, one ys block and n
// fits.
template <auto Draw>
void BM_draw(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    // xs is shared by every block of this size. ys holds several blocks, and the loop cycles
    // through them so that successive iterations draw different data.
    const Blocks& b = blocks(n);
    PictureBox& pic = picture();
    size_t next = 0;
    for (auto _ : state) {
        Draw(pic, b.xs, b.ys[next], n);
        next = (next + 1) % b.ys.size();
        // Taking the image's bits as an observed value stops the compiler from treating the
        // drawing as work that has no effect.
        benchmark::DoNotOptimize(pic.image().constBits());
    }
    // Items are samples, so the report also gives samples drawn per second.
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_plot_trace(benchmark::State& state) {
    BM_draw<draw_plot_trace>(state);
}
void BM_per_segment(benchmark::State& state) {
    BM_draw<draw_per_segment>(state);
}

// A 65536-point block zoomed to this many samples across the picture, in its middle.
void BM_plot_trace_zoomed(benchmark::State& state) {
    constexpr int32_t n = 65536;
    const double w = static_cast<double>(state.range(0));
    const Blocks& b = blocks(n);
    PictureBox& pic = picture();
    size_t next = 0;
    for (auto _ : state) {
        // The window of w samples starts at (n - w) / 2. For w = 1024 it covers samples 32256 to
        // 33280 of the 65536, which is the middle of the block.
        plot_trace_part(pic, (n - w) / 2, scale_high, w, scale_high - scale_low, b.xs, b.ys[next], n);
        next = (next + 1) % b.ys.size();
        benchmark::DoNotOptimize(pic.image().constBits());
    }
}

// The arguments are the zoom widths in samples, not block sizes; the block is always 65536 points.
BENCHMARK(BM_plot_trace_zoomed)->Arg(16)->Arg(1024)->Arg(16384)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_plot_trace)->Arg(1024)->Arg(16384)->Arg(65536)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_per_segment)->Arg(1024)->Arg(16384)->Arg(65536)->Unit(benchmark::kMicrosecond);

// Every block of every size, drawn both ways, gives the same image.
void check_same_pixels() {
    PictureBox& pic = picture();
    for (int32_t n : bench::block_sizes) {
        const Blocks& b = blocks(n);
        for (size_t s = 0; s < b.ys.size(); ++s) {
            draw_plot_trace(pic, b.xs, b.ys[s], n);
            // The copy is needed because the second drawing goes into the same PictureBox and
            // would otherwise replace the image being compared.
            const QImage fast = pic.image().copy();
            draw_per_segment(pic, b.xs, b.ys[s], n);
            const QImage& reference = pic.image();
            // The size is checked as well, so two images with the same wrong size do not pass.
            if (fast.size() != QSize(bench::picture_width, bench::picture_height) || fast != reference)
                bench::fail("plot_trace and per-segment drawing differ for n = " + std::to_string(n));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The platform is chosen before QApplication is built, which is when Qt reads it.
    bench::use_offscreen_platform();
    QApplication app(argc, argv);
    // The pixel check runs before any timing, so a mismatch is reported before the benchmarks
    // start.
    check_same_pixels();
    bench::Timings timings;
    // If the benchmarks did not all run, no figures are printed and the exit status is 1.
    if (!bench::run_all(argc, argv, timings))
        return 1;
    for (int32_t n : bench::block_sizes) {
        const std::string arg = "/" + std::to_string(n);
        const double fast = timings.seconds("BM_plot_trace" + arg);
        const double slow = timings.seconds("BM_per_segment" + arg);
        bench::print_figure("trace_draw_vs_per_segment", "plot_trace_ms_n" + std::to_string(n), fast * 1e3);
        bench::print_figure("trace_draw_vs_per_segment", "per_segment_ms_n" + std::to_string(n), slow * 1e3);
        bench::print_figure("trace_draw_vs_per_segment", "ratio_n" + std::to_string(n),
                            bench::ratio(fast, slow));
    }
    // Zoomed drawing costs no more than the whole block's.
    for (int w : {16, 1024, 16384})
        bench::print_figure("trace_draw_zoomed_vs_whole", "ratio_w" + std::to_string(w),
                            bench::ratio(timings.seconds("BM_plot_trace_zoomed/" + std::to_string(w)),
                                         timings.seconds("BM_plot_trace/65536")));
    // The single headline ratio is taken at the largest block size, 65536.
    bench::print_ratio("trace_draw_vs_per_segment", bench::ratio(timings.seconds("BM_plot_trace/65536"),
                                                                 timings.seconds("BM_per_segment/65536")));
    return 0;
}
