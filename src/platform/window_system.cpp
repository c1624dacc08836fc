#include "platform/window_system.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace tisk {
namespace {

// The frame the window manager put around the window; none before it has framed it. Asked of
// the window system itself: the widget's own idea of its frame is read once and not again
// when the frame comes without the window moving.
QMargins FrameOf(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// Where the window stands centred on its screen with the frame it has now.
QRect CentredGeometry(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen) return window->geometry();
    const QRect available = screen->availableGeometry();
    const QMargins frame = FrameOf(window);
    const QSize outer = window->size().grownBy(frame);
    const QPoint client(available.left() + (available.width() - outer.width()) / 2 + frame.left(),
                        available.top() + (available.height() - outer.height()) / 2 + frame.top());
    return QRect(client, window->size());
}

void Centre(QWidget* window) {
    if (window->screen()) window->setGeometry(CentredGeometry(window));
}

// Watches a window until the window manager has framed and placed it: centres it again while it
// stands elsewhere (a window manager may place a window it maps again where it likes), and goes
// once it has stayed centred a moment; gives up after ten seconds (a window system without a
// window manager frames nothing).
class CentreWhenFramed : public QTimer {
  public:
    static constexpr const char* kName = "CentreWhenFramed";
    static constexpr int kTries = 500;
    static constexpr int kSettled = 5;  // ticks in place

    explicit CentreWhenFramed(QWidget* window) : QTimer(window) {
        setObjectName(kName);
        setInterval(20);
        connect(this, &QTimer::timeout, this, [this, window] {
            if (!FrameOf(window).isNull()) {
                if (window->geometry() != CentredGeometry(window)) {
                    settled_ = 0;
                    Centre(window);
                } else if (++settled_ == kSettled) {
                    deleteLater();
                    return;
                }
            }
            if (++tries_ == kTries) deleteLater();
        });
        start();
    }

  private:
    int tries_ = 0;
    int settled_ = 0;
};

}  // namespace

bool HasWindowSystem() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void CentreOnScreen(QWidget* window) {
    Centre(window);
    if (HasWindowSystem() &&
        !window->findChild<QObject*>(CentreWhenFramed::kName, Qt::FindDirectChildrenOnly))
        new CentreWhenFramed(window);
}

}  // namespace tisk
