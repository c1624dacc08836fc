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
#include <map>
#include <memory>
#include <numbers>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <utility>

#include "canvas/held_shapes.h"
#include "core/cp1250.h"
#include "core/numbers.h"
#include "fonts/sized_font.h"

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

// A canvas font as the font resolver and the font programs size it for every device (glyphs,
// advances, cell, ink boxes), with the faces Qt draws it in: the same font files, so screen,
// printer and PDF show the same face with the same measurements.
struct ResolvedFont {
    std::unique_ptr<SizedFont> sized;
    QRawFont raw;
    QRawFont fallback;  // for letters the face lacks
    // Ink boxes as Qt rectangles, from each glyph's reference point on the base line.
    std::array<QRectF, 256> ink{};
};

// The face of a font file as Qt draws it, once per file while the canvas lives. Qt's font
// database is asked for the family and style first: a face it knows by its file is one its
// printer and PDF engines embed. When it finds another file for them (another version of the
// family), the file itself is loaded, which they draw as outlines.
QRawFont RawFace(std::map<std::pair<std::string, int>, QRawFont>& faces, const FontProgram& p,
                 const FaceFile& face, bool italic) {
    auto& slot = faces[{p.File(), p.Index()}];
    if (slot.isValid()) return slot;
    QFont q(QString::fromStdString(face.family));
    q.setWeight(face.boldFace ? QFont::Bold : QFont::Normal);
    q.setItalic(italic);
    q.setStyleStrategy(QFont::NoFontMerging);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setPixelSize(100);
    slot = QRawFont::fromFont(q);
    const QByteArray head = slot.fontTable("head");
    if (!slot.isValid() || head.toStdString() != p.Table("head"))
        slot = QRawFont(QString::fromStdString(p.File()), 100, QFont::PreferNoHinting);
    return slot;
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

// The figures of a path, each point moved by `offset` (the pen's centre).
QPainterPath ToQPath(const Path& path, FillRule rule, double offset) {
    QPainterPath q;
    q.setFillRule(rule == FillRule::Alternate ? Qt::OddEvenFill : Qt::WindingFill);
    const std::vector<Point>& p = path.Points();
    auto at = [&p, offset](std::size_t i) { return QPointF(p[i].x + offset, p[i].y + offset); };
    std::size_t i = 0;
    for (Path::Verb verb : path.Verbs()) {
        switch (verb) {
            case Path::Verb::Move:
                q.moveTo(at(i++));
                break;
            case Path::Verb::Line:
                q.lineTo(at(i++));
                break;
            case Path::Verb::Bezier:
                q.cubicTo(at(i), at(i + 1), at(i + 2));
                i += 3;
                break;
            case Path::Verb::Close:
                q.closeSubpath();
                break;
        }
    }
    return q;
}

// The box of a shape as a Qt rectangle.
QRectF ShapeRect(int x1, int y1, int x2, int y2, const Pen& pen) {
    const BoxF b = ShapeBox(x1, y1, x2, y2, pen);
    return QRectF(b.x, b.y, b.w, b.h);
}

}  // namespace

struct QtCanvas::Impl {
    Impl(QPainter* p, int res, FontResolver& r)
        : painter(p),
          resolution(res),
          resolver(r),
          held([this](const HeldShapes::HeldLine& l) { DrawHeldLine(l); },
               [this](const HeldShapes::HeldBox& b) {
                   DrawRectangle(b.pen, b.brush, b.r.left, b.r.top, b.r.right, b.r.bottom);
               }) {}

    QPainter* painter;
    int resolution;
    FontResolver& resolver;
    QTransform base;
    int originX = 0, originY = 0;
    int clips = 0;  // pushed and not popped, each a save of the painter
    std::vector<Link> links;

    std::map<std::pair<std::string, int>, QRawFont> faces;
    std::map<FontKey, std::unique_ptr<ResolvedFont>> fonts;
    FontKey lastKey;
    const ResolvedFont* last = nullptr;

    // Rules and boxes that continue one another, held back and joined (canvas/held_shapes.h).
    HeldShapes held;

    // Words come one call each, and in a PDF each call is a text block with the whole drawing
    // state. Words in one font, colour and background are held back and drawn as one run per
    // face: the opaque boxes first, then the glyphs. A word joins only where that gives the
    // pixels of separate calls: its boxes clear of the glyphs held, as those are drawn after
    // them, and its glyphs clear of the glyphs held, as a run drawn as one outline merges
    // overlaps. Whoever moves the device to a new page first takes the page's links, which
    // draws what is held.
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

    // Its `sized` is null when no font file stands for the font: nothing is drawn then, and
    // text measures nothing.
    const ResolvedFont* FontFor(const Font& font) {
        FontKey key = KeyOf(font);
        if (last && key == lastKey) return last;
        auto it = fonts.find(key);
        if (it == fonts.end()) it = fonts.emplace(key, Resolve(font)).first;
        lastKey = std::move(key);
        last = it->second.get();
        return last;
    }

    std::unique_ptr<ResolvedFont> Resolve(const Font& font) {
        auto r = std::make_unique<ResolvedFont>();
        r->sized = SizeFont(font, resolution, resolver);
        if (!r->sized) return r;
        const SizedFont& f = *r->sized;
        // The file's own cut is italic when italic was asked and needs no slant.
        const bool italic = (font.style & kItalic) != 0;
        r->raw = RawFace(faces, *f.program, f.face, italic && !f.face.syntheticItalic);
        r->raw.setPixelSize(f.em);
        if (f.fallback) {
            r->fallback = RawFace(faces, *f.fallback, f.fallbackFace,
                                  italic && !f.fallbackFace.syntheticItalic);
            r->fallback.setPixelSize(f.em);
        }
        for (int b = 0; b < 256; ++b) {
            const FontProgram::Box& g = f.ink[b];
            if (!g.Empty()) r->ink[b] = QRectF(g.xMin, g.yMin, g.xMax - g.xMin, g.yMax - g.yMin);
        }
        return r;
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
    void Apply(const Pen& pen, const Brush& brush) {
        painter->setPen(ToQPen(pen));
        painter->setBrush(brush.style == BrushStyle::Solid ? QBrush(ToQColor(brush.color))
                                                           : QBrush(Qt::NoBrush));
    }

    void DrawLine(const Pen& pen, int x1, int y1, int x2, int y2) {
        painter->setPen(ToQPen(pen));
        const double o = PenCentre(pen);
        // A horizontal or vertical line covers the pixels from its start up to, not including,
        // its end, as the platform's line drawing does.
        if (y1 == y2)
            painter->drawLine(QPointF(x1, y1 + o), QPointF(x2, y2 + o));
        else if (x1 == x2)
            painter->drawLine(QPointF(x1 + o, y1), QPointF(x2 + o, y2));
        else
            painter->drawLine(QPointF(x1 + o, y1 + o), QPointF(x2 + o, y2 + o));
    }

    void DrawHeldLine(const HeldShapes::HeldLine& l) {
        if (l.horizontal)
            DrawLine(l.pen, l.lo, l.at, l.hi, l.at);
        else
            DrawLine(l.pen, l.at, l.lo, l.at, l.hi);
    }

    void DrawRectangle(const Pen& pen, const Brush& brush, int x1, int y1, int x2, int y2) {
        const QRectF box = ShapeRect(x1, y1, x2, y2, pen);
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

    void FlushText() {
        if (!pendingText) return;
        DrawRun(*pendingText);
        pendingText.reset();
        heldInk.clear();
    }

    // Draws what is held back.
    void Flush() {
        held.Flush();
        FlushText();
    }

    void ApplyOrigin() {
        painter->setTransform(QTransform::fromTranslate(-originX, -originY) * base);
    }

    void EndClips() {
        for (; clips > 0; --clips) painter->restore();
        ApplyOrigin();
    }

    // One run of glyphs with its top line at y: glyph i of `text` at xs[i], in run coordinates
    // from (x0, y0) with the horizontal scale sx. With an opaque background the glyphs' cells
    // are filled first.
    static TextRun MakeRun(const ResolvedFont& r, const Font& font, const Brush& brush, int y,
                           std::string_view text, const int* xs, std::size_t n, double x0,
                           double y0, double sx) {
        const SizedFont& f = *r.sized;
        TextRun run;
        run.font = &r;
        run.color = ToQColor(font.color);
        run.opaque = brush.style == BrushStyle::Solid;
        run.background = ToQColor(brush.color);
        if (run.opaque)
            for (const SizedFont::Span& cell : f.Cells(text, xs, n))
                run.boxes.append(QRectF((cell.left - x0) / sx, y - y0,
                                        (cell.right - cell.left) / sx, f.ascent + f.descent));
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
        const SizedFont& f = *r.font->sized;
        auto draw = [&](const QRawFont& raw, const QList<quint32>& glyphs,
                        const QList<QPointF>& positions) {
            if (glyphs.isEmpty() || !raw.isValid()) return;
            if (f.face.syntheticBold) {
                // A bold cut the file lacks: outlines filled and stroked, as the PDF draws them.
                QPainterPath path;
                for (qsizetype i = 0; i < glyphs.size(); ++i)
                    path.addPath(raw.pathForGlyph(glyphs[i]).translated(positions[i]));
                painter->setPen(QPen(r.color, f.em / 24.0));
                painter->setBrush(r.color);
                painter->drawPath(path);
                return;
            }
            painter->setPen(r.color);
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            painter->drawGlyphRun(QPointF(0, 0), run);
        };
        draw(r.font->raw, r.main, r.mainPos);
        draw(r.font->fallback, r.other, r.otherPos);
    }

    // The box the glyphs of a word may ink, with a margin for smoothing.
    static QRectF InkOf(const ResolvedFont& r, int y, std::string_view text, const int* xs,
                        std::size_t n) {
        const SizedFont& f = *r.sized;
        QRectF ink;
        for (std::size_t i = 0; i < n; ++i) {
            const QRectF& g = r.ink[static_cast<unsigned char>(text[i])];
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
                                [&r](const QRectF& other) { return other.intersects(r); });
        };
        const TextRun* heldRun = pendingText ? &*pendingText : nullptr;
        if (!heldRun || heldRun->font != run.font || heldRun->color != run.color ||
            heldRun->opaque != run.opaque ||
            (run.opaque && heldRun->background != run.background) || heldInk.size() == kHeldWords ||
            !clear(ink) || !std::all_of(run.boxes.begin(), run.boxes.end(), clear)) {
            FlushText();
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

    // Underline and strike-out of a word as bands from its first glyph to its last glyph's
    // end, in run coordinates as MakeRun places the glyphs.
    void DrawBands(const SizedFont& f, const Font& font, int y, std::string_view text,
                   const int* xs, std::size_t n, double x0, double y0, double sx) {
        const double left = (xs[0] - x0) / sx;
        const double right = (static_cast<double>(xs[n - 1]) +
                              f.advance[static_cast<unsigned char>(text[n - 1])] - x0) /
                             sx;
        const double baseline = y - y0 + f.ascent;
        for (const auto& [drawn, centre] :
             {std::pair{f.underline, f.underlineCentre}, std::pair{f.strikeOut, f.strikeOutCentre}})
            if (drawn)
                painter->fillRect(QRectF(left, baseline + centre - f.lineThickness / 2,
                                         right - left, f.lineThickness),
                                  ToQColor(font.color));
    }

    // Glyphs of a word with its top line at y. A turned font turns the word around its first
    // glyph's top-left corner (xs[0], y); plain words are held back.
    void DrawGlyphs(const ResolvedFont& r, const Font& font, const Brush& brush, int y,
                    std::string_view text, const int* xs, std::size_t n) {
        if (n == 0) return;
        const SizedFont& f = *r.sized;
        held.Flush();
        const bool transformed = f.angle != 0.0 || f.stretch != 1.0 || f.face.syntheticItalic;
        // Underlines run across a whole word, also between its letters.
        if (!transformed && !f.underline && !f.strikeOut) {
            HoldGlyphs(r, font, brush, y, text, xs, n);
            return;
        }
        FlushText();
        const double x0 = transformed ? xs[0] : 0.0;
        const double y0 = transformed ? y : 0.0;
        const double sx = f.stretch;
        TextRun run = MakeRun(r, font, brush, y, text, xs, n, x0, y0, sx);
        if (transformed) {
            painter->save();
            painter->translate(x0, y0);
            if (f.angle != 0.0) painter->rotate(-f.angle);
            if (sx != 1.0) painter->scale(sx, 1.0);
        }
        if (run.opaque) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(run.background);
            painter->drawRects(run.boxes.data(), static_cast<int>(run.boxes.size()));
            run.opaque = false;
        }
        if (f.face.syntheticItalic) {
            // An italic cut the file lacks: the glyphs sheared about their base line.
            painter->save();
            const double baseline = y - y0 + f.ascent;
            painter->translate(0, baseline);
            painter->shear(-0.2, 0);
            painter->translate(0, -baseline);
            DrawRun(run);
            painter->restore();
        } else {
            DrawRun(run);
        }
        DrawBands(f, font, y, text, xs, n, x0, y0, sx);
        if (transformed) painter->restore();
    }
};

QtCanvas::QtCanvas(QPainter* painter, int resolution, FontResolver& resolver)
    : impl_(new Impl(painter, resolution, resolver)) {
    impl_->base = painter->transform();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const int points = font.Size();
    font.pixelsPerInch = resolution;
    font.SetSize(points);
}

QtCanvas::~QtCanvas() {
    if (impl_->painter->isActive()) {
        impl_->Flush();
        impl_->EndClips();
    }
    delete impl_;
}

void QtCanvas::Line(int x1, int y1, int x2, int y2) {
    if (pen.style == PenStyle::Clear) return;
    impl_->FlushText();
    if (impl_->held.HoldLine(pen, x1, y1, x2, y2)) return;
    impl_->Flush();
    impl_->DrawLine(pen, x1, y1, x2, y2);
}

void QtCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    impl_->FlushText();
    if (impl_->held.HoldBox(pen, brush, x1, y1, x2, y2)) return;
    impl_->Flush();
    impl_->DrawRectangle(pen, brush, x1, y1, x2, y2);
}

void QtCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
    impl_->Flush();
    impl_->Apply(pen, brush);
    const QRectF box = ShapeRect(x1, y1, x2, y2, pen);
    const double rx = std::min(std::abs(w) / 2.0, box.width() / 2);
    const double ry = std::min(std::abs(h) / 2.0, box.height() / 2);
    impl_->painter->drawRoundedRect(box, rx, ry, Qt::AbsoluteSize);
}

void QtCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    impl_->Flush();
    impl_->Apply(pen, brush);
    impl_->painter->drawEllipse(ShapeRect(x1, y1, x2, y2, pen));
}

void QtCanvas::Arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye) {
    impl_->Flush();
    if (pen.style == PenStyle::Clear) return;
    const QRectF box = ShapeRect(x1, y1, x2, y2, pen);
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
    const ResolvedFont* r = impl_->FontFor(font);
    if (!r->sized) return;
    std::vector<int> xs;
    r->sized->PlaceGlyphs(x, text, xs);
    impl_->DrawGlyphs(*r, font, brush, y, text, xs.data(), xs.size());
}

void QtCanvas::TextOutGlyphs(int y, std::string_view text, const std::vector<int>& xs) {
    const std::size_t n = std::min(text.size(), xs.size());
    const ResolvedFont* r = impl_->FontFor(font);
    if (n == 0 || !r->sized) return;
    impl_->DrawGlyphs(*r, font, brush, y, text, xs.data(), n);
}

int QtCanvas::TextWidth(std::string_view text) {
    const ResolvedFont* r = impl_->FontFor(font);
    return r->sized ? r->sized->TextWidth(text) : 0;
}

int QtCanvas::TextHeight(std::string_view) {
    const ResolvedFont* r = impl_->FontFor(font);
    return r->sized ? r->sized->TextHeight() : 0;
}

int QtCanvas::TextAscent() {
    const ResolvedFont* r = impl_->FontFor(font);
    return r->sized ? r->sized->ascent : 0;
}

void QtCanvas::DrawPath(const Path& path, FillRule rule) {
    impl_->Flush();
    if (path.Empty()) return;
    impl_->Apply(pen, brush);
    impl_->painter->drawPath(
        ToQPath(path, rule, pen.style == PenStyle::Clear ? 0.0 : PenCentre(pen)));
}

void QtCanvas::PushClip(const Path& path, FillRule rule) {
    impl_->Flush();
    impl_->painter->save();
    ++impl_->clips;
    impl_->painter->setClipPath(ToQPath(path, rule, 0.0), Qt::IntersectClip);
}

void QtCanvas::PopClip() {
    if (impl_->clips == 0) return;
    impl_->Flush();
    impl_->painter->restore();
    --impl_->clips;
    // The origin may have moved since the clip was pushed.
    impl_->ApplyOrigin();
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
    impl_->EndClips();
}

}  // namespace tisk
