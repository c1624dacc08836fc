/*
 * Runs a RequestServer inside the test process and talks to it over Unix sockets, either with
 * frames built by hand or by starting the tisk-send program. The server works from the Qt event
 * loop on the test's own thread, so client code that waits for it runs on a second thread while
 * WhileServing pumps events. Requests travel from the socket through the server's callback into a
 * mutex-guarded list, which tests compare with what was sent. The last tests need no
 * RequestServer: they check tisk-send's exit codes and messages against bare listeners, a missing
 * socket or bad arguments.
 */
#include "platform/request_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "core/files.h"
#include "shell.h"
#include "test_dir.h"
#include "unix_socket.h"

namespace tisk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Qt allows one application object per process, so every test shares this static one.
// QCoreApplication keeps a reference to argc and uses argv later, which is why they are static
// too.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "request_server_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop until the client work on another thread is done; the client's own
// socket timeouts end a hung exchange.
template <typename F>
auto WhileServing(F&& client) {
    // The async policy is required: a deferred task never reports ready, so the loop below would
    // not end.
    auto result = std::async(std::launch::async, std::forward<F>(client));
    // The zero wait only polls. Handlers run inside processEvents, on the calling thread, never on
    // the client's.
    while (result.wait_for(0s) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Also rethrows an exception that the client threw.
    return result.get();
}

// Returns a descriptor that the caller closes, or -1 when no connection could be made.
int Connect(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (!test::ConnectUnix(fd, path)) {
        ::close(fd);
        return -1;
    }
    // After ten seconds without data recv fails, and Receive reports "error" instead of hanging
    // the test.
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

// Builds a 12-byte header of three 32-bit words, low byte first, followed by the payload:
// 0xDEADBEEF goes out as EF BE AD DE. The length is a separate argument so that a test can
// announce a size that differs from the payload.
std::string Frame(std::uint32_t code, std::uint32_t wParam, const std::string& payload,
                  std::uint32_t length) {
    std::string out;
    for (std::uint32_t v : {code, wParam, length})
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    return out + payload;
}
std::string Frame(std::uint32_t code, std::uint32_t wParam, const std::string& payload) {
    return Frame(code, wParam, payload, static_cast<std::uint32_t>(payload.size()));
}

// True only if one send took all the bytes. MSG_NOSIGNAL turns a connection closed by the server
// into an error return; otherwise SIGPIPE would end the whole test program.
bool SendAll(int fd, const std::string& bytes) {
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
}

// "0000" for the answer, "closed" when the server closed the connection.
std::string Receive(int fd) {
    char buf[4];
    // A stream may deliver the four bytes in pieces, so they are collected until complete. A close
    // after one to three of them gives "short", which no test expects.
    std::size_t got = 0;
    while (got < 4) {
        const ssize_t n = ::recv(fd, buf + got, 4 - got, 0);
        // A peer closed with our bytes unread resets the connection: closed all the same.
        if (n == 0 || (n < 0 && errno == ECONNRESET)) return got == 0 ? "closed" : "short";
        // The receive timeout set in Connect ends up here.
        if (n < 0) return "error";
        got += static_cast<std::size_t>(n);
    }
    std::string out;
    // Shifts each byte to a printable digit, so four zero bytes read "0000".
    for (char c : buf) out += static_cast<char>('0' + c);
    return out;
}

struct Request {
    std::uint32_t code, wParam;
    std::string payload;
    bool operator==(const Request&) const = default;
};

// Each test gets its own directory with a server already listening in it. Handle runs on the
// thread that pumps events while clients may call Handled from theirs, so both take the mutex.
class RequestServerTest : public testing::Test {
  protected:
    void SetUp() override {
        App();
        path = dir + "TMolForm.sock";
        const Status listening = server.Listen(
            path,
            [this](std::uint32_t c, std::uint32_t w, const std::string& p) { Handle(c, w, p); });
        // A fatal failure in SetUp keeps the test body from running without a server.
        ASSERT_TRUE(listening) << listening.message();
    }

    // Virtual because the callback given to Listen goes through it, which lets a derived fixture
    // act during a request.
    virtual void Handle(std::uint32_t code, std::uint32_t wParam, const std::string& payload) {
        std::lock_guard lock(mutex);
        handled.push_back({code, wParam, payload});
    }
    // Returns a copy, so the caller can go through it after the lock is released.
    std::vector<Request> Handled() {
        std::lock_guard lock(mutex);
        return handled;
    }

    // Must stay ahead of dir, whose initialiser calls tmp.path(): members are initialised in the
    // order they are declared.
    TestDir tmp;
    std::string dir = tmp.path(), path;  // dir ends with '/'
    RequestServer server;
    std::mutex mutex;
    std::vector<Request> handled;
};

TEST_F(RequestServerTest, RequestReachesTheHandlerBeforeItIsAnswered) {
    // The explicit length of 10 keeps the bytes after the embedded NUL; without it the string
    // would end after the 7 letters.
    const std::string payload("FAKTURA\0\xFF*", 10);
    const auto [answer, seenBefore] = WhileServing([&] {
        const int fd = Connect(path);
        SendAll(fd, Frame(5, 0xDEADBEEF, payload));
        const std::string a = Receive(fd);
        // Counted on the client's thread as soon as the answer is in. A server that answered first
        // and called the handler afterwards could show 0 here.
        const std::size_t seen = Handled().size();
        ::close(fd);
        return std::make_pair(a, seen);
    });
    EXPECT_EQ(answer, "0000");
    EXPECT_EQ(seenBefore, 1u);
    EXPECT_EQ(Handled(), (std::vector<Request>{{5, 0xDEADBEEF, payload}}));
}

TEST_F(RequestServerTest, SocketIsPrivate) {
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask takes in the setuid, setgid and sticky bits, so the mode must be exactly read and
    // write for the owner.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(RequestServerTest, AStaleSocketIsReplacedButNoOtherFile) {
    // A socket file that nobody answers on: left by a server that ended without removing it.
    const std::string stale = dir + "stale.sock";
    {
        // Binding creates the socket file, and closing the descriptor does not remove it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_TRUE(test::BindUnix(fd, stale));
        ::close(fd);
    }
    EXPECT_FALSE(RequestServer::Answers(stale));
    RequestServer second;
    EXPECT_TRUE(second.Listen(stale, [](std::uint32_t, std::uint32_t, const std::string&) {}));
    EXPECT_TRUE(RequestServer::Answers(stale));
    const std::string plain = dir + "plain";
    {
        std::FILE* f = std::fopen(plain.c_str(), "w");
        std::fputs("data", f);
        std::fclose(f);
    }
    RequestServer third;
    const Status refused =
        third.Listen(plain, [](std::uint32_t, std::uint32_t, const std::string&) {});
    EXPECT_FALSE(refused);
    // The message has to name the file that was in the way.
    EXPECT_NE(refused.message().find(plain), std::string::npos) << refused.message();
    EXPECT_TRUE(fs::is_regular_file(plain));
}

TEST_F(RequestServerTest, ASocketThatAnswersIsLeftToItsServer) {
    RequestServer second;
    const Status refused =
        second.Listen(path, [](std::uint32_t, std::uint32_t, const std::string&) {});
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.message().find(path), std::string::npos) << refused.message();
    // The first server still serves.
    const std::string answer = WhileServing([&] {
        const int fd = Connect(path);
        SendAll(fd, Frame(7, 0, "x"));
        std::string got = Receive(fd);
        ::close(fd);
        return got;
    });
    EXPECT_EQ(answer, "0000");
}

TEST_F(RequestServerTest, PayloadLimit) {
    // Exactly the largest payload accepted; one byte more is refused below.
    const std::string biggest(65536, 'x');
    const auto answers = WhileServing([&] {
        std::vector<std::string> out;
        int fd = Connect(path);
        SendAll(fd, Frame(5, 1, biggest));
        out.push_back(Receive(fd));
        ::close(fd);
        // Over the limit: refused from the header alone, no payload needed.
        fd = Connect(path);
        SendAll(fd, Frame(5, 1, "", 65537));
        // A server that waited for the announced 65537 bytes would let this time out as "error"
        // rather than "closed".
        out.push_back(Receive(fd));
        ::close(fd);
        return out;
    });
    EXPECT_EQ(answers, (std::vector<std::string>{"0000", "closed"}));
    // Stops the test here if the list is empty, since the next line indexes it.
    ASSERT_EQ(Handled().size(), 1u);
    EXPECT_EQ(Handled()[0].payload.size(), 65536u);
}

TEST_F(RequestServerTest, ShortFrameClosesOnlyItsConnection) {
    const auto answers = WhileServing([&] {
        std::vector<std::string> out;
        const int good = Connect(path);
        const int broken = Connect(path);
        SendAll(good, Frame(2, 0, "A"));
        out.push_back(Receive(good));
        // Half a header, then the peer stops sending.
        SendAll(broken, Frame(5, 7, "LOST").substr(0, 14));
        ::shutdown(broken, SHUT_WR);
        // The cut frame is 14 of 16 bytes: the 12-byte header and "LO" of the payload. Only the
        // sending side was shut down, so the close by the server can still be read here.
        out.push_back(Receive(broken));
        ::close(broken);
        SendAll(good, Frame(2, 0, "B"));
        out.push_back(Receive(good));
        ::close(good);
        return out;
    });
    EXPECT_EQ(answers, (std::vector<std::string>{"0000", "closed", "0000"}));
    EXPECT_EQ(Handled(), (std::vector<Request>{{2, 0, "A"}, {2, 0, "B"}}));
}

TEST_F(RequestServerTest, SeveralRequestsOnOneConnection) {
    const auto answers = WhileServing([&] {
        std::vector<std::string> out;
        const int fd = Connect(path);
        SendAll(fd, Frame(5, 1, "ONE"));
        out.push_back(Receive(fd));
        // Two at once, and an empty payload.
        SendAll(fd, Frame(6, 2, "TWO") + Frame(4, 0, ""));
        // The 27 bytes came in one send, 15 for the first frame and 12 for the second, so the
        // server has to split them by the length field and answer each one.
        out.push_back(Receive(fd));
        out.push_back(Receive(fd));
        ::close(fd);
        return out;
    });
    EXPECT_EQ(answers, (std::vector<std::string>{"0000", "0000", "0000"}));
    EXPECT_EQ(Handled(), (std::vector<Request>{{5, 1, "ONE"}, {6, 2, "TWO"}, {4, 0, ""}}));
}

// A handler that runs its own event loop, as a message box or a print job does.
class NestedHandlerTest : public RequestServerTest {
  protected:
    // Code 7 stays in a nested event loop until a second request is recorded, then adds an entry
    // with code 99. The place of that entry in the list shows whether the second request was
    // handled while the first was still running.
    void Handle(std::uint32_t code, std::uint32_t wParam, const std::string& payload) override {
        RequestServerTest::Handle(code, wParam, payload);
        if (code != 7) return;
        // Set after the request is recorded, so a client that sees it knows the next request will
        // be the second entry.
        inNested = true;
        while (Handled().size() < 2) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        RequestServerTest::Handle(99, 0, "nested loop left");
    }
    // Atomic because the event loop's thread writes it and the client's thread reads it.
    std::atomic<bool> inNested{false};
};

TEST_F(NestedHandlerTest, RequestDuringAHandlerIsHandledOnItsOwn) {
    const auto answers = WhileServing([&] {
        std::vector<std::string> out;
        const int first = Connect(path);
        SendAll(first, Frame(7, 0, "LONG"));
        while (!inNested) std::this_thread::sleep_for(1ms);
        const int second = Connect(path);
        SendAll(second, Frame(5, 0, "QUICK"));
        // The second request must be served from the nested loop, as the first handler cannot
        // return before it is recorded.
        out.push_back(Receive(second));
        out.push_back(Receive(first));
        ::close(first);
        ::close(second);
        return out;
    });
    EXPECT_EQ(answers, (std::vector<std::string>{"0000", "0000"}));
    EXPECT_EQ(Handled(),
              (std::vector<Request>{{7, 0, "LONG"}, {5, 0, "QUICK"}, {99, 0, "nested loop left"}}));
}

TEST_F(RequestServerTest, PeerOfAnotherUserIsRefused) {
    // Only root may switch to another user and group, as the child process does below.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // Open the way to the socket, so that only the server's own check can refuse the peer.
    fs::permissions(dir, fs::perms::all);
    ::chmod(path.c_str(), 0666);
    const int status = WhileServing([&] {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The group goes first, because after setuid the process no longer has the right to
            // change it. The exit codes differ so that a failure shows which step went wrong.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
            const int fd = Connect(path);
            // Connecting must succeed; the refusal under test is the close that follows.
            if (fd < 0) ::_exit(4);
            SendAll(fd, Frame(3, 0, ""));
            ::_exit(Receive(fd) == "closed" ? 0 : 1);
        }
        int st = 0;
        ::waitpid(pid, &st, 0);
        return st;
    });
    // WEXITSTATUS has a meaning only for a child that exited by itself, not for one ended by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(Handled().empty());
}

// Because of the 2>&1 in TiskSend, err holds standard output as well as standard error.
struct SendResult {
    int exitCode;
    std::string err;
};

// The arguments pass through a shell, so callers quote payloads with spaces or an asterisk. It
// blocks until the program ends, so tests that use the fixture's server call it inside
// WhileServing.
SendResult TiskSend(const std::string& args) {
    const test::ShellOutput run =
        test::RunShell(std::string(TISK_BINARY_DIR) + "/tisk-send " + args + " 2>&1");
    return {run.status, run.text};
}

TEST_F(RequestServerTest, TiskSendEndToEnd) {
    const SendResult run = WhileServing(
        [&] { return TiskSend("5 'FAKTURA \xC4\x8D*' --wparam 0x2A00001 --socket " + path); });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              "tisk-send: sent 5 'FAKTURA \xC4\x8D*' (print on a printer) from window "
              "0x2a00001 to " +
                  path + "\n");
    // The payload travels as code page 1250.
    EXPECT_EQ(Handled(), (std::vector<Request>{{5, 0x2A00001, "FAKTURA \xE8*"}}));
}

TEST_F(RequestServerTest, TiskSendFindsTheSocketInTheWorkingDirectory) {
    // Without --socket, tisk-send has to reach the fixture's socket through TISK_WORK_DIR alone.
    const std::string cmd = "env TISK_WORK_DIR=" + dir + " " + TISK_BINARY_DIR + "/tisk-send 3";
    // std::system returns a wait status, not an exit code, hence the macros below.
    const int st = WhileServing([&] { return std::system(cmd.c_str()); });
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    EXPECT_EQ(Handled(), (std::vector<Request>{{3, 0, ""}}));
}

TEST_F(RequestServerTest, TiskSendWaitsForTheJobsResult) {
    struct Row {
        const char* name;
        // Runs on the manager thread, where a failed ASSERT leaves only this function and not the
        // test.
        std::function<void()> result;  // what the print manager does a moment later
        int exitCode;
        const char* said;    // on stderr, after the line of what was sent
        bool quiet = false;  // -q: only what went wrong is said
    } rows[] = {
        {"printed: the text that stood is gone",
         [&] {
             fs::remove(dir + "JOB.TXT");
             fs::remove(dir + "JOB.CFG");
         },
         0, "tisk-send: JOB: printed\n"},
        {"failed: the result file holds the reason",
         [&] { ASSERT_TRUE(ReplaceFile(dir + "JOB.ERR", "Tisk\xE1rna odm\xEDtla\r\n")); }, 1,
         "tisk-send: JOB: failed: Tisk\xC3\xA1rna odm\xC3\xADtla\n"},
        {"nothing happens", [] {}, 3, "tisk-send: JOB: no result within the timeout\n"},
        // A text that never stood has not printed: the print manager says why.
        {"no text, and nothing happens", [&] { fs::remove(dir + "JOB.TXT"); }, 3,
         "tisk-send: JOB: no result within the timeout\n"},
        {"no text, and its result says so",
         [&] { ASSERT_TRUE(ReplaceFile(dir + "JOB.ERR", "Soubor neexistuje.\r\n")); }, 1,
         "tisk-send: JOB: failed: Soubor neexistuje.\n"},
        {"quiet, printed",
         [&] {
             fs::remove(dir + "JOB.TXT");
             fs::remove(dir + "JOB.CFG");
         },
         0, "", true},
        {"quiet, failed",
         [&] { ASSERT_TRUE(ReplaceFile(dir + "JOB.ERR", "Tisk\xE1rna odm\xEDtla\r\n")); }, 1,
         "tisk-send: JOB: failed: Tisk\xC3\xA1rna odm\xC3\xADtla\n", true},
    };
    // Requests add up over the rows, so the manager thread waits for the count to pass this value
    // rather than for a fixed number.
    std::size_t handledBefore = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the result of the row before, which would otherwise be there before this row's
        // job is sent.
        fs::remove(dir + "JOB.ERR");
        // The row's name decides the setup: one that starts with "no text" runs without JOB.TXT,
        // so renaming a row can change what it tests.
        if (std::string(row.name).starts_with("no text"))
            fs::remove(dir + "JOB.TXT");
        else
            ASSERT_TRUE(WriteFileBytes(dir + "JOB.TXT", "text\r\n"));
        ASSERT_TRUE(WriteFileBytes(dir + "JOB.CFG", ""));
        // The print manager's result comes a moment after it took the request.
        std::thread manager([&] {
            while (Handled().size() <= handledBefore) std::this_thread::sleep_for(5ms);
            // Leaves tisk-send time to get its answer and begin waiting before the result appears.
            std::this_thread::sleep_for(300ms);
            row.result();
        });
        // A result comes in time even on a loaded machine; no result ends soon.
        const std::string timeout = row.exitCode == 3 ? "1" : "20";
        const SendResult run = WhileServing([&] {
            return TiskSend(std::string(row.quiet ? "-q " : "") + "6 'JOB*' --wait --timeout " +
                            timeout + " --socket " + path);
        });
        // The thread reads row and handledBefore by reference, so it must end before the count is
        // updated and the next row begins.
        manager.join();
        handledBefore = Handled().size();
        EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
        const std::string sent =
            row.quiet ? "" : "tisk-send: sent 6 'JOB*' (print into a PDF) to " + path + "\n";
        // JOB.ERR holds single-byte text ending in CR LF, while the message is UTF-8 ending in LF:
        // byte E1 comes out as C3 A1.
        EXPECT_EQ(run.err, sent + row.said);
    }
}

TEST(TiskSend, AServerThatNeverAnswersTimesOut) {
    const TestDir dir;
    const std::string path = dir.path() + "silent.sock";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_TRUE(test::BindUnix(listener, path));
    // The kernel completes connections to a listening socket before accept is called, so tisk-send
    // can connect and send although nothing here ever takes the connection.
    ASSERT_EQ(::listen(listener, 1), 0);
    // Accepted, read, never answered.
    const SendResult run = TiskSend("5 JOB --timeout 0.5 --socket " + path);
    ::close(listener);
    EXPECT_EQ(run.exitCode, 3) << run.err;
    // What was sent, then that no answer came.
    EXPECT_EQ(run.err.rfind("tisk-send: sent 5 'JOB' (print on a printer) to " + path + "\n", 0),
              0u)
        << run.err;
    // The leading newline proves that this message starts a line of its own after the first.
    EXPECT_NE(run.err.find("\ntisk-send: no answer"), std::string::npos) << run.err;
}

TEST(TiskSend, UsageErrorsExitWithTwo) {
    // No socket is given and no server runs, so these must fail on the arguments alone. The two
    // --wait cases name no job to wait for.
    for (const char* args :
         {"", "five", "5 JOB --timeout x", "3 --wait", "5 --wait", "5 JOB extra"}) {
        SCOPED_TRACE(args);
        const SendResult run = TiskSend(args);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix.
        EXPECT_EQ(run.err.rfind("tisk-send: ", 0), 0u) << run.err;
    }
    const SendResult help = TiskSend("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.err.find("  3  the timeout passed"), std::string::npos) << help.err;
}

TEST(TiskSend, NoServerIsAnError) {
    // The directory itself is missing, so there is nothing to connect to.
    const std::string missing = fs::temp_directory_path().string() + "/tisk-no-such-dir/x.sock";
    const SendResult run = TiskSend("5 JOB --socket " + missing);
    EXPECT_EQ(run.exitCode, 2);
    // One line means that only the error is printed, with no line claiming that the request was
    // sent.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.rfind("tisk-send: ", 0), 0u) << run.err;
    EXPECT_NE(TiskSend("").exitCode, 0);
    EXPECT_NE(TiskSend("five").exitCode, 0);
}

TEST(TiskSend, ServerThatClosesWithoutAnswerIsAnError) {
    const TestDir dir;
    const std::string path = dir.path() + "refusing.sock";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_TRUE(test::BindUnix(listener, path));
    ASSERT_EQ(::listen(listener, 1), 0);
    // accept blocks until tisk-send connects, so it needs its own thread, and the connection is
    // closed at once without reading.
    std::thread refuser([listener] { ::close(::accept(listener, nullptr, nullptr)); });
    const SendResult run = TiskSend("2 JOB --socket " + path);
    refuser.join();
    ::close(listener);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.err.rfind("tisk-send: ", 0), 0u) << run.err;
}

}  // namespace
}  // namespace tisk
