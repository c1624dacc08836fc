#include "platform/window_system.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tisk {
namespace {

bool Framed(const QWidget* window) {
    return window->frameGeometry() != window->geometry();
}

void Centre(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QSize frame = window->frameGeometry().size();
    window->move(available.left() + (available.width() - frame.width()) / 2,
                 available.top() + (available.height() - frame.height()) / 2);
}

// Centres its window once more when the window manager has framed it, then goes.
class CentreWhenFramed : public QObject {
  public:
    static constexpr const char* kName = "CentreWhenFramed";

    explicit CentreWhenFramed(QWidget* window) : QObject(window), window_(window) {
        setObjectName(kName);
        window->installEventFilter(this);
    }

  protected:
    // The window learns of its frame with whatever event comes next: a move, a resize, its
    // first paint.
    bool eventFilter(QObject* watched, QEvent*) override {
        if (watched == window_ && Framed(window_)) {
            window_->removeEventFilter(this);
            Centre(window_);
            deleteLater();
        }
        return false;
    }

  private:
    QWidget* window_;
};

}  // namespace

bool HasWindowSystem() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void CentreOnScreen(QWidget* window) {
    Centre(window);
    if (!Framed(window) && HasWindowSystem() &&
        !window->findChild<QObject*>(CentreWhenFramed::kName, Qt::FindDirectChildrenOnly))
        new CentreWhenFramed(window);
}

}  // namespace tisk
