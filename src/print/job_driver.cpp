#include "print/job_driver.h"

#include <cerrno>
#include <charconv>
#include <ctime>
#include <exception>
#include <optional>
#include <utility>

#include "core/cp1250.h"
#include "core/files.h"
#include "job/job_error.h"
#include "job/job_renderer.h"
#include "job/job_text.h"
#include "pdf/pdf_output.h"
#include "print/archive_copy.h"
#include "print/job_files.h"
#include "print/job_output.h"
#include "print/job_record.h"
#include "print/job_results.h"
#include "print/priority.h"
#include "render/qr.h"

namespace tisk {
namespace {

using Clock = std::chrono::steady_clock;

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// Why a job's text file could not be opened (UTF-8).
std::string UnreadableTextMessage(const JobFile& text) {
    if (text.OpenError() == ENOENT)
        return "Soubor \xC3\xBAlohy " + Quoted(text.Path()) + " neexistuje.";
    return "Soubor \xC3\xBAlohy " + Quoted(text.Path()) + " nelze \xC4\x8D\xC3\xADst.";
}

std::string ChangedTextMessage(const JobFile& text) {
    return "Soubor \xC3\xBAlohy " + Quoted(text.Path()) +
           " se b\xC4\x9Bhem tisku zm\xC4\x9Bnil; \xC3\xBAloha se netiskne.";
}

// What the error box says of a job that failed without a reason of its own (code page 1250).
std::string JobFailedMessage(const std::string& jobName) {
    return "Tisk \xFAlohy " + jobName + " selhal.";
}

std::string Seconds(double seconds) {
    // Written without the user's locale: a decimal point, always.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 2);
    return std::string(text, end.ptr);
}

std::u32string Folded(const std::string& job) {
    return FoldFileName(Cp1250ToUtf8(job));
}

}  // namespace

struct JobDriver::Options {
    // The resident program's job: its results recorded, its files removed once printed.
    bool resident = true;
    // Told of a job that printed before its files go, so that its line stands on stderr once
    // the host can see the result.
    std::function<void(const JobOutcome&)> onPrinted;
    std::string pdfPath;  // a PDF target other than the record's
    bool pdfa = false;    // the PDF in the archive's form
    PageProgress onPage;
};

JobDriver::JobDriver(DriverSetup setup) : setup_(std::move(setup)) {
    if (!setup_.archiveDir.empty()) archive_.emplace(setup_.archiveDir);
}

JobDriver::~JobDriver() = default;

bool JobDriver::PrintedSince(const QueuedJob& job) const {
    const auto it = printed_.find(Folded(job.name));
    return it != printed_.end() && it->second > job.arrived;
}

void JobDriver::Run(JobSource& source, JobEvents& events) {
    const bool full = setup_.edition == Edition::Full;
    // The missing-font test is made once a run; the page frame's heights start again.
    if (full) carriedState_.FontCheckPending = true;
    headerHeight_ = footerHeight_ = 0;
    RaisePriority();
    const auto interrupted = [this] { return setup_.interrupted && setup_.interrupted(); };
    Clock::time_point start;
    std::string name;
    Options resident;
    resident.onPrinted = [&](const JobOutcome& outcome) {
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        ReportJob(name, outcome.output + ", " + std::to_string(outcome.pages) +
                            (outcome.pages == 1 ? " page, " : " pages, ") + Seconds(seconds) +
                            " s");
    };
    while (const std::optional<QueuedJob> job = source.NextJob()) {
        start = Clock::now();
        const std::time_t began = std::time(nullptr);
        name = job->name;
        const JobOutcome outcome = interrupted() ? JobOutcome{.error = kJobInterrupted}
                                                 : PrintJob(*job, resident, &events);
        switch (outcome.kind) {
            case JobOutcome::Kind::Printed:
                printed_[Folded(job->name)] = Clock::now();
                break;
            case JobOutcome::Kind::Repeated:
                ReportJob(job->name, "printed already, by the job of this name before it");
                break;
            case JobOutcome::Kind::Failed:
                // A request of the same name waiting behind gets its own run of the kept files,
                // and its result is the host's.
                if (!source.UnlessRequested(job->name, [&] {
                        RecordJobFailure(setup_.workDir, job->name, outcome.error);
                    }))
                    ReportJob(job->name, "error: " + outcome.error + " (requested again)");
                if (!interrupted())
                    setup_.notifier->Show(Notifier::Kind::Error, Utf8ToCp1250(outcome.error));
                break;
        }
        if (archive_ && outcome.kind != JobOutcome::Kind::Repeated) Journal(*job, outcome, began);
        if (interrupted()) break;
    }
    // Every request from now on came after the jobs of this run printed.
    printed_.clear();
    RestorePriority();
}

void JobDriver::Journal(const QueuedJob& job, const JobOutcome& outcome, std::time_t began) {
    JournalEntry entry = outcome.journal;
    entry.time = JournalTime(began);
    entry.job = Cp1250ToUtf8(job.name);
    entry.edition = setup_.edition == Edition::Full ? "full" : "classic";
    entry.printed = outcome.kind == JobOutcome::Kind::Printed;
    if (!entry.printed) entry.error = outcome.error;
    // What was not archived is said, and the line waits in the journal's place if it must.
    if (entry.printed && entry.file.empty()) ReportJob(job.name, entry.error);
    if (const Status recorded = archive_->Record(entry); !recorded)
        ReportJob(job.name, "journal not written, the line waits: " + recorded.message());
}

JobOutcome JobDriver::RenderPdf(const std::string& job, const std::string& pdfPath,
                                const PageProgress& onPage, bool pdfa) {
    Options options;
    options.resident = false;
    options.pdfPath = pdfPath;
    options.pdfa = pdfa;
    options.onPage = onPage;
    if (setup_.edition == Edition::Full) carriedState_.FontCheckPending = true;
    headerHeight_ = footerHeight_ = 0;
    QueuedJob queued;
    queued.name = job;
    queued.pdf = true;
    return PrintJob(queued, options, nullptr);
}

JobOutcome JobDriver::PrintJob(const QueuedJob& job, const Options& options, JobEvents* events) {
    const bool full = setup_.edition == Edition::Full;
    PrintingSystem* printers = setup_.printers;
    JobOutcome outcome;

    // The job is what its files are now.
    if (full && printers) printers->Refresh(kJobPrinterListAge);
    JobFile text(JobFilePath(setup_.workDir, job.name, ".TXT"));
    if (!text.IsOpen()) {
        // Nothing is printed without its text: no sheet, no PDF, no title file.
        if (options.resident && text.OpenError() == ENOENT && PrintedSince(job)) {
            outcome.kind = JobOutcome::Kind::Repeated;
            return outcome;
        }
        outcome.error = text.Path().empty() ? Cp1250ToUtf8(JobFailedMessage(job.name))
                                            : UnreadableTextMessage(text);
        return outcome;
    }
    JobFile recordFile(JobFilePath(setup_.workDir, job.name, ".CFG"));
    JobFile qrFile;

    RenderContext ctx;
    ctx.edition = setup_.edition;
    ctx.pdf = job.pdf;
    ctx.workDir = setup_.workDir;
    ctx.programDir = setup_.programDir;
    ctx.notifier = setup_.notifier;
    ctx.pictures = setup_.pictures;
    ctx.fonts = &fonts_.fonts;
    ctx.interrupted = setup_.interrupted;
    ctx.state = carriedState_;
    ctx.HeaderHeight = headerHeight_;
    ctx.FooterHeight = footerHeight_;

    std::optional<PdfJobOutput> pdf;
    std::optional<PrinterJobOutput> printer;
    std::optional<Orientation> savedOrientation;
    // The archive gets the same pages as the job's own document.
    std::optional<ArchiveCopy> copy;
    if (options.resident && archive_)
        copy.emplace(*archive_, Cp1250ToUtf8(job.name), std::time(nullptr));
    Status status;
    try {
        const RecordContext recordContext{setup_.edition, setup_.programDir, setup_.notifier,
                                          printers};
        savedOrientation = ReadJobRecord(
            recordContext,
            recordFile.Read(JobConfig::SizeFor(setup_.edition)).value_or(std::string()), job.pdf,
            ctx.job);
        if (job.pdf) {
            if (const std::optional<Orientation> asked = RequestedOrientation(ctx.job)) {
                pdfOrientation_ = *asked;
                if (full && printers) printers->SetOrientation(pdfOrientation_);
            }
        }
        if (full && !ctx.job.QrFileName.empty()) {
            const std::string qrPath = JobFilePath(setup_.workDir, ctx.job.QrFileName, ".QR");
            if (!qrPath.empty()) qrFile = JobFile(qrPath);
            ctx.qrList =
                std::make_shared<QrList>(qrFile.Read(kMaxQrListBytes).value_or(std::string()));
        }
        LoadFontSet(fonts_, setup_.programDir, ctx.job.FontSetName);

        PageDevice* device = nullptr;
        if (job.pdf) {
            PdfSettings settings =
                MakePdfSettings(ctx.job, *text.Stream(setup_.interrupted), pdfOrientation_);
            if (!options.pdfPath.empty()) settings.path = options.pdfPath;
            settings.pdfa = options.pdfa;
            settings.resolution = printers && printers->CurrentIndex() >= 0 ? printers->Resolution()
                                                                            : kReferenceResolution;
            pdf.emplace().ArchiveInto(copy ? &*copy : nullptr);
            status = pdf->Begin(settings);
            device = &*pdf;
        } else if (printers) {
            printer.emplace(*printers, setup_.spoolDir).ArchiveInto(copy ? &*copy : nullptr);
            status = printer->Begin("Molit - " + job.name);
            device = &*printer;
        } else {
            status = Status::Error(
                "Nen\xC3\xAD nainstalov\xC3\xA1na \xC5\xBE\xC3\xA1"
                "dn\xC3\xA1 tisk\xC3\xA1rna.");
        }
        if (status) {
            JobRenderer renderer(ctx, *device);
            const std::unique_ptr<std::istream> lines = text.Stream(setup_.interrupted);
            std::uint64_t read = 0;
            std::string line;
            while (ReadJobLine(*lines, line)) {
                read += line.size() + 1;
                if (!renderer.FeedLine(std::move(line))) continue;
                if (text.Changed()) throw JobError(ChangedTextMessage(text));
                if (options.onPage) options.onPage(renderer.PagesDrawn(), read);
            }
            if (setup_.interrupted && setup_.interrupted()) throw JobError(kJobInterrupted);
            if (text.Changed()) throw JobError(ChangedTextMessage(text));
        }
    } catch (const std::exception& e) {
        // JobError, and whatever else may escape (memory, the platform): the job ends here.
        status = Status::Error(e.what());
    } catch (...) {
        status = Status::Error(Cp1250ToUtf8(JobFailedMessage(job.name)));
    }
    carriedState_ = ctx.state;
    headerHeight_ = ctx.HeaderHeight;
    footerHeight_ = ctx.FooterHeight;

    JournalEntry& journal = outcome.journal;
    if (pdf) {
        outcome.pages = pdf->Pages();
        journal.title = pdf->Settings().title;
        if (status)
            status = pdf->End(options.resident, setup_.edition);
        else
            pdf->Abort();
        if (status) outcome.output = journal.pdf = pdf->Settings().path;
    } else if (printer) {
        outcome.pages = printer->Pages();
        journal.title = printer->Settings().title;
        if (status) {
            Result<std::string> handed = printer->End();
            if (handed) {
                outcome.output = *handed;
                journal.queue = printer->Queue();
                journal.cupsJob = printer->JobId();
            } else {
                status = handed.status();
            }
        } else {
            printer->Abort();
        }
    }
    journal.pages = outcome.pages;
    if (copy) {
        if (status)
            copy->Keep(journal);
        else
            copy->Drop();
    }
    if (status) {
        outcome.kind = JobOutcome::Kind::Printed;
        if (options.resident) {
            if (options.onPrinted) options.onPrinted(outcome);
            // The result first, the text last: once it is gone, the job is done.
            ClearJobResult(setup_.workDir, job.name);
            recordFile.RemoveIfUnchanged();
            qrFile.RemoveIfUnchanged();
            text.RemoveIfUnchanged();
        }
    } else {
        outcome.error = status.message();
    }
    // The end of a printer job, printed or not: the printer as it was, the beep, the host.
    if (!job.pdf && printers) {
        if (savedOrientation) printers->SetOrientation(*savedOrientation);
        if (events) events->PrinterJobEnded(job.activateHost);
    }
    return outcome;
}

}  // namespace tisk
