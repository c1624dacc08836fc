// tisk-send: sends one request to a running print manager and waits for its answer.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "config/directories.h"
#include "core/cp1250.h"
#include "core/request_frame.h"
#include "core/version.h"

namespace {

int Fail(const std::string& reason) {
    std::fprintf(stderr, "tisk-send: %s\n", reason.c_str());
    return 1;
}

int Usage() {
    return Fail("usage: tisk-send CODE [PAYLOAD] [--wparam N] [--socket PATH]");
}

bool ParseU32(const char* text, std::uint32_t& value) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 0);
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > static_cast<long long>(UINT32_MAX))
        return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("tisk-send %s\n", tisk::kVersion);
        return 0;
    }
    std::uint32_t code = 0, wParam = 0;
    std::string payload, socketPath = tisk::WorkDirectory() + "TMolForm.sock";
    bool haveCode = false, havePayload = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--wparam" || arg == "--socket") {
            if (i + 1 >= argc) return Usage();
            const char* value = argv[++i];
            if (arg == "--socket") {
                socketPath = value;
            } else if (!ParseU32(value, wParam)) {
                return Fail("not a window number: " + std::string(value));
            }
        } else if (!haveCode) {
            if (!ParseU32(argv[i], code)) return Fail("not a request code: " + std::string(arg));
            haveCode = true;
        } else if (!havePayload) {
            payload = tisk::Utf8ToCp1250(arg);
            havePayload = true;
        } else {
            return Usage();
        }
    }
    if (!haveCode) return Usage();
    const tisk::Result<std::string> frame = tisk::EncodeRequest({code, wParam, payload});
    if (!frame) return Fail(frame.message());

    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof addr.sun_path)
        return Fail("socket path too long: " + socketPath);
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Fail(std::string("cannot create socket: ") + std::strerror(errno));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        const std::string reason = std::strerror(errno);
        ::close(fd);
        return Fail("no print manager at " + socketPath + ": " + reason);
    }

    if (!SendAll(fd, *frame)) {
        ::close(fd);
        return Fail("the print manager closed the connection");
    }

    // The answer comes once the request has been handled; a closed socket means it was refused.
    unsigned char answer[tisk::kAnswerSize];
    std::size_t got = 0;
    while (got < sizeof answer) {
        const ssize_t n = ::recv(fd, answer + got, sizeof answer - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got < sizeof answer) return Fail("no answer from the print manager at " + socketPath);
    return 0;
}
