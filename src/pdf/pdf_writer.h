#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "fonts/font_resolver.h"
#include "pdf/pdf_canvas.h"
#include "pdf/pdf_settings.h"

namespace tisk {

// The part of a page its canvas covers, in points from the page's top-left corner; the whole
// page when its width or height is not positive.
struct PdfPageArea {
    double left = 0, top = 0, width = 0, height = 0;
};

// A PDF document written page by page as it is drawn, Qt-free: fonts subset with HarfBuzz and
// embedded as CIDFontType2 with Identity-H, W widths and a ToUnicode map; pictures Flate- or
// 1-bit-encoded once; groups as Form XObjects; URI links; document information and viewer
// settings; object and cross-reference streams; Flate (libdeflate, on a worker thread) on or
// off; AES-128 protection with the owner password. The target appears when Commit() succeeds.
class PdfWriter {
  public:
    explicit PdfWriter(FontResolver& resolver = FontResolver::Shared());
    ~PdfWriter();

    // Begins the document with no page yet; false with `error` naming the path. The
    // orientation of the settings is the caller's: each page is given its size.
    bool Begin(const PdfSettings& settings, std::string* error);
    // Ends the current page, if any, and begins one of the given size in points; returns the
    // canvas (the same one for every page; origin back at the top-left of the area, pen, brush
    // and font kept).
    PdfCanvas* NewPage(double widthPoints, double heightPoints, const PdfPageArea& area = {});
    // Finishes and writes the file under its temporary name; false with `error` naming the path
    // when it cannot.
    bool Finish(std::string* error);
    // Moves the finished file into place; false with `error` naming the path.
    bool Commit(std::string* error);
    // Where the finished file waits for its commit.
    const std::string& FinishedPath() const;
    // Finish, then Commit.
    bool End(std::string* error);
    // Drops a document not committed; nothing is left under the target name.
    void Abort();
    bool Printing() const;

    // The area of the current page in device units.
    int PageWidth() const;
    int PageHeight() const;
    double UnitsPerPoint() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tisk
