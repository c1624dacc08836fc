#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tisk {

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
