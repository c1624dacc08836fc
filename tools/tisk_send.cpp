// tisk-send: sends one request to a running print manager, waits for its answer and, asked to,
// for the job's result.
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "config/directories.h"
#include "core/cp1250.h"
#include "core/files.h"
#include "core/request_frame.h"
#include "core/version.h"

namespace {

using Clock = std::chrono::steady_clock;

// Exit codes.
constexpr int kDone = 0;      // answered; with --wait: the job printed
constexpr int kFailed = 1;    // with --wait: the job failed, the reason on stderr
constexpr int kUsage = 2;     // a usage error, or no print manager answered
constexpr int kTimedOut = 3;  // --timeout passed before the answer or the job's result

constexpr const char* kUsageText =
    "tisk-send: usage: tisk-send CODE [PAYLOAD] [--wparam N] [--socket PATH] [--wait] [--timeout "
    "S]\n";

constexpr const char* kHelpText =
    "Sends one request to the print manager and waits for its answer.\n"
    "\n"
    "  CODE           2 settings window, 3 end the program, 5 print, 6 print into a PDF\n"
    "  PAYLOAD        the job name (UTF-8 here, code page 1250 on the socket); a trailing *\n"
    "                 keeps the focus away from the host after the job\n"
    "  --wparam N     the sender's window (default 0)\n"
    "  --socket PATH  the server's socket (default <working directory>/TMolForm.sock)\n"
    "  --wait         codes 5 and 6: wait for the job's result in the socket's directory: it\n"
    "                 printed once the <job>.TXT that stood is gone and no <job>.ERR stands;\n"
    "                 it failed once <job>.ERR stands, which holds the reason\n"
    "  --timeout S    seconds to wait for the answer and for the result (default 30)\n"
    "  --version      the version\n"
    "\n"
    "Exit codes:\n"
    "  0  answered; with --wait, the job printed\n"
    "  1  with --wait, the job failed; its reason on stderr\n"
    "  2  usage error, or no print manager answered\n"
    "  3  the timeout passed\n";

int Fail(int code, const std::string& reason) {
    std::fprintf(stderr, "tisk-send: %s\n", reason.c_str());
    return code;
}

int Usage() {
    std::fputs(kUsageText, stderr);
    return kUsage;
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

bool ParseSeconds(const char* text, double& seconds) {
    if (!text || !*text) return false;
    char* end = nullptr;
    seconds = std::strtod(text, &end);
    return *end == '\0' && seconds > 0 && seconds < 1e7;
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

double SecondsLeft(Clock::time_point deadline) {
    return std::chrono::duration<double>(deadline - Clock::now()).count();
}

// A regular file of that name in `dir`, matched as the print manager matches names.
bool PlainFileThere(const std::string& dir, const std::string& name) {
    struct stat st {};
    const std::string path = tisk::ResolveInDir(dir, name);
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The job's result as the working directory shows it. The watch begins before the request is
// sent: a request removes its name's old .ERR before it is answered, so an .ERR after the answer
// is this job's; and the job printed once the text file that stood has gone (the print manager
// removes it last, and only when the job printed). A text file that never stood is no result:
// the print manager then answers with an .ERR, unless the file appears and prints.
class ResultWatch {
  public:
    ResultWatch(std::string dir, std::string job) : dir_(std::move(dir)), job_(std::move(job)) {
        inotify_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (inotify_ >= 0 && ::inotify_add_watch(inotify_, dir_.c_str(),
                                                 IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                                     IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                                                     IN_DELETE_SELF | IN_MOVE_SELF) < 0) {
            ::close(inotify_);
            inotify_ = -1;
        }
        sawText_ = PlainFileThere(dir_, job_ + ".TXT");
    }
    ~ResultWatch() {
        if (inotify_ >= 0) ::close(inotify_);
    }

    int Wait(Clock::time_point deadline) {
        for (;;) {
            if (PlainFileThere(dir_, job_ + ".ERR")) {
                std::string reason =
                    tisk::ReadFileBytes(tisk::ResolveInDir(dir_, job_ + ".ERR"), 4096).value_or("");
                while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
                    reason.pop_back();
                return Fail(kFailed, job_ + ": " + tisk::Cp1250ToUtf8(reason));
            }
            const bool text = PlainFileThere(dir_, job_ + ".TXT");
            if (sawText_ && !text) return kDone;
            sawText_ = sawText_ || text;
            const double left = SecondsLeft(deadline);
            if (left <= 0) return Fail(kTimedOut, job_ + ": no result within the timeout");
            // Without inotify the directory is looked at again every tenth of a second.
            const int wait = static_cast<int>(std::min(left * 1000 + 1, 1e9));
            pollfd p{inotify_, POLLIN, 0};
            if (inotify_ < 0 || ::poll(&p, 1, wait) <= 0) {
                if (inotify_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            alignas(inotify_event) char events[4096];
            while (::read(inotify_, events, sizeof events) > 0) {
            }
        }
    }

  private:
    std::string dir_, job_;
    int inotify_ = -1;
    bool sawText_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("tisk-send %s\n", tisk::kVersion);
        return kDone;
    }
    std::uint32_t code = 0, wParam = 0;
    std::string payload, name, socketPath = tisk::RequestSocketPath(tisk::WorkDirectory());
    bool haveCode = false, havePayload = false, wait = false;
    double timeout = 30;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsageText + std::strlen("tisk-send: "), stdout);
            std::fputs(kHelpText, stdout);
            return kDone;
        }
        if (arg == "--wait") {
            wait = true;
        } else if (arg == "--wparam" || arg == "--socket" || arg == "--timeout") {
            if (i + 1 >= argc) return Usage();
            const char* value = argv[++i];
            if (arg == "--socket") {
                socketPath = value;
            } else if (arg == "--timeout") {
                if (!ParseSeconds(value, timeout))
                    return Fail(kUsage, "not a number of seconds: " + std::string(value));
            } else if (!ParseU32(value, wParam)) {
                return Fail(kUsage, "not a window number: " + std::string(value));
            }
        } else if (!haveCode) {
            if (!ParseU32(argv[i], code))
                return Fail(kUsage, "not a request code: " + std::string(arg));
            haveCode = true;
        } else if (!havePayload) {
            name = std::string(arg);
            payload = tisk::Utf8ToCp1250(arg);
            havePayload = true;
        } else {
            return Usage();
        }
    }
    if (!haveCode) return Usage();
    if (!name.empty() && name.back() == '*') name.pop_back();
    // Names the print manager refuses: no file could carry them.
    const bool fileName =
        tisk::IsPlainFileName(name) && name.size() + 4 <= NAME_MAX &&
        std::none_of(name.begin(), name.end(), [](char c) { return c > 0 && c < ' '; });
    if (wait && ((code != 5 && code != 6) || !fileName))
        return Fail(kUsage, "--wait needs code 5 or 6 and a job name");
    const tisk::Result<std::string> frame = tisk::EncodeRequest({code, wParam, payload});
    if (!frame) return Fail(kUsage, frame.message());
    const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(timeout));

    const std::size_t slash = socketPath.rfind('/');
    const std::string dir = slash == std::string::npos ? "./" : socketPath.substr(0, slash + 1);
    std::optional<ResultWatch> watch;
    if (wait) watch.emplace(dir, name);

    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof addr.sun_path)
        return Fail(kUsage, "socket path too long: " + socketPath);
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Fail(kUsage, std::string("cannot create socket: ") + std::strerror(errno));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        const std::string reason = std::strerror(errno);
        ::close(fd);
        return Fail(kUsage, "no print manager at " + socketPath + ": " + reason);
    }
    if (!SendAll(fd, *frame)) {
        ::close(fd);
        return Fail(kUsage, "the print manager closed the connection");
    }

    // The answer comes once the request has been handled; a closed socket means it was refused.
    unsigned char answer[tisk::kAnswerSize];
    std::size_t got = 0;
    while (got < sizeof answer) {
        const double left = SecondsLeft(deadline);
        pollfd p{fd, POLLIN, 0};
        const int ready = left > 0 ? ::poll(&p, 1, static_cast<int>(left * 1000) + 1) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            ::close(fd);
            return Fail(kTimedOut, "no answer from the print manager at " + socketPath +
                                       " within the timeout");
        }
        const ssize_t n = ::recv(fd, answer + got, sizeof answer - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got < sizeof answer)
        return Fail(kUsage, "no answer from the print manager at " + socketPath);
    if (!watch) return kDone;
    return watch->Wait(deadline);
}
