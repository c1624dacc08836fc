#pragma once

#include <optional>
#include <string>

#include "canvas/tee_canvas.h"
#include "core/edition.h"
#include "core/status.h"
#include "job/job_renderer.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_page_device.h"
#include "pdf/pdf_settings.h"
#include "print/archive_copy.h"
#include "print/printing_system.h"

namespace tisk {

// A job's pages drawn into a PDF document as the job renderer asks for them, counted; with an
// archived copy, each page drawn into the copy too.
class DocumentPages : public PageDevice {
  public:
    PageGeometry Geometry() const override;
    Canvas* NewPage() override;
    int Pages() const { return pages_; }
    // The copy that gets every page too; set before Begin.
    void ArchiveInto(ArchiveCopy* copy) { copy_ = copy; }
    // The document's settings, the title among them.
    const PdfSettings& Settings() const { return settings_; }

  protected:
    // Begins the document (and the copy); its first page is the device's first page.
    Status BeginDocument(const PdfSettings& settings);

    PdfDocument document_;
    PdfSettings settings_;

  private:
    std::optional<PdfPageDevice> device_;
    ArchiveCopy* copy_ = nullptr;
    std::optional<TeeCanvas> both_;
    int pages_ = 0;
};

// A PDF job's output: the document drawn page by page, then the file and its title file put in
// place together. Nothing appears under either name before the job has succeeded.
class PdfJobOutput : public DocumentPages {
  public:
    Status Begin(const PdfSettings& settings);
    // Writes the PDF and, when `titleFile`, the title file beside it (edition's name). Both are
    // finished under temporary names first; the title file is renamed into place before the
    // PDF, so a host that sees the PDF finds its title, and when the PDF cannot follow, the
    // title file that stood before is put back.
    Status End(bool titleFile, Edition edition);
    // Drops the document; nothing is left of it.
    void Abort();
};

// A printer job's output: the document drawn as a PDF for the current printer into a spool file
// of this process, handed to the printing system when it ends.
class PrinterJobOutput : public DocumentPages {
  public:
    PrinterJobOutput(PrintingSystem& printers, std::string spoolDir);
    ~PrinterJobOutput() override;
    // Begins the document for the current printer; `title` (code page 1250) names it in the
    // printer's queue.
    Status Begin(const std::string& title);
    // Hands the document to the printer: "<queue> job <id>".
    Result<std::string> End();
    // Where it went, once handed over.
    const std::string& Queue() const { return target_.queue; }
    int JobId() const { return jobId_; }
    // Drops the document; nothing reaches the printing system.
    void Abort();

  private:
    PrintingSystem& printers_;
    std::string spoolPath_;
    PrinterTarget target_;
    std::string title_;
    int jobId_ = 0;
};

// The folder of this user's spool files: $XDG_RUNTIME_DIR/tisk, else tisk-<uid> in the
// temporary directory, made private (mode 0700, owned by the user); empty when no such folder
// can be had. Files left there by processes that are gone are removed the first time it is asked.
std::string SpoolDirectory();

}  // namespace tisk
