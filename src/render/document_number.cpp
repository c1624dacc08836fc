#include <cctype>

#include "render/inline_graphics.h"
#include "render/text.h"

namespace tisk {

namespace {

constexpr std::uint8_t kCentralEurope = 238;

// A bracketed document number after the page end took its brackets off: a blank, the number,
// a blank; the number ends in a digit or in a capital letter after "/".
bool IsDocumentNumber(const std::string& text) {
    const std::size_t len = text.size();
    if (len < 3 || len > 16 || text.front() != ' ' || text.back() != ' ') return false;
    const unsigned char last = static_cast<unsigned char>(text[len - 2]);
    if (std::isdigit(last)) return true;
    return last >= 'A' && last <= 'Z' && text[len - 3] == '/';
}

}  // namespace

bool DrawDocumentNumber(RenderContext& ctx, const TiskData& segment) {
    if (!ctx.job.RefinedLayout || !IsDocumentNumber(segment.Text)) return false;
    Canvas& canvas = *ctx.canvas;
    const TSavedFont saved = SaveFont(canvas);
    const int bracketHeight = canvas.TextHeight("[");
    Font& font = canvas.font;
    const int size = font.Size();
    if (ctx.edition == Edition::Full) {
        font.name = "Arial";
        font.style = 0;
        font.charset = kCentralEurope;
    }
    font.SetSize(size >= 9 ? size - 2 : size - 1);

    const std::string& text = segment.Text;
    const int len = static_cast<int>(text.size());
    const std::string inner = text.substr(1, text.size() - 2);
    const int y =
        LineTop(ctx, segment.Line) + ctx.state.TextOffsetY + bracketHeight - canvas.TextHeight("s");
    const int x = (segment.Column + len - 1) * ctx.metrics.CellWidth - canvas.TextWidth(inner);
    canvas.TextOut(x, y, text);
    RestoreFont(ctx, saved);
    return true;
}

}  // namespace tisk
