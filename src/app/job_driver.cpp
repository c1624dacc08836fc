#include "app/job_driver.h"

#include <QApplication>
#include <fstream>
#include <optional>
#include <utility>

#include "core/cp1250.h"
#include "core/files.h"
#include "job/job_renderer.h"
#include "job/job_text.h"
#include "pdf/pdf_output.h"
#include "pdf/title.h"
#include "platform/host_window.h"
#include "platform/pdf_document.h"
#include "platform/pdf_page_device.h"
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
        if (pdf_) return pdfPages_->NewPage();
        if (Canvas* first = std::exchange(first_, nullptr)) return first;
        return session_.printers.NewPage();
    }

    // Ends the document; a failed job's PDF is dropped so no half-written file appears.
    Status End(bool failed) {
        if (pdf_) {
            if (!document_.Printing()) return {};
            if (failed) {
                document_.Abort();
                return {};
            }
            if (const Status ended = document_.End(); !ended) return ended;
            // The title file is best effort: the document is there whether or not it is written.
            (void)WriteTitleFile(settings_.path, settings_.title, session_.edition);
        } else if (session_.printers.Printing()) {
            const Status ended = session_.printers.EndDocument();
            if (!ended && !failed) return ended;
        }
        return {};
    }

  private:
    Session& session_;
    bool pdf_;
    PdfDocument document_;
    PdfSettings settings_;
    std::optional<PdfPageDevice> pdfPages_;
    Canvas* first_ = nullptr;
};

// Prints one job; the reason it failed, if it did.
Status PrintJob(Session& session, const QueuedJob& job, Orientation& pdfOrientation) {
    RenderContext& ctx = session.render;
    const bool full = session.edition == Edition::Full;
    ctx.pdf = job.pdf;

    const std::string textPath = JobFilePath(session, job.name, ".TXT");
    JobOutput output(session, job.pdf);
    Status status;
    bool textOpened = false;
    std::ifstream text;
    try {
        if (full) session.printers.Refresh();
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
            text.open(textPath, std::ios::binary);
            textOpened = true;
            std::string line;
            while (text && ReadJobLine(text, line))
                if (renderer.FeedLine(std::move(line)) && session.pumpEvents) session.pumpEvents();
        }
    } catch (const std::exception& e) {
        // JobError, and whatever else may escape (memory, the platform): the job ends here.
        status = Status::Error(e.what());
    } catch (...) {
        status = Status::Error(Cp1250ToUtf8(JobFailedMessage(job.name)));
    }

    if (textOpened) {
        text.close();
        if (!textPath.empty()) RemoveFile(textPath);
        if (const std::string cfg = JobFilePath(session, job.name, ".CFG"); !cfg.empty())
            RemoveFile(cfg);
        if (full && !ctx.job.QrFileName.empty())
            if (const std::string qr = JobFilePath(session, ctx.job.QrFileName, ".QR"); !qr.empty())
                RemoveFile(qr);
    }

    const Status ended = output.End(!status.ok());
    if (status) status = ended;
    if (!job.pdf) {
        session.printers.SetOrientation(session.savedOrientation);
        QApplication::beep();
        if (job.activateHost) ActivateHostWindow(session.hostWindow, session.edition);
    }
    return status;
}

}  // namespace

std::string JobFailedMessage(const std::string& jobName) {
    return "Tisk \xFAlohy " + jobName + " selhal.";
}

void PrintQueuedJobs(Session& session, JobQueue& queue) {
    queue.BeginRun();
    RenderContext& ctx = session.render;
    if (session.edition == Edition::Full) ctx.state.FontCheckPending = true;
    ctx.HeaderHeight = ctx.FooterHeight = 0;
    RaisePriority();
    Orientation pdfOrientation = Orientation::Portrait;
    while (const std::optional<QueuedJob> job = queue.NextJob()) {
        const Status printed = PrintJob(session, *job, pdfOrientation);
        if (!printed)
            session.notifier->Show(Notifier::Kind::Error, Utf8ToCp1250(printed.message()));
    }
    RestorePriority();
    queue.EndRun();
}

}  // namespace tisk
