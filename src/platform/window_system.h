#pragma once

class QWidget;

namespace tisk {

// Whether windows are shown on a window system: not on the offscreen or minimal platform,
// which have nothing to raise or activate.
bool HasWindowSystem();

// Centres the window's frame on the available area of its screen. A window manager frames a
// window only once it is shown, and only then is the frame's size known: the window is centred
// again at that moment, and while the window manager places it elsewhere.
void CentreOnScreen(QWidget* window);

}  // namespace tisk
