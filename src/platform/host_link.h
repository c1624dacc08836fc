#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/edition.h"
#include "canvas/notifier.h"

namespace tisk {

// Unattended mode: TISK_UNATTENDED=1, or QT_QPA_PLATFORM=offscreen.
bool IsUnattended();
// Message boxes on a display, or lines on stderr when unattended.
std::unique_ptr<Notifier> MakeNotifier();

// Brings the host's X11 window to the foreground (EWMH activation, raise, map when iconic);
// false when there is no display, the id is 0 or no such window exists.
bool ActivateHostWindow(std::uint32_t window, Edition edition);

// Raises the process priority for a driver run; the restore always runs, a refused raise is
// ignored.
void RaisePriority();
void RestorePriority();

// The request socket: a Unix stream socket, mode 0600, that refuses peers of another user.
// Each request is three little-endian u32 (code, wParam, length) and `length` payload bytes;
// the handler runs on the Qt event loop and the server answers a u32 0 when it has returned.
class RequestServer {
  public:
    using Handler =
        std::function<void(std::uint32_t code, std::uint32_t wParam, const std::string& payload)>;
    static constexpr std::uint32_t kMaxPayload = 65536;

    RequestServer();
    ~RequestServer();
    // Listens at `path` (an old socket file there is replaced); false with `error` set.
    bool Listen(const std::string& path, Handler handler, std::string* error);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tisk
