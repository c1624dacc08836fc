// tisk-send: sends one request to a running print manager, waits for its answer and, asked to,
// for the job's result.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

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

// The text starts with the same prefix Fail puts before its messages. main skips exactly that
// prefix for --help, so changing it here means changing the string measured there.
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
    "                 printed once <job>.TXT and <job>.CFG are gone and no <job>.ERR stands;\n"
    "                 it failed once <job>.ERR stands, which holds the reason\n"
    "  --timeout S    seconds to wait for the answer and for the result (default 30)\n"
    "  --version      the version\n"
    "\n"
    "Exit codes:\n"
    "  0  answered; with --wait, the job printed\n"
    "  1  with --wait, the job failed; its reason on stderr\n"
    "  2  usage error, or no print manager answered\n"
    "  3  the timeout passed\n";

// Hands the code back, so a caller can report and leave in one statement: return Fail(...).
int Fail(int code, const std::string& reason) {
    std::fprintf(stderr, "tisk-send: %s\n", reason.c_str());
    return code;
}

int Usage() {
    std::fputs(kUsageText, stderr);
    return kUsage;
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

// Watches the working directory for the job's result.
int WaitForResult(const std::string& dir, const std::string& job, Clock::time_point deadline) {
    for (;;) {
        // The error file is looked for before the other two, since a job with an .ERR has failed
        // even if its .TXT and .CFG are gone.
        if (PlainFileThere(dir, job + ".ERR")) {
            std::string reason =
                tisk::ReadFileBytes(tisk::ResolveInDir(dir, job + ".ERR"), 4096).value_or("");
            while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
                reason.pop_back();
            return Fail(kFailed, job + ": " + tisk::Cp1250ToUtf8(reason));
        }
        if (!PlainFileThere(dir, job + ".TXT") && !PlainFileThere(dir, job + ".CFG")) return kDone;
        // The clock is checked after the files, so a result that is already there is found even
        // when the deadline has passed.
        if (SecondsLeft(deadline) <= 0)
            return Fail(kTimedOut, job + ": no result within the timeout");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Recognised only as the sole argument; in the loop below it has no special meaning.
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
            // Skips the 11 characters of the "tisk-send: " prefix, so standard output starts with
            // "usage:".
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
            // The name stays in UTF-8 for messages and file lookups, while the payload is
            // converted for the socket.
            name = std::string(arg);
            payload = tisk::Utf8ToCp1250(arg);
            havePayload = true;
        } else {
            return Usage();
        }
    }
    if (!haveCode) return Usage();
    // Only the copy used for file names loses the star: for "job1*" the payload still carries it,
    // and the wait looks for job1.ERR.
    if (!name.empty() && name.back() == '*') name.pop_back();
    if (wait && ((code != 5 && code != 6) || !tisk::IsPlainFileName(name)))
        return Fail(kUsage, "--wait needs code 5 or 6 and a job name");
    const tisk::Result<std::string> frame = tisk::EncodeRequest({code, wParam, payload});
    if (!frame) return Fail(kUsage, frame.message());
    // One deadline covers both waits: with 30 seconds, an answer after 10 leaves 20 for the
    // result.
    const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(timeout));

    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The copy below includes the terminating zero, so the path must be at least one byte shorter
    // than sun_path.
    if (socketPath.size() >= sizeof addr.sun_path)
        return Fail(kUsage, "socket path too long: " + socketPath);
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Fail(kUsage, std::string("cannot create socket: ") + std::strerror(errno));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        // Saved before close, which may change errno.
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
        // Worked out anew on each turn, so interrupted calls and partial answers don't extend the
        // wait.
        const double left = SecondsLeft(deadline);
        pollfd p{fd, POLLIN, 0};
        // The added millisecond rounds up: 0.0004 seconds left would otherwise become a poll of 0,
        // which returns at once and would pass for a timeout.
        const int ready = left > 0 ? ::poll(&p, 1, static_cast<int>(left * 1000) + 1) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            ::close(fd);
            return Fail(kTimedOut, "no answer from the print manager at " + socketPath +
                                       " within the timeout");
        }
        const ssize_t n = ::recv(fd, answer + got, sizeof answer - got, 0);
        if (n < 0 && errno == EINTR) continue;
        // End of stream or an error; the short count is reported after the loop.
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Only the length is checked; the content of the answer doesn't affect the exit code.
    if (got < sizeof answer)
        return Fail(kUsage, "no answer from the print manager at " + socketPath);
    if (!wait) return kDone;

    const std::size_t slash = socketPath.rfind('/');
    // The slash is kept: "/a/b.sock" gives "/a/", and a bare "b.sock" gives "./".
    const std::string dir = slash == std::string::npos ? "./" : socketPath.substr(0, slash + 1);
    return WaitForResult(dir, name, deadline);
}
