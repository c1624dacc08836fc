/*
 * Works out page sizes and drawing areas in points, and takes one PDF job through a PdfWriter.
 * Begin keeps the settings and opens the writer; its first page and those of NewPage all go
 * through Impl::Page, which lays the page out anew. Finish and Commit are separate steps, so a
 * caller can pick up the finished file in between. Writer errors, a bool and a string, leave here
 * as a Status.
 */
#include "pdf/pdf_document.h"

#include <string>

#include "core/numbers.h"
#include "pdf/pdf_writer.h"

namespace tisk {
namespace {

// A4 in points, upright.
constexpr double kA4Width = 595, kA4Height = 842;

// 72 points to an inch of 25.4 mm: 210 mm gives 595.28, which the page size rounds to 595.
double Points(double mm) {
    return mm * 72 / 25.4;
}

}  // namespace

PdfPageLayout PdfPageLayoutFor(const std::optional<PaperSheet>& sheet, Orientation orientation) {
    const bool landscape = orientation == Orientation::Landscape;
    PdfPageLayout g;
    if (!sheet) {
        g.width = landscape ? kA4Height : kA4Width;
        g.height = landscape ? kA4Width : kA4Height;
        g.area = {0, 0, g.width, g.height};
        g.areaWidthMm = landscape ? 297 : 210;
        g.areaHeightMm = landscape ? 210 : 297;
        return g;
    }
    const PaperSheet& s = *sheet;
    // The sheet in whole points, as a page size of its own in millimetres is kept.
    const double w = Round(Points(s.width)), h = Round(Points(s.height));
    g.width = landscape ? h : w;
    g.height = landscape ? w : h;
    // Turned a quarter counter-clockwise: the sheet's bottom margin on the page's left.
    double left = landscape ? s.bottom : s.left, top = landscape ? s.left : s.top;
    double right = landscape ? s.top : s.right, bottom = landscape ? s.right : s.bottom;
    // The sides as turned, so that each pair of margins is checked against the side it lies along.
    const double widthMm = landscape ? s.height : s.width;
    const double heightMm = landscape ? s.width : s.height;
    // Margins the sheet cannot hold leave it without any.
    if (left < 0 || top < 0 || right < 0 || bottom < 0 || left + right >= widthMm ||
        top + bottom >= heightMm)
        left = top = right = bottom = 0;
    // Left, top, width, height. The margins stay unrounded: 10 mm on both sides of a 595 point
    // page leave 595 - 28.35 - 28.35 = 538.3.
    g.area = {Points(left), Points(top), g.width - Points(left) - Points(right),
              g.height - Points(top) - Points(bottom)};
    g.areaWidthMm = Round(widthMm - left - right);
    g.areaHeightMm = Round(heightMm - top - bottom);
    return g;
}

struct PdfDocument::Impl {
    explicit Impl(FontResolver& resolver) : writer(resolver) {}
    PdfWriter writer;
    PdfSettings settings;
    Orientation orientation = Orientation::Portrait;
    PdfPageLayout geometry;

    // Needs the settings in place, since the sheet comes from them; the orientation may differ
    // from page to page.
    Canvas* Page(Orientation o) {
        orientation = o;
        geometry = PdfPageLayoutFor(settings.sheet, o);
        return writer.NewPage(geometry.width, geometry.height, geometry.area);
    }
};

PdfDocument::PdfDocument(FontResolver& resolver) : impl_(std::make_unique<Impl>(resolver)) {}

PdfDocument::~PdfDocument() = default;

Result<Canvas*> PdfDocument::Begin(const PdfSettings& settings) {
    Impl& d = *impl_;
    d.settings = settings;
    std::string error;
    if (!d.writer.Begin(settings, &error)) return Status::Error(error);
    return d.Page(settings.orientation);
}

// Null when no document is being printed.
Canvas* PdfDocument::NewPage(Orientation orientation) {
    if (!Printing()) return nullptr;
    return impl_->Page(orientation);
}

Status PdfDocument::Finish() {
    std::string error;
    if (!impl_->writer.Finish(&error)) return Status::Error(error);
    return {};
}

// A failed Finish returns its own error and Commit is not tried.
Status PdfDocument::End() {
    if (Status finished = Finish(); !finished) return finished;
    return Commit();
}

const std::string& PdfDocument::FinishedPath() const {
    return impl_->writer.FinishedPath();
}

Status PdfDocument::Commit() {
    std::string error;
    if (!impl_->writer.Commit(&error)) return Status::Error(error);
    return {};
}

void PdfDocument::Abort() {
    impl_->writer.Abort();
}

bool PdfDocument::Printing() const {
    return impl_->writer.Printing();
}

int PdfDocument::PageWidth() const {
    return Printing() ? impl_->writer.PageWidth() : 0;
}

int PdfDocument::PageHeight() const {
    return Printing() ? impl_->writer.PageHeight() : 0;
}

// Unlike PageWidth, not 0 outside a job: it gives the last layout, or 210 before the first page.
int PdfDocument::PageWidthMm() const {
    return impl_->geometry.areaWidthMm;
}

int PdfDocument::PageHeightMm() const {
    return impl_->geometry.areaHeightMm;
}

// Divides by 72.0 to keep the fraction: a resolution of 600 gives 8.33.
double PdfDocument::UnitsPerPoint() const {
    return impl_->settings.resolution / 72.0;
}

}  // namespace tisk
