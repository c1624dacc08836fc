#pragma once

#include <QPageLayout>
#include <memory>
#include <string>

#include "canvas/canvas.h"
#include "core/orientation.h"
#include "core/status.h"
#include "pdf/pdf_settings.h"

class QPainter;

namespace tisk {

// The page of a document in an orientation: the sheet with its margins turned with it (the
// content of a landscape page turned a quarter counter-clockwise on the sheet), or A4 without
// margins when there is no sheet.
QPageLayout PageLayoutFor(const std::optional<PaperSheet>& sheet, Orientation orientation);

// A PDF job: pages drawn through a canvas at the reference resolution, then finished (document
// information, protection, compression, viewer settings, links) and moved into place. The target
// file appears only when the document is complete.
class PdfDocument {
  public:
    PdfDocument();
    ~PdfDocument();

    // Begins the document with its first page (A4, or the settings' sheet) and returns its canvas.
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
    // The painter under the page canvas, in the same device units; null when not printing.
    QPainter* Painter() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tisk
