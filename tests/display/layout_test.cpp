// The main window's layout from its size, its trace slots and scale boxes, its tall buttons, the
// page layout procedures, and every window from 1 x 1 to 30000 x 30000 pixels with traces drawn.
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QRadioButton>
#include <functional>

#include "core/GreetFrm.h"
#include "display/page_layout.h"
#include "display/tall_button_style.h"
#include "display_test.h"
#include "pages/DispFrm.h"
#include "pages/InputFrm.h"
#include "pages/MeasFrm.h"
#include "pages/SrcFrm.h"
#include "pages/VxiFrm.h"

namespace {

using MainLayoutTest = DisplayTest;

TEST_F(MainLayoutTest, SizeGivesMetricsButtonsAndSlotPlacesAndScaleBoxesSetTheLimits) {
    MainFrm& main = window();
    EXPECT_EQ(std::vector<int32_t>({global::trace_area_width, global::trace_area_left, global::trace_area_top,
                                    global::trace_area_height}),
              std::vector<int32_t>({4862, 694, 87, 6069}));  // 4861.5 and 694.5 to even, 86.7
    // In twips: column buttons 1041.75 x 433.5 every 606.9; Exit at 6945 - 1.2 x 1041.75.
    const std::pair<QPushButton*, QRect> expected[] = {
        {main.MeasBtn, {382, 40, 69, 29}},  {main.InpBtn, {382, 81, 69, 29}},
        {main.SrcBtn, {382, 121, 69, 29}},  {main.DispBtn, {382, 162, 69, 29}},
        {main.VxiBtn, {382, 202, 69, 29}},  {main.GoBtn, {3, 494, 69, 84}},
        {main.ExitBtn, {380, 494, 69, 84}}, {main.TriggerBtn, {174, 414, 69, 84}},
    };
    for (const auto& [button, rect] : expected)
        EXPECT_EQ(button->geometry(), rect) << button->text().toStdString();
    for (int16_t source : {0, 1, 2, 3}) {  // Trigger only for a manual trigger, always disabled
        global::trigger_source = source;
        main.TriggerBtn->setEnabled(true);
        main.Form_Resize();
        EXPECT_EQ(std::pair(!main.TriggerBtn->isHidden(), main.TriggerBtn->isEnabled()),
                  std::pair(source == 1, false));
    }

    // The boxes beside a picture show and set the scale of its slot, also after slots that are off.
    global::trace_channel = global::trace_data_channel = {0, 2, 0, 4, 0};
    global::trace_range = {0.5, 10, 2, 0.25, 0};
    main.trace_update();
    EXPECT_EQ(text(main.HighTxt[0]) + text(main.LowTxt[0]) + text(main.LowTxt[1]), " 10-10-.25");
    EXPECT_EQ(global::trace_high, (std::array<double, 5>{1, 10, 1, 0.25, 1}));

    QLineEdit* high = main.HighTxt[1];  // slot 3's box
    high->setEnabled(true);
    type(high, "abc");  // not a number: stays as typed, the limit keeps its value
    EXPECT_EQ(std::pair(text(high), global::trace_high[3]), std::pair(std::string("abc"), 0.25));
    type(high, "5");  // a number: stored, and rewritten in the standard form
    EXPECT_EQ(std::pair(text(high), global::trace_high[3]), std::pair(std::string(" 5"), 5.0));

    // A slot moving to a position whose box already shows its text still gets the value.
    global::trace_channel = global::trace_data_channel = {0, 0, 5, 0, 0};
    global::trace_range[2] = 10;
    main.trace_update();
    EXPECT_EQ(std::pair(global::trace_high[2], global::trace_low[2]), std::pair(10.0, -10.0));

    // Slots with a channel above 0 (in slot order) fill the trace area, 6069 twips from twip 87, in
    // equal bands, each picture 5 twips into its band; the last case comes after all four shown.
    const QFontMetrics fm(main.font());
    for (const std::array<int32_t, 5> channels :
         {std::array<int32_t, 5>{-3, 0, 12, 0, 0}, {1, 0, 0, 2, 0}, {3, 1, 4, 2, 0}, {0, 0, 0, 0, 0}}) {
        global::trace_channel = channels;
        main.trace_update();
        std::vector<int32_t> on;
        std::ranges::copy_if(channels, std::back_inserter(on), [](int32_t c) { return c > 0; });
        const double band = 6069.0 / std::max<double>(on.size(), 1);
        const int height = static_cast<int>(std::lround((band - 5) / 15));
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::to_string(on.size()) + " shown, position " + std::to_string(i));
            const bool shown = i < on.size();
            for (QWidget* w : std::initializer_list<QWidget*>{main.CRTpic[i], main.HighTxt[i], main.LowTxt[i],
                                                              main.ChanLbl[i]})
                EXPECT_EQ(w->isHidden(), !shown);
            EXPECT_EQ(main.CRTpic[i]->isEnabled() && main.ChanLbl[i]->isEnabled(), shown);
            EXPECT_FALSE(main.HighTxt[i]->isEnabled() || main.LowTxt[i]->isEnabled());
            if (!shown)
                continue;
            const int top = static_cast<int>(std::lround((92 + i * band) / 15)), th = fm.height();
            const QString label = QStringLiteral("Chan ") + QString::number(on[i]);
            EXPECT_EQ(main.CRTpic[i]->geometry(), QRect(46, top, 324, height));
            EXPECT_EQ(main.HighTxt[i]->geometry(), QRect(0, top, 46, th));
            EXPECT_EQ(main.LowTxt[i]->geometry(), QRect(0, top + height - th, 46, th));
            EXPECT_EQ(main.ChanLbl[i]->text(), label);
            EXPECT_NEAR(main.ChanLbl[i]->y(), top + (height - th) / 2.0, 1.0);
            EXPECT_EQ(main.ChanLbl[i]->width(), fm.horizontalAdvance(label));
        }
    }

    // 3000 px = 45000 twips wide, beyond 16-bit metrics; the column right of R = 36000.
    main.resize(3000, 2400);
    main.Form_Resize();
    EXPECT_EQ(std::tuple(global::trace_area_width, global::trace_area_height, main.MeasBtn->x()),
              std::tuple(31500, 25200, 2475));
    main.setWidth(2985);  // just below the minimum of 3000 twips each way: grows to it
    main.setHeight(2985);
    main.Form_Resize();
    EXPECT_EQ(std::pair(main.Width(), main.Height()), std::pair(3000.0, 3000.0));
}

// A tall button drawn in bands, and shown again from a kept picture, looks exactly like the
// style's own button, whatever changed since the picture was kept.
TEST(TallButtonStyle, TallButtonsKeepTheStylesPixelsInEveryStateCaptionAndPalette) {
    QWidget window;
    window.resize(300, 700);
    QPushButton plain(&window);
    QPushButton tall(&window);
    use_tall_button_style(&tall);
    window.show();
    auto expect_same = [&] {
        const QImage a = plain.grab().toImage();
        ASSERT_EQ(a.size(), plain.size());
        EXPECT_TRUE(a == tall.grab().toImage());
    };
    // One band, a band edge on the last row, one row past it, and four bands; captions that come
    // back, as Go's do on every block.
    for (int height : {94, 95, 188, 189, 300}) {
        for (int state = 0; state < 4; ++state) {
            for (const char* caption : {"Reading", "Stop", "Reading"}) {
                SCOPED_TRACE(testing::Message() << height << " rows, state " << state << ", " << caption);
                for (QPushButton* b : {&plain, &tall}) {
                    b->resize(190, height);
                    b->setText(QString::fromUtf8(caption));
                    b->setEnabled(state != 1);
                    b->setDown(state == 2);
                    b->setDefault(state == 3);
                }
                expect_same();
            }
        }
    }
    for (QColor colour : {QColor(200, 40, 40), QColor(40, 40, 200)}) {
        SCOPED_TRACE(colour.name().toStdString());
        for (QPushButton* b : {&plain, &tall}) {
            QPalette palette = b->palette();
            palette.setColor(QPalette::ButtonText, colour);
            b->setPalette(palette);
        }
        expect_same();
    }
}

TEST_F(MainLayoutTest, PageLayoutPlacesOkCancelAndTheGridByIndexAndKind) {
    Form page(QStringLiteral("Grid"));  // 640 x 480 pixels, 9600 x 7200 twips: RU = 400, CU = 800
    page.resize(640, 480);
    QPushButton ok("OK", &page), cancel("Cancel", &page), field("field", &page);
    QLabel label("Range", &page);
    QRadioButton option("Single Block", &page);
    place_ok_cancel(page, &ok, &cancel);  // 1200 x 480 at 600, 6080; Cancel 1800 further
    EXPECT_EQ(ok.geometry(), QRect(40, 405, 80, 32));
    EXPECT_EQ(cancel.geometry(), QRect(160, 405, 80, 32));
    const std::tuple<int16_t, int16_t, int, int> cases[] = {
        // index, kind, x, y
        {9, 2, 373, 80},   // row 1 of the second column: Top 3 RU, Left 7 CU
        {3, 0, 80, 187},   // Top 400 + 3 * 800, Left 400 + 800
        {8, 5, 293, 27},   // any other kind: Left 400 + 4000
        {-1, 3, 27, -27},  // a negative index keeps its sign through mod
    };
    for (const auto& [index, kind, x, y] : cases) {
        place_in_grid(page, &field, index, kind);
        EXPECT_EQ(std::pair(field.x(), field.y()), std::pair(x, y)) << index << " kind " << kind;
    }
    const QFontMetrics fm(page.font());  // a label: its caption's width + 5 twips, 300 high
    place_in_grid(page, &label, 7, 1);
    EXPECT_EQ(label.geometry(), QRect(27, 400, fm.horizontalAdvance(QStringLiteral("Range")), 20));
    size_option_button(page, &option);  // its caption's width + 300 twips, a line high
    EXPECT_EQ(option.size(), QSize(fm.horizontalAdvance(QStringLiteral("Single Block")) + 20, fm.height()));
}

// An overflowed or saturated layout puts a control millions of pixels away. Ending at an ordinary
// size frees the backing store of the largest showing.
void check_every_size(Form& window, const std::function<void()>& more) {
    for (const QSize s :
         {QSize(1, 1), QSize(1, 30000), QSize(30000, 1), QSize(30000, 30000), QSize(640, 480)}) {
        SCOPED_TRACE(window.metaObject()->className() + (" at " + std::to_string(s.width())) + " x " +
                     std::to_string(s.height()));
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
        more();
    }
}

using WindowSizesTest = DisplayTest;

TEST_F(WindowSizesTest, EveryWindowTakesEverySizeAndTheMainWindowStillDrawsFourTraces) {
    main().Form_Load();
    forms::get<MeasFrm>().load_Meas_Form();
    for (Form* page : std::initializer_list<Form*>{&forms::get<GreetFrm>(), &forms::get<DispFrm>(),
                                                   &forms::get<MeasFrm>(), &forms::get<InputFrm>(),
                                                   &forms::get<SrcFrm>(), &forms::get<VxiFrm>()}) {
        switch_page(main(), *page);  // in the main window's place, as its button opens it
        check_every_size(*page, [] {});
        switch_page(*page, main());
    }

    // Four traces holding a block from a single-block run on the virtual clock.
    sim::use_virtual_clock();
    global::trace_channel = {1, 2, 3, 4, 0};
    click(main().GoBtn);
    tick(0.05);
    ASSERT_EQ(global::trace_has_data, (std::array<int16_t, 5>{-1, -1, -1, -1, 0}));
    check_every_size(main(), [] {
        EXPECT_NEAR(global::trace_area_width, main().ScaleWidth() * 0.7, 1.0);
        // Each picture holds an image of its own size with a trace pixel in its middle column.
        for (const PictureBox* pic : main().CRTpic) {
            const QImage& image = pic->image();
            ASSERT_FALSE(pic->isHidden() || image.isNull());
            EXPECT_EQ(image.size(), pic->size() * image.devicePixelRatio());
            const QImage middle = image.copy(image.width() / 2, 0, 1, image.height());
            EXPECT_FALSE(pixels_of(middle, pic->foreground().rgb()).empty());
        }
    });
    EXPECT_TRUE(messages.empty());  // the pages read the module on each layout
}

}  // namespace
