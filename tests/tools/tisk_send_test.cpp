// tisk-send's command line, read as GNU tools read theirs, against a socket that takes down
// every request it is sent and answers it as the print manager does.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/request_frame.h"
#include "core/version.h"
#include "run_tool.h"
#include "test_dir.h"
#include "unix_socket.h"

namespace tisk {
namespace {

// The built program is run as a separate process, so the tests judge its real exit code, stdout
// and stderr.
const std::string kSend = std::string(TISK_BINARY_DIR) + "/tisk-send";

// A request as the socket took it.
struct Sent {
    std::uint32_t code, wParam;
    std::string payload;
    // EXPECT_EQ on two vectors of Sent compares their elements with this.
    bool operator==(const Sent&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Sent;
// a failed comparison then shows the fields instead of raw bytes.
void PrintTo(const Sent& r, std::ostream* os) {
    *os << "{" << r.code << ", " << r.wParam << ", \"" << r.payload << "\"}";
}

// A listening socket that answers every request with the one u32 0 and keeps it.
class AnsweringSocket {
  public:
    // The socket is bound and listening before the thread starts, so a client started right after
    // construction can connect even if Serve has not reached its first poll. The thread is started
    // in the body, not in the initialiser list, because thread_ is declared before mutex_ and
    // requests_, which Serve uses.
    explicit AnsweringSocket(std::string path) : path_(std::move(path)) {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_TRUE(test::BindUnix(listener_, path_));
        EXPECT_EQ(::listen(listener_, 8), 0);
        thread_ = std::thread([this] { Serve(); });
    }
    // Serve looks at stop_ only between connections, so the join takes about one poll timeout when
    // idle and otherwise lasts as long as the current client's connection. The listener is closed
    // after the join because Serve polls and accepts on it until then.
    ~AnsweringSocket() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    // The requests taken since the last call.
    std::vector<Sent> Take() {
        // Serve fills requests_ from its own thread; the exchange empties it under the same lock,
        // so no request is returned twice or lost between two calls.
        std::lock_guard lock(mutex_);
        return std::exchange(requests_, {});
    }

  private:
    // Runs on thread_ and serves one client at a time, reading until the client closes its end;
    // others wait in the listen backlog.
    void Serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The 20 ms timeout is what lets the loop notice stop_ when nobody connects; accept
            // alone would block there.
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::string bytes;
            char buffer[4096];
            for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
                // A stream socket may deliver a request in pieces, so the bytes pile up across
                // reads until DecodeRequest finds a complete frame, and only that frame's size is
                // then removed.
                bytes.append(buffer, static_cast<std::size_t>(n));
                Request request;
                std::size_t size = 0;
                if (DecodeRequest(bytes, request, size) != FrameState::Complete) continue;
                bytes.erase(0, size);
                {
                    // The request is stored before the answer goes out, so once a client has its
                    // answer, Take is sure to include the request.
                    std::lock_guard lock(mutex_);
                    requests_.push_back({request.code, request.wParam, request.payload});
                }
                const std::string answer = EncodeAnswer();
                // MSG_NOSIGNAL turns a client that has already gone into an error return; without
                // it SIGPIPE could end the whole test process.
                if (::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) break;
            }
            ::close(fd);
        }
    }

    std::string path_;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Sent> requests_;
};

// Each argument gets a space in front, so the result can follow the program's path directly, and
// no arguments give an empty string. Quoting one by one keeps 'JOB*' or a name with a space a
// single argument in the shell.
std::string Quoted(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args) line += " " + ShellQuoted(a);
    return line;
}

// "{socket}" in a row's text is the socket's path, "{other}" a socket nobody listens on.
std::string Filled(std::string text, const std::string& socket, const std::string& other) {
    // The search begins again from the start after each replacement, so every occurrence is
    // filled, but a path must not contain its own mark or the loop would not end.
    for (const auto& [mark, path] : {std::pair{"{socket}", socket}, {"{other}", other}})
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, std::string(mark).size(), path);
    return text;
}

// kRows copies this and the next two strings while it is initialised, which happens in order of
// definition within a source file, so they have to stay above it.
const std::string kTry = "Try 'tisk-send --help'.\n";
const std::string kHelpStart = "Usage: tisk-send [OPTION]... CODE [PAYLOAD]\n";
const std::string kVersionLine = std::string("tisk-send ") + kVersion + "\n";

struct Row {
    // Becomes part of the test's name, so it must be unique among the rows and hold only letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string out;  // stdout from its start (all of it when it ends the row's text)
    std::string err;  // all of stderr
    // Empty means that nothing may reach the socket, as in the usage errors. Payloads are the
    // bytes on the wire: the UTF-8 pair C4 8D given in the code page row is expected here as the
    // single byte E8.
    std::vector<Sent> sent;
};

// The socket is the working directory's (TISK_WORK_DIR), unless a row names its own.
const Row kRows[] = {
    {"help", {"--help"}, 0, kHelpStart, "", {}},
    {"help_by_its_letter", {"-h"}, 0, kHelpStart, "", {}},
    {"help_among_letters", {"-qh"}, 0, kHelpStart, "", {}},
    {"help_after_a_request", {"5", "JOB", "--help"}, 0, kHelpStart, "", {}},
    {"help_ends_the_reading", {"--help", "--bogus"}, 0, kHelpStart, "", {}},
    {"version", {"--version"}, 0, kVersionLine, "", {}},
    {"version_after_a_code", {"3", "--version"}, 0, kVersionLine, "", {}},
    {"unknown_option", {"5", "--bogus"}, 2, "", "tisk-send: unknown option '--bogus'\n" + kTry, {}},
    {"unknown_letter", {"-x", "3"}, 2, "", "tisk-send: unknown option '-x'\n" + kTry, {}},
    {"error_before_help",
     {"--bogus", "--help"},
     2,
     "",
     "tisk-send: unknown option '--bogus'\n" + kTry,
     {}},
    {"missing_value",
     {"5", "X", "--timeout"},
     2,
     "",
     "tisk-send: option '--timeout' needs a value\n" + kTry,
     {}},
    {"value_for_a_flag",
     {"5", "X", "--wait=yes"},
     2,
     "",
     "tisk-send: option '--wait' takes no value\n" + kTry,
     {}},
    {"ambiguous_name",
     {"3", "--w", "1"},
     2,
     "",
     "tisk-send: option '--w' is ambiguous: --wparam, --wait\n" + kTry,
     {}},
    {"nothing", {}, 2, "", "tisk-send: no request code\n" + kTry, {}},
    {"only_the_end_of_options", {"--"}, 2, "", "tisk-send: no request code\n" + kTry, {}},
    {"not_a_code", {"five"}, 2, "", "tisk-send: not a request code: 'five'\n" + kTry, {}},
    {"extra_operand",
     {"5", "JOB", "extra"},
     2,
     "",
     "tisk-send: extra operand 'extra'\n" + kTry,
     {}},
    {"timeout_not_a_number",
     {"5", "JOB", "--timeout", "x"},
     2,
     "",
     "tisk-send: not a number of seconds: 'x'\n" + kTry,
     {}},
    {"window_not_a_number",
     {"5", "JOB", "--wparam=w"},
     2,
     "",
     "tisk-send: not a window number: 'w'\n" + kTry,
     {}},
    {"wait_for_no_job",
     {"3", "--wait"},
     2,
     "",
     "tisk-send: --wait needs code 5 or 6 and a job name\n" + kTry,
     {}},
    {"wait_without_a_name",
     {"5", "--wait"},
     2,
     "",
     "tisk-send: --wait needs code 5 or 6 and a job name\n" + kTry,
     {}},
    {"value_after_equals",
     {"5", "JOB", "--wparam=42"},
     0,
     "",
     "tisk-send: sent 5 'JOB' (print on a printer) from window 0x2a to {socket}\n",
     {{5, 42, "JOB"}}},
    {"value_as_the_next_argument",
     {"--wparam", "0x10", "6", "JOB*"},
     0,
     "",
     "tisk-send: sent 6 'JOB*' (print into a PDF) from window 0x10 to {socket}\n",
     {{6, 16, "JOB*"}}},
    {"shortened_name",
     {"2", "JOB", "--wp=7"},
     0,
     "",
     "tisk-send: sent 2 'JOB' (open the settings window) from window 0x7 to {socket}\n",
     {{2, 7, "JOB"}}},
    {"payload_after_the_end_of_options",
     {"5", "--", "--JOB"},
     0,
     "",
     "tisk-send: sent 5 '--JOB' (print on a printer) to {socket}\n",
     {{5, 0, "--JOB"}}},
    {"payload_in_code_page_1250",
     {"6", "FAKTURA \xC4\x8D"},
     0,
     "",
     "tisk-send: sent 6 'FAKTURA \xC4\x8D' (print into a PDF) to {socket}\n",
     {{6, 0, "FAKTURA \xE8"}}},
    {"code_without_a_meaning",
     {"0", "--timeout=5"},
     0,
     "",
     "tisk-send: sent 0 (no request, only answered) to {socket}\n",
     {{0, 0, ""}}},
    {"socket_given",
     {"--socket={other}", "3"},
     2,
     "",
     "tisk-send: no print manager at {other}: No such file or directory\n",
     {}},
    {"quiet", {"-q", "3"}, 0, "", "", {{3, 0, ""}}},
    {"quiet_in_full", {"3", "--quiet"}, 0, "", "", {{3, 0, ""}}},
};

// Failure messages name the row through this instead of dumping its bytes.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

class TiskSendCommandLine : public ::testing::TestWithParam<Row> {};

TEST_P(TiskSendCommandLine, ExitsSaysAndSendsAsTheRowSays) {
    const Row& row = GetParam();
    // Declared before the server, so that the server's thread has ended before the directory
    // object is destroyed.
    const TestDir dir;
    const std::string socket = dir.path() + "TMolForm.sock";
    // The test never creates "elsewhere", so connecting there fails with "No such file or
    // directory", which the socket_given row expects.
    const std::string other = dir.path() + "elsewhere/TMolForm.sock";
    AnsweringSocket server(socket);
    std::vector<std::string> args;
    for (const std::string& a : row.args) args.push_back(Filled(a, socket, other));
    // The assignment in front of the command sets the variable for this one run only, and stdin
    // from /dev/null gives end of file at once instead of waiting on a terminal.
    const SplitToolOutput run = RunToolSplit("TISK_WORK_DIR=" + ShellQuoted(dir.path()) + " " +
                                             ShellQuoted(kSend) + Quoted(args) + " </dev/null");
    EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
    // An empty prefix would match any output, so a row without stdout text is checked for silence
    // separately.
    if (row.out.empty())
        EXPECT_EQ(run.out, "");
    else
        EXPECT_EQ(run.out.substr(0, row.out.size()), row.out) << run.out;
    EXPECT_EQ(run.err, Filled(row.err, socket, other));
    // Runs after the tool has exited, and also catches requests sent by a command line that should
    // have been refused.
    EXPECT_EQ(server.Take(), row.sent);
}

INSTANTIATE_TEST_SUITE_P(Rows, TiskSendCommandLine, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace tisk
