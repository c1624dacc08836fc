#include "platform/qt_canvas.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRawFont>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/cp1250.h"
#include "core/numbers.h"
#include "platform/fonts.h"

namespace tisk {

QColor ToQColor(Color c) {
    const auto rgb = static_cast<std::uint32_t>(ResolveColor(c));
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF));
}

namespace {

// The parts of a canvas font that decide the glyphs and their metrics.
struct FontKey {
    std::string name;
    int height;
    std::uint8_t style;
    int escapement;
    int averageWidth;
    auto operator<=>(const FontKey&) const = default;
};

FontKey KeyOf(const Font& f) {
    return {f.name, f.height, f.style, f.escapement, f.averageWidth};
}

// A canvas font resolved once: every code page 1250 byte mapped to its glyph and its advance in
// whole device units. Advances come from the unhinted design metrics, so text measures the same
// on the screen, an image, a printer and a PDF page; like the platform's text output, a string
// is laid out glyph by glyph without kerning, and its width is the sum of its advances.
struct ResolvedFont {
    QRawFont raw;
    QRawFont fallback;  // for letters the face lacks
    std::array<quint32, 256> glyph{};
    std::array<bool, 256> inFallback{};
    std::array<int, 256> advance{};
    // Each glyph's outline box from its reference point on the base line; empty for blanks.
    std::array<QRectF, 256> ink{};
    int ascent = 0;
    int descent = 0;
    double stretch = 1.0;  // horizontal scale asked for by an average character width
    double angle = 0.0;    // degrees, counter-clockwise
    bool underline = false;
    bool strikeOut = false;
};

QRawFont RawFont(const QString& family, bool bold, bool italic, double pixelSize) {
    QFont q(family);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setStyleStrategy(QFont::NoFontMerging);
    q.setWeight(bold ? QFont::Bold : QFont::Normal);
    q.setItalic(italic);
    q.setPixelSize(100);
    QRawFont raw = QRawFont::fromFont(q);
    raw.setPixelSize(pixelSize);
    return raw;
}

quint32 GlyphOf(const QRawFont& raw, char32_t u) {
    const QChar c[2] = {QChar::highSurrogate(u), QChar::lowSurrogate(u)};
    QList<quint32> g = QChar::requiresSurrogates(u)
                           ? raw.glyphIndexesForString(QString(c, 2))
                           : raw.glyphIndexesForString(QString(QChar(static_cast<char16_t>(u))));
    return g.isEmpty() ? 0 : g.front();
}

double Advance(const QRawFont& raw, quint32 glyph) {
    const QList<QPointF> a =
        raw.advancesForGlyphIndexes(QList<quint32>{glyph}, QRawFont::UseDesignMetrics);
    return a.isEmpty() ? 0.0 : a.front().x();
}

// 300 points at 1200 dpi: beyond any page, and within what the font engine renders.
constexpr int kMaxEm = 5000;

std::unique_ptr<ResolvedFont> Resolve(const Font& font, int resolution) {
    auto r = std::make_unique<ResolvedFont>();
    const FontFace face = ResolveFace(font.name);
    const QString family = QString::fromStdString(face.family);
    const bool bold = (font.style & kBold) || face.bold;
    const bool italic = font.style & kItalic;
    r->underline = font.style & kUnderline;
    r->strikeOut = font.style & kStrikeOut;
    r->angle = font.escapement / 10.0;

    // Negative heights give the character (em) height, positive ones the cell height, 0 the
    // device's default of 12 points.
    QRawFont probe = RawFont(family, bold, italic, 1000.0);
    double em = -static_cast<double>(font.height);
    if (font.height == 0)
        em = MulDiv(12, resolution, 72);
    else if (font.height > 0) {
        const double cell = probe.ascent() + probe.descent();
        em = cell > 0 ? font.height * 1000.0 / cell : font.height;
    }
    em = std::clamp(Round(std::min(em, 1e6)), 1, kMaxEm);
    r->raw = probe;
    r->raw.setPixelSize(em);
    r->ascent = Round(r->raw.ascent());
    r->descent = Round(r->raw.descent());

    const QString fallbackFamily = QString::fromStdString(ResolveFamily("Arial"));
    if (fallbackFamily != family) r->fallback = RawFont(fallbackFamily, bold, italic, em);

    std::array<double, 256> design{};
    for (int b = 0; b < 256; ++b) {
        const char32_t u = Cp1250ToUnicode(static_cast<unsigned char>(b));
        quint32 g = GlyphOf(r->raw, u);
        if (g == 0 && u >= 0x20 && r->fallback.isValid()) {
            const quint32 f = GlyphOf(r->fallback, u);
            if (f != 0) {
                g = f;
                r->inFallback[b] = true;
            }
        }
        r->glyph[b] = g;
        design[b] = Advance(r->inFallback[b] ? r->fallback : r->raw, g);
        r->ink[b] = (r->inFallback[b] ? r->fallback : r->raw).boundingRect(g);
    }

    if (font.averageWidth > 0) {
        // The average character width of the face, weighted by letter frequency as the font
        // tables defined it; the platform scales a font so that this becomes the asked width.
        static constexpr std::pair<char, int> kWeights[] = {
            {'a', 64}, {'b', 14}, {'c', 27}, {'d', 35}, {'e', 100}, {'f', 20}, {'g', 14},
            {'h', 42}, {'i', 63}, {'j', 3},  {'k', 6},  {'l', 35},  {'m', 20}, {'n', 56},
            {'o', 56}, {'p', 17}, {'q', 4},  {'r', 49}, {'s', 56},  {'t', 71}, {'u', 31},
            {'v', 10}, {'w', 18}, {'x', 3},  {'y', 18}, {'z', 2},   {' ', 166}};
        double sum = 0;
        for (auto [ch, weight] : kWeights) sum += design[static_cast<unsigned char>(ch)] * weight;
        const double natural = sum / 1000.0;
        if (natural > 0) r->stretch = std::clamp(font.averageWidth / natural, 0.01, 10.0);
    }
    for (int b = 0; b < 256; ++b) r->advance[b] = Round(design[b] * r->stretch);
    return r;
}

// Decoded pictures shared by every canvas while the picture lives, so a PDF embeds each one once
// and a picture drawn on many pages is converted once.
struct CachedImage {
    std::weak_ptr<const Picture> owner;
    QImage image;
};
std::unordered_map<std::uint64_t, CachedImage>& ImageCache() {
    static std::unordered_map<std::uint64_t, CachedImage> cache;
    return cache;
}

// The side of the square blocks of one colour that make up the whole image, or 1.
int BlockSize(const QImage& img) {
    const auto pixel = [&img](int x, int y) { return img.pixel(x, y) & 0xFFFFFF; };
    int block = std::gcd(img.width(), img.height());
    for (int x = 1; x < img.width() && block > 1; ++x)
        if (pixel(x, 0) != pixel(x - 1, 0)) block = std::gcd(block, x);
    for (int y = 1; y < img.height() && block > 1; ++y)
        if (pixel(0, y) != pixel(0, y - 1)) block = std::gcd(block, y);
    if (block <= 1) return 1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (pixel(x, y) != pixel(x - x % block, y - y % block)) return 1;
    return block;
}

QImage ToQImage(const Picture& p) {
    if (p.width <= 0 || p.height <= 0 ||
        p.argb.size() < static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height))
        return {};
    const bool alpha = p.hasAlpha || p.transparent;
    QImage img(p.width, p.height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const std::uint32_t key = p.transparentColor & 0xFFFFFF;
    for (int y = 0; y < p.height; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
        const std::uint32_t* src = p.argb.data() + static_cast<std::size_t>(y) * p.width;
        for (int x = 0; x < p.width; ++x) {
            std::uint32_t px = src[x];
            if (!p.hasAlpha) px |= 0xFF000000u;
            if (p.transparent && (px & 0xFFFFFF) == key) px = 0;
            line[x] = px;
        }
    }
    // A picture of pure black and white (a QR symbol) is kept as a bitmap, so its modules stay
    // exact, and at one pixel a block when it is made of square blocks.
    if (!alpha && std::all_of(p.argb.begin(), p.argb.end(), [](std::uint32_t px) {
            return (px & 0xFFFFFF) == 0 || (px & 0xFFFFFF) == 0xFFFFFF;
        })) {
        const int block = BlockSize(img);
        if (block > 1) img = img.scaled(p.width / block, p.height / block);
        return img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    }
    return img;
}

QImage ImageOf(const PicturePtr& picture) {
    if (picture->id == 0) return ToQImage(*picture);
    auto& cache = ImageCache();
    auto it = cache.find(picture->id);
    if (it != cache.end() && it->second.owner.lock() == picture) return it->second.image;
    std::erase_if(cache, [](const auto& entry) { return entry.second.owner.expired(); });
    QImage img = ToQImage(*picture);
    cache[picture->id] = {picture, img};
    return img;
}

// The box of a shape: the outline runs through the pixels from (x1, y1) to (x2 - 1, y2 - 1);
// without an outline the inside alone is one pixel smaller, as on the platform.
QRectF ShapeBox(int x1, int y1, int x2, int y2, const Pen& pen, double centre) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (pen.style == PenStyle::Clear) return QRectF(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
    return QRectF(x1 + centre, y1 + centre, x2 - x1 - 1, y2 - y1 - 1);
}

}  // namespace

struct QtCanvas::Impl {
    QPainter* painter;
    int resolution;
    QTransform base;
    int originX = 0, originY = 0;
    std::vector<Link> links;

    std::map<FontKey, std::unique_ptr<ResolvedFont>> fonts;
    FontKey lastKey;
    const ResolvedFont* last = nullptr;

    // Table rules come cell by cell and bar codes module by module; in a PDF every call would be
    // a path of its own. Horizontal and vertical lines are held back, a line that continues a
    // held one with the same pen is joined to it, and a filled box continued by the next box on
    // the same rows likewise; all is drawn as soon as anything else is, so the stacking order
    // stays. A few lines are held at once, for double rules drawn cell by cell; a line joins an
    // earlier one only clear of every line held after it. Only runs whose union has exactly the
    // pixels of the parts are joined. Whoever moves the device to a new page first takes the
    // page's links, which draws what is held.
    struct PendingLine {
        Pen pen;
        bool horizontal;
        int at;      // y of a horizontal line, x of a vertical one
        int lo, hi;  // extent along the line, lo < hi
    };
    struct PendingBox {
        Pen pen;
        Brush brush;
        Rect r;  // normalised
    };
    static constexpr std::size_t kHeldLines = 4;
    std::vector<PendingLine> pendingLines;  // in drawing order
    std::optional<PendingBox> pendingBox;

    // Words come one call each, and in a PDF each call is a text block with the whole drawing
    // state. Words in one font, colour and background are held back and drawn as one run per
    // face: the opaque boxes first, then the glyphs. A word joins only where that gives the
    // pixels of separate calls: its box clear of the glyphs held, as those are drawn after it,
    // and its glyphs clear of the glyphs held, as a run drawn as one outline merges overlaps.
    struct TextRun {
        const ResolvedFont* font = nullptr;
        QColor color;
        bool opaque = false;
        QColor background;
        QList<quint32> main, other;
        QList<QPointF> mainPos, otherPos;
        QList<QRectF> boxes;  // opaque backgrounds
    };
    static constexpr std::size_t kHeldWords = 256;
    std::optional<TextRun> pendingText;
    std::vector<QRectF> heldInk;  // of each word held, with a margin for smoothing

    const ResolvedFont& FontFor(const Font& font) {
        FontKey key = KeyOf(font);
        if (last && key == lastKey) return *last;
        auto it = fonts.find(key);
        if (it == fonts.end()) it = fonts.emplace(key, Resolve(font, resolution)).first;
        lastKey = std::move(key);
        last = it->second.get();
        return *last;
    }

    // The pen as the platform draws it: width 0 is one unit; dotted only at one unit, wider
    // dotted pens draw solid. Dots are about a quarter millimetre, on and off, at any resolution.
    QPen ToQPen(const Pen& pen) const {
        if (pen.style == PenStyle::Clear) return QPen(Qt::NoPen);
        const int width = std::max(1, pen.width);
        QPen q(ToQColor(pen.color), width);
        if (width == 1) {
            q.setCapStyle(Qt::FlatCap);
            q.setJoinStyle(Qt::MiterJoin);
        } else {
            q.setCapStyle(Qt::RoundCap);
            q.setJoinStyle(Qt::RoundJoin);
        }
        if (pen.style == PenStyle::Dot && width == 1) {
            const double dot = std::max(1, resolution / 100);
            q.setDashPattern({dot, dot});
        }
        return q;
    }

    // Device pixels are unit squares: a pen of odd width is centred on the pixel's middle.
    static double Centre(const Pen& pen) { return std::max(1, pen.width) % 2 ? 0.5 : 0.0; }

    void Apply(const Pen& pen, const Brush& brush) {
        painter->setPen(ToQPen(pen));
        painter->setBrush(brush.style == BrushStyle::Solid ? QBrush(ToQColor(brush.color))
                                                           : QBrush(Qt::NoBrush));
    }

    void DrawLine(const Pen& pen, int x1, int y1, int x2, int y2) {
        painter->setPen(ToQPen(pen));
        const double o = Centre(pen);
        // A horizontal or vertical line covers the pixels from its start up to, not including,
        // its end, as the platform's line drawing does.
        if (y1 == y2)
            painter->drawLine(QPointF(x1, y1 + o), QPointF(x2, y2 + o));
        else if (x1 == x2)
            painter->drawLine(QPointF(x1 + o, y1), QPointF(x2 + o, y2));
        else
            painter->drawLine(QPointF(x1 + o, y1 + o), QPointF(x2 + o, y2 + o));
    }

    void DrawRectangle(const Pen& pen, const Brush& brush, int x1, int y1, int x2, int y2) {
        const QRectF box = ShapeBox(x1, y1, x2, y2, pen, Centre(pen));
        const QPen q = ToQPen(pen);
        if (q.style() != Qt::SolidLine) {
            Apply(pen, brush);
            painter->drawRect(box);
            return;
        }
        // A solid outline is filled as a frame, so its corners and edges cover whole pixels on
        // every device; in the brush's own colour frame and inside are one box.
        const double half = q.widthF() / 2;
        const QRectF outer = box.adjusted(-half, -half, half, half);
        const QRectF inner = box.adjusted(half, half, -half, -half);
        const bool solid = brush.style == BrushStyle::Solid;
        if (solid && ToQColor(brush.color) == q.color()) {
            painter->fillRect(outer, q.color());
            return;
        }
        if (solid && inner.isValid()) painter->fillRect(inner, ToQColor(brush.color));
        QPainterPath frame;
        frame.setFillRule(Qt::OddEvenFill);
        frame.addRect(outer);
        if (inner.isValid()) frame.addRect(inner);
        painter->fillPath(frame, q.color());
    }

    // Draws what is held back.
    void Flush() {
        for (const PendingLine& l : std::exchange(pendingLines, {})) DrawHeld(l);
        if (pendingBox) {
            const PendingBox b = *std::exchange(pendingBox, std::nullopt);
            DrawRectangle(b.pen, b.brush, b.r.left, b.r.top, b.r.right, b.r.bottom);
        }
        if (pendingText) {
            DrawRun(*pendingText);
            pendingText.reset();
            heldInk.clear();
        }
    }

    // Holds back a horizontal or vertical line, joined to a held one that it continues; false
    // when the line is to be drawn as it is.
    bool HoldLine(const Pen& pen, int x1, int y1, int x2, int y2) {
        if (ToQPen(pen).style() != Qt::SolidLine || (x1 == x2) == (y1 == y2)) return false;
        if (pendingText) Flush();
        const bool horizontal = y1 == y2;
        const PendingLine next{pen, horizontal, horizontal ? y1 : x1,
                               horizontal ? std::min(x1, x2) : std::min(y1, y2),
                               horizontal ? std::max(x1, x2) : std::max(y1, y2)};
        for (std::size_t k = pendingLines.size(); k-- > 0;) {
            PendingLine& held = pendingLines[k];
            if (!Continues(held, next)) continue;
            // Lines held after this one are drawn above it: the new part must not reach them.
            const Rect reach = Reach(next);
            if (std::any_of(pendingLines.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                            pendingLines.end(),
                            [&](const PendingLine& l) { return Overlap(Reach(l), reach); }))
                break;
            held.lo = std::min(held.lo, next.lo);
            held.hi = std::max(held.hi, next.hi);
            return true;
        }
        if (pendingBox) Flush();
        if (pendingLines.size() == kHeldLines) {
            DrawHeld(pendingLines.front());
            pendingLines.erase(pendingLines.begin());
        }
        pendingLines.push_back(next);
        return true;
    }

    void DrawHeld(const PendingLine& l) {
        if (l.horizontal)
            DrawLine(l.pen, l.lo, l.at, l.hi, l.at);
        else
            DrawLine(l.pen, l.at, l.lo, l.at, l.hi);
    }

    // Whether `next` continues `held` so that the two make one line of the same pixels.
    static bool Continues(const PendingLine& held, const PendingLine& next) {
        if (held.pen != next.pen || held.horizontal != next.horizontal || held.at != next.at ||
            next.lo > held.hi || next.hi < held.lo)
            return false;
        // A wider pen has round caps whose edge pixels are partly covered; two lines give the
        // pixels of one only where each cap lies inside the other line's full width.
        const int w = std::max(1, next.pen.width);
        return w == 1 || (std::abs(next.lo - held.lo) >= w && std::abs(next.hi - held.hi) >= w);
    }

    // The pixels a line may touch, with a margin for caps and smoothing.
    static Rect Reach(const PendingLine& l) {
        const int e = std::max(1, l.pen.width) / 2 + 2;
        const Rect along{l.lo - e, l.at - e, l.hi + e, l.at + e};
        return l.horizontal ? along : Rect{along.top, along.left, along.bottom, along.right};
    }

    static bool Overlap(const Rect& a, const Rect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    }

    // Holds back a box filled in one colour, joined to the one held back when it has the same
    // rows and its pixels meet or overlap that one's; false when it is to be drawn as it is.
    bool HoldRectangle(const Pen& pen, const Brush& brush, int x1, int y1, int x2, int y2) {
        if (brush.style != BrushStyle::Solid) return false;
        if (pendingText) Flush();
        const Rect r{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
        // The filled pixels run from left + from up to right + to, and likewise downwards.
        int from = 0, to = -1;
        if (pen.style != PenStyle::Clear) {
            const QPen q = ToQPen(pen);
            if (q.style() != Qt::SolidLine || q.color() != ToQColor(brush.color)) return false;
            // The outline's outer edge: half the pen's width out from its centre line.
            const int w = std::max(1, pen.width);
            from = -(w / 2);
            to = (w - 1) / 2;
        }
        if (r.right + to <= r.left + from || r.bottom + to <= r.top + from) return false;
        if (pendingBox) {
            PendingBox& held = *pendingBox;
            if (held.pen == pen && held.brush == brush && held.r.top == r.top &&
                held.r.bottom == r.bottom && r.left + from <= held.r.right + to &&
                r.right + to >= held.r.left + from) {
                held.r.left = std::min(held.r.left, r.left);
                held.r.right = std::max(held.r.right, r.right);
                return true;
            }
        }
        Flush();
        pendingBox = PendingBox{pen, brush, r};
        return true;
    }

    void ApplyOrigin() {
        painter->setTransform(QTransform::fromTranslate(-originX, -originY) * base);
    }

    // One run of glyphs with its top line at y: glyph i of `text` at xs[i], in run coordinates
    // from (x0, y0) with the horizontal scale sx. With an opaque background the run's extent,
    // from its leftmost to its rightmost cell edge, is filled first, as one box.
    static TextRun MakeRun(const ResolvedFont& f, const Font& font, const Brush& brush, int y,
                           std::string_view text, const int* xs, std::size_t n, double x0,
                           double y0, double sx) {
        TextRun run;
        run.font = &f;
        run.color = ToQColor(font.color);
        run.opaque = brush.style == BrushStyle::Solid;
        run.background = ToQColor(brush.color);
        if (run.opaque) {
            double left = xs[0], right = xs[0];
            for (std::size_t i = 0; i < n; ++i) {
                const auto b = static_cast<unsigned char>(text[i]);
                left = std::min<double>(left, xs[i]);
                right = std::max<double>(right, static_cast<double>(xs[i]) + f.advance[b]);
            }
            run.boxes.append(
                QRectF((left - x0) / sx, y - y0, (right - left) / sx, f.ascent + f.descent));
        }
        run.main.reserve(static_cast<qsizetype>(n));
        run.mainPos.reserve(static_cast<qsizetype>(n));
        for (std::size_t i = 0; i < n; ++i) {
            const auto b = static_cast<unsigned char>(text[i]);
            const QPointF pos((xs[i] - x0) / sx, y - y0 + f.ascent);
            (f.inFallback[b] ? run.other : run.main).append(f.glyph[b]);
            (f.inFallback[b] ? run.otherPos : run.mainPos).append(pos);
        }
        return run;
    }

    void DrawRun(const TextRun& r) {
        if (r.opaque) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(r.background);
            painter->drawRects(r.boxes.data(), static_cast<int>(r.boxes.size()));
        }
        painter->setPen(r.color);
        auto draw = [&](const QRawFont& raw, const QList<quint32>& glyphs,
                        const QList<QPointF>& positions) {
            if (glyphs.isEmpty()) return;
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            run.setUnderline(r.font->underline);
            run.setStrikeOut(r.font->strikeOut);
            painter->drawGlyphRun(QPointF(0, 0), run);
        };
        draw(r.font->raw, r.main, r.mainPos);
        draw(r.font->fallback, r.other, r.otherPos);
    }

    // The box the glyphs of a word may ink, with a margin for smoothing.
    static QRectF InkOf(const ResolvedFont& f, int y, std::string_view text, const int* xs,
                        std::size_t n) {
        QRectF ink;
        for (std::size_t i = 0; i < n; ++i) {
            const QRectF& g = f.ink[static_cast<unsigned char>(text[i])];
            if (!g.isEmpty()) ink |= g.translated(xs[i], y + f.ascent);
        }
        const double margin = std::max(2, (f.ascent + f.descent) / 32);
        return ink.isEmpty() ? ink : ink.adjusted(-margin, -margin, margin, margin);
    }

    // Holds back a word of glyphs, joined to the words held when it may be.
    void HoldGlyphs(const ResolvedFont& f, const Font& font, const Brush& brush, int y,
                    std::string_view text, const int* xs, std::size_t n) {
        TextRun run = MakeRun(f, font, brush, y, text, xs, n, 0.0, 0.0, 1.0);
        const QRectF ink = InkOf(f, y, text, xs, n);
        auto clear = [this](const QRectF& r) {
            return std::none_of(heldInk.begin(), heldInk.end(),
                                [&r](const QRectF& held) { return held.intersects(r); });
        };
        const TextRun* held = pendingText ? &*pendingText : nullptr;
        if (!held || held->font != run.font || held->color != run.color ||
            held->opaque != run.opaque || (run.opaque && held->background != run.background) ||
            heldInk.size() == kHeldWords || !clear(ink) || (run.opaque && !clear(run.boxes[0]))) {
            Flush();
            pendingText = std::move(run);
        } else {
            pendingText->main += run.main;
            pendingText->mainPos += run.mainPos;
            pendingText->other += run.other;
            pendingText->otherPos += run.otherPos;
            pendingText->boxes += run.boxes;
        }
        if (!ink.isEmpty()) heldInk.push_back(ink);
    }

    // Glyphs of a word with its top line at y. A rotated font turns the word around its first
    // glyph's reference point (xs[0], y); plain words are held back.
    void DrawGlyphs(const ResolvedFont& f, const Font& font, const Brush& brush, int y,
                    std::string_view text, const int* xs, std::size_t n) {
        if (n == 0) return;
        const bool transformed = f.angle != 0.0 || f.stretch != 1.0;
        // Underlines run across a whole run, also between its words.
        if (!transformed && !f.underline && !f.strikeOut) {
            HoldGlyphs(f, font, brush, y, text, xs, n);
            return;
        }
        Flush();
        const double x0 = transformed ? xs[0] : 0.0;
        const double y0 = transformed ? y : 0.0;
        if (transformed) {
            painter->save();
            painter->translate(x0, y0);
            if (f.angle != 0.0) painter->rotate(-f.angle);
            if (f.stretch != 1.0) painter->scale(f.stretch, 1.0);
        }
        DrawRun(MakeRun(f, font, brush, y, text, xs, n, x0, y0, f.stretch));
        if (transformed) painter->restore();
    }
};

QtCanvas::QtCanvas(QPainter* painter, int resolution) : impl_(new Impl{painter, resolution, {}}) {
    impl_->base = painter->transform();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const int points = font.Size();
    font.pixelsPerInch = resolution;
    font.SetSize(points);
}

QtCanvas::~QtCanvas() {
    if (impl_->painter->isActive()) impl_->Flush();
    delete impl_;
}

void QtCanvas::Line(int x1, int y1, int x2, int y2) {
    if (pen.style == PenStyle::Clear || impl_->HoldLine(pen, x1, y1, x2, y2)) return;
    impl_->Flush();
    impl_->DrawLine(pen, x1, y1, x2, y2);
}

void QtCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (impl_->HoldRectangle(pen, brush, x1, y1, x2, y2)) return;
    impl_->Flush();
    impl_->DrawRectangle(pen, brush, x1, y1, x2, y2);
}

void QtCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
    impl_->Flush();
    impl_->Apply(pen, brush);
    const QRectF box = ShapeBox(x1, y1, x2, y2, pen, Impl::Centre(pen));
    const double rx = std::min(std::abs(w) / 2.0, box.width() / 2);
    const double ry = std::min(std::abs(h) / 2.0, box.height() / 2);
    impl_->painter->drawRoundedRect(box, rx, ry, Qt::AbsoluteSize);
}

void QtCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    impl_->Flush();
    impl_->Apply(pen, brush);
    impl_->painter->drawEllipse(ShapeBox(x1, y1, x2, y2, pen, Impl::Centre(pen)));
}

void QtCanvas::Arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye) {
    impl_->Flush();
    if (pen.style == PenStyle::Clear) return;
    const QRectF box = ShapeBox(x1, y1, x2, y2, pen, Impl::Centre(pen));
    const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
    const double a = std::max(box.width() / 2, 1e-9), b = std::max(box.height() / 2, 1e-9);
    // The radial through a point meets the ellipse at this parameter angle, in degrees counted
    // counter-clockwise as seen on the page (device y grows downwards).
    auto param = [&](int px, int py) {
        return std::atan2(-(py - cy) / b, (px - cx) / a) * 180.0 / std::numbers::pi;
    };
    const double start = param(xs, ys);
    double sweep = param(xe, ye) - start;
    while (sweep <= 1e-9) sweep += 360.0;
    while (sweep > 360.0) sweep -= 360.0;
    QPainterPath path;
    path.arcMoveTo(box, start);
    path.arcTo(box, start, sweep);
    impl_->Apply(pen, brush);
    impl_->painter->strokePath(path, impl_->painter->pen());
}

void QtCanvas::TextOut(int x, int y, std::string_view text) {
    if (text.empty()) return;
    const ResolvedFont& f = impl_->FontFor(font);
    std::vector<int> xs(text.size());
    long long at = x;
    for (std::size_t i = 0; i < text.size(); ++i) {
        xs[i] = static_cast<int>(std::clamp<long long>(at, std::numeric_limits<int>::min(),
                                                       std::numeric_limits<int>::max()));
        at += f.advance[static_cast<unsigned char>(text[i])];
    }
    impl_->DrawGlyphs(f, font, brush, y, text, xs.data(), xs.size());
}

void QtCanvas::TextOutGlyphs(int y, std::string_view text, const std::vector<int>& xs) {
    const std::size_t n = std::min(text.size(), xs.size());
    if (n == 0) return;
    impl_->DrawGlyphs(impl_->FontFor(font), font, brush, y, text, xs.data(), n);
}

int QtCanvas::TextWidth(std::string_view text) {
    const ResolvedFont& f = impl_->FontFor(font);
    long long w = 0;
    for (unsigned char c : text) w += f.advance[c];
    return static_cast<int>(std::min<long long>(w, std::numeric_limits<int>::max()));
}

int QtCanvas::TextHeight(std::string_view) {
    const ResolvedFont& f = impl_->FontFor(font);
    return f.ascent + f.descent;
}

void QtCanvas::DrawPicture(const Rect& target, const PicturePtr& picture) {
    impl_->Flush();
    if (!picture) return;
    const QImage image = ImageOf(picture);
    if (image.isNull()) return;
    const QRect r(std::min(target.left, target.right), std::min(target.top, target.bottom),
                  std::abs(target.right - target.left), std::abs(target.bottom - target.top));
    if (r.isEmpty()) return;
    // Bitmaps are stored without loss and enlarged without smoothing: their edges stay sharp.
    const bool bitmap = image.format() == QImage::Format_Mono;
    impl_->painter->setRenderHint(QPainter::LosslessImageRendering, bitmap);
    impl_->painter->setRenderHint(QPainter::SmoothPixmapTransform, !bitmap);
    impl_->painter->drawImage(r, image);
}

void QtCanvas::SetWindowOrigin(int x, int y) {
    impl_->Flush();
    impl_->originX = x;
    impl_->originY = y;
    impl_->ApplyOrigin();
}

void QtCanvas::AddLink(double left, double top, double right, double bottom, std::string_view url) {
    impl_->links.push_back({left, top, right, bottom, Cp1250ToUtf8(url)});
}

std::vector<QtCanvas::Link> QtCanvas::TakeLinks() {
    impl_->Flush();
    return std::exchange(impl_->links, {});
}

void QtCanvas::StartNewPage() {
    impl_->Flush();
    impl_->originX = impl_->originY = 0;
    impl_->ApplyOrigin();
}

}  // namespace tisk
