#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/canvas.h"
#include "pdf/pdf_resources.h"

namespace tisk {

// A link area of a page, in points from the area's top-left corner, to a UTF-8 URL.
struct PdfLink {
    double left, top, right, bottom;
    std::string url;
};

// The canvas of a PdfWriter's pages. Drawing goes into the page's content in the order it comes:
// text as one text object per block of one font, every glyph on the device unit asked for; rules
// that continue one another joined where no pixel changes; pictures stored once per document.
// Where the process has the CPUs, the calls are drawn on a thread of their own while the caller
// goes on; text is measured on the caller's side.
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
    // The writer's side: a page of `widthPt` by `heightPt` begun on the sheet (in page units)
    // with the content's first operators; and ended, its content and links handed to `write`
    // once drawn (on the drawing thread, where there is one).
    friend class PdfWriter;
    struct PageContent {
        std::string content;
        std::vector<PdfLink> links;
    };
    explicit PdfCanvas(PdfResources& doc);
    void BeginPage(const Rect& sheet, std::string_view transform, double widthPt, double heightPt);
    void EndPage(std::function<void(PageContent)> write);
    // Every call so far drawn into the document (they may be drawn on a thread of their own).
    void Settle();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tisk
