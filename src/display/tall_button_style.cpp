#include "display/tall_button_style.h"

#include <QApplication>
#include <QIcon>
#include <QPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Runs draw once per band of at most 94 device rows, clipped to the band: a blend of 96 rows or
// more goes to the thread pool. Together the bands draw each pixel once; the first and last reach
// past the rectangle, where a style may draw a shadow or a glow.
void in_bands(QPainter* painter, const QRect& r, const std::function<void()>& draw) {
    const int band_rows = std::max(1, static_cast<int>(94 / painter->device()->devicePixelRatio()));
    if (r.height() <= band_rows) {
        draw();
        return;
    }
    constexpr int far = 1 << 20;
    for (int y = r.top(); y <= r.bottom(); y += band_rows) {
        const int top = y == r.top() ? -far : y;
        const int bottom = y + band_rows > r.bottom() ? far : y + band_rows - 1;
        painter->save();
        painter->setClipRect(QRect(QPoint(-far, top), QPoint(far, bottom)), Qt::IntersectClip);
        draw();
        painter->restore();
    }
}

// Everything a push button's picture depends on, beyond the style itself.
struct ButtonLook {
    QSize size;
    qreal dpr = 1;
    int state = 0;
    int features = 0;
    QString text;
    qint64 icon = 0;
    QSize icon_size;
    qint64 palette = 0;
    QString font;
    int direction = 0;
    bool operator==(const ButtonLook&) const = default;
};

class TallButtonStyle : public QProxyStyle {
  public:
    explicit TallButtonStyle(const QString& base) : QProxyStyle(base) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_PanelButtonCommand || option == nullptr || painter == nullptr ||
            painter->device() == nullptr) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        in_bands(painter, option->rect,
                 [&] { QProxyStyle::drawPrimitive(element, option, painter, widget); });
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        // A hovered or pressed button may be animated by the style, and a painter that scales
        // or turns, or a fractional device pixel ratio, would not map the kept picture pixel for
        // pixel: those are drawn afresh.
        const QPaintDevice* device = painter != nullptr ? painter->device() : nullptr;
        if (element != CE_PushButton || button == nullptr || device == nullptr ||
            (option->state & (State_MouseOver | State_Sunken)) || option->rect.isEmpty() ||
            painter->transform().type() > QTransform::TxTranslate ||
            device->devicePixelRatio() != std::floor(device->devicePixelRatio())) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const QImage& picture = picture_of(*button, painter, widget);
        in_bands(painter, option->rect, [&] { painter->drawImage(option->rect.topLeft(), picture); });
    }

  private:
    // The button drawn on a transparent picture at its device pixels, kept with the last few.
    const QImage& picture_of(const QStyleOptionButton& button, QPainter* painter,
                             const QWidget* widget) const {
        const ButtonLook look{button.rect.size(),
                              painter->device()->devicePixelRatio(),
                              static_cast<int>(button.state),
                              static_cast<int>(button.features),
                              button.text,
                              button.icon.cacheKey(),
                              button.iconSize,
                              button.palette.cacheKey(),
                              painter->font().key(),
                              static_cast<int>(button.direction)};
        auto kept =
            std::find_if(pictures_.begin(), pictures_.end(), [&](const auto& p) { return p.first == look; });
        if (kept == pictures_.end()) {
            QImage image((QSizeF(look.size) * look.dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(look.dpr);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setFont(painter->font());
            p.setPen(painter->pen());
            p.setBrush(painter->brush());
            p.setRenderHints(painter->renderHints());
            p.setLayoutDirection(painter->layoutDirection());
            QStyleOptionButton at_origin(button);
            at_origin.rect.moveTo(0, 0);
            QProxyStyle::drawControl(CE_PushButton, &at_origin, &p, widget);
            p.end();
            if (pictures_.size() >= kept_pictures)
                pictures_.pop_back();
            pictures_.emplace_back(look, std::move(image));
            kept = pictures_.end() - 1;
        }
        // The one used last goes first, so the one used longest ago is dropped first.
        std::rotate(pictures_.begin(), kept, kept + 1);
        return pictures_.front().second;
    }

    // Go's captions enabled and disabled, Exit's, and a focused one or two.
    static constexpr size_t kept_pictures = 8;
    mutable std::vector<std::pair<ButtonLook, QImage>> pictures_;
};

}  // namespace

void use_tall_button_style(QPushButton* button) {
    // One style for the program, on the application's own style, gone with the application.
    static QPointer<QStyle> style;
    if (style == nullptr) {
        style = new TallButtonStyle(QApplication::style()->name());
        style->setParent(QCoreApplication::instance());
    }
    button->setStyle(style);
}
