// The band under the traces and the pointer on them: the x axis, the reading and its marker, zoom,
// pan and the return to the whole block; and the progress of a long block on the virtual clock.
#include "core/number_text.h"
#include "display_test.h"

namespace {

using ReadoutTest = ShownBlockTest;

TEST_F(ReadoutTest, AxisNamesTheFirstAndLastSampleOfEachDomainSpanAndBlockSize) {
    const std::tuple<int16_t, double, int32_t, const char*> cases[] = {
        // domain, span, points, axis
        {0, 20000, 1024, "0 s to 19.98 ms"},    // 1023 / 51200 s
        {1, 20000, 1024, "0 Hz to 25.55 kHz"},  // 511 lines of 50 Hz
        {0, 78.125, 65536, "0 s to 327.7 s"},   // 65535 / 200 s
        {1, 78.125, 65536, "0 Hz to 100 Hz"},   // 32767 x 200 / 65536 = 99.997 Hz
        {1, 2500, 4096, "0 Hz to 3.198 kHz"},   // 2047 x 1.5625 Hz
        {0, 20000, 2, "0 s to 19.53 us"},       // 1 / 51200 s
    };
    for (const auto& [domain, span, n, axis] : cases) {
        main().shown_span = span;
        show_block(n, 64, domain);
        EXPECT_EQ(main().band->AxisFirstLbl->text() + " to " + main().band->AxisLastLbl->text(), axis);
        EXPECT_FALSE(main().band->AxisLastLbl->isHidden());
    }
    EXPECT_EQ(xaxis::text(0.00099996, 0), "1 ms");   // rounding may carry into the next unit
    global::trace_has_data[0] = global::flag_false;  // no data: no axis
    main().trace_update();
    EXPECT_TRUE(main().band->AxisFirstLbl->isHidden());
}

TEST_F(ReadoutTest, PointerReadsTheSampleUnderItWheelZoomsDragPansAndEveryWayBackShowsTheWholeBlock) {
    MainFrm& main = show_block(1024);
    const QImage drawn = pic()->image().copy();
    // Column 162 of 324: x = -10.24 + 162.5 / 324 x 1044.48 = 513.6, sample 513 (x = 514).
    mouse(QEvent::MouseMove, 162);
    EXPECT_EQ(main.band->reading().toStdString(),  // at 513 / 51200 s
              "Chan 1   t = 10.02 ms   " + numtext::text(std::sin(2 * std::numbers::pi * 513 / 64)));
    // The marker is painted over the picture; the image keeps the trace as drawn.
    EXPECT_EQ(pic()->grab().toImage().pixel(162, 10), qRgb(255, 200, 40));
    EXPECT_EQ(pic()->image(), drawn);
    mouse(QEvent::Leave, 0);
    EXPECT_EQ(main.band->reading(), "");
    EXPECT_NE(pic()->grab().toImage().pixel(162, 10), qRgb(255, 200, 40));

    const XRange& r = main.x_range;
    const double f = 81.5 / 324;  // column 81 of 324: x = -10.24 + 81.5 / 324 x 1044.48 = 252.49
    wheel(81, 3);  // three notches closer: 0.8^3 of the width, the x under the pointer in its place
    EXPECT_TRUE(r.zoomed());
    EXPECT_NEAR(r.width(), 524.288, 1e-9);
    EXPECT_NEAR(r.at(f), 252.49, 0.01);
    EXPECT_EQ(main.band->AxisFirstLbl->text().toStdString(), xaxis::text(r.first_sample() / 51200.0, 0));
    wheel(81, 40);
    EXPECT_EQ(r.width(), 16);

    // Dragging by a picture's width moves by 1.02 widths, and stops at either end of the block.
    auto drag = [](int from, int to) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton);
    };
    const double x1 = r.x1();
    drag(300, 0);
    EXPECT_NEAR(r.x1(), x1 + 300.0 / 324 * 1.02 * 16, 1e-9);
    for (int i = 0; i < 100; ++i)
        drag(320, 0);
    EXPECT_EQ(r.x1(), 1024 - 16);
    EXPECT_EQ(main.band->AxisLastLbl->text(), "19.98 ms");
    for (int i = 0; i < 100; ++i)
        drag(0, 320);
    EXPECT_EQ(r.x1(), 0);
    EXPECT_EQ(main.band->AxisFirstLbl->text(), "0 s");

    wheel(81, -100);  // far out: the whole block again
    EXPECT_FALSE(r.zoomed());
    EXPECT_EQ(r.x1(), 0);

    global::trace_has_data[0] = global::flag_false;  // a slot without data: no reading
    main.trace_update();
    mouse(QEvent::MouseMove, 162);
    EXPECT_EQ(main.band->reading(), "");

    // A double click, Home, a new block size or domain and a channel change return to the whole block.
    main.show();
    QApplication::setActiveWindow(&main);
    const std::function<void()> returns[] = {
        [] { mouse(QEvent::MouseButtonDblClick, 10, Qt::LeftButton, Qt::LeftButton); },
        [&] { QTest::keyClick(&main, Qt::Key_Home); },
        [&] { show_block(2048); },
        [&] { show_block(1024, 64, 1); },
        [&] {
            global::trace_channel[1] = 2;
            main.trace_update();
        },
    };
    for (const auto& back : returns) {
        show_block(1024);
        wheel(100, 2);
        const int32_t n = main.x_range.points();
        main.trace_update();  // a new block keeps the zoom
        ASSERT_TRUE(main.x_range.zoomed());
        ASSERT_NE(pic()->image(), drawn);
        back();
        EXPECT_FALSE(main.x_range.zoomed()) << &back - returns;
        EXPECT_EQ(main.x_range.width(), main.x_range.points());
        if (main.x_range.points() == n && global::trace_channel[1] == 0) {
            EXPECT_EQ(pic()->image(), drawn);
        }
    }
}

TEST_F(ReadoutTest, ProgressOfALongBlockShowsElapsedOfExpectedTimeUntilItIsRead) {
    main().Form_Load();
    sim::use_virtual_clock();
    main().band->set_clock(sim::clock_seconds);
    auto words = [] { return main().band->ProgressLbl->text(); };
    auto shown = [] { return !main().band->ProgressBar->isHidden(); };
    global::blocksize = 65536;
    global::span = 78.125;  // 65536 / 200 = 327.68 s a block
    global::single_block = global::flag_false;
    click(main().GoBtn);
    ASSERT_TRUE(shown());
    tick(12.05);
    EXPECT_EQ(std::pair(words(), main().band->ProgressBar->value()), std::pair(QString("12 s of 327 s"), 37));
    tick(327.68 - 12);  // the block is read; the next one starts
    EXPECT_EQ(std::pair(words(), global::trace_has_data[0]),
              std::pair(QString("0 s of 327 s"), global::flag_true));
    // The axis places the block by the span it was taken at, not one set since.
    global::span = 20000;
    main().trace_update();
    EXPECT_EQ(main().band->AxisLastLbl->text(), "327.7 s");
    tick(5);
    EXPECT_EQ(words(), "5 s of 327 s");
    click(main().GoBtn);  // Stop
    EXPECT_FALSE(shown());

    // A trigger the panel cannot foresee: how long it waited, without a fraction.
    global::trigger_source = 1;  // and a block of 1.28 s
    click(main().GoBtn);
    tick(1.25);
    EXPECT_EQ(std::pair(shown(), main().band->ProgressBar->maximum()), std::pair(true, 0));  // no end known
    EXPECT_EQ(words(), "1.2 s waiting for the trigger");
    click(main().MeasBtn);  // a page switch stops the run
    EXPECT_FALSE(shown());

    // A block of a second or less shows no progress.
    global::trigger_source = 0;
    global::blocksize = 32768;  // 0.64 s
    main().GoBtn_Click();
    tick(0.1);
    EXPECT_FALSE(shown());
}

}  // namespace
