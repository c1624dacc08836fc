#include "app/job_driver.h"

#include <sys/stat.h>

#include <QApplication>
#include <charconv>
#include <chrono>
#include <iostream>
#include <optional>
#include <utility>

#include "core/cp1250.h"
#include "core/files.h"
#include "job/job_error.h"
#include "job/job_renderer.h"
#include "job/job_text.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_output.h"
#include "pdf/pdf_page_device.h"
#include "pdf/title.h"
#include "platform/host_window.h"
#include "platform/priority.h"

namespace tisk {
namespace {

// The output device of one job: a PDF document or the current printer.
class JobOutput : public PageDevice {
  public:
    JobOutput(Session& session, bool pdf) : session_(session), pdf_(pdf) {}

    // Begins the document; its first page is the device's first page.
    Status Begin(const JobConfig& job, const std::string& jobName, const std::string& textPath,
                 Orientation pdfOrientation) {
        Result<Canvas*> first = Status();
        if (pdf_) {
            settings_ = MakePdfSettings(job, textPath, pdfOrientation);
            settings_.resolution = session_.printers.Resolution();
            first = document_.Begin(settings_);
            if (first) pdfPages_.emplace(document_, *first, settings_.orientation);
        } else {
            first = session_.printers.BeginDocument("Molit - " + jobName);
        }
        if (!first) return first.status();
        first_ = *first;
        return {};
    }

    PageGeometry Geometry() const override {
        if (pdf_) return pdfPages_->Geometry();
        const Printers& p = session_.printers;
        return {p.PageWidth(), p.PageHeight(), p.PageWidthMm(), p.PageHeightMm()};
    }

    Canvas* NewPage() override {
        Canvas* page = nullptr;
        if (pdf_) {
            page = pdfPages_->NewPage();
        } else {
            page = std::exchange(first_, nullptr);
            if (!page) page = session_.printers.NewPage();
        }
        if (page) ++pages_;
        return page;
    }

    // Ends the document: the PDF moved into place with its title file beside it, or the
    // document accepted by the printing system; where the output went. A failed job's document
    // is dropped, so no half-written file appears and nothing reaches the printer.
    Result<std::string> End(bool failed) {
        if (pdf_) {
            if (!document_.Printing()) return std::string();
            if (failed) {
                document_.Abort();
                return std::string();
            }
            if (const Status ended = document_.End(); !ended) return ended;
            // The host reads the title beside the PDF: the job is done only with both.
            if (const Status titled =
                    WriteTitleFile(settings_.path, settings_.title, session_.edition);
                !titled)
                return Status::Error("Soubor " + TitleFilePath(settings_.path, session_.edition) +
                                     " nelze zapsat: " + titled.message());
            return settings_.path;
        }
        if (!session_.printers.Printing()) return std::string();
        if (failed) {
            session_.printers.AbortDocument();
            return std::string();
        }
        const std::vector<std::string> names = session_.printers.Names();
        const int index = session_.printers.CurrentIndex();
        const std::string queue =
            index >= 0 && index < static_cast<int>(names.size()) ? names[index] : std::string();
        const Result<int> job = session_.printers.EndDocument();
        if (!job) return job.status();
        return queue + " job " + std::to_string(*job);
    }

    int Pages() const { return pages_; }

  private:
    Session& session_;
    bool pdf_;
    PdfDocument document_;
    PdfSettings settings_;
    std::optional<PdfPageDevice> pdfPages_;
    Canvas* first_ = nullptr;
    int pages_ = 0;
};

const char* const kInterrupted =
    "Tisk \xC3\xBAlohy byl p\xC5\x99"
    "eru\xC5\xA1"
    "en ukon\xC4\x8D"
    "en\xC3\xADm programu.";

// Removes a job file the host left, never anything but a file or a link of that name.
void RemoveJobFile(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return;
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) RemoveFile(path);
}

std::string Seconds(double seconds) {
    // Written without the user's locale: a decimal point, always.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 2);
    return std::string(text, end.ptr);
}

// The line every job leaves on stderr: its name and output, pages and time, or its error.
void ReportJob(const std::string& job, const std::string& outcome) {
    std::cerr << "tisk: job " << Cp1250ToUtf8(job) << ": " << outcome << std::endl;
}

struct PrintedJob {
    Status status;
    std::string output;  // the PDF's path, or the queue and the printing system's job id
    int pages = 0;
};

// Prints one job. The job's files go only once its output exists.
PrintedJob PrintJob(Session& session, const QueuedJob& job, Orientation& pdfOrientation) {
    RenderContext& ctx = session.render;
    const bool full = session.edition == Edition::Full;
    ctx.pdf = job.pdf;

    const std::string textPath = JobFilePath(session, job.name, ".TXT");
    JobOutput output(session, job.pdf);
    PrintedJob printed;
    Status& status = printed.status;
    std::optional<InputFile> text;
    try {
        if (full) session.printers.Refresh(kJobPrinterListAge);
        ReadJobConfig(session, ctx.job, job.name, job.pdf);
        if (job.pdf) {
            if (const std::optional<Orientation> asked = RequestedOrientation(ctx.job)) {
                pdfOrientation = *asked;
                if (full) session.printers.SetOrientation(pdfOrientation);
            }
        }
        LoadFontSet(session.fontSet, session.programDir, ctx.job.FontSetName);
        status = output.Begin(ctx.job, job.name, textPath, pdfOrientation);
        if (status) {
            JobRenderer renderer(ctx, output);
            // A text file that is not a plain file reads as a missing one.
            text.emplace(textPath);
            std::string line;
            while (ReadJobLine(text->stream(), line)) {
                if (!renderer.FeedLine(std::move(line))) continue;
                if (session.pumpEvents) session.pumpEvents();
                if (session.stopRequested && session.stopRequested()) throw JobError(kInterrupted);
            }
        }
    } catch (const std::exception& e) {
        // JobError, and whatever else may escape (memory, the platform): the job ends here.
        status = Status::Error(e.what());
    } catch (...) {
        status = Status::Error(Cp1250ToUtf8(JobFailedMessage(job.name)));
    }

    Result<std::string> ended = output.End(!status.ok());
    if (status && !ended) status = ended.status();
    if (status) {
        printed.output = *ended;
        RemoveJobFile(JobFilePath(session, job.name, ".CFG"));
        if (full && !ctx.job.QrFileName.empty())
            RemoveJobFile(JobFilePath(session, ctx.job.QrFileName, ".QR"));
        // The text goes last: once it is gone, the job is done.
        if (text && text->is_open()) RemoveJobFile(textPath);
    }
    printed.pages = output.Pages();
    if (!job.pdf) {
        session.printers.SetOrientation(session.savedOrientation);
        QApplication::beep();
        if (job.activateHost) ActivateHostWindow(session.hostWindow, session.edition);
    }
    return printed;
}

}  // namespace

std::string JobFailedMessage(const std::string& jobName) {
    return "Tisk \xFAlohy " + jobName + " selhal.";
}

void RecordJobFailure(const Session& session, const std::string& job, const std::string& error) {
    ReportJob(job, "error: " + error);
    const std::string path = JobFilePath(session, job, ".ERR");
    if (path.empty()) return;
    // One line for the host, in its code page; a line end inside the error would split it.
    std::string line = Utf8ToCp1250(error);
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    if (const Status written = ReplaceFile(path, line + "\r\n"); !written)
        std::cerr << "tisk: error: " << written.message() << std::endl;
}

void ClearJobResult(const Session& session, const std::string& job) {
    RemoveJobFile(JobFilePath(session, job, ".ERR"));
}

void AbandonQueuedJobs(Session& session, JobQueue& queue) {
    for (const QueuedJob& job : queue.DropPending())
        RecordJobFailure(session, job.name, kInterrupted);
}

void PrintQueuedJobs(Session& session, JobQueue& queue) {
    queue.BeginRun();
    RenderContext& ctx = session.render;
    if (session.edition == Edition::Full) ctx.state.FontCheckPending = true;
    ctx.HeaderHeight = ctx.FooterHeight = 0;
    RaisePriority();
    Orientation pdfOrientation = Orientation::Portrait;
    while (const std::optional<QueuedJob> job = queue.NextJob()) {
        const auto start = std::chrono::steady_clock::now();
        const PrintedJob printed = PrintJob(session, *job, pdfOrientation);
        if (printed.status) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ReportJob(job->name, printed.output + ", " + std::to_string(printed.pages) +
                                     (printed.pages == 1 ? " page, " : " pages, ") +
                                     Seconds(seconds) + " s");
        } else {
            RecordJobFailure(session, job->name, printed.status.message());
            session.notifier->Show(Notifier::Kind::Error, Utf8ToCp1250(printed.status.message()));
        }
        if (session.stopRequested && session.stopRequested()) break;
    }
    // Only when the program is ending are jobs left: reported, their files kept.
    AbandonQueuedJobs(session, queue);
    RestorePriority();
    queue.EndRun();
}

}  // namespace tisk
