#pragma once

#include <memory>
#include <string>

#include "canvas/notifier.h"

namespace tisk {

// Unattended mode: TISK_UNATTENDED=1, or QT_QPA_PLATFORM=offscreen.
bool IsUnattended();
// Message boxes on a display, or lines on stderr when unattended or without a widget
// application.
std::unique_ptr<Notifier> MakeNotifier();
// Message boxes whatever the mode, for a widget application (pictures of them are taken
// offscreen).
std::unique_ptr<Notifier> MakeMessageBoxNotifier();

}  // namespace tisk
