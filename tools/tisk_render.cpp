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
#include <variant>
#include <vector>

#include "canvas/notifier.h"
#include "command_line.h"
#include "config/directories.h"
#include "config/job_config.h"
#include "config/prepare_files.h"
#include "core/cp1250.h"
#include "core/cpus.h"
#include "core/files.h"
#include "core/status.h"
#include "fonts/font_resolver.h"
#include "pictures/pictures.h"
#include "print/job_driver.h"
#include "print/job_files.h"

// Reads the command line into an Options, which Render then carries out from start to end. Render
// makes a Scratch folder, stages a job from standard input there, prepares the program directory
// and its fonts, and has a JobDriver draw the PDF. PNG pages are made from that finished PDF by
// pdftoppm, which inherits this environment. Errors found by ReadOptions are usage errors (exit
// 2), while a Failure from Render is printed by main as one line (exit 1).
extern char** environ;

namespace tisk {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAbout =
    "Draws a job of the print manager into a PDF or PNG pages through the same job renderer,\n"
    "with no resident program, socket or printer, and leaves the job's files in place.\n"
    "\n"
    "  JOB  the job's name (FAKTURA), with its directory (work/FAKTURA) or as its text file\n"
    "       (work/FAKTURA.TXT): JOB.TXT, JOB.CFG and the QR list the record names are read\n"
    "       from that directory, else from --work; - reads the print stream from standard\n"
    "       input, its record from --cfg (else the record's defaults) and names the job\n"
    "       stdin\n";

// ReadOptions looks these names up as strings, and those that must not be empty are listed once
// more in its loop; a new option with a value may belong in both places.
constexpr Option kOptions[] = {
    {"output", 'o', "FILE",
     "the PDF (default JOB.pdf, none with --png alone); - writes it to\n"
     "standard output"},
    {"png", 0, "DIR",
     "PNG pictures of the pages, DIR/JOB-1.png ..., made by pdftoppm\n"
     "(poppler-utils); no folder is made when they cannot be"},
    {"dpi", 0, "N", "dots per inch of the PNG pages, 10 to 2400 (default 150)"},
    {"cfg", 0, "FILE",
     "the record of a job read from standard input; its QR list is read\n"
     "beside it"},
    {"classic", 0, "",
     "draw as the classic edition (tisk-classic) does: its shorter record,\n"
     "no QR codes, Code 128, banners, labelled boxes or links"},
    {"pdfa", 0, "",
     "write the PDF in the archive's PDF/A-2b form (unprotected, with its\n"
     "metadata and an sRGB output intent), as tisk archives a printed job"},
    {"work", 0, "DIR",
     "the working directory of a JOB named without one (default\n"
     "$TISK_WORK_DIR, else ~/MOLIT.PRN)"},
    {"program", 0, "DIR",
     "the program directory: font sets and graphic definitions (default\n"
     "$TISK_PROGRAM_DIR, else as for tisk); missing default font sets are\n"
     "written there"},
};

constexpr const char* kEpilogue =
    "Exit codes:\n"
    "  0  the output was written\n"
    "  1  the job could not be drawn, or its output not written; nothing is left\n"
    "  2  usage error\n";

constexpr Program kProgram{"tisk-render", "JOB", kAbout, kOptions, kEpilogue};

// The job of standard input.
constexpr const char* kStdinJob = "stdin";

constexpr int kDefaultPngResolution = 150;
// A job that takes longer than this shows its progress on a terminal.
constexpr auto kProgressAfter = std::chrono::seconds(2);
// The least time between two redraws of the progress line, so that quick pages do not flood the
// terminal.
constexpr auto kProgressEvery = std::chrono::milliseconds(200);

struct Options {
    std::string job;  // UTF-8, the name without a directory
    bool fromStdin = false;
    std::string record;  // --cfg
    // Empty when no PDF is asked for, which happens only with --png alone.
    std::string out;     // "-": standard output
    // Empty when no PNG pages are asked for.
    std::string pngDir;
    int dpi = kDefaultPngResolution;
    Edition edition = Edition::Full;
    bool pdfa = false;
    // Ends in a slash, since file names are appended to it directly. For standard input Render
    // uses its staged directory instead.
    std::string workDir;
    // Ends in a slash, or is empty, which makes Render locate the directory itself.
    std::string programDir;
};

// A failure of the job (exit 1), in one line.
struct Failure {
    std::string reason;
};

// An empty name stays empty, because it means "not given"; a slash added to it would turn it into
// the root directory.
std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::optional<int> Resolution(std::string_view text) {
    int value = 0;
    for (char c : text) {
        // The limit is tested before the next digit is added, so value never passes 10,000 * 10 +
        // 9 = 100,009 and a long row of digits cannot overflow the int. Signs, blanks and decimal
        // points are refused as non-digits.
        if (c < '0' || c > '9' || value > 10'000) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // "24000" gets through the loop and is refused here; "0150" is accepted as 150.
    if (text.empty() || value < 10 || value > 2400) return std::nullopt;
    return value;
}

// The options of the command line, or the reason they are none.
Result<Options> ReadOptions(const CommandLine& line) {
    Options o;
    if (line.operands.empty()) return Status::Error("no job named");
    if (line.operands.size() > 1) return Status::Error("one job at a time");
    o.job = line.operands[0];
    // From here on an empty string stands for an option that was not given; the loop below refuses
    // one given with an empty value, which would otherwise look the same.
    o.out = line.Value("output").value_or("");
    o.pngDir = line.Value("png").value_or("");
    if (const auto dpi = line.Value("dpi")) {
        const std::optional<int> value = Resolution(*dpi);
        if (!value) return Status::Error("not a resolution from 10 to 2400: '" + *dpi + "'");
        o.dpi = *value;
    }
    if (line.Has("classic")) o.edition = Edition::Classic;
    o.pdfa = line.Has("pdfa");
    o.workDir = WithSlash(line.Value("work").value_or(""));
    o.programDir = WithSlash(line.Value("program").value_or(""));
    o.record = line.Value("cfg").value_or("");
    for (const char* name : {"output", "png", "work", "program", "cfg"})
        if (const auto value = line.Value(name); value && value->empty())
            return Status::Error(std::string("--") + name + " needs a value");
    o.fromStdin = o.job == "-";
    if (o.fromStdin) {
        // The fixed name gives the staged files their names (stdin.TXT, stdin.CFG) and the default
        // output its own, stdin.pdf.
        o.job = kStdinJob;
    } else {
        if (line.Has("cfg"))
            return Status::Error("--cfg is for a job read from standard input (-)");
        // JOB may name the job's text file, or carry the working directory in front.
        fs::path job(o.job);
        // Only the two spellings .TXT and .txt are cut off. Any other extension stays part of the
        // job's name, so "FAKTURA.1" is still the job "FAKTURA.1".
        if (job.has_extension() && (job.extension() == ".TXT" || job.extension() == ".txt"))
            job.replace_extension();
        if (job.has_parent_path() && o.workDir.empty()) o.workDir = WithSlash(job.parent_path());
        o.job = job.filename().string();
        // A path that ends in a slash, such as "work/", has no file name and ends here.
        if (o.job.empty()) return Status::Error("no job named");
    }
    if (o.workDir.empty()) o.workDir = WorkDirectory();
    // The name has lost its directory by now, so the default PDF lands in the current directory:
    // "work/FAKTURA" gives "FAKTURA.pdf".
    if (o.out.empty() && o.pngDir.empty()) o.out = o.job + ".pdf";
    return o;
}

// A progress line on a terminal, once the job has taken a while.
class Progress {
  public:
    explicit Progress(std::uintmax_t textSize)
        : textSize_(textSize), start_(Clock::now()), shown_(start_) {}
    // Ends the line that was being redrawn, so that whatever is written to stderr next starts on a
    // line of its own.
    ~Progress() {
        if (active_) std::fputs("\n", stderr);
    }

    void Page(int pages, std::uintmax_t textRead) {
        if (!terminal_) return;
        const Clock::time_point now = Clock::now();
        // Both limits must have passed. As shown_ starts out equal to start_, the first line comes
        // with the first page reported after two seconds.
        if (now - start_ < kProgressAfter || now - shown_ < kProgressEvery) return;
        shown_ = now;
        active_ = true;
        // An empty text counts as fully read, which also avoids a division by zero. With 5,000 of
        // 20,000 bytes read the result is 25.
        const int percent = textSize_ ? static_cast<int>(textRead * 100 / textSize_) : 100;
        // The carriage return draws over the previous line; without a newline the text needs the
        // flush below to show at once.
        std::fprintf(stderr, "\rtisk-render: page %d, %d %%", pages, percent);
        std::fflush(stderr);
    }

  private:
    using Clock = std::chrono::steady_clock;
    const bool terminal_ = ::isatty(STDERR_FILENO) == 1;
    // Set once a line has been drawn; the destructor ends the line only then.
    bool active_ = false;
    std::uintmax_t textSize_;
    Clock::time_point start_, shown_;
};

// Puts the file `from` in place under `to`, moved where it can be and copied where it must be
// (another file system); the old file stays when neither works.
std::optional<Failure> Place(const std::string& from, const std::string& to) {
    std::error_code ec;
    // A rename replaces an existing file in one step but fails across file systems, as from a
    // temporary folder on another mount. Any failure leads to the copy below.
    fs::rename(from, to, ec);
    if (!ec) return std::nullopt;
    // The copy goes through memory, whole. The source stays where it is and goes with the scratch
    // folder.
    const std::optional<std::string> bytes = ReadFileBytes(from);
    const Status copied = bytes ? ReplaceFile(to, *bytes) : Status::Error(std::strerror(errno));
    if (!copied) return Failure{"cannot write " + to + ": " + copied.message()};
    return std::nullopt;
}

// Runs pdftoppm on the PDF: PNG pages <dir>/<job>-<n>.png.
std::optional<Failure> MakePngPages(const std::string& pdf, const std::string& dir,
                                    const Options& o) {
    const std::string dpi = std::to_string(o.dpi);
    // dir must end in a slash, or its last part would become part of the file names. pdftoppm adds
    // the page number and .png to this prefix.
    const std::string prefix = dir + o.job;
    std::vector<std::string> args = {"pdftoppm", "-png", "-r", dpi, pdf, prefix};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must neither change nor go away before the
    // spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp looks the program up in PATH and returns the error number itself, so errno is
    // not consulted for it.
    const int spawned = ::posix_spawnp(&pid, "pdftoppm", nullptr, nullptr, argv.data(), environ);
    if (spawned == ENOENT) return Failure{"pdftoppm not found: --png needs poppler-utils"};
    if (spawned != 0) return Failure{std::string("cannot run pdftoppm: ") + std::strerror(spawned)};
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so the wait is taken up again.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The exit status means something only for a child that exited by itself; one ended by a
    // signal counts as a failure too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Failure{"pdftoppm could not make the PNG pages of " + pdf};
    return std::nullopt;
}

// The PNG pages made in `made`, moved into --png's folder, which is made for them.
std::optional<Failure> PlacePngPages(const std::string& made, const Options& o) {
    std::error_code ec;
    // Called only after pdftoppm has succeeded, so a failure there leaves no new folder behind. A
    // folder that already exists is no error.
    fs::create_directories(o.pngDir, ec);
    if (ec) return Failure{"cannot create " + o.pngDir + ": " + ec.message()};
    // The names are gathered before anything moves, because renaming files out of a directory
    // while iterating over it leaves open which entries the iterator still meets.
    std::vector<fs::path> pages;
    for (const fs::directory_entry& entry : fs::directory_iterator(made, ec))
        pages.push_back(entry.path());
    if (ec) return Failure{"cannot read " + made + ": " + ec.message()};
    for (const fs::path& page : pages)
        if (std::optional<Failure> failed =
                Place(page, WithSlash(o.pngDir) + page.filename().string()))
            return failed;
    return std::nullopt;
}

// The PDF written to standard output.
std::optional<Failure> WriteToStdout(const std::string& pdf) {
    const std::optional<std::string> bytes = ReadFileBytes(pdf);
    if (!bytes) return Failure{"cannot read " + pdf};
    // stdout is buffered, so a full disk or a closed pipe may show only at the flush; without it
    // the run could end with 0 and an incomplete PDF.
    if (std::fwrite(bytes->data(), 1, bytes->size(), stdout) != bytes->size() ||
        std::fflush(stdout) != 0)
        return Failure{std::string("cannot write to standard output: ") + std::strerror(errno)};
    return std::nullopt;
}

// A folder of this run's own, removed with what it holds when the run ends.
class Scratch {
  public:
    Status Make() {
        // mkdtemp writes the folder's real name over the six X's, so the pattern has to be a
        // string that can be changed in place.
        std::string pattern = (fs::temp_directory_path() / "tisk-render-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return Status::Error(std::string("cannot make a temporary folder: ") +
                                 std::strerror(errno));
        // Set only once the folder exists, which is how the destructor knows whether there is
        // something to remove. The closing slash lets callers append names directly.
        path_ = pattern + "/";
        return {};
    }
    ~Scratch() {
        // The error code keeps remove_all from throwing out of a destructor; a folder that cannot
        // be removed does not change the result of the run.
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The working directory of a job read from standard input, in `scratch`: the stream as
// <job>.TXT, the --cfg record as <job>.CFG and the QR list that record names from beside it.
Result<std::string> StageStdinJob(const std::string& scratch, const Options& o) {
    const std::string work = scratch + "work/";
    std::error_code ec;
    fs::create_directory(work, ec);
    if (ec) return Status::Error("cannot create " + work + ": " + ec.message());
    std::string text;
    char buffer[65536];
    // fread returns 0 at the end of input and on an error alike; ferror below tells them apart, so
    // that a broken stream is not drawn as a shorter job.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;)
        text.append(buffer, n);
    if (std::ferror(stdin))
        return Status::Error(std::string("cannot read standard input: ") + std::strerror(errno));
    if (const Status written = WriteFileBytes(work + o.job + ".TXT", text); !written)
        return written;
    // Without --cfg the directory holds only the text, and the job is drawn with the record's
    // defaults.
    if (o.record.empty()) return work;
    const std::optional<std::string> record = ReadFileBytes(o.record);
    if (!record) return Status::Error("cannot read " + o.record + ": " + std::strerror(errno));
    if (const Status written = WriteFileBytes(work + o.job + ".CFG", *record); !written)
        return written;
    // The record is decoded only to learn the name of its QR list; the copy in the working
    // directory keeps the original bytes.
    const std::string qrName = DecodeJobConfig(*record, o.edition).QrFileName;
    if (o.edition == Edition::Full && !qrName.empty()) {
        // The list is looked for in the record's directory: for --cfg cfg/A.CFG that is "cfg/".
        const std::string qr =
            JobFilePath(WithSlash(fs::path(o.record).parent_path().string()), qrName, ".QR");
        // A list that cannot be read is no error at this point: it is just not staged.
        if (const std::optional<std::string> list = qr.empty() ? std::nullopt : ReadFileBytes(qr))
            if (const Status written = WriteFileBytes(work + Cp1250ToUtf8(qrName) + ".QR", *list);
                !written)
                return written;
    }
    return work;
}

std::optional<Failure> Render(const Options& o) {
    // Declared first and so destroyed last: the staged job and the PDF made here stay until the
    // driver is gone and the outputs are placed.
    Scratch scratch;
    if (const Status made = scratch.Make(); !made) return Failure{made.message()};
    std::string workDir = o.workDir;
    if (o.fromStdin) {
        const Result<std::string> staged = StageStdinJob(scratch.path(), o);
        if (!staged) return Failure{staged.message()};
        workDir = *staged;
    }
    ProgramDirectory programDir{o.programDir, {}, false};
    // A directory given with --program is taken as it is; the search runs only without one.
    if (programDir.path.empty()) programDir = LocateProgramDirectory();
    if (const Status prepared = PrepareProgramDirectory(programDir); !prepared)
        return Failure{prepared.message()};
    // The driver gets plain pointers to the notifier and the picture loader, so both must be
    // declared before it in order to outlive it.
    const std::unique_ptr<Notifier> notifier = MakeStderrNotifier("tisk-render");
    const std::unique_ptr<PictureLoader> pictures = MakePictureLoader();
    // The program directory as the resident program leaves it at its start: its fonts known,
    // the default font sets there.
    RegisterProgramFonts(programDir.path, [](const std::string& path) {
        return FontResolver::Shared().AddFontFile(path) ? 0 : -1;
    });
    // The call needs a set to work with; nothing here reads it afterwards.
    FontSet scratchSet;
    WriteMissingDefaultFontSets(programDir.path, scratchSet);

    JobDriver driver(DriverSetup{
        .edition = o.edition,
        .workDir = workDir,
        .programDir = programDir.path,
        .notifier = notifier.get(),
        .pictures = pictures.get(),
    });
    // The PDF goes straight to its place when it is all there is to write; else it is made
    // here, and every output is put in place once all of them have been made.
    const bool direct = !o.out.empty() && o.out != "-" && o.pngDir.empty();
    // With "-o a.pdf" alone the driver writes a.pdf itself. With --png added the PDF is made in
    // the scratch folder and goes to a.pdf only after the pages are in place.
    const std::string pdf = direct ? o.out : scratch.path() + o.job + ".pdf";
    // The driver and JobFilePath take the name in code page 1250, while o.job stays UTF-8 for the
    // output names.
    const std::string job = Utf8ToCp1250(o.job);
    const std::string textPath = JobFilePath(workDir, job, ".TXT");
    std::error_code ec;
    // The size serves the progress line alone. If it cannot be read, file_size returns the largest
    // value and the percentage stays at 0; a missing text is left to the driver.
    const std::uintmax_t textSize = textPath.empty() ? 0 : fs::file_size(textPath, ec);
    {
        // The block ends the progress line before pdftoppm or a later step can write to stderr.
        Progress progress(textSize);
        const JobOutcome outcome = driver.RenderPdf(
            job, pdf, [&](int pages, std::uint64_t read) { progress.Page(pages, read); }, o.pdfa);
        // Printed is the one outcome that counts as success, although no printer is involved; any
        // other carries its reason in error.
        if (outcome.kind != JobOutcome::Kind::Printed) return Failure{outcome.error};
    }
    if (direct) return std::nullopt;
    if (!o.pngDir.empty()) {
        // The pages get a folder of their own because PlacePngPages moves everything it finds
        // there; in the scratch folder itself it would take the PDF and the staged job along.
        const std::string pages = scratch.path() + "pages/";
        fs::create_directory(pages, ec);
        if (ec) return Failure{"cannot create " + pages + ": " + ec.message()};
        if (std::optional<Failure> failed = MakePngPages(pdf, pages, o)) return failed;
        if (std::optional<Failure> failed = PlacePngPages(pages, o)) return failed;
    }
    if (o.out == "-") return WriteToStdout(pdf);
    // With --png alone out is empty, and the PDF vanishes with the scratch folder.
    if (!o.out.empty()) return Place(pdf, o.out);
    return std::nullopt;
}

}  // namespace
}  // namespace tisk

int main(int argc, char** argv) {
    using namespace tisk;
    ShareAllocatorArenas();
    const auto read = ReadCommandLine(kProgram, argc, argv);
    if (const int* exitCode = std::get_if<int>(&read)) return *exitCode;
    // The int alternative has returned above, so the variant is sure to hold a CommandLine here.
    const Result<Options> options = ReadOptions(std::get<CommandLine>(read));
    if (!options) return UsageError(kProgram, options.message());
    if (const std::optional<Failure> failed = Render(*options)) {
        std::fprintf(stderr, "tisk-render: %s\n", failed->reason.c_str());
        return 1;
    }
    return 0;
}
