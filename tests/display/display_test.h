// What the display tests share: the panel fixture with the main window and its timer, the headers
// most of them use, rectangles printed readably in failure messages, and pixel sets.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/global.h"
#include "core/windows.h"
#include "display/MainFrm.h"
#include "display/PictureBox.h"
#include "display/trace_plot.h"
#include "panel_fixture.h"

inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

const QRgb grey = qRgb(128, 128, 128);  // the grid

using PixelSet = std::set<std::pair<int, int>>;

inline PixelSet pixels_of(const QImage& img, QRgb color) {
    PixelSet got;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == color)
                got.insert({x, y});
    return got;
}

// What plot_trace draws, by plain line calls: the scale with its 1 % margins, the grid, and one
// line_to per sample from first to last, clamped to the scale.
inline void plot_by_lines(PictureBox& p, double x1, double y1, double w, double h, const float* xs,
                          const double* ys, int first, int last) {
    const double xl = x1 - 0.01 * w, yt = y1 + 0.01 * h, xr = x1 + 1.01 * w, yb = y1 - 1.01 * h;
    p.set_scale(xl, yt, xr, yb);
    p.clear();
    for (int k = 0; k < 8; ++k)
        p.line(xl, yt - k * h / 8, xr, yt - k * h / 8, grey);
    for (int k = 0; k < 10; ++k)
        p.line(xl + k * w / 10, yt, xl + k * w / 10, yb, grey);
    p.set_current(xs[first], clamp_value(ys[first], yb, yt));
    for (int k = first; k <= last; ++k)
        p.line_to(xs[k], clamp_value(ys[k], yb, yt));
}

class DisplayTest : public PanelTest {
  protected:
    static MainFrm& main() { return forms::get<MainFrm>(); }
    // The main window at an inner size of 463 x 578 pixels (6945 x 8670 twips), laid out.
    static MainFrm& window() {
        main().resize(463, 578);
        main().Form_Resize();
        return main();
    }
    // A tick of the main window's timer this many seconds later on the simulator's virtual clock.
    static void tick(double seconds) {
        sim::advance_clock(seconds);
        main().MainTimer_Timer();
    }
};
