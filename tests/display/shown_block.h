// The main window at 463 x 578 pixels (its one picture 324 x 404) showing one block on trace 1,
// channel 1, scaled from -1 to 1; and the pointer events a user sends to a picture.
#pragma once

#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <numbers>

#include "display_test.h"

class ShownBlockTest : public DisplayTest {
  protected:
    // A sine of this many samples per period.
    static MainFrm& show_block(int32_t n, double period = 64, int16_t domain = 0) {
        window();
        global::num_points = n;
        global::domain = domain;
        global::x_values.resize(n + 1);
        global::trace1_data.assign(n + 1, 0.0);
        for (int k = 0; k < n; ++k) {
            global::x_values[k] = static_cast<float>(k + 1);
            global::trace1_data[k] = std::sin(2 * std::numbers::pi * k / period);
        }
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
