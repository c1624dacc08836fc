#include "app/job_driver.h"

#include <QApplication>
#include <exception>
#include <fstream>
#include <stdexcept>

#include "core/cp1250.h"
#include "core/files.h"
#include "core/numbers.h"
#include "pdf/pdf_output.h"
#include "pdf/title.h"
#include "platform/host_window.h"
#include "platform/pdf_document.h"
#include "platform/priority.h"
#include "render/metrics.h"
#include "render/page_frame.h"
#include "render/qr.h"
#include "stream/page_buffer.h"
#include "job/render_segment.h"

namespace tisk {

int ComputeLeftIndent(const JobConfig& job, const PageMetrics& m, bool pdf) {
    if (job.CentreMode != 0 && job.TextWidth > 0) {
        const auto d = static_cast<std::int16_t>(job.CharsPerLine - job.TextWidth);
        if (d <= 1) return 0;
        int indent = d / 2;
        if (job.CentreMode == 2 && m.CellWidth > 0 && m.DotsPerMmX > 0 &&
            indent * m.CellWidth / m.DotsPerMmX > 11.0)
            indent = Round(m.DotsPerMmX * 11 / m.CellWidth);
        return indent;
    }
    if (pdf && (job.TextWidth + 1) * m.CellWidth < m.PageWidth)
        return job.TextWidth + 8 <= job.CharsPerLine ? 2 : 1;
    return 0;
}

namespace {

const std::string kPageEnd = "\x1BP1";

// The output device of one job: a PDF document or the current printer.
class JobOutput {
  public:
    JobOutput(Session& session, bool pdf) : session_(session), pdf_(pdf) {}

    Canvas* Begin(const JobConfig& job, const std::string& jobName, const std::string& textPath,
                  Orientation pdfOrientation) {
        RenderContext& ctx = session_.render;
        std::string error;
        Canvas* canvas = nullptr;
        if (pdf_) {
            settings_ = MakePdfSettings(job, textPath, pdfOrientation);
            settings_.resolution = session_.printers.Resolution();
            canvas = document_.Begin(settings_, &error);
            if (!canvas) throw std::runtime_error(error);
            ctx.outputWidth = document_.PageWidth();
            ctx.outputHeight = document_.PageHeight();
            ctx.PageWidthMm = static_cast<std::uint16_t>(document_.PageWidthMm());
            ctx.PageHeightMm = static_cast<std::uint16_t>(document_.PageHeightMm());
            ctx.pdfUnitsPerPoint = document_.UnitsPerPoint();
        } else {
            ctx.outputWidth = session_.printers.PageWidth();
            ctx.outputHeight = session_.printers.PageHeight();
            canvas = session_.printers.BeginDocument(Cp1250ToUtf8("Molit - " + jobName), &error);
            if (!canvas) throw std::runtime_error(error);
        }
        return canvas;
    }

    Canvas* NewPage() {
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
};

void ResetJobState(RenderContext& ctx) {
    RenderState& s = ctx.state;
    s.FixedPitchMm = 0;
    ComputePageMetrics(ctx);
    s.LeftIndent = std::min(ComputeLeftIndent(ctx.job, ctx.metrics, ctx.pdf), 100);
    s.CondensedOn = s.MiniOn = s.SpecialOn = false;
    s.ShadeRow = -100;
    s.TableTopY = -100;
    s.SeparatorY = -100;
    s.FirstTextLine = 0;
    s.FirstTextPending = true;
    s.CustomFontName.clear();
    ctx.PageNumber = 1;
}

// Reads the next line of the job text; lines end with CR LF, LF or CR.
bool ReadLine(std::istream& in, std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = in.get()) != EOF) {
        any = true;
        if (c == '\n') return true;
        if (c == '\r') {
            if (in.peek() == '\n') in.get();
            return true;
        }
        line += static_cast<char>(c);
    }
    return any;
}

void DrawPage(RenderContext& ctx, PageBuffer& page, JobOutput& output) {
    AlignClosingBlock(page, ctx.job.RefinedLayout, ctx.edition);
    ctx.state.FirstSeparatorY = 0;
    if (ctx.PageNumber > 1) {
        ctx.canvas = output.NewPage();
        StartPage(ctx);
    }
    ResetPageDrawing(ctx);
    ctx.state.PrevSegment.reset();
    const auto& segments = page.segments;
    for (std::size_t i = 0; i + 1 < segments.size(); ++i)
        RenderSegment(ctx, segments[i], &segments[i + 1]);
    DrawPageQrCodes(ctx);
    ResetPageBuffer(page);
    ++ctx.PageNumber;
}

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
        ctx.canvas = output.Begin(ctx.job, job.name, textPath, pdfOrientation);
        ComputePageMetrics(ctx);
        StartPage(ctx);
        ResetJobState(ctx);

        PageBuffer page;
        ResetPageBuffer(page);
        const std::string prefix(static_cast<std::size_t>(ctx.state.LeftIndent), ' ');
        text.open(textPath, std::ios::binary);
        textOpened = true;
        std::string line;
        while (text && ReadLine(text, line)) {
            if (!prefix.empty()) line.insert(0, prefix);
            SegmentLine(page, line, ctx.edition);
            if (line.find(kPageEnd) != std::string::npos) {
                DrawPage(ctx, page, output);
                if (session.pumpEvents) session.pumpEvents();
            }
            ++page.pageLineIndex;
        }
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
    ctx.canvas = nullptr;
    if (!job.pdf) {
        session.printers.SetOrientation(session.savedOrientation);
        QApplication::beep();
        if (job.activateHost) ActivateHostWindow(session.hostWindow, session.edition);
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

void PrintQueuedJobs(Session& session, std::vector<QueuedJob>& queue, std::size_t& queueIndex,
                     bool& driverRunning) {
    driverRunning = true;
    RenderContext& ctx = session.render;
    if (session.edition == Edition::Full) ctx.state.FontCheckPending = true;
    ctx.HeaderHeight = ctx.FooterHeight = 0;
    RaisePriority();
    Orientation pdfOrientation = Orientation::Portrait;
    while (queueIndex < queue.size()) {
        const QueuedJob job = queue[queueIndex];  // the queue may grow while the job prints
        try {
            PrintJob(session, job, pdfOrientation);
        } catch (const std::exception& e) {
            session.notifier->Show(Notifier::Kind::Error, Utf8ToCp1250(e.what()));
        } catch (...) {
            session.notifier->Show(Notifier::Kind::Error, "Tisk úlohy " + job.name + " selhal.");
        }
        ++queueIndex;
    }
    RestorePriority();
    driverRunning = false;
}

}  // namespace tisk
