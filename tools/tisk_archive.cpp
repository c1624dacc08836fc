// tisk-archive: the archive of printed jobs for the bookkeeper: lists and finds its journal's
// entries, checks that every copy still is what was archived, and prints a copy again.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "archive/archive.h"
#include "command_line.h"
#include "core/files.h"
#include "platform/printers.h"

namespace {

using namespace tisk;

// Reads the journal of an archive and works from its entries, while the copies themselves are
// opened only to be hashed or printed. main settles the command, its operand count and the archive
// directory, then calls List, Verify or Reprint, whose return value becomes the exit code. List
// and Verify narrow the entries through Picked; Reprint looks for the entry of one copy instead.
// The directory must reach all three with its closing slash, because they put paths together by
// plain concatenation.
constexpr const char* kAbout =
    "The archive of what tisk printed: a PDF/A copy of every job that printed and a journal\n"
    "line for every job.\n"
    "\n"
    "  list           the journal's entries, oldest first; --date, --job and --title pick\n"
    "  verify         checks every archived copy against the SHA-256 the journal recorded\n"
    "  print FILE     prints an archived copy again (FILE as list shows it, or its path)\n";

// Picked, Reprint and main look these names up as strings through line.Value and line.Has, so an
// option renamed here must be renamed there too.
constexpr Option kOptions[] = {
    {"archive", 0, "DIR", "the archive (default $TISK_ARCHIVE_DIR, else tisk.conf's)"},
    {"date", 0, "DATE", "entries of a day (2027-01-31), a month (2027-01) or a year (2027)"},
    {"job", 0, "NAME", "entries of the job of that name (letter case ignored)"},
    {"title", 0, "TEXT", "entries whose document title holds TEXT (letter case ignored)"},
    {"printer", 'P', "QUEUE",
     "print: the printer (default the one the job went to, else the\nsystem's default)"},
};

constexpr const char* kEpilogue =
    "Exit codes:\n"
    "  0  done; verify: every copy is as it was archived\n"
    "  1  verify: a copy is missing or changed; print: the printer refused\n"
    "  2  usage error, or no archive is set\n";

constexpr Program kProgram{"tisk-archive", "COMMAND [FILE]", kAbout, kOptions, kEpilogue};

int Fail(int code, const std::string& reason) {
    std::fprintf(stderr, "tisk-archive: %s\n", reason.c_str());
    return code;
}

// Letter case ignored as the host's file names ignore it, the Czech letters included.
bool Holds(std::string_view text, std::string_view part) {
    // Both sides are folded before the search, so "faktura" is found in "FAKTURA 12". An empty
    // part is found at position 0 and therefore matches any text.
    const std::u32string t = FoldFileName(text), p = FoldFileName(part);
    return t.find(p) != std::u32string::npos;
}

// The filters are joined by "and": an entry must pass each one given, and a filter left out passes
// everything.
bool Picked(const JournalEntry& e, const CommandLine& line) {
    // The date is a plain text prefix of the entry's time, which is how one option serves a day, a
    // month and a year: "2027-01" takes in "2027-01-31".
    if (const auto date = line.Value("date"); date && !e.time.starts_with(*date)) return false;
    if (const auto job = line.Value("job"); job && FoldFileName(e.job) != FoldFileName(*job))
        return false;
    if (const auto title = line.Value("title"); title && !Holds(e.title, *title)) return false;
    return true;
}

std::string Describe(const JournalEntry& e) {
    // An entry with a queue reads as "laser job 12"; one without a queue shows the path of its
    // PDF.
    std::string target = !e.queue.empty() ? e.queue + " job " + std::to_string(e.cupsJob) : e.pdf;
    std::string line = e.time + "  " + e.job + "  ";
    if (!e.printed) return line + "failed: " + e.error;
    line += target + ", " + std::to_string(e.pages) + (e.pages == 1 ? " page" : " pages");
    line += "  \"" + e.title + "\"  ";
    // A job can have printed and still have no copy; the entry's error then tells why, so error is
    // not a sign of a failed job by itself.
    line += e.file.empty() ? "no copy: " + e.error : e.file;
    return line;
}

int List(const std::string& archive, const CommandLine& line) {
    for (const JournalEntry& e : ReadJournal(archive))
        if (Picked(e, line)) std::printf("%s\n", Describe(e).c_str());
    return 0;
}

int Verify(const std::string& archive, const CommandLine& line) {
    int checked = 0, wrong = 0;
    for (const JournalEntry& e : ReadJournal(archive)) {
        // Entries without a copy have nothing to compare and are left out of the count as well.
        if (e.file.empty() || !Picked(e, line)) continue;
        ++checked;
        // An empty hash stands for a file that could not be hashed and is reported as missing; any
        // other difference is reported as changed.
        const std::string hash = Sha256OfFile(archive + e.file);
        if (hash == e.sha256) continue;
        ++wrong;
        std::printf("%s %s\n", hash.empty() ? "missing" : "changed", e.file.c_str());
    }
    std::printf("%d %s checked, %d not as archived\n", checked, checked == 1 ? "copy" : "copies",
                wrong);
    // With no copy picked, nothing is wrong and the result is 0.
    return wrong == 0 ? 0 : 1;
}

int Reprint(const std::string& archive, const CommandLine& line, const std::string& file) {
    // An absolute path, or one that exists from the current directory, is taken as it stands; only
    // otherwise is FILE looked for under the archive, so a local file wins over an archived one of
    // the same relative name.
    const std::string path = file.starts_with('/') || FileExists(file) ? file : archive + file;
    if (!FileExists(path)) return Fail(1, "no archived copy " + file);
    // The journal's entry of the copy gives its job and printer.
    JournalEntry entry;
    // The loop runs on after a match, so the last matching entry in the journal wins. Without a
    // match entry stays empty: there is no hash to compare and no printer to prefer.
    for (const JournalEntry& e : ReadJournal(archive))
        if (!e.file.empty() && (archive + e.file == path || e.file == file)) entry = e;
    if (!entry.sha256.empty() && Sha256OfFile(path) != entry.sha256)
        return Fail(1, file + " is not as it was archived (tisk-archive verify)");
    Printers printers;
    const std::vector<std::string> names = printers.Names();
    std::string queue = line.Value("printer").value_or(entry.queue);
    // A journal's printer that is no longer installed gives way to the current one, but a printer
    // asked for with --printer never does: that ends in an error rather than paper in the wrong
    // place.
    if (queue.empty() || std::find(names.begin(), names.end(), queue) == names.end()) {
        if (line.Has("printer")) return Fail(1, "no printer " + queue);
        if (printers.CurrentIndex() < 0) return Fail(1, "no printer is installed");
        queue = names[static_cast<std::size_t>(printers.CurrentIndex())];
    }
    const Result<int> job =
        printers.Submit(PrinterTarget{.queue = queue}, path, "Molit - " + entry.job);
    if (!job) return Fail(1, job.message());
    std::fprintf(stderr, "tisk-archive: %s printed again: %s job %d\n", file.c_str(), queue.c_str(),
                 *job);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto read = ReadCommandLine(kProgram, argc, argv);
    if (const int* exitCode = std::get_if<int>(&read)) return *exitCode;
    const CommandLine& line = std::get<CommandLine>(read);
    const std::string archive = line.Value("archive").value_or(ArchiveDirectory());
    if (line.operands.empty()) return UsageError(kProgram, "no command given");
    const std::string& command = line.operands[0];
    const bool print = command == "print";
    // The count is checked before the name, so the operands[1] that Reprint gets below is sure to
    // exist.
    if (line.operands.size() != (print ? 2u : 1u))
        return UsageError(kProgram, print ? "print takes one archived copy"
                                          : "'" + command + "' takes no argument");
    if (command != "list" && command != "verify" && !print)
        return UsageError(kProgram, "unknown command '" + command + "'");
    if (archive.empty())
        return UsageError(kProgram, "no archive is set (TISK_ARCHIVE_DIR, or --archive)");
    const std::string dir = archive.ends_with('/') ? archive : archive + "/";
    if (command == "list") return List(dir, line);
    if (command == "verify") return Verify(dir, line);
    return Reprint(dir, line, line.operands[1]);
}
