// Window geometry in twips and the page switch.
#include "core/Form.h"
#include "core/windows.h"
#include "panel_fixture.h"

namespace {

class CountingForm : public Form {
  public:
    CountingForm() : Form(QStringLiteral("Counting")) {}
    void Form_Resize() override { ++layouts; }
    int layouts = 0;
};
class PageA : public CountingForm {};
class PageB : public CountingForm {};

class FormTest : public PanelTest {};

TEST_F(FormTest, TwipsRoundToWholePixelsAndSwitchPageHandsOverPlaceAndLaysTheTargetOutOnce) {
    PageA& a = forms::get<PageA>();
    PageB& b = forms::get<PageB>();
    ASSERT_DOUBLE_EQ(a.twips_per_pixel_x(), 15.0);
    a.setWidth(6945 + 7);  // 463.47 px -> 463
    a.setHeight(4500);
    a.setLeft(1500);
    a.setTop(-300);
    EXPECT_EQ(std::vector<double>({a.Width(), a.ScaleHeight(), a.Left(), a.Top()}),
              std::vector<double>({6945, 4500, 1500, -300}));
    a.show();
    const int before = b.layouts;
    switch_page(a, b);
    EXPECT_EQ(b.layouts - before, 1);
    EXPECT_TRUE(b.isVisible() && b.isEnabled());
    EXPECT_FALSE(a.isVisible() || a.isEnabled());
    EXPECT_EQ(b.frameGeometry(), a.frameGeometry());
    // The user moves and resizes the page; going back brings the first window to the new place.
    b.setLeft(3000);
    b.setWidth(7500);
    switch_page(b, a);
    EXPECT_EQ(std::vector<double>({a.Left(), a.Width(), a.Top()}), std::vector<double>({3000, 7500, -300}));
    // Nonsense does not overflow.
    a.setWidth(1e300);
    a.setHeight(-1e300);
    a.setLeft(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(a.width() >= 1 && a.height() >= 1);
    // A text's width is measured in the window's font of the moment.
    const QString caption = QStringLiteral("Chan 16");
    const double width = a.TextWidth(caption);
    EXPECT_EQ(width, QFontMetrics(a.font()).horizontalAdvance(caption) * 15.0);
    QFont larger = a.font();
    larger.setPointSizeF(larger.pointSizeF() * 3);
    a.setFont(larger);
    EXPECT_EQ(a.TextWidth(caption), QFontMetrics(larger).horizontalAdvance(caption) * 15.0);
    EXPECT_GT(a.TextWidth(caption), 2 * width);
}

}  // namespace
