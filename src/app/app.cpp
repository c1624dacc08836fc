#include "app/app.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/session.h"
#include "app/startup.h"
#include "archive/archive.h"
#include "config/directories.h"
#include "core/cpus.h"
#include "core/files.h"
#include "core/numbers.h"
#include "core/version.h"
#include "pictures/pictures.h"
#include "platform/host_window.h"
#include "platform/notifiers.h"
#include "platform/request_server.h"
#include "settings/czech_translation.h"

namespace tisk {
namespace {

const char* ProgramName(Edition edition) {
    return edition == Edition::Full ? "tisk" : "tisk-classic";
}

void PrintHelp(Edition edition) {
    std::cout << "Usage: " << ProgramName(edition)
              << " IGNORED HOST-WINDOW [4]\n"
                 "\n"
                 "The print manager of the host application: it stays resident and prints the\n"
                 "jobs that the host writes into the working directory and requests over the\n"
                 "socket <working directory>/TMolForm.sock.\n"
                 "\n"
                 "  IGNORED      not read\n"
                 "  HOST-WINDOW  the host's X11 window id (decimal, $hex or 0x hex), 0 for none\n"
                 "  4            delete the leftover TISK*.* files of the working directory\n"
                 "\n"
                 "With fewer than two arguments the program ends at once. One instance serves\n"
                 "a working directory; a second one ends with an error.\n"
                 "\n"
                 "Environment:\n"
                 "  TISK_WORK_DIR      working directory (default $HOME/MOLIT.PRN)\n"
                 "  TISK_PROGRAM_DIR   program directory: font sets and definitions\n"
                 "  TISK_UNATTENDED=1  messages as lines on stderr instead of boxes\n"
                 "  TISK_CUPS_TIMEOUT  seconds to wait for the printing system (default 30)\n"
                 "\n"
                 "Options, each alone:\n"
                 "  -h, --help  this text\n"
                 "  --version   the version\n";
}

// The end asked for by a signal: the handler only notes it and wakes the event loop.
std::atomic<bool> g_stopRequested{false};
int g_signalPipe[2] = {-1, -1};

void OnEndSignal(int) {
    g_stopRequested.store(true);
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

// SIGTERM, SIGINT and SIGHUP end the program through its event loop, like a quit request. A
// write past a file size limit fails with an error rather than ending the process, and a
// closed peer is an error of the write to it.
bool InstallSignalHandlers() {
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    return true;
}

// Holds an exclusive lock on the working directory while the program runs, so that two starts
// at the same moment cannot both serve it. False when another process holds it.
bool LockWorkDirectory(const std::string& workDir, int& fd) {
    fd = ::open(workDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;  // the socket's bind reports what is wrong with the directory
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// Without a display, or with one that cannot be opened, the program runs unattended on the
// offscreen platform.
void ChoosePlatform() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::strcmp(platform, "xcb") != 0) return;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (display && *display && DisplayReachable()) return;
    if ((display && *display) || (wayland && *wayland))
        std::cerr << "tisk: warning: cannot open display "
                  << (display && *display ? display : wayland) << "; running unattended"
                  << std::endl;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace

int RunTisk(int argc, char** argv, Edition edition) {
    ShareAllocatorArenas();
    // The command line is the host's: read whole before Qt could take any of it for itself. Only
    // an option standing alone is one; from two arguments on nothing is an option.
    const std::vector<std::string> args(argv, argv + argc);
    const char* name = ProgramName(edition);
    if (args.size() == 2 && (args[1] == "-h" || args[1] == "--help")) {
        PrintHelp(edition);
        return 0;
    }
    if (args.size() == 2 && args[1] == "--version") {
        std::cout << name << " " << kVersion << "\n";
        return 0;
    }
    // The host always passes at least two arguments; anything less is not a start by the host.
    if (args.size() < 3) {
        std::cerr << name << ": not started by a host, which starts it as '" << name
                  << " IGNORED HOST-WINDOW [4]' ('" << name << " --help' tells more)" << std::endl;
        return 0;
    }
    const bool cleanupMode = args.size() > 3 && args[3] == "4";

    Session session;
    session.edition = edition;
    session.workDir = WorkDirectory();

    // One instance a working directory: a second start ends here and touches nothing.
    std::string dir = session.workDir;
    if (dir.size() > 1) dir.pop_back();
    ::mkdir(dir.c_str(), 0777);
    int lockFd = -1;
    if (!LockWorkDirectory(session.workDir, lockFd)) {
        std::cerr << "tisk: error: another print manager serves " << session.workDir << std::endl;
        return 1;
    }
    if (!InstallSignalHandlers()) {
        std::cerr << "tisk: error: cannot watch signals: " << std::strerror(errno) << std::endl;
        return 1;
    }

    ChoosePlatform();
    // Qt sees only the program's name: the host's arguments are not options of Qt's.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    // The application title. No display name is set: the platform would append it to every
    // window caption, and the host finds the main window by its caption.
    QApplication::setApplicationName("Molit - Tisk.manager");
    QApplication::setQuitOnLastWindowClosed(false);
    // Message boxes and the print dialog speak Czech.
    InstallCzechTranslation();

    const ProgramDirectory programDir = LocateProgramDirectory();
    session.programDir = programDir.path;
    if (const Status prepared = PrepareProgramDirectory(programDir); !prepared)
        std::cerr << "tisk: warning: " << prepared.message() << "\n";
    session.hostWindow = ParseLeadingNumber(args[2]);
    session.notifier = MakeNotifier();
    session.pictures = MakePictureLoader();
    session.stopRequested = [] { return g_stopRequested.load(); };
    session.printers.SetInterruption(session.stopRequested);
    // Temporary files that a process which is gone left behind: nobody finishes them.
    RemoveLeftovers(session.workDir);
    RemoveLeftovers(session.programDir);
    if (const std::string archive = ArchiveDirectory(); !archive.empty())
        Archive(archive).RemoveLeftovers();

    TMolForm form(session);
    const std::string socketPath = RequestSocketPath(session.workDir);
    if (RequestServer::Answers(socketPath)) {
        std::cerr << "tisk: error: another print manager serves " << socketPath << std::endl;
        return 1;
    }
    const StartupFiles files = PrepareStartupFiles(session, cleanupMode);
    // The socket appears once start-up is done: a host that finds it can send at once.
    RequestServer server;
    const Status listening = server.Listen(
        socketPath, [&form](std::uint32_t code, std::uint32_t wParam, const std::string& payload) {
            form.HandleRequest(code, wParam, payload);
        });
    if (!listening) {
        std::cerr << "tisk: error: " << listening.message() << std::endl;
        ReleaseStartupFonts(files);
        return 1;
    }

    QSocketNotifier endSignals(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&endSignals, &QSocketNotifier::activated, [] {
        char bytes[16];
        while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        QApplication::quit();
    });
    // A signal before the loop runs ends it at once.
    if (g_stopRequested.load()) QApplication::quit();
    const int code = g_stopRequested.load() ? 0 : QApplication::exec();
    // The running job is abandoned; it and the jobs not begun keep their files and are reported
    // as not printed.
    g_stopRequested.store(true);
    form.EndJobs();
    ReleaseStartupFonts(files);
    return code;
}

}  // namespace tisk
