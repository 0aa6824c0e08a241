// Drawing into a picture: the picture box's quick paths against plain references; plot_trace's
// pixels, grid, clamping and what draws nothing; and what trace_update shows of each slot.
#include <cstdlib>
#include <limits>
#include <numeric>
#include <random>

#include "display_test.h"
#include "ost7720.h"
#include "pages/DispFrm.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The textbook all-octant integer line from (x0, y0) to (x1, y1), both ends included.
PixelSet textbook_line(int x0, int y0, int x1, int y1) {
    PixelSet out;
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    for (int err = dx + dy;;) {
        out.insert({x0, y0});
        if (x0 == x1 && y0 == y1)
            return out;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Every direction, short cuts included; a tie goes to the second column ((0, 0) to (1, 2): x = 1).
TEST(PictureBoxTest, LinesGiveTheTextbookPixels) {
    PictureBox pic;
    pic.resize(130, 130);
    const QColor red(255, 0, 0);
    pic.set_scale(0, 0, 130, 130);  // one unit per pixel, y downward
    for (int a = -3; a <= 3; ++a)
        for (int b = -60; b <= 60; ++b)
            for (const auto& [dx, dy] : {std::pair(a, b), std::pair(b, a)}) {
                pic.clear();
                pic.line(65.5, 65.5, 65.5 + dx, 65.5 + dy, red);
                ASSERT_EQ(pixels_of(pic.image(), red.rgb()), textbook_line(65, 65, 65 + dx, 65 + dy))
                    << dx << "," << dy;
            }
    // Lines partly outside keep only the pixels inside; one far outside draws nothing, and one
    // across the picture from huge coordinates still draws its visible part.
    pic.clear();
    pic.line(-50.5, 10.5, 400.5, 10.5, red);
    pic.line(129.5, -20.5, 128.5, 20.5, red);
    pic.line(-1e300, 50.5, -1e299, 60.5, red);
    pic.line(-1e12, 50.5, 1e12, 50.5, red);
    PixelSet want = textbook_line(129, -21, 128, 20);
    std::erase_if(want, [](const auto& p) { return p.second < 0; });
    want.merge(textbook_line(0, 10, 129, 10));
    want.merge(textbook_line(0, 50, 129, 50));
    EXPECT_EQ(pixels_of(pic.image(), red.rgb()), want);
}

// A noisy sine with values far out of range, NaN and infinities at every place in a group of four,
// x going back, far away, missing or repeated; drawn whole and in blocks of 1 to 9 samples.
TEST(PictureBoxTest, FastDrawingGivesThePixelsOfOneLineToPerSample) {
    const int n = 65536;
    std::vector<float> xs(n);
    std::vector<double> ys(n);
    std::mt19937 rng(7720);
    std::normal_distribution<double> noise(0.0, 0.4);
    std::iota(xs.begin(), xs.end(), 1.0f);
    for (int k = 0; k < n; ++k)
        ys[k] = 0.8 * std::sin(k * 0.0007) + noise(rng);
    for (int j = 0; j < 8; ++j) {
        ys[1000 + 101 * j] = nan;
        ys[3000 + 101 * j] = inf;
        ys[5000 + 101 * j] = -inf;
        ys[7000 + 101 * j] = j % 2 ? 1e300 : -1e300;
    }
    xs[9000] = std::numeric_limits<float>::quiet_NaN();
    xs[9500] = 5.0f;
    xs[9501] = 4.0f;
    xs[12000] = 1e30f;
    xs[12001] = -1e30f;
    for (int k = 15000; k < 15040; ++k)
        xs[k] = 15000.5f;

    // The scale of plot_trace(0, 1, n, 2).
    const double xl = 0 - 0.01 * n, xr = 0 + 1.01 * n, yt = 1 + 0.01 * 2, yb = 1 - 1.01 * 2;
    struct Case {
        double x1, y1, x2, y2;  // scale corners
        double low, high;       // clamp range
        double start_x, start_y;
    } const cases[] = {
        {xl, yt, xr, yb, yb, yt, xs[0], 0.0},     // as plot_trace draws
        {xl, yt, xr, yb, -0.5, 0.5, xs[0], 0.0},  // clamped inside the picture
        {xl, yt, xr, yb, -1e6, 1e6, xs[0], 0.0},  // clamp range beyond the picture
        {xl, yt, xr, yb, yb, yt, -1e9, 50.0},     // start far outside
        {xl, yt, xr, yb, yb, yt, nan, 0.0},       // start with no position
        {0, yt, 9000, yb, yb, yt, xs[0], 0.0},    // samples on column edges at 900 pixels
        {xr, yt, xl, yb, yb, yt, xs[0], 0.0},     // x growing to the left
        {xl, yb, xr, yt, yb, yt, xs[0], 0.0},     // y growing downward
    };
    PictureBox fast, ref;  // kept across sizes (small to large) and scales: nothing of one drawing may stay
    for (QSize size : {QSize(37, 211), QSize(900, 150), QSize(200, 100)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        fast.resize(size);
        ref.resize(size);
        plot_trace(fast, 0, 1, n, 2, xs.data(), ys.data(), n);
        plot_by_lines(ref, 0, 1, n, 2, xs.data(), ys.data(), 0, n - 1);
        EXPECT_TRUE(fast.image() == ref.image()) << "plot_trace";

        auto same = [&](const Case& c, int from, int count) {
            for (PictureBox* p : {&fast, &ref}) {
                p->set_scale(c.x1, c.y1, c.x2, c.y2);
                p->clear();
                p->set_current(c.start_x, c.start_y);
            }
            fast.trace_to(&xs[from], &ys[from], count, c.low, c.high);
            for (int k = from; k < from + count; ++k)
                ref.line_to(xs[k], clamp_value(ys[k], c.low, c.high));
            return fast.image() == ref.image();
        };
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_TRUE(same(cases[i], 0, n)) << "case " << i;
        for (int count = 1; count <= 9; ++count)
            for (int from : {998, 1000, 1001, 1002, 1003})
                EXPECT_TRUE(same(cases[0], from, count)) << count << " from " << from;
    }
}

// 200 x 100 pixels; x1 = 0, w = 100, y1 = 1, h = 2 give a scale from -1 to 101 and 1.02 to -1.02:
// x lands in column floor((x + 1) * 200 / 102), y in row floor((1.02 - y) * 100 / 2.04).
class TracePlotTest : public PanelTest {
  protected:
    void SetUp() override {
        PanelTest::SetUp();
        pic.resize(200, 100);
        std::iota(xs.begin(), xs.end(), 1.0f);
    }
    void plot(const std::vector<double>& ys, int n, double y1 = 1, double w = 100, double h = 2) {
        plot_trace(pic, 0, y1, w, h, xs.data(), ys.data(), n);
    }
    bool is_fg(int x, int y) const { return pic.image().pixel(x, y) == pic.foreground().rgb(); }

    PictureBox pic;
    std::vector<float> xs = std::vector<float>(100);
};

TEST_F(TracePlotTest, GridAndSamplesLandOnTheirPixelsOutOfRangeOnesOnTheMarginEdgesAndPartsAsLines) {
    plot({}, 0);  // the grid alone: 8 rows and 10 columns (where they lie: the picture box test)
    EXPECT_EQ(pixels_of(pic.image(), grey).size(), 8u * 200 + 10 * 100 - 8 * 10);

    // x = 1, 40, 90 in columns 3.9, 80.4, 178.4; 0.3 in row 35.3, 1000 clamped to the top row and
    // -1000 to the bottom edge, which belongs to the last row.
    plot_trace(pic, 0, 1, 100, 2, std::vector<float>{1, 40, 90}, std::vector<double>{0.3, 1000, -1000}, 3);
    EXPECT_TRUE(is_fg(3, 35) && is_fg(80, 0) && is_fg(178, 99) && is_fg(42, 17));  // 35 - 39 * 35 / 77
    EXPECT_FALSE(is_fg(80, 1) || is_fg(42, 16) || is_fg(42, 18) || is_fg(150, 10));
    EXPECT_EQ(clamp_value(0, 2, 1), 1);  // low above high: raised to low, then lowered to high

    plot({-0.5}, 1);  // one sample: the grid and its one pixel (row 74.5)
    EXPECT_EQ(pixels_of(pic.image(), pic.foreground().rgb()), PixelSet({{3, 74}}));
    std::vector<double> ys(100, 0.3);
    plot_trace(pic, 0, 1, 100, 2, std::span<const float>(xs), std::span<const double>(ys).first(10), 100);
    EXPECT_TRUE(is_fg(21, 35) && !is_fg(30, 35));  // only what the arrays hold
    ys[60] = nan;  // a gap instead of a wild line: no segment into or out of sample 60 (x = 61)
    plot(ys, 100);
    for (int x = 118; x <= 124; ++x)
        EXPECT_EQ(is_fg(x, 35), x < 120 || x > 122) << x;

    // A zero or non-finite scale leaves the picture cleared; a grown picture keeps its drawing.
    for (const auto& [y1, w, h] :
         {std::tuple(1.0, 100.0, 0.0), {nan, 100.0, 2.0}, {1.0, 0.0, 2.0}, {1.0, inf, 2.0}}) {
        plot(ys, 100);
        plot(ys, 100, y1, w, h);
        EXPECT_EQ(pixels_of(pic.image(), pic.background().rgb()).size(), 200u * 100)
            << y1 << " " << w << " " << h;
    }
    plot(ys, 100);
    pic.resize(300, 150);
    pic.line(-1e300, 0, -1e300, 0, Qt::red);  // a drawing call (here of nothing) brings the new size
    EXPECT_EQ(pic.image().size(), QSize(300, 150));
    EXPECT_TRUE(is_fg(3, 35) && pic.image().pixel(250, 120) == pic.background().rgb());

    // Part of a block: lines through its samples and one each side, as plain line calls draw them.
    pic.resize(200, 100);
    for (int k = 0; k < 100; ++k)
        ys[k] = std::sin(k * 0.7) * 1.2;  // some samples beyond the scale
    // x1, w, and by hand the samples from x1 - w / 100 to x1 + 1.01 w with one each side.
    const std::tuple<double, double, int, int> parts[] = {
        {30.3, 20.5, 29, 51}, {0, 16, 0, 17}, {84, 16, 82, 99}, {50, 16, 48, 66}};
    PictureBox ref;
    ref.resize(200, 100);
    for (const auto& [x1, w, first, last] : parts) {
        plot_trace_part(pic, x1, 1, w, 2, xs, ys, 100);
        plot_by_lines(ref, x1, 1, w, 2, xs.data(), ys.data(), first, last);
        EXPECT_EQ(pic.image(), ref.image()) << x1;
    }
}

using TraceUpdateTest = ShownBlockTest;

TEST_F(TraceUpdateTest, FrequencyDataDrawsHalfThePoints) {
    show_block(1024, 64, 1);
    for (int k = 0; k < 1024; ++k)  // the lower half at 0.5, the upper at -0.5
        global::trace1_data[k] = k < 512 ? 0.5 : -0.5;
    main().trace_update();
    // The x scale runs from -5.12 to 517.12: x = 1 and 512 in columns 3.8 and 320.8 of 324; 0.5
    // in row 102.98 of 404, -0.5 in row 301.02; grid line k = 5 at -5.12 + 256, column 158.8.
    const QImage& image = pic()->image();
    const QRgb fg = pic()->foreground().rgb();
    EXPECT_EQ(std::tuple(image.pixel(3, 102), image.pixel(320, 102), image.pixel(158, 200)),
              std::tuple(fg, fg, grey));
    auto near_row_301 = [&] { return pixels_of(pic()->image().copy(0, 300, 324, 3), fg).size(); };
    EXPECT_EQ(near_row_301(), 0u);
    global::num_points = 1023;  // 511.5 rounds to 512 points
    global::trace1_data[511] = -0.5;
    main().trace_update();
    EXPECT_GT(near_row_301(), 0u);
}

// After its channel changes a slot shows no data until a block brings its own, nor another's.
TEST_F(TraceUpdateTest, ASlotShowsOnlyTheSamplesAndRangeOfItsOwnChannel) {
    auto drawn = [](int i) { return !pixels_of(main().CRTpic[i]->image(), grey).empty(); };  // by its grid
    auto scale = [](int position) { return text(main().HighTxt[position]) + text(main().LowTxt[position]); };
    main().Form_Load();
    sim::use_virtual_clock();
    ASSERT_EQ(ost7720_setRange(global::session, 2, 0.5), 0);
    global::trace_channel = {1, 3, 0, 0, 0};
    click(main().GoBtn);  // a single block
    tick(0.05);
    ASSERT_EQ(scale(0), " 2-2");
    EXPECT_TRUE(drawn(0));

    click(main().DispBtn);
    type(forms::get<DispFrm>().TrcChanCmbo[0], "2");
    type(forms::get<DispFrm>().TrcChanCmbo[1], "3");
    click(forms::get<DispFrm>().doneBtn);
    ASSERT_EQ(text(main().ChanLbl[0]), "Chan 2");
    EXPECT_FALSE(drawn(0));
    EXPECT_EQ(scale(0), " 0 0");  // as before any block
    click(main().GoBtn);
    tick(0.05);
    EXPECT_TRUE(drawn(0));
    EXPECT_EQ(scale(0), " .5-.5");

    global::trace_has_data[1] = global::flag_false;  // a slot without new data keeps its drawing...
    main().trace_update();
    EXPECT_TRUE(drawn(1));
    global::trace_channel[0] = 0;  // ...but slot 0's drawing does not stay beside slot 1's label
    main().trace_update();
    EXPECT_EQ(text(main().ChanLbl[0]), "Chan 3");
    EXPECT_FALSE(drawn(0));
}

}  // namespace
