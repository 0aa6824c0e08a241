/*
 * Gives a push button an Alt+letter shortcut and paints its caption with that letter underlined,
 * while the button's text stays unchanged. give_access_key sets the shortcut and installs an
 * UnderlinedCaption filter that the button owns; the filter takes over each paint event and draws
 * the button through the style from a copy of the caption with the letter marked.
 */
#include "core/access_keys.h"

#include <QEvent>
#include <QKeySequence>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// Paints the button as it paints itself, with the access letter marked in the caption drawn.
class UnderlinedCaption : public QObject {
  public:
    UnderlinedCaption(QPushButton* button, QChar letter)
        : QObject(button), button_(button), letter_(letter) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != button_ || event->type() != QEvent::Paint)
            return false;
        QStyleOptionButton option;
        option.initFrom(button_);
        option.features = button_->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
        if (button_->isDown())
            option.state |= QStyle::State_Sunken;
        else if (!button_->isFlat())
            option.state |= QStyle::State_Raised;
        if (button_->isChecked())
            option.state |= QStyle::State_On;
        QString caption = button_->text();
        // Existing '&' are doubled so the style draws them as they are, leaving the one inserted
        // '&' as the only marker: "Save & Quit" with 'q' becomes "Save && &Quit".
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // This finds the first match of either case. With no match the caption is drawn plainly,
        // and the shortcut still works.
        const qsizetype at = caption.indexOf(letter_, 0, Qt::CaseInsensitive);
        if (at >= 0)
            caption.insert(at, QLatin1Char('&'));
        option.text = caption;
        option.icon = button_->icon();
        option.iconSize = button_->iconSize();
        QStylePainter painter(button_);
        painter.drawControl(QStyle::CE_PushButton, option);
        // Returning true keeps the button from painting itself over this drawing.
        return true;
    }

  private:
    QPushButton* button_;
    QChar letter_;
};

}  // namespace

void give_access_key(QPushButton* button, QChar letter) {
    // The letter is upper-cased because Qt's letter keys carry the upper-case character codes.
    button->setShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(letter.toUpper().unicode()))));
    button->installEventFilter(new UnderlinedCaption(button, letter));
}
