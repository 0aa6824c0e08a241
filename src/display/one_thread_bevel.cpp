#include "display/one_thread_bevel.h"

#include <QApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <algorithm>

namespace {

class BandedBevelStyle : public QProxyStyle {
  public:
    explicit BandedBevelStyle(const QString& base) : QProxyStyle(base) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // At most 94 device rows a band: a blend of 96 or more goes to the thread pool.
        const QPaintDevice* device = painter != nullptr ? painter->device() : nullptr;
        const int band_rows =
            device != nullptr ? std::max(1, static_cast<int>(94 / device->devicePixelRatio())) : 0;
        if (element != PE_PanelButtonCommand || option == nullptr || band_rows == 0 ||
            option->rect.height() <= band_rows) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // Each band clips the whole bevel, so together they draw each pixel once; the first and
        // last reach past the rectangle, where a style may draw a shadow or a glow.
        constexpr int far = 1 << 20;
        const QRect r = option->rect;
        for (int y = r.top(); y <= r.bottom(); y += band_rows) {
            const int top = y == r.top() ? -far : y;
            const int bottom = y + band_rows > r.bottom() ? far : y + band_rows - 1;
            painter->save();
            painter->setClipRect(QRect(QPoint(-far, top), QPoint(far, bottom)), Qt::IntersectClip);
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            painter->restore();
        }
    }
};

}  // namespace

void paint_bevel_on_one_thread(QPushButton* button) {
    // One style for the program, on the application's own style, gone with the application.
    static QPointer<QStyle> style;
    if (style == nullptr) {
        style = new BandedBevelStyle(QApplication::style()->name());
        style->setParent(QCoreApplication::instance());
    }
    button->setStyle(style);
}
