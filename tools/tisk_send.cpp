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
#include <variant>

#include "command_line.h"
#include "config/directories.h"
#include "core/cp1250.h"
#include "core/files.h"
#include "core/request_frame.h"

namespace {

using Clock = std::chrono::steady_clock;

// Exit codes.
constexpr int kDone = 0;      // answered; with --wait: the job printed
constexpr int kFailed = 1;    // with --wait: the job failed, the reason on stderr
constexpr int kUsage = 2;     // a usage error, or no print manager answered
constexpr int kTimedOut = 3;  // --timeout passed before the answer or the job's result

constexpr const char* kAbout =
    "Sends one request to the print manager and waits for its answer; says on stderr what it\n"
    "sent and, with --wait, the job's result.\n"
    "\n"
    "  CODE     2 settings window, 3 end the program, 5 print, 6 print into a PDF; any other\n"
    "           code is only answered\n"
    "  PAYLOAD  the job name (UTF-8 here, code page 1250 on the socket); a trailing * keeps\n"
    "           the focus away from the host after the job\n";

constexpr tisk::Option kOptions[] = {
    {"wparam", 0, "N", "the sender's window (default 0)"},
    {"socket", 0, "PATH", "the server's socket (default <working directory>/TMolForm.sock)"},
    {"wait", 0, "",
     "codes 5 and 6: wait for the job's result in the socket's directory: it\n"
     "printed once the <job>.TXT that stood is gone and no <job>.ERR stands;\n"
     "it failed once <job>.ERR stands, which holds the reason"},
    {"timeout", 0, "S", "seconds to wait for the answer and for the result (default 30)"},
    {"quiet", 'q', "", "say nothing on stderr but what went wrong"},
};

constexpr const char* kEpilogue =
    "Exit codes:\n"
    "  0  answered; with --wait, the job printed\n"
    "  1  with --wait, the job failed; its reason on stderr\n"
    "  2  usage error, or no print manager answered\n"
    "  3  the timeout passed\n";

constexpr tisk::Program kProgram{"tisk-send", "CODE [PAYLOAD]", kAbout, kOptions, kEpilogue};

// Hands the code back, so a caller can report and leave in one statement: return Fail(...).
int Fail(int code, const std::string& reason) {
    std::fprintf(stderr, "tisk-send: %s\n", reason.c_str());
    return code;
}

// Base 0 lets strtoll take decimal, 0x hexadecimal and leading-zero octal: "0x10" gives 16, "010"
// gives 8. Negative numbers down to INT32_MIN are accepted and wrap, so "-1" becomes 4294967295.
// On failure value keeps its old content.
bool ParseU32(const char* text, std::uint32_t& value) {
    if (!text || !*text) return false;
    // strtoll reports overflow only through errno and never clears it, so a stale error would
    // reject a good number.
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
    // The comparisons also turn away "nan" and "inf", which strtod parses without complaint.
    // Unlike ParseU32, this has already overwritten seconds when it returns false.
    return *end == '\0' && seconds > 0 && seconds < 1e7;
}

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // would end the program before it could print a reason.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // send may take only part of the bytes; the view then moves on to the rest and the loop
        // repeats.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Zero or negative once the deadline has passed; callers test for that.
double SecondsLeft(Clock::time_point deadline) {
    return std::chrono::duration<double>(deadline - Clock::now()).count();
}

// A regular file of that name in `dir`, matched as the print manager matches names.
bool PlainFileThere(const std::string& dir, const std::string& name) {
    struct stat st {};
    const std::string path = tisk::ResolveInDir(dir, name);
    // A missing file and any other stat failure both count as not there.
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
            // A result holds its line ended by CR LF; one still empty is being written.
            std::string reason =
                tisk::ReadFileBytes(tisk::ResolveInDir(dir_, job_ + ".ERR"), 4096).value_or("");
            if (!reason.empty()) {
                while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
                    reason.pop_back();
                return Fail(kFailed, job_ + ": failed: " + tisk::Cp1250ToUtf8(reason));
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

// What the command line asks for.
struct Sending {
    std::uint32_t code = 0, wParam = 0;
    std::string typed;    // the payload as given, UTF-8
    std::string payload;  // code page 1250
    std::string job;      // the job's name, without the trailing *
    std::string socketPath;
    bool wait = false, quiet = false;
    double timeout = 30;
};

// The request of the command line, or the reason it names none.
tisk::Result<Sending> ReadSending(const tisk::CommandLine& line) {
    using tisk::Status;
    Sending s;
    if (line.operands.empty()) return Status::Error("no request code");
    if (line.operands.size() > 2) return Status::Error("extra operand '" + line.operands[2] + "'");
    if (!ParseU32(line.operands[0].c_str(), s.code))
        return Status::Error("not a request code: '" + line.operands[0] + "'");
    if (line.operands.size() == 2) {
        s.typed = line.operands[1];
        s.payload = tisk::Utf8ToCp1250(s.typed);
    }
    if (const auto wParam = line.Value("wparam"); wParam && !ParseU32(wParam->c_str(), s.wParam))
        return Status::Error("not a window number: '" + *wParam + "'");
    if (const auto timeout = line.Value("timeout");
        timeout && !ParseSeconds(timeout->c_str(), s.timeout))
        return Status::Error("not a number of seconds: '" + *timeout + "'");
    s.socketPath = line.Value("socket").value_or(tisk::RequestSocketPath(tisk::WorkDirectory()));
    s.wait = line.Has("wait");
    s.quiet = line.Has("quiet");
    s.job = s.typed;
    if (!s.job.empty() && s.job.back() == '*') s.job.pop_back();
    // Names the print manager refuses: no file could carry them.
    const bool fileName =
        tisk::IsPlainFileName(s.job) && s.job.size() + 4 <= NAME_MAX &&
        std::none_of(s.job.begin(), s.job.end(), [](char c) { return c > 0 && c < ' '; });
    if (s.wait && ((s.code != 5 && s.code != 6) || !fileName))
        return Status::Error("--wait needs code 5 or 6 and a job name");
    return s;
}

// The request in words, for the line that says what was sent.
std::string Described(const Sending& s) {
    const char* what = s.code == 2   ? "open the settings window"
                       : s.code == 3 ? "end the program"
                       : s.code == 5 ? "print on a printer"
                       : s.code == 6 ? "print into a PDF"
                                     : "no request, only answered";
    std::string text = std::to_string(s.code);
    if (!s.typed.empty()) text += " '" + s.typed + "'";
    text += std::string(" (") + what + ")";
    if (s.wParam != 0) {
        char window[16];
        std::snprintf(window, sizeof window, "0x%x", s.wParam);
        text += std::string(" from window ") + window;
    }
    return text + " to " + s.socketPath;
}

}  // namespace

int main(int argc, char** argv) {
    const auto read = tisk::ReadCommandLine(kProgram, argc, argv);
    if (const int* exitCode = std::get_if<int>(&read)) return *exitCode;
    const tisk::Result<Sending> sending = ReadSending(std::get<tisk::CommandLine>(read));
    if (!sending) return tisk::UsageError(kProgram, sending.message());
    const Sending& s = *sending;
    const tisk::Result<std::string> frame = tisk::EncodeRequest({s.code, s.wParam, s.payload});
    if (!frame) return tisk::UsageError(kProgram, frame.message());
    const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(s.timeout));
    const std::string& socketPath = s.socketPath;

    const std::size_t slash = socketPath.rfind('/');
    const std::string dir = slash == std::string::npos ? "./" : socketPath.substr(0, slash + 1);
    std::optional<ResultWatch> watch;
    if (s.wait) watch.emplace(dir, s.job);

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
    if (!s.quiet) std::fprintf(stderr, "tisk-send: sent %s\n", Described(s).c_str());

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
    const int result = watch->Wait(deadline);
    if (result == kDone && !s.quiet)
        std::fprintf(stderr, "tisk-send: %s: printed\n", s.job.c_str());
    return result;
}
