#include "pdf/pdf_document.h"

#include <string>

#include "pdf/pdf_writer.h"

namespace tisk {
namespace {

// A4 in points, upright.
constexpr double kA4Width = 595, kA4Height = 842;

}  // namespace

struct PdfDocument::Impl {
    explicit Impl(FontResolver& resolver) : writer(resolver) {}
    PdfWriter writer;
    PdfSettings settings;
    Orientation orientation = Orientation::Portrait;

    Canvas* Page(Orientation o) {
        orientation = o;
        const bool landscape = o == Orientation::Landscape;
        return writer.NewPage(landscape ? kA4Height : kA4Width, landscape ? kA4Width : kA4Height);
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

Canvas* PdfDocument::NewPage(Orientation orientation) {
    if (!Printing()) return nullptr;
    return impl_->Page(orientation);
}

Status PdfDocument::End() {
    std::string error;
    if (!impl_->writer.End(&error)) return Status::Error(error);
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

int PdfDocument::PageWidthMm() const {
    return impl_->orientation == Orientation::Landscape ? 297 : 210;
}

int PdfDocument::PageHeightMm() const {
    return impl_->orientation == Orientation::Landscape ? 210 : 297;
}

double PdfDocument::UnitsPerPoint() const {
    return impl_->settings.resolution / 72.0;
}

}  // namespace tisk
