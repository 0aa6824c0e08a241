// The band between the traces and the Go and Exit buttons: the x axis texts under the last
// picture, the reading under the pointer, and the progress of a block that takes long.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

class ReadoutBand {
  public:
    // The controls are made children of the main window; they show nothing until filled.
    explicit ReadoutBand(QWidget* window);

    // Places the band in the window's twips: the axis texts in the row under the trace area
    // (whose bottom is at top) at its left and right ends, then the reading and the progress in
    // rows below, above bottom, each row text_height high; beside the button that stands in the
    // band from button->first to button->second, when there is one.
    void place(double left, double top, double right, double bottom, double text_height,
               std::optional<std::pair<double, double>> button);

    void show_axis(const QString& first, const QString& last);
    void hide_axis();
    void show_reading(const QString& text);
    void hide_reading();
    // The reading shown, on one line; empty when none is.
    QString reading() const { return ReadingLbl->isHidden() ? QString() : reading_; }

    // The clock that times a block, in seconds; the steady clock unless a test gives another.
    using Clock = std::function<double()>;
    void set_clock(Clock clock) { clock_ = std::move(clock); }
    double now() const { return clock_(); }

    // A block was armed that takes this long to acquire: shows its progress when that is more
    // than a second; for a block that waits for a trigger, how long it has waited instead.
    void start_progress(double seconds, bool waits_for_trigger);
    // Brings bar and text up to the clock.
    void update_progress();
    void end_progress();
    bool progress_shown() const { return started_; }
    // Elapsed over expected time, 0 to 1 (0 while waiting for a trigger).
    double progress_fraction() const;

    QLabel* AxisFirstLbl;
    QLabel* AxisLastLbl;
    QLabel* ReadingLbl;
    QProgressBar* ProgressBar;
    QLabel* ProgressLbl;

  private:
    QString reading_;
    Clock clock_;
    bool started_ = false;
    bool waits_for_trigger_ = false;
    double start_ = 0, expected_ = 0;
};
