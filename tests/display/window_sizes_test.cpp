// Every window at sizes from 1 x 1 pixel to 30000 x 30000 pixels, with extreme aspect ratios,
// and the main window drawing four traces at each: no overflow (the suite runs under the
// sanitizers too), every control within reach, and the traces still drawn.
#include <QCoreApplication>
#include <QGroupBox>

#include "core/GreetFrm.h"
#include "display_test.h"
#include "pages/DispFrm.h"
#include "pages/InputFrm.h"
#include "pages/MeasFrm.h"
#include "pages/SrcFrm.h"
#include "pages/VxiFrm.h"

namespace {

// The sweep ends at an ordinary size: a window keeps the backing store of its largest showing
// (3.6 GB at 30000 x 30000) until it is shown smaller.
const QSize sizes[] = {{1, 1}, {1, 30000}, {30000, 1}, {30000, 30000}, {640, 480}};

class WindowSizesTest : public DisplayTest {
  protected:
    // A layout that overflowed, or saturated a twip value, puts a control millions of pixels away.
    static void resize_and_check(Form& window, QSize s) {
        window.resize(s);
        window.run_resize();
        QCoreApplication::processEvents();
        const int reach = 2 * std::max({window.width(), window.height(), 2000});
        for (const QWidget* child : window.findChildren<QWidget*>()) {
            // The window's own controls and those in its frames, not a control's insides.
            const QWidget* parent = child->parentWidget();
            if (child->isWindow() || (parent != &window && !qobject_cast<const QGroupBox*>(parent)))
                continue;
            const QRect g = child->geometry();
            EXPECT_LE(std::max({std::abs(g.x()), std::abs(g.y()), g.width(), g.height()}), reach)
                << child->metaObject()->className();
        }
    }
};

TEST_F(WindowSizesTest, EveryWindowTakesEverySizeAndTheMainWindowStillDrawsFourTraces) {
    main().Form_Load();
    forms::get<MeasFrm>().load_Meas_Form();
    for (Form* page : std::initializer_list<Form*>{&forms::get<GreetFrm>(), &forms::get<DispFrm>(),
                                                   &forms::get<MeasFrm>(), &forms::get<InputFrm>(),
                                                   &forms::get<SrcFrm>(), &forms::get<VxiFrm>()}) {
        switch_page(main(), *page);  // in the main window's place, as its button opens it
        for (const QSize s : sizes) {
            SCOPED_TRACE(page->metaObject()->className() + (" at " + std::to_string(s.width())) + " x " +
                         std::to_string(s.height()));
            resize_and_check(*page, s);
        }
        switch_page(*page, main());
    }

    // Four traces holding a block from a single-block run on the virtual clock.
    sim::use_virtual_clock();
    global::trace_channel = {1, 2, 3, 4, 0};
    click(main().GoBtn);
    tick(0.05);
    ASSERT_EQ(global::trace_has_data, (std::array<int16_t, 5>{-1, -1, -1, -1, 0}));
    for (const QSize s : sizes) {
        SCOPED_TRACE(std::to_string(s.width()) + " x " + std::to_string(s.height()));
        resize_and_check(main(), s);
        EXPECT_GT(global::trace_area_height, 0);
        EXPECT_NEAR(global::trace_area_width, main().ScaleWidth() * 0.7, 1.0);
        // Each picture holds an image of its own size with a trace pixel in its middle column.
        for (const PictureBox* pic : main().CRTpic) {
            const QImage& image = pic->image();
            ASSERT_FALSE(pic->isHidden() || image.isNull());
            EXPECT_EQ(image.size(), pic->size() * image.devicePixelRatio());
            const QImage middle = image.copy(image.width() / 2, 0, 1, image.height());
            EXPECT_GT(count_pixels(middle, pic->foreground().rgb()), 0);
        }
    }
    EXPECT_TRUE(messages.empty());  // the pages read the module on each layout
}

}  // namespace
