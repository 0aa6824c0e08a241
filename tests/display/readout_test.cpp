// The band under the traces: the x axis texts, the reading under the pointer with its marker,
// and the progress of a long block on the simulator's virtual clock.
#include "core/number_text.h"
#include "shown_block.h"

namespace {

using ReadoutTest = ShownBlockTest;

TEST_F(ReadoutTest, AxisNamesTheFirstAndLastSampleOfEachDomainSpanAndBlockSize) {
    struct Case {
        int16_t domain;
        double span;
        int32_t n;
        const char *first, *last;
    } const cases[] = {
        {0, 20000, 1024, "0 s", "19.98 ms"},    // 1023 / 51200 s
        {1, 20000, 1024, "0 Hz", "25.55 kHz"},  // 511 lines of 50 Hz
        {0, 78.125, 65536, "0 s", "327.7 s"},   // 65535 / 200 s
        {1, 78.125, 65536, "0 Hz", "100 Hz"},   // 32767 x 200 / 65536 = 99.997 Hz
        {0, 76800, 256, "0 s", "1.297 ms"},     // 255 / 196608 s
        {1, 2500, 4096, "0 Hz", "3.198 kHz"},   // 2047 x 1.5625 Hz
        {0, 78.125, 1024, "0 s", "5.115 s"},    // 1023 / 200 s
        {0, 20000, 2, "0 s", "19.53 us"},       // 1 / 51200 s
    };
    for (const Case& c : cases) {
        main().shown_span = c.span;
        show_block(c.n, 64, c.domain);
        EXPECT_EQ(main().band->AxisFirstLbl->text(), c.first) << c.n << " " << c.span;
        EXPECT_EQ(main().band->AxisLastLbl->text(), c.last) << c.n << " " << c.span;
        EXPECT_FALSE(main().band->AxisLastLbl->isHidden());
    }
    EXPECT_EQ(xaxis::text(0.00099996, 0), "1 ms");  // rounding may carry into the next unit
    EXPECT_EQ(xaxis::text(999.96, 1), "1 kHz");
    global::trace_has_data[0] = global::flag_false;  // no data: no axis
    main().trace_update();
    EXPECT_TRUE(main().band->AxisFirstLbl->isHidden());
}

TEST_F(ReadoutTest, ReadingNamesTheSampleUnderThePointerAndItsMarkerLeavesTheTraceAlone) {
    show_block(1024);
    const QImage drawn = pic()->image().copy();
    // Column 162 of 324: x = -10.24 + 162.5 / 324 x 1044.48 = 513.6, sample 513 (x = 514).
    move_to(162);
    EXPECT_EQ(reading(),
              QStringLiteral("Chan 1   t = %1   %2")
                  .arg(QString::fromStdString(xaxis::text(513 / 51200.0, 0)),
                       QString::fromStdString(numtext::text(std::sin(2 * std::numbers::pi * 513 / 64)))));
    // The marker is painted over the picture; the image keeps the trace as drawn.
    EXPECT_EQ(pic()->grab().toImage().pixel(162, 10), qRgb(255, 200, 40));
    EXPECT_EQ(pic()->image(), drawn);

    mouse(QEvent::Leave, 0);
    EXPECT_EQ(reading(), "");
    EXPECT_NE(pic()->grab().toImage().pixel(162, 10), qRgb(255, 200, 40));

    global::trace_has_data[0] = global::flag_false;  // a slot without data: no reading
    main().trace_update();
    move_to(162);
    EXPECT_EQ(reading(), "");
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
    EXPECT_EQ(words(), "12 s of 327 s");
    EXPECT_EQ(main().band->ProgressBar->value(), 37);
    tick(327.68 - 12);  // the block is read; the next one starts
    EXPECT_EQ(global::trace_has_data[0], global::flag_true);
    EXPECT_EQ(words(), "0 s of 327 s");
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
    EXPECT_TRUE(shown());
    EXPECT_EQ(main().band->ProgressBar->maximum(), 0);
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
