#include "render/qr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "core/cp1250.h"
#include "core/files.h"
#include "core/numbers.h"
#include "core/record.h"
#include "core/text.h"
#include "render/inline_graphics.h"
#include "render/metrics.h"
#include "render/symbols.h"

namespace tisk {

namespace {

constexpr std::uint32_t kDark = 0xFF000000u;
constexpr std::uint32_t kLight = 0xFFFFFFFFu;
// The symbol is rendered once a module size is settled; this bounds the search for it.
constexpr int kMaxFitSteps = 40;
// A symbol's side in pixels beyond any page's size: it is not drawn.
constexpr long long kMaxSymbolSide = 4096;

}  // namespace

namespace {

// The symbol of `text` as a picture of `size` pixels a module, with the identity that the same
// symbol always gets, so that a document can embed it once.
PicturePtr SymbolPicture(const QrMatrix& matrix, const std::string& text, int margin, int size,
                         int level) {
    const long long side = (static_cast<long long>(matrix.size) + 2LL * margin) * size;
    if (side <= 0 || side > kMaxSymbolSide) return nullptr;
    auto picture = std::make_shared<Picture>();
    picture->width = picture->height = static_cast<int>(side);
    const auto w = static_cast<std::size_t>(side);
    const auto modulePixels = static_cast<std::size_t>(size);
    const auto marginPixels = static_cast<std::size_t>(margin) * modulePixels;
    picture->argb.reserve(w * w);
    // Each row of modules as one pixel row, laid down `size` times.
    std::vector<std::uint32_t> row(w, kLight);
    picture->argb.insert(picture->argb.end(), marginPixels * w, kLight);
    for (int my = 0; my < matrix.size; ++my) {
        for (int mx = 0; mx < matrix.size; ++mx)
            std::fill_n(
                row.begin() + static_cast<std::ptrdiff_t>(marginPixels + mx * modulePixels),
                modulePixels,
                matrix.dark[static_cast<std::size_t>(my) * matrix.size + mx] ? kDark : kLight);
        for (std::size_t y = 0; y < modulePixels; ++y)
            picture->argb.insert(picture->argb.end(), row.begin(), row.end());
    }
    picture->argb.insert(picture->argb.end(), marginPixels * w, kLight);
    const std::string key = text + '\0' + std::to_string(margin) + ' ' + std::to_string(size) +
                            ' ' + std::to_string(level);
    picture->id = std::hash<std::string>{}(key) | (1ULL << 63);
    return picture;
}

// The module size that brings the symbol's height near `target`: starting at 24 pixels a module,
// a symbol more than 5 % off is resized to the nearest whole size, unless that would not move
// it any closer.
int FitModuleSize(int modules, int target) {
    // With 21 modules and target 224 the first height is 504, so size becomes Round(10.67) = 11;
    // the height 231 is then within 5 % and the loop ends. With 177 modules and target 264 size
    // drops to 1, and the height 177 is kept since the next size would again be 1.
    int size = 24;
    for (int step = 0; step < kMaxFitSteps; ++step) {
        const int height = modules * size;
        const int next = std::max(1, Round(static_cast<double>(target) / modules));
        if (height > Round(target * 1.05)) {
            if (next >= size) break;
        } else if (height < Round(target * 0.95)) {
            if (next <= size) break;
        } else {
            break;
        }
        size = next;
    }
    return size;
}

void DrawCaption(RenderContext& ctx, const QrRecord& q, int x, int y, int w, int h) {
    Canvas& c = *ctx.canvas;
    KeptCanvasStyle kept(ctx);
    c.font.color = Hex(0x262626);
    c.font.height = Round(c.font.height / 1.5);
    c.font.style = 0;
    c.font.charset = 238;
    c.font.escapement = 0;
    // The sign of the height is dropped so that the offsets below are distances whichever sign the
    // font uses.
    const int f = std::abs(c.font.height);
    const int tw = c.TextWidth(q.caption);
    // A caption wider than the symbol overhangs it equally on both sides.
    const int centred = Round(x + w / 2.0 - tw / 2.0);
    switch (q.captionStyle) {
        case QrCaptionStyle::AlongLeftSide:
            c.font.color = Hex(0x606060);
            DrawRotatedText(c, x - f - Round(f / 1.82), y + h - Round(h / 100.0), q.caption, 90);
            break;
        case QrCaptionStyle::Above:
            c.TextOut(centred, y - f - Round(f / 1.82), q.caption);
            break;
        default:
            c.TextOut(centred, y + h + Round(f / 3.3), q.caption);
            break;
    }
}

void DrawQrRecord(RenderContext& ctx, const QrRecord& q, const std::optional<QrMatrix>& matrix) {
    const PageMetrics& m = ctx.metrics;
    // A text the symbol cannot hold is left out; the page prints without it.
    if (!matrix) return;

    int x = (q.column + ctx.state.LeftIndent) * m.CellWidth;
    int y = LineTop(ctx, q.line);
    int a = q.lines * m.LineHeight + m.HalfLine;
    bool caption = !q.caption.empty() && q.captionStyle != QrCaptionStyle::None;
    if (a < m.DotsPerMmX * 20 && q.captionStyle != QrCaptionStyle::AlongLeftSide) {
        caption = false;
        a += m.HalfLine;
    }
    const int target = std::min(a, Round(m.DotsPerMmX * 28));

    // One pixel a module, drawn as large as the module size asks: every device enlarges a
    // black-and-white picture without smoothing.
    const PicturePtr picture = SymbolPicture(*matrix, q.text, 0, 1, kListSymbolLevel);
    if (!picture) return;
    const long long side =
        static_cast<long long>(picture->width) * FitModuleSize(matrix->size, target);
    // Beyond this the symbol would be far larger than any page.
    if (side > kMaxSymbolSide) return;
    const int w = static_cast<int>(side), h = w;

    if (q.placement == 0 || q.placement == 3 || q.placement == 4) {
        // Centred in the area of height a that ends at the top of the reference line.
        y = y - Round(a / 2.0) - Round(h / 2.0);
    } else {
        y -= m.HalfLine / 2;
    }
    if (q.placement == 4) {
        x = Round(q.column * m.CellWidth / 2.0) + ctx.state.LeftIndent * m.CellWidth -
            Round(w / 2.0);
        y += h;
    } else if (q.placement == 0 || q.placement == 1) {
        x = x - w - m.HalfCell / 2;
    } else {
        x += m.HalfCell;
    }
    ctx.canvas->DrawPicture(Rect{x, y, x + w, y + h}, picture);
    if (caption) DrawCaption(ctx, q, x, y, w, h);
}

}  // namespace

PicturePtr MakeQrBitmap(const std::string& text, int margin, int size, int level) {
    if (size < 1 || margin < 0 || margin > 100) return nullptr;
    const std::optional<QrMatrix> matrix = EncodeQr(text, level);
    return matrix ? SymbolPicture(*matrix, text, margin, size, level) : nullptr;
}

void DrawPageQrCodes(RenderContext& ctx) {
    if (ctx.edition == Edition::Classic || ctx.job.QrFileName.empty()) return;
    const std::string name = Cp1250ToUtf8(ctx.job.QrFileName) + ".QR";
    if (!IsPlainFileName(name)) return;
    // Read once a job.
    if (!ctx.qrList)
        ctx.qrList =
            std::make_shared<QrList>(ReadFileBytes(ResolveInDir(ctx.workDir, name), kMaxQrListBytes)
                                         .value_or(std::string()));
    for (const QrList::Code& code : ctx.qrList->Codes(ctx.PageNumber))
        DrawQrRecord(ctx, code.record, code.symbol);
    // The next page's symbols are encoded while its text is drawn.
    ctx.qrList->EncodeAhead(ctx.PageNumber + 1);
}

void DrawRotatedText(Canvas& canvas, int x, int y, const std::string& text, int angle) {
    const Font previous = canvas.font;
    Font rotated;
    rotated.name = previous.name;
    rotated.height = previous.height;
    rotated.pixelsPerInch = previous.pixelsPerInch;
    // Measured while the previous font is still on the canvas, so it has to come before the switch
    // to the rotated one.
    rotated.averageWidth = canvas.TextWidth("A");
    // Escapement is in tenths of a degree: 90 degrees becomes 900.
    rotated.escapement = angle * 10;
    rotated.style = previous.style;
    rotated.charset = 1;  // the default character set
    rotated.color = previous.color;
    canvas.font = rotated;
    canvas.TextOut(x, y, text);
    canvas.font = previous;
}

}  // namespace tisk
