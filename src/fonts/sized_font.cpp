/*
 * Turns a canvas font into a table of 256 glyphs, advances and ink boxes at a device resolution,
 * and lays text out from that table. SizeFont resolves the face and its Arial fallback, settles
 * the em from the requested height, and then derives line metrics and advances from it. The layout
 * methods work only with the whole-unit advances rounded there, so measured width, glyph places
 * and background cells agree. Sums of advances are made in 64 bits and cut to the range of int at
 * the end.
 */
#include "fonts/sized_font.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

#include "core/cp1250.h"
#include "core/numbers.h"

namespace tisk {

// The sign of `units` is dropped. For 1854 units of 2048 at 100 pixels per em the exact value is
// 5793.75 sixty-fourths, which rounds to 5794 and gives 90.53125.
double ScaledMetric(int units, int upem, int em) {
    // A value of 26.6 pixels divided by the em square, rounded half up, as the engine does.
    const std::int64_t a = static_cast<std::int64_t>(std::abs(units)) * em * 64;
    const std::int64_t b = static_cast<std::int64_t>(upem) * 64;
    return static_cast<double>((a * 64 + b / 2) / b) / 64.0;
}

double ScaledAdvance(int units, int upem, int em) {
    // The glyph loader's linear advance: a 16.16 scale of the 26.6 em, the advance in 16.16
    // pixels, cut to 26.6.
    const std::int64_t scale = ((static_cast<std::int64_t>(em) * 64 << 16) + upem / 2) / upem;
    // Going from 16.16 to 26.6 drops ten bits without rounding: 1139 units of 2048 at 100 pixels
    // per em give 3559.375 sixty-fourths, cut to 3559, or 55.609375 pixels.
    const std::int64_t linear = (static_cast<std::int64_t>(std::abs(units)) * scale + 32) / 64;
    return static_cast<double>(linear >> 10) / 64.0;
}

int SizedFont::TextWidth(std::string_view text) const {
    long long w = 0;
    for (unsigned char c : text) w += advance[c];
    return static_cast<int>(std::clamp<long long>(w, 0, std::numeric_limits<int>::max()));
}

// Only the stored place is clamped, not the running sum. With x 10 and advances 6 and 7 the glyphs
// stand at 10 and 16, and the text ends at 23, which is x plus TextWidth.
void SizedFont::PlaceGlyphs(int x, std::string_view text, std::vector<int>& xs) const {
    xs.resize(text.size());
    long long at = x;
    for (std::size_t i = 0; i < text.size(); ++i) {
        xs[i] = ClampToInt(at);
        at += advance[static_cast<unsigned char>(text[i])];
    }
}

// `xs` needs a place for each glyph looked at, the smaller of n and the text's length.
std::vector<SizedFont::Span> SizedFont::Cells(std::string_view text, const int* xs,
                                              std::size_t n) const {
    std::vector<Span> cells;
    cells.reserve(n);
    for (std::size_t i = 0; i < n && i < text.size(); ++i) {
        const long long right =
            static_cast<long long>(xs[i]) + advance[static_cast<unsigned char>(text[i])];
        // A glyph with no advance covers nothing and gets no cell.
        if (right > xs[i])
            cells.push_back({xs[i], static_cast<int>(std::min<long long>(
                                        right, std::numeric_limits<int>::max()))});
    }
    // Glyphs come left to right but for squeezed and turned words; sorted, they join in one pass.
    if (!std::is_sorted(cells.begin(), cells.end(),
                        [](const Span& a, const Span& b) { return a.left < b.left; }))
        std::sort(cells.begin(), cells.end(),
                  [](const Span& a, const Span& b) { return a.left < b.left; });
    // Joined in place: each span either widens the last one kept or is kept after it.
    std::size_t kept = 0;
    for (const Span& c : cells) {
        // Since right is excluded, equal edges touch: 0-6, 6-12 and 15-20 become 0-12 and 15-20.
        // The write position never passes the span being read, so nothing unread is overwritten.
        if (kept > 0 && c.left <= cells[kept - 1].right)
            cells[kept - 1].right = std::max(cells[kept - 1].right, c.right);
        else
            cells[kept++] = c;
    }
    cells.resize(kept);
    return cells;
}

namespace {

// 300 points at 1200 dpi: beyond any page.
constexpr int kMaxEm = 5000;

}  // namespace

std::unique_ptr<SizedFont> SizeFont(const Font& font, int resolution, FontResolver& resolver) {
    auto f = std::make_unique<SizedFont>();
    const bool bold = font.style & kBold;
    const bool italic = font.style & kItalic;
    f->face = resolver.Resolve(font.name, bold, italic);
    f->program = FontProgram::Load(f->face.file, f->face.index);
    if (!f->program) return nullptr;
    f->fallbackFace = resolver.Resolve("Arial", bold, italic);
    // When Arial resolves to the very same face, it could add no letters, so no fallback is
    // loaded. A fallback that fails to load is no error; the missing letters then stay .notdef.
    if (f->fallbackFace.file != f->face.file || f->fallbackFace.index != f->face.index)
        f->fallback = FontProgram::Load(f->fallbackFace.file, f->fallbackFace.index);
    f->underline = font.style & kUnderline;
    f->strikeOut = font.style & kStrikeOut;
    f->angle = font.escapement / 10.0;

    const FontProgram& p = *f->program;
    const int upem = p.UnitsPerEm();
    // Negative heights give the character (em) height, positive ones the cell height, 0 the
    // device's default of 12 points.
    const bool ownCell = f->face.cellAscent <= 0 && f->face.cellDescent <= 0;
    // Converted before it is negated, as the lowest int has no positive counterpart.
    double em = -static_cast<double>(font.height);
    if (font.height == 0) {
        em = MulDiv(12, resolution, 72);
    } else if (font.height > 0) {
        // The cell is measured at 1000 pixels per em to find its ratio to the em: with a cell of
        // 1150, a height of 115 gives an em of 100. A cell given by the configuration is used in
        // place of the file's own.
        const double cell =
            ownCell ? ScaledMetric(p.Ascent(), upem, 1000) + ScaledMetric(p.Descent(), upem, 1000)
                    : (f->face.cellAscent + f->face.cellDescent) * 1000;
        em = cell > 0 ? font.height * 1000.0 / cell : font.height;
    }
    // The outer limits keep the em at least 1; the inner one cuts huge values before they are
    // rounded to a whole number.
    f->em = std::clamp(Round(std::min(em, 1e6)), 1, kMaxEm);
    if (ownCell) {
        f->ascent = Round(ScaledMetric(p.Ascent(), upem, f->em));
        f->descent = Round(ScaledMetric(p.Descent(), upem, f->em));
    } else {
        f->ascent = Round(f->face.cellAscent * f->em);
        f->descent = Round(f->face.cellDescent * f->em);
    }
    const double scale = static_cast<double>(f->em) / upem;
    f->lineThickness = std::max(1.0, p.UnderlineThickness() * scale);
    // The font gives the top edge of the band, so the centre lies half a thickness lower: position
    // -100 and thickness 50 put it 125 units below the base line, 12.5 pixels at 100 per em of
    // 1000 units.
    f->underlineCentre = -(p.UnderlinePosition() - p.UnderlineThickness() / 2.0) * scale;
    f->strikeOutCentre = -ScaledMetric(p.Ascent(), upem, f->em) / 3;

    const auto& own = p.ByteGlyphs();
    const auto* fallen = f->fallback ? &f->fallback->ByteGlyphs() : nullptr;
    std::array<const FontProgram::ByteGlyph*, 256> shown{};
    std::array<double, 256> natural{};
    for (int b = 0; b < 256; ++b) {
        const char32_t u = PrintedCharacter(static_cast<unsigned char>(b));
        shown[b] = &own[b];
        // Characters below 0x20 are never looked up in the fallback, so control codes do not pick
        // up a glyph from it.
        if (own[b].glyph == 0 && u >= 0x20 && fallen && (*fallen)[b].glyph != 0) {
            shown[b] = &(*fallen)[b];
            f->inFallback[b] = true;
        }
        f->glyph[b] = shown[b]->glyph;
        // ProgramOf reads inFallback, which must already be set for this byte; the two faces may
        // have different em squares, and an advance has to be scaled by its own.
        const FontProgram& from = f->ProgramOf(static_cast<unsigned char>(b));
        natural[b] = ScaledAdvance(shown[b]->advance, from.UnitsPerEm(), f->em);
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
        for (auto [ch, weight] : kWeights) sum += natural[static_cast<unsigned char>(ch)] * weight;
        // The weights add up to 1000. If the average comes to 40 and 30 is asked for, the stretch
        // is 0.75.
        const double average = sum / 1000.0;
        if (average > 0) f->stretch = std::clamp(font.averageWidth / average, 0.01, 10.0);
    }
    // A second pass, because the stretch depends on the natural advances of many bytes. Rounding
    // comes after stretching, so its error is not scaled up.
    for (int b = 0; b < 256; ++b) {
        f->design[b] = natural[b] * f->stretch;
        f->advance[b] = Round(f->design[b]);
        const FontProgram& from = f->ProgramOf(static_cast<unsigned char>(b));
        const FontProgram::Box& g = shown[b]->extents;
        if (g.Empty()) continue;
        const double s = static_cast<double>(f->em) / from.UnitsPerEm();
        // The stretch acts on x only, and y changes sign. At 25 pixels per em of 1000 units, yMax
        // 700 is 17.5 and gives a top of -18, while yMin -10 is -0.25 and gives a bottom of 1.
        f->ink[b] = {static_cast<int>(std::floor(g.xMin * s * f->stretch)),
                     -static_cast<int>(std::ceil(g.yMax * s)),
                     static_cast<int>(std::ceil(g.xMax * s * f->stretch)),
                     -static_cast<int>(std::floor(g.yMin * s))};
    }
    return f;
}

}  // namespace tisk
