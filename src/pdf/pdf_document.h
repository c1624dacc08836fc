#pragma once

#include <QPageLayout>
#include <memory>

#include "canvas/canvas.h"
#include "core/orientation.h"
#include "core/status.h"
#include "fonts/font_resolver.h"
#include "pdf/pdf_settings.h"

namespace tisk {

// A PDF job on A4 pages: drawn through a canvas at the resolution of the settings and written as
// it is drawn, with the document information, protection, compression, viewer settings and links
// of the settings. The target file appears only when the document is complete.
class PdfDocument {
  public:
    explicit PdfDocument(FontResolver& resolver = FontResolver::Shared());
    ~PdfDocument();

    // Begins the document with its first A4 page, in the orientation of the settings, and
    // returns its canvas.
    Result<Canvas*> Begin(const PdfSettings& settings);
    // A new page in the given orientation; its canvas starts with the origin at (0, 0).
    Canvas* NewPage(Orientation orientation);
    // Finishes and writes the file; the error names the path.
    Status End();
    // Drops a document begun but not ended; nothing is left under the target name.
    void Abort();
    bool Printing() const;

    // Size of the current page in device units and in whole millimetres, and the device units
    // per PDF point.
    int PageWidth() const;
    int PageHeight() const;
    int PageWidthMm() const;
    int PageHeightMm() const;
    double UnitsPerPoint() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tisk
