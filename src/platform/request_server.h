#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/status.h"

namespace tisk {

// The request socket: a Unix stream socket, mode 0600, that refuses peers of another user.
// Requests come framed as core/request_frame.h says; the handler runs on the Qt event loop and
// the server answers each request once it has returned. Out of file descriptors, it stops
// accepting for a moment instead of spinning, and closes nothing that serves.
class RequestServer {
  public:
    using Handler =
        std::function<void(std::uint32_t code, std::uint32_t wParam, const std::string& payload)>;

    RequestServer();
    ~RequestServer();
    // Listens at `path`. A socket file there that nobody answers on is replaced; one that
    // answers belongs to a running server and is left alone: an error.
    Status Listen(const std::string& path, Handler handler);
    // True when a server answers on the socket at `path`.
    static bool Answers(const std::string& path);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tisk
