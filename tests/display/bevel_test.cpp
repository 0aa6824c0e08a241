// A tall button whose bevel is drawn in bands looks exactly like the style's own button.
#include <gtest/gtest.h>

#include <QPushButton>

#include "display/one_thread_bevel.h"

TEST(OneThreadBevel, TallButtonsKeepTheStylesPixelsInEveryState) {
    QWidget window;
    window.resize(300, 700);
    QPushButton plain(QStringLiteral("Reading"), &window);
    QPushButton banded(QStringLiteral("Reading"), &window);
    paint_bevel_on_one_thread(&banded);
    window.show();
    // One band, a band edge on the last row, one row past it, and four bands.
    for (int height : {94, 95, 188, 189, 300}) {
        for (int state = 0; state < 4; ++state) {
            SCOPED_TRACE(testing::Message() << height << " rows, state " << state);
            for (QPushButton* b : {&plain, &banded}) {
                b->resize(190, height);
                b->setEnabled(state != 1);
                b->setDown(state == 2);
                b->setDefault(state == 3);
            }
            const QImage a = plain.grab().toImage();
            const QImage b = banded.grab().toImage();
            ASSERT_EQ(a.size(), QSize(190, height));
            EXPECT_TRUE(a == b);
        }
    }
}
