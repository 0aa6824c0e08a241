// The main window's pictures under the pointer: the reading of the sample under it with a
// marker line, the x axis texts, and zooming into the block with the wheel, dragging to pan and
// a double click or Home to return to the whole block.
#include <QEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QWheelEvent>
#include <span>

#include "core/global.h"
#include "core/number_text.h"
#include "display/MainFrm.h"
#include "display/trace_plot.h"

// Every reading also goes to this log category (off unless QT_LOGGING_RULES turns it on), so
// that a run without a screen reader can follow what the band shows.
Q_LOGGING_CATEGORY(readout_log, "k7720.readout", QtWarningMsg)

QString MainFrm::x_text(int32_t sample) const {
    // Sample k is named k steps from 0, so sample 0 reads "0 s" or "0 Hz".
    const double step = xaxis::step(global::domain, shown_span, global::num_points);
    return QString::fromStdString(xaxis::text(sample * step, global::domain));
}

void MainFrm::plot_slot(int i, int t, int32_t npts) {
    const std::span<const float> xs(global::x_values);
    const std::span<const double> ys(global::trace_data(t));
    // The trace is drawn from high at the top down to low. When not zoomed, x spans 0 to npts, so
    // sample k sits at x = k + 1.
    const double high = global::trace_high[t], h = high - global::trace_low[t];
    if (x_range.zoomed())
        plot_trace_part(*CRTpic[i], x_range.x1(), high, x_range.width(), h, xs, ys, npts);
    else
        plot_trace(*CRTpic[i], 0, high, npts, h, xs, ys, npts);
}

void MainFrm::update_axis(int count) {
    bool data = false;
    for (int i = 0; i < count; ++i)
        data = data || global::trace_has_data[slot_at_[i]] == global::flag_true;
    // The axis texts hide when no shown slot has data or the block has no points.
    if (!data || npts_ < 1)
        return band->hide_axis();
    band->show_axis(x_text(x_range.first_sample()), x_text(x_range.last_sample()));
}

void MainFrm::point_at(int i, QPointF pos) {
    // The pointer is remembered so that redraw_range can refresh the reading after a zoom or pan.
    // A picture index of -1, as sent on Leave, clears every marker and the reading.
    pointer_pic_ = i;
    pointer_pos_ = pos;
    for (int j = 0; j < 4; ++j)
        if (j != i)
            CRTpic[j]->set_marker(std::nullopt);
    if (i < 0 || i >= count_) {
        band->hide_reading();
        return;
    }
    PictureBox* pic = CRTpic[i];
    const int t = slot_at_[i];
    const std::vector<double>& data = global::trace_data(t);
    const int32_t n = std::min<int32_t>(npts_, static_cast<int32_t>(data.size()));
    // A picture still showing another trace, an empty array or a zero width shows no reading. The
    // width check also keeps the division below finite.
    if (global::trace_has_data[t] != global::flag_true || drawn_slot_[i] != t || n < 1 || pic->width() < 1) {
        pic->set_marker(std::nullopt);
        band->hide_reading();
        return;
    }
    // Data may be shorter than npts_, hence the n - 1 bound. With width 400 and 1024 points
    // unzoomed, pos.x = 199.5 gives fraction 0.5, x = 512 and sample 511. The marker goes at 512
    // because sample k lies at k + 1.
    const int32_t k = std::min(x_range.nearest_sample(x_range.at((pos.x() + 0.5) / pic->width())), n - 1);
    pic->set_marker(k + 1.0);
    const QString text = QStringLiteral("Chan %1   %2 = %3   %4")
                             .arg(QString::fromStdString(numtext::text(global::trace_channel[t])),
                                  global::domain == 1 ? QStringLiteral("f") : QStringLiteral("t"), x_text(k),
                                  QString::fromStdString(numtext::text(data[static_cast<size_t>(k)])));
    // The reading is relabelled and logged only when its text changes, not on every pointer move.
    if (text != band->reading()) {
        band->show_reading(text);
        qCInfo(readout_log).noquote() << text;
    }
}

void MainFrm::redraw_range() {
    for (int i = 0; i < count_; ++i) {
        const int t = slot_at_[i];
        // Only pictures whose trace is still drawn, has data and has a channel are redrawn.
        if (drawn_slot_[i] == t && global::trace_has_data[t] == global::flag_true &&
            global::trace_channel[t] != 0)
            plot_slot(i, t, npts_);
    }
    update_axis(count_);
    point_at(pointer_pic_, pointer_pos_);
}

void MainFrm::show_whole_block() {
    if (!x_range.zoomed())
        return;
    x_range.whole();
    redraw_range();
}

bool MainFrm::eventFilter(QObject* watched, QEvent* event) {
    int i = 0;
    // Objects other than the four pictures pass straight to Form.
    while (i < 4 && CRTpic[i] != watched)
        ++i;
    if (i == 4)
        return Form::eventFilter(watched, event);
    // Width is at least 1, so the fractions below stay finite.
    const double width = std::max(CRTpic[i]->width(), 1);
    switch (event->type()) {
        case QEvent::MouseMove: {
            const QPointF pos = static_cast<QMouseEvent*>(event)->position();
            if (dragging_ && x_range.zoomed()) {
                // Dragging right gives a negative fraction, which moves toward earlier samples, so
                // the trace follows the pointer. Resetting drag_from_ makes each move pan only by
                // its own distance.
                x_range.pan((drag_from_.x() - pos.x()) / width);
                drag_from_ = pos;
                pointer_pic_ = i;
                pointer_pos_ = pos;
                redraw_range();
            } else {
                point_at(i, pos);
            }
            break;
        }
        case QEvent::Leave:
            dragging_ = false;
            point_at(-1, {});
            break;
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Any press records its position, but only the left button starts a drag.
            dragging_ = mouse->button() == Qt::LeftButton;
            drag_from_ = mouse->position();
            break;
        }
        case QEvent::MouseButtonRelease:
            dragging_ = false;
            break;
        case QEvent::MouseButtonDblClick:
            dragging_ = false;
            show_whole_block();
            break;
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            // One notch is 120 units of angleDelta. Positive notches zoom closer.
            const double notches = wheel->angleDelta().y() / 120.0;
            if (notches == 0 || npts_ < 1)
                break;
            pointer_pic_ = i;
            pointer_pos_ = wheel->position();
            x_range.zoom((pointer_pos_.x() + 0.5) / width, notches);
            redraw_range();
            // The wheel event is consumed here and not handed on to Form.
            return true;
        }
        default:
            break;
    }
    return Form::eventFilter(watched, event);
}
