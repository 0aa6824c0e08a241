// Zooming into a block: the x range after wheel steps, panning to the block's ends, and the
// return to the whole block.
#include "shown_block.h"

namespace {

using ZoomTest = ShownBlockTest;

TEST_F(ZoomTest, WheelZoomsAboutThePointerDownToSixteenSamplesAndDragPansWithinTheBlock) {
    MainFrm& main = show_block(1024);
    const XRange& r = main.x_range;
    // Column 81 of 324: x = -10.24 + 81.5 / 324 x 1044.48 = 252.49.
    const double f = 81.5 / 324;
    ASSERT_NEAR(r.at(f), 252.49, 0.01);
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
}

TEST_F(ZoomTest, DoubleClickHomeBlockSizeDomainAndChannelsReturnToTheWholeBlock) {
    MainFrm& main = show_block(1024);
    main.show();
    QApplication::setActiveWindow(&main);
    const QImage whole = pic()->image().copy();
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
        ASSERT_TRUE(main.x_range.zoomed());
        const int32_t n = main.x_range.points();
        main.trace_update();  // a new block keeps the zoom
        ASSERT_TRUE(main.x_range.zoomed());
        ASSERT_NE(pic()->image(), whole);
        back();
        EXPECT_FALSE(main.x_range.zoomed()) << &back - returns;
        EXPECT_EQ(main.x_range.width(), main.x_range.points());
        if (main.x_range.points() == n && global::trace_channel[1] == 0) {
            EXPECT_EQ(pic()->image(), whole);
        }
    }
}

}  // namespace
