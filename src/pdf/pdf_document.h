#pragma once

#include <memory>
#include <optional>

#include "canvas/canvas.h"
#include "core/orientation.h"
#include "core/status.h"
#include "fonts/font_resolver.h"
#include "pdf/pdf_settings.h"
#include "pdf/pdf_writer.h"

namespace tisk {

// A page of a document in points: the sheet in an orientation (the content of a landscape page
// turned a quarter counter-clockwise on it, its margins with it) and the area drawn on, inside
// the margins; or A4 without margins when there is no sheet.
struct PdfPageLayout {
    double width = 595, height = 842;
    PdfPageArea area{0, 0, 595, 842};
    int areaWidthMm = 210, areaHeightMm = 297;  // rounded
};
PdfPageLayout PdfPageLayoutFor(const std::optional<PaperSheet>& sheet, Orientation orientation);

// A PDF job: pages drawn through a canvas at the resolution of the settings and written as they
// are drawn, with the document information, protection, compression, viewer settings and links
// of the settings. The pages are A4, or the settings' sheet drawn from the top-left of its
// printable area. The target file appears only when the document is complete and committed.
class PdfDocument {
  public:
    explicit PdfDocument(FontResolver& resolver = FontResolver::Shared());
    ~PdfDocument();

    // Begins the document with its first page, in the orientation of the settings, and returns
    // its canvas.
    Result<Canvas*> Begin(const PdfSettings& settings);
    // A new page in the given orientation; its canvas starts with the origin at (0, 0).
    Canvas* NewPage(Orientation orientation);
    // Finishes and writes the file, which waits under its temporary name; the error names the
    // path.
    Status Finish();
    // Moves the finished file into place.
    Status Commit();
    // Where the finished file waits for its commit (or for a caller who moves it itself).
    const std::string& FinishedPath() const;
    // Finish, then Commit.
    Status End();
    // Drops a document not committed; nothing is left under the target name.
    void Abort();
    bool Printing() const;

    // Size of the area drawn on the current page in device units and in whole millimetres, and
    // the device units per PDF point.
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
