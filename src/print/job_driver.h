#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "archive/archive.h"
#include "canvas/notifier.h"
#include "canvas/picture_loader.h"
#include "config/font_set.h"
#include "core/edition.h"
#include "core/orientation.h"
#include "print/job_source.h"
#include "print/printing_system.h"
#include "render/render_context.h"

namespace tisk {

// What the driver works with for the life of the program.
struct DriverSetup {
    Edition edition = Edition::Full;
    std::string workDir;     // ends with '/'
    std::string programDir;  // ends with '/'
    // The printers; null where there are none to ask: PDF pages are then laid out for a printer
    // of kReferenceResolution.
    PrintingSystem* printers = nullptr;
    Notifier* notifier = nullptr;       // callable from the thread the driver runs on
    PictureLoader* pictures = nullptr;  // the driver's own
    // True once the program is asked to end: the running job is abandoned.
    std::function<bool()> interrupted;
    // Where printer documents wait for the printing system (SpoolDirectory()).
    std::string spoolDir;
    // The archive's folder (ArchiveDirectory()); empty: no archive.
    std::string archiveDir;
};

// Device units per inch of a PDF's page canvas when no printer gives its own.
inline constexpr int kReferenceResolution = 600;

// How recently the printing system must have confirmed the printer list for a job to use it
// without asking again: the list its request was checked against, one queue timer's interval
// before, serves it. Every request is checked anew, so the next job sees any printer that
// appeared or went away.
inline constexpr std::chrono::milliseconds kJobPrinterListAge(200);

// What became of one job.
struct JobOutcome {
    enum class Kind {
        Printed,
        // Its text file was gone, taken by a job of its name that printed after the request
        // came: the request repeated that job, which is its result.
        Repeated,
        Failed,
    };
    Kind kind = Kind::Failed;
    std::string output;  // the PDF's path, or "<queue> job <id>"
    int pages = 0;
    std::string error;  // UTF-8
    // What the archive's journal says of it: its title, target and copy.
    JournalEntry journal;
};

// Prints jobs one after another, one printer document or one PDF file a job, keeping what the
// drawing carries from one job to the next (the last text, the shading extent, the table lines'
// kind ...), also from one run to the next. A job is what its files were when it began: they
// are opened once and read only through their descriptors; a text file that changes while the
// job runs fails the job instead of printing part of it.
class JobDriver {
  public:
    explicit JobDriver(DriverSetup setup);
    ~JobDriver();
    JobDriver(const JobDriver&) = delete;
    JobDriver& operator=(const JobDriver&) = delete;

    // One run: every job `source` hands out, also jobs queued meanwhile, each as the resident
    // program prints it. A job's files are removed, each while it is still the file the job
    // opened, once its output stands (and its name's .ERR first); a job that fails keeps them,
    // is shown, and leaves its .ERR unless its name was requested again meanwhile; the jobs
    // behind it still print. Every job leaves one line on stderr. Ends early when interrupted:
    // the running job is abandoned with its files kept.
    void Run(JobSource& source, JobEvents& events);

    // Draws the job (code page 1250) into a PDF at `pdfPath` as a PDF request draws it, with no
    // title file, nothing removed and no result recorded; `pdfa`: in the archive's PDF/A-2b
    // form. `onPage` hears of every page drawn, with the bytes of text read so far.
    using PageProgress = std::function<void(int pages, std::uint64_t textRead)>;
    JobOutcome RenderPdf(const std::string& job, const std::string& pdfPath,
                         const PageProgress& onPage = {}, bool pdfa = false);

  private:
    struct Options;
    JobOutcome PrintJob(const QueuedJob& job, const Options& options, JobEvents* events);
    bool PrintedSince(const QueuedJob& job) const;
    // The job's line in the archive's journal.
    void Journal(const QueuedJob& job, const JobOutcome& outcome, std::time_t began);

    DriverSetup setup_;
    FontSetState fonts_;
    // What one job's drawing leaves for the next.
    RenderState carriedState_;
    int headerHeight_ = 0, footerHeight_ = 0;
    Orientation pdfOrientation_ = Orientation::Portrait;
    // When each job name last printed in this run (names folded as the host's system does).
    std::map<std::u32string, std::chrono::steady_clock::time_point> printed_;
    std::optional<Archive> archive_;
};

}  // namespace tisk
