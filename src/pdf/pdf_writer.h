#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "canvas/canvas.h"
#include "fonts/font_resolver.h"
#include "pdf/pdf_settings.h"

namespace tisk {

class PdfWriter;

// The canvas of a PdfWriter's pages. Drawing goes into the page's content as it comes: text as
// one text object per block of one font, every glyph on the device unit asked for; rules that
// continue one another joined where no pixel changes; pictures stored once per document.
class PdfCanvas : public Canvas {
  public:
    ~PdfCanvas() override;

    void Line(int x1, int y1, int x2, int y2) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void RoundRect(int x1, int y1, int x2, int y2, int w, int h) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void Arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye) override;
    void TextOut(int x, int y, std::string_view text) override;
    void TextOutGlyphs(int y, std::string_view text, const std::vector<int>& xs) override;
    int TextWidth(std::string_view text) override;
    int TextHeight(std::string_view text) override;
    int TextAscent() override;
    void DrawPicture(const Rect& target, const PicturePtr& picture) override;
    void DrawPath(const Path& path, FillRule rule) override;
    void PushClip(const Path& path, FillRule rule) override;
    void PopClip() override;
    void SetWindowOrigin(int x, int y) override;
    void AddLink(double left, double top, double right, double bottom,
                 std::string_view url) override;

    // A group is stored once in the document as a form and placed on every page that draws
    // it. When `key` was recorded before, the group is placed and true is returned. Else false,
    // and what the caller draws until EndGroup() is recorded under the key (and placed). Inside
    // a group, BeginGroup() returns false and the drawing joins the group.
    bool BeginGroup(std::string_view key) override;
    void EndGroup() override;

  private:
    friend class PdfWriter;
    struct Impl;
    explicit PdfCanvas(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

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
    friend class PdfCanvas;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tisk
