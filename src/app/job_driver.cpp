#include "app/job_driver.h"

#include <QApplication>
#include <exception>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/cp1250.h"
#include "core/files.h"
#include "job/job_error.h"
#include "job/job_renderer.h"
#include "job/job_text.h"
#include "pdf/pdf_output.h"
#include "pdf/title.h"
#include "platform/host_window.h"
#include "platform/pdf_document.h"
#include "platform/priority.h"

namespace tisk {
namespace {

// The output device of one job: a PDF document or the current printer.
class JobOutput : public PageDevice {
  public:
    JobOutput(Session& session, bool pdf) : session_(session), pdf_(pdf) {}

    // Begins the document; its first page is the device's first page.
    void Begin(const JobConfig& job, const std::string& jobName, const std::string& textPath,
               Orientation pdfOrientation) {
        std::string error;
        if (pdf_) {
            settings_ = MakePdfSettings(job, textPath, pdfOrientation);
            settings_.resolution = session_.printers.Resolution();
            first_ = document_.Begin(settings_, &error);
        } else {
            first_ = session_.printers.BeginDocument(Cp1250ToUtf8("Molit - " + jobName), &error);
        }
        if (!first_) throw std::runtime_error(error);
    }

    PageGeometry Geometry() const override {
        if (pdf_)
            return {document_.PageWidth(), document_.PageHeight(), document_.PageWidthMm(),
                    document_.PageHeightMm(), document_.UnitsPerPoint()};
        const Printers& p = session_.printers;
        return {p.PageWidth(), p.PageHeight(), p.PageWidthMm(), p.PageHeightMm()};
    }

    Canvas* NewPage() override {
        if (Canvas* first = std::exchange(first_, nullptr)) return first;
        return pdf_ ? document_.NewPage(settings_.orientation) : session_.printers.NewPage();
    }

    // Ends the document; a failed job's PDF is dropped so no half-written file appears.
    void End(bool failed) {
        std::string error;
        if (pdf_) {
            if (!document_.Printing()) return;
            if (failed) {
                document_.Abort();
                return;
            }
            if (!document_.End(&error)) throw std::runtime_error(error);
            WriteTitleFile(settings_.path, settings_.title, session_.edition);
        } else if (session_.printers.Printing()) {
            if (!session_.printers.EndDocument(&error) && !failed) throw std::runtime_error(error);
        }
    }

  private:
    Session& session_;
    bool pdf_;
    PdfDocument document_;
    PdfSettings settings_;
    Canvas* first_ = nullptr;
};

void PrintJob(Session& session, const QueuedJob& job, Orientation& pdfOrientation) {
    RenderContext& ctx = session.render;
    const bool full = session.edition == Edition::Full;
    ctx.pdf = job.pdf;

    if (full) session.printers.Refresh();
    ReadJobConfig(session, ctx.job, job.name, job.pdf);
    if (job.pdf) {
        if (ctx.job.Orientation == 1) pdfOrientation = Orientation::Portrait;
        if (ctx.job.Orientation == 2) pdfOrientation = Orientation::Landscape;
        if (full && (ctx.job.Orientation == 1 || ctx.job.Orientation == 2))
            session.printers.SetOrientation(pdfOrientation);
    }
    LoadFontSet(session.fontSet, session.programDir, ctx.job.FontSetName);

    const std::string textPath = JobFilePath(session, job.name, ".TXT");
    JobOutput output(session, job.pdf);
    std::exception_ptr failure;
    bool textOpened = false;
    std::ifstream text;
    try {
        output.Begin(ctx.job, job.name, textPath, pdfOrientation);
        JobRenderer renderer(ctx, output);
        text.open(textPath, std::ios::binary);
        textOpened = true;
        std::string line;
        while (text && ReadJobLine(text, line))
            if (renderer.FeedLine(std::move(line)) && session.pumpEvents) session.pumpEvents();
    } catch (...) {
        failure = std::current_exception();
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

    try {
        output.End(failure != nullptr);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    if (!job.pdf) {
        session.printers.SetOrientation(session.savedOrientation);
        QApplication::beep();
        if (job.activateHost) ActivateHostWindow(session.hostWindow, session.edition);
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

void PrintQueuedJobs(Session& session, JobQueue& queue) {
    queue.BeginRun();
    RenderContext& ctx = session.render;
    if (session.edition == Edition::Full) ctx.state.FontCheckPending = true;
    ctx.HeaderHeight = ctx.FooterHeight = 0;
    RaisePriority();
    Orientation pdfOrientation = Orientation::Portrait;
    while (const std::optional<QueuedJob> job = queue.NextJob()) {
        try {
            PrintJob(session, *job, pdfOrientation);
        } catch (const std::exception& e) {
            session.notifier->Show(Notifier::Kind::Error, Utf8ToCp1250(e.what()));
        } catch (...) {
            session.notifier->Show(Notifier::Kind::Error, "Tisk úlohy " + job->name + " selhal.");
        }
    }
    RestorePriority();
    queue.EndRun();
}

}  // namespace tisk
