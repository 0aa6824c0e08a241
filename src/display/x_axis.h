// The x axis of the traces: where each sample lies in time or frequency, the texts that name
// those places, and the x range the pictures show (the whole block, or a part of it zoomed in).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace xaxis {

// Seconds between samples of time data (domain 0), or hertz between lines of a spectrum
// (domain 1) of a block of num_points samples: 1 / (2.56 x span) and 2.56 x span / num_points.
double step(int16_t domain, double span, int32_t num_points);

// value to 4 significant digits with its unit and an SI prefix: "19.98 ms", "25.55 kHz", "0 s".
// Time in us, ms or s; frequency in Hz or kHz. The digits are the panel's standard number text.
std::string text(double value, int16_t domain);

}  // namespace xaxis

// The x range the pictures show, in the drawing's x coordinates (sample k at k + 1): from x1 to
// x1 + width, with the 1 % margins of the drawing on either side. The whole block of n samples
// is 0 to n; zooming shows a part of it, never fewer than min_width samples across.
class XRange {
  public:
    static constexpr double min_width = 16;
    static constexpr double zoom_step = 0.8;  // the width one wheel notch leaves

    // Follows the block about to be drawn: a change of point count, domain or the channels
    // the traces show returns to the whole block. True when it did.
    bool follow(int32_t n, int16_t domain, const std::array<int32_t, 5>& channels);

    void whole() { x1_ = 0, width_ = n_; }
    bool zoomed() const { return width_ < n_; }
    double x1() const { return x1_; }
    double width() const { return width_; }
    int32_t points() const { return n_; }

    // The x at this fraction of a picture's width (0 the left edge, 1 the right edge).
    double at(double fraction) const { return x1_ - 0.01 * width_ + fraction * 1.02 * width_; }
    // The sample index nearest to x, within the block.
    int32_t nearest_sample(double x) const;
    // First and last sample index from x1 to x1 + width: the ends the axis names.
    int32_t first_sample() const;
    int32_t last_sample() const;

    // Zooms by notches of the wheel (positive: closer) keeping the x at this fraction of the
    // width in its place, as far as the block's ends allow.
    void zoom(double fraction, double notches);
    // Moves the shown part by this fraction of a picture's width (positive: toward later samples),
    // as far as the block's ends allow.
    void pan(double fraction);

  private:
    void keep_inside();

    double x1_ = 0, width_ = 0;
    int32_t n_ = 0;
    int16_t domain_ = 0;
    std::array<int32_t, 5> channels_{};
};
