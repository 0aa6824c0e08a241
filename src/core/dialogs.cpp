#include "core/dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace dialogs {
namespace {

Responder& responder() {
    static Responder r;
    return r;
}

// Messages break lines with CR LF; the box wants plain line feeds.
QString to_q(const std::string& s) {
    return QString::fromStdString(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// A box runs an event loop of its own, which would let a window's timer tick behind it: a poll
// could read the next block and open the next box on top. While any box is up, the ticks of the
// windows' timers are dropped; the timers keep running, so the run goes on when the box closes.
class TickHold : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Timer)
            return false;
        const auto* timer = qobject_cast<QTimer*>(watched);
        const auto* owner = timer != nullptr ? qobject_cast<QWidget*>(timer->parent()) : nullptr;
        return owner != nullptr && owner->window() != QApplication::activeModalWidget();
    }
};

// Holds the windows' ticks for as long as it lives; boxes may nest.
class BoxUp {
  public:
    BoxUp() {
        if (depth_++ == 0 && QCoreApplication::instance() != nullptr)
            QCoreApplication::instance()->installEventFilter(&hold());
    }
    ~BoxUp() {
        if (--depth_ == 0 && QCoreApplication::instance() != nullptr)
            QCoreApplication::instance()->removeEventFilter(&hold());
    }
    BoxUp(const BoxUp&) = delete;
    BoxUp& operator=(const BoxUp&) = delete;

  private:
    static TickHold& hold() {
        static TickHold h;
        return h;
    }
    static inline int depth_ = 0;
};

}  // namespace

void set_responder(Responder r) {
    responder() = std::move(r);
}
void clear_responder() {
    responder() = nullptr;
}

void notice(const std::string& text) {
    const BoxUp up;
    if (responder()) {
        responder()(Kind::notice, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(app_title), to_q(text), QMessageBox::Ok);
    box.exec();
}

bool ask_yes_no(const std::string& text) {
    const BoxUp up;
    if (responder())
        return responder()(Kind::question, text) == Answer::yes;
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(app_title), to_q(text),
                    QMessageBox::Yes | QMessageBox::No);
    // Esc and the close button go on as Yes does: only a deliberate No ends the program.
    box.setEscapeButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace dialogs

void end_program() {
    std::fflush(nullptr);
    std::_Exit(0);
}

void do_events() {
    QCoreApplication::processEvents();
}
