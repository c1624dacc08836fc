// tisk-render: turns a job's files into a PDF or PNG pages, with no resident program, socket,
// printer or window system; the job driver is the one the resident program prints with.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "canvas/notifier.h"
#include "config/directories.h"
#include "config/prepare_files.h"
#include "core/cp1250.h"
#include "core/status.h"
#include "core/version.h"
#include "fonts/font_resolver.h"
#include "pictures/pictures.h"
#include "print/job_driver.h"
#include "print/job_files.h"

extern char** environ;

namespace tisk {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: tisk-render JOB [-o OUT.pdf] [--png DIR] [--dpi N] [--classic] [--work DIR]\n"
    "                   [--program DIR]\n"
    "Renders JOB.TXT with JOB.CFG and its QR list into a PDF (default JOB.pdf) or PNG pages\n"
    "(DIR/JOB-1.png ..., N dots per inch, default 150). JOB may carry its directory\n"
    "(work/FAKTURA), else the working directory is --work, $TISK_WORK_DIR or ~/MOLIT.PRN.\n";

constexpr int kDefaultPngResolution = 150;
// A job that takes longer than this shows its progress on a terminal.
constexpr auto kProgressAfter = std::chrono::seconds(2);
constexpr auto kProgressEvery = std::chrono::milliseconds(200);

struct Options {
    std::string job;  // UTF-8, the name without a directory
    std::string out;
    std::string pngDir;
    int dpi = kDefaultPngResolution;
    Edition edition = Edition::Full;
    std::string workDir;
    std::string programDir;
};

// A failure of the command line (exit 2) or of the job (exit 1), in one line.
struct Failure {
    int exitCode;
    std::string reason;
};

std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::optional<int> Resolution(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || value > 10'000) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (text.empty() || value < 10 || value > 2400) return std::nullopt;
    return value;
}

std::optional<Failure> ParseArguments(int argc, char** argv, Options& o) {
    auto usage = [](const std::string& reason) {
        return Failure{2, reason + " (tisk-render --help tells more)"};
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool takesValue = arg == "-o" || arg == "--png" || arg == "--dpi" ||
                                arg == "--work" || arg == "--program";
        if (takesValue && i + 1 >= argc) return usage(std::string(arg) + " needs a value");
        if (arg == "-o") {
            o.out = argv[++i];
        } else if (arg == "--png") {
            o.pngDir = argv[++i];
        } else if (arg == "--dpi") {
            const std::optional<int> dpi = Resolution(argv[++i]);
            if (!dpi) return usage(std::string("not a resolution from 10 to 2400: ") + argv[i]);
            o.dpi = *dpi;
        } else if (arg == "--work") {
            o.workDir = WithSlash(argv[++i]);
        } else if (arg == "--program") {
            o.programDir = WithSlash(argv[++i]);
        } else if (arg == "--classic") {
            o.edition = Edition::Classic;
        } else if (arg.starts_with("-") && arg.size() > 1) {
            return usage("unknown option " + std::string(arg));
        } else if (o.job.empty()) {
            o.job = arg;
        } else {
            return usage("one job at a time");
        }
    }
    if (o.job.empty()) return usage("no job named");
    // JOB may name the job's text file, or carry the working directory in front.
    fs::path job(o.job);
    if (job.has_extension() && (job.extension() == ".TXT" || job.extension() == ".txt"))
        job.replace_extension();
    if (job.has_parent_path() && o.workDir.empty()) o.workDir = WithSlash(job.parent_path());
    o.job = job.filename().string();
    if (o.job.empty()) return usage("no job named");
    if (o.workDir.empty()) o.workDir = WorkDirectory();
    if (o.out.empty() && o.pngDir.empty()) o.out = o.job + ".pdf";
    return std::nullopt;
}

// A progress line on a terminal, once the job has taken a while.
class Progress {
  public:
    explicit Progress(std::uintmax_t textSize)
        : textSize_(textSize), start_(Clock::now()), shown_(start_) {}
    ~Progress() {
        if (active_) std::fputs("\n", stderr);
    }

    void Page(int pages, std::uintmax_t textRead) {
        if (!terminal_) return;
        const Clock::time_point now = Clock::now();
        if (now - start_ < kProgressAfter || now - shown_ < kProgressEvery) return;
        shown_ = now;
        active_ = true;
        const int percent = textSize_ ? static_cast<int>(textRead * 100 / textSize_) : 100;
        std::fprintf(stderr, "\rtisk-render: page %d, %d %%", pages, percent);
        std::fflush(stderr);
    }

  private:
    using Clock = std::chrono::steady_clock;
    const bool terminal_ = ::isatty(STDERR_FILENO) == 1;
    bool active_ = false;
    std::uintmax_t textSize_;
    Clock::time_point start_, shown_;
};

// Runs pdftoppm on the PDF: PNG pages DIR/<job>-<n>.png.
std::optional<Failure> WritePngPages(const std::string& pdf, const Options& o) {
    std::error_code ec;
    fs::create_directories(o.pngDir, ec);
    if (ec) return Failure{1, "cannot create " + o.pngDir + ": " + ec.message()};
    const std::string dpi = std::to_string(o.dpi);
    const std::string prefix = WithSlash(o.pngDir) + o.job;
    std::vector<std::string> args = {"pdftoppm", "-png", "-r", dpi, pdf, prefix};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, "pdftoppm", nullptr, nullptr, argv.data(), environ);
    if (spawned == ENOENT) return Failure{1, "pdftoppm not found: --png needs poppler-utils"};
    if (spawned != 0)
        return Failure{1, std::string("cannot run pdftoppm: ") + std::strerror(spawned)};
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Failure{1, "pdftoppm could not make the PNG pages of " + pdf};
    return std::nullopt;
}

std::optional<Failure> Render(const Options& o) {
    ProgramDirectory programDir{o.programDir, {}, false};
    if (programDir.path.empty()) programDir = LocateProgramDirectory();
    if (const Status prepared = PrepareProgramDirectory(programDir); !prepared)
        return Failure{1, prepared.message()};
    const std::unique_ptr<Notifier> notifier = MakeStderrNotifier("tisk-render");
    const std::unique_ptr<PictureLoader> pictures = MakePictureLoader();
    // The program directory as the resident program leaves it at its start: its fonts known,
    // the default font sets there.
    RegisterProgramFonts(programDir.path, [](const std::string& path) {
        return FontResolver::Shared().AddFontFile(path) ? 0 : -1;
    });
    FontSet scratchSet;
    WriteMissingDefaultFontSets(programDir.path, scratchSet);

    JobDriver driver(DriverSetup{
        .edition = o.edition,
        .workDir = o.workDir,
        .programDir = programDir.path,
        .notifier = notifier.get(),
        .pictures = pictures.get(),
    });
    std::string pdf = o.out;
    std::string scratch;
    if (pdf.empty()) {
        std::string pattern = (fs::temp_directory_path() / "tisk-render-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return Failure{1,
                           std::string("cannot make a temporary folder: ") + std::strerror(errno)};
        scratch = pattern;
        pdf = scratch + "/" + o.job + ".pdf";
    }
    std::optional<Failure> failed;
    const std::string job = Utf8ToCp1250(o.job);
    const std::string textPath = JobFilePath(o.workDir, job, ".TXT");
    std::error_code ec;
    const std::uintmax_t textSize = textPath.empty() ? 0 : fs::file_size(textPath, ec);
    {
        Progress progress(textSize);
        const JobOutcome outcome = driver.RenderPdf(
            job, pdf, [&](int pages, std::uint64_t read) { progress.Page(pages, read); });
        if (outcome.kind != JobOutcome::Kind::Printed) failed = Failure{1, outcome.error};
    }
    if (!failed && !o.pngDir.empty()) failed = WritePngPages(pdf, o);
    if (!scratch.empty()) fs::remove_all(scratch, ec);
    return failed;
}

}  // namespace
}  // namespace tisk

int main(int argc, char** argv) {
    using namespace tisk;
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("tisk-render %s\n", kVersion);
        return 0;
    }
    Options options;
    if (const std::optional<Failure> bad = ParseArguments(argc, argv, options)) {
        std::fprintf(stderr, "tisk-render: %s\n", bad->reason.c_str());
        return bad->exitCode;
    }
    if (const std::optional<Failure> failed = Render(options)) {
        std::fprintf(stderr, "tisk-render: %s\n", failed->reason.c_str());
        return failed->exitCode;
    }
    return 0;
}
