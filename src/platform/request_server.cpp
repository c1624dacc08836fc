#include "platform/request_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>

#include "core/request_frame.h"

namespace tisk {
namespace {

// How long accepting pauses when the process has no descriptor left.
constexpr std::chrono::milliseconds kAcceptPause(100);

// The answer on a local socket; waits briefly if the peer's buffer is full.
bool SendAnswer(int fd) {
    const std::string answer = EncodeAnswer();
    std::size_t done = 0;
    while (done < answer.size()) {
        const ssize_t n = ::send(fd, answer.data() + done, answer.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0) return false;
        } else {
            return false;
        }
    }
    return true;
}

struct Connection {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    std::string buffer;  // bytes of requests not yet handled
    bool busy = false;   // its handler is running (perhaps in a nested event loop)
    bool eof = false;
    bool closed = false;
};

}  // namespace

struct RequestServer::Impl {
    int listenFd = -1;
    std::string path;
    QSocketNotifier* listenNotifier = nullptr;
    Handler handler;
    std::map<int, std::shared_ptr<Connection>> connections;
    // Cleared when the server goes away, so a handler that returns late touches nothing.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    ~Impl() {
        *alive = false;
        for (auto& [fd, conn] : connections) Close(*conn);
        delete listenNotifier;
        if (listenFd >= 0) {
            ::close(listenFd);
            ::unlink(path.c_str());
        }
    }

    void Close(Connection& conn) {
        if (conn.closed) return;
        conn.closed = true;
        if (conn.notifier) {
            conn.notifier->setEnabled(false);
            conn.notifier->deleteLater();
            conn.notifier = nullptr;
        }
        ::close(conn.fd);
    }

    void Accept() {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // The peer stays in the backlog; asking again at once would only spin.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                listenNotifier->setEnabled(false);
                QTimer::singleShot(kAcceptPause, listenNotifier,
                                   [this] { listenNotifier->setEnabled(true); });
            }
            return;
        }
        ucred cred{};
        socklen_t len = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
            cred.uid != ::geteuid()) {
            ::close(fd);
            return;
        }
        auto conn = std::make_shared<Connection>();
        conn->fd = fd;
        conn->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        connections[fd] = conn;
        std::weak_ptr<Connection> weak = conn;
        QObject::connect(conn->notifier, &QSocketNotifier::activated, [this, weak] {
            if (auto c = weak.lock()) Read(c);
        });
    }

    void Read(const std::shared_ptr<Connection>& conn) {
        if (conn->closed || conn->busy) return;
        char chunk[16384];
        for (;;) {
            const ssize_t n = ::recv(conn->fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                conn->buffer.append(chunk, static_cast<std::size_t>(n));
                if (conn->buffer.size() >= kRequestHeaderSize + kMaxRequestPayload) break;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) conn->eof = true;
            break;
        }
        Serve(conn);
    }

    // Handles every complete request of the connection's buffer in order.
    void Serve(const std::shared_ptr<Connection>& conn) {
        while (!conn->closed) {
            Request request;
            std::size_t size = 0;
            const FrameState state = DecodeRequest(conn->buffer, request, size);
            if (state == FrameState::TooLong) {
                Drop(conn);
                return;
            }
            if (state == FrameState::Incomplete) break;
            conn->buffer.erase(0, size);

            // The handler may open boxes or run a job with its own event loop; other
            // connections are served meanwhile, this one waits until the answer is written.
            conn->busy = true;
            conn->notifier->setEnabled(false);
            const std::shared_ptr<bool> stillAlive = alive;
            if (handler) handler(request.code, request.wParam, request.payload);
            if (!*stillAlive) return;
            conn->busy = false;
            if (conn->closed) return;
            if (!SendAnswer(conn->fd)) {
                Drop(conn);
                return;
            }
            conn->notifier->setEnabled(true);
        }
        // A peer that went away in the middle of a request loses only that request.
        if (conn->eof) Drop(conn);
    }

    void Drop(const std::shared_ptr<Connection>& conn) {
        Close(*conn);
        connections.erase(conn->fd);
    }
};

RequestServer::RequestServer() : impl_(std::make_unique<Impl>()) {}

bool RequestServer::Answers(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    // Not blocking: a server whose backlog is full is alive all the same.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    const bool answered =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 ||
        errno == EAGAIN;
    ::close(probe);
    return answered;
}
RequestServer::~RequestServer() = default;

Status RequestServer::Listen(const std::string& path, Handler handler) {
    auto fail = [&](const std::string& what) {
        return Status::Error(what + ": " + path + ": " + std::strerror(errno));
    };
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) {
        errno = ENAMETOOLONG;
        return fail("cannot use socket path");
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail("cannot create socket");
    // Only a stale socket is replaced: one that a server answers on is its, and any other file
    // of that name stays and fails the bind.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
        if (Answers(path)) {
            ::close(fd);
            errno = EADDRINUSE;
            return fail("another print manager serves");
        }
        ::unlink(path.c_str());
    }

    // The file is born with mode 0600, so no other user can ever connect.
    const mode_t oldMask = ::umask(0177);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    ::umask(oldMask);
    if (bound != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return fail("cannot bind socket");
    }
    if (::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 16) != 0) {
        const int saved = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = saved;
        return fail("cannot listen on socket");
    }

    impl_ = std::make_unique<Impl>();
    impl_->listenFd = fd;
    impl_->path = path;
    impl_->handler = std::move(handler);
    impl_->listenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    Impl* impl = impl_.get();
    QObject::connect(impl->listenNotifier, &QSocketNotifier::activated, [impl] { impl->Accept(); });
    return {};
}

}  // namespace tisk
