// What the display tests share: the main window and its timer, readable rectangles, pixel sets,
// and the main window showing one block with the pointer events a user sends to its picture.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <numbers>
#include <numeric>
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

// What plot_trace draws, by plain line calls: the scale with 1 % margins, grid, one line_to a sample.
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

// The main window showing one block on trace 1, channel 1, scaled -1 to 1, in a 324 x 404 picture.
class ShownBlockTest : public DisplayTest {
  protected:
    // A sine of this many samples per period.
    static MainFrm& show_block(int32_t n, double period = 64, int16_t domain = 0) {
        window();
        global::num_points = n;
        global::domain = domain;
        global::x_values.resize(n + 1);
        global::trace1_data.assign(n + 1, 0.0);
        std::iota(global::x_values.begin(), global::x_values.begin() + n, 1.0f);
        for (int k = 0; k < n; ++k)
            global::trace1_data[k] = std::sin(2 * std::numbers::pi * k / period);
        global::trace_channel = {1, 0, 0, 0, 0};
        global::trace_range[0] = 1;
        global::trace_has_data[0] = global::flag_true;
        global::trace_data_channel[0] = 1;
        main().trace_update();
        return main();
    }
    static PictureBox* pic() { return main().CRTpic[0]; }
    // A mouse event at this column of the picture.
    static void mouse(QEvent::Type type, int column, Qt::MouseButton button = Qt::NoButton,
                      Qt::MouseButtons held = Qt::NoButton) {
        const QPointF at(column, 200);
        QMouseEvent e(type, at, pic()->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(pic(), &e);
    }
    static void wheel(int column, int notches) {
        const QPointF at(column, 200);
        QWheelEvent e(at, pic()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pic(), &e);
    }
};
