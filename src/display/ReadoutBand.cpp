#include "display/ReadoutBand.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/Form.h"
#include "core/number_text.h"

namespace {

constexpr int bar_steps = 1000;
constexpr double gap = 60;  // twips between the band's rows and beside a button

// Seconds as the progress words give them: tenths below 10 s, whole seconds above.
QString seconds_text(double s) {
    s = std::max(s, 0.0);
    s = s < 10 ? std::floor(s * 10) / 10 : std::floor(s);
    return QString::fromStdString(numtext::text(s)) + QStringLiteral(" s");
}

}  // namespace

ReadoutBand::ReadoutBand(QWidget* window)
    : AxisFirstLbl(new QLabel(window)),
      AxisLastLbl(new QLabel(window)),
      ReadingLbl(new QLabel(window)),
      ProgressBar(new QProgressBar(window)),
      ProgressLbl(new QLabel(window)),
      clock_([] {
          return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
      }) {
    AxisLastLbl->setAlignment(Qt::AlignRight | Qt::AlignTop);
    ReadingLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, bar_steps);
    for (QWidget* w : {static_cast<QWidget*>(AxisFirstLbl), static_cast<QWidget*>(AxisLastLbl),
                       static_cast<QWidget*>(ReadingLbl), static_cast<QWidget*>(ProgressBar),
                       static_cast<QWidget*>(ProgressLbl)})
        w->hide();
}

void ReadoutBand::place(double left, double top, double right, double bottom, double text_height,
                        std::optional<std::pair<double, double>> button) {
    // Three rows, squeezed together in a window too low to hold them apart.
    const double row = std::max(0.0, std::min(text_height, (bottom - top) / 3));
    auto set = [](QWidget* w, double l, double t, double width, double height) {
        twips::set_left(w, l);
        twips::set_top(w, t);
        twips::set_width(w, std::max(width, 0.0));
        twips::set_height(w, std::max(height, 0.0));
    };
    const double half = (right - left) / 2;
    set(AxisFirstLbl, left, top, half - gap, row);
    set(AxisLastLbl, left + half + gap, top, half - gap, row);
    if (!button) {
        const double bar = (right - left) * 0.3;
        set(ReadingLbl, left, top + row, right - left, row);
        set(ProgressBar, left, top + 2 * row + gap / 2, bar, row - gap);
        set(ProgressLbl, left + bar + gap, top + 2 * row, right - left - bar - gap, row);
        return;
    }
    // Beside a button in the middle: the reading left of it, on two lines when it needs them,
    // and the progress right of it, its words under the bar.
    const double before = button->first - gap, after = button->second + gap;
    set(ReadingLbl, left, top + row, before - left, 2 * row);
    set(ProgressBar, after, top + row + gap / 2, right - after, row - gap);
    set(ProgressLbl, after, top + 2 * row, right - after, row);
}

void ReadoutBand::show_axis(const QString& first, const QString& last) {
    AxisFirstLbl->setText(first);
    AxisLastLbl->setText(last);
    AxisFirstLbl->show();
    AxisLastLbl->show();
}

void ReadoutBand::hide_axis() {
    AxisFirstLbl->hide();
    AxisLastLbl->hide();
}

void ReadoutBand::show_reading(const QString& text) {
    reading_ = text;
    // Too long for its place beside a button: the value goes on a line of its own.
    QString shown = text;
    const qsizetype last = text.lastIndexOf(QStringLiteral("   "));
    if (ReadingLbl->height() > ReadingLbl->fontMetrics().height() * 3 / 2 && last > 0 &&
        ReadingLbl->fontMetrics().horizontalAdvance(text) > ReadingLbl->width())
        shown = text.left(last) + QLatin1Char('\n') + text.mid(last + 3);
    ReadingLbl->setText(shown);
    ReadingLbl->show();
}

void ReadoutBand::hide_reading() {
    ReadingLbl->hide();
}

void ReadoutBand::start_progress(double seconds, bool waits_for_trigger) {
    end_progress();
    if (!(seconds > 1) || !std::isfinite(seconds))
        return;
    started_ = true;
    waits_for_trigger_ = waits_for_trigger;
    start_ = now();
    expected_ = seconds;
    // No range is an indicator that keeps moving without saying how far.
    ProgressBar->setRange(0, waits_for_trigger ? 0 : bar_steps);
    update_progress();
    ProgressBar->show();
    ProgressLbl->show();
}

void ReadoutBand::update_progress() {
    if (!started_)
        return;
    const double elapsed = now() - start_;
    if (waits_for_trigger_) {
        ProgressLbl->setText(seconds_text(elapsed) + QStringLiteral(" waiting for the trigger"));
        return;
    }
    ProgressBar->setValue(static_cast<int>(std::lround(progress_fraction() * bar_steps)));
    ProgressLbl->setText(seconds_text(elapsed) + QStringLiteral(" of ") + seconds_text(expected_));
}

void ReadoutBand::end_progress() {
    started_ = false;
    ProgressBar->hide();
    ProgressLbl->hide();
}

double ReadoutBand::progress_fraction() const {
    if (!started_ || waits_for_trigger_)
        return 0;
    return std::clamp((now() - start_) / expected_, 0.0, 1.0);
}
