#pragma once

// Where a window manager's frame around a window is, as the window system tells it now.
// QWidget::frameGeometry() is not used: the widget reads its frame once and not again when the
// frame comes without the window moving.
#include <QRect>
#include <QWidget>
#include <QWindow>

namespace tisk::test {

// The window with its frame, on the screen; the bare window while it has none.
inline QRect FrameOnScreen(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle ? window->geometry().marginsAdded(handle->frameMargins()) : window->geometry();
}

// Whether a window manager has framed the window.
inline bool Framed(const QWidget* window) {
    return FrameOnScreen(window) != window->geometry();
}

}  // namespace tisk::test
