#pragma once

#include <chrono>
#include <cstdint>

#include "core/edition.h"

namespace tisk {

// Brings the host's X11 window to the foreground (EWMH activation, raise, map when iconic);
// false when there is no display, the id is 0 or no such window exists.
bool ActivateHostWindow(std::uint32_t window, Edition edition);
// How long the full edition gives the window manager to act on an activation before it goes
// on; the caller waits where waiting holds up nothing else.
inline constexpr std::chrono::milliseconds kHostPause(200);

// True when the X display named by DISPLAY can be opened.
bool DisplayReachable();

}  // namespace tisk
