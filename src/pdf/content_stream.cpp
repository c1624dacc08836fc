/*
 * Builds the operators of a PDF content stream by appending them to one string, next to a record
 * of the graphics state they leave in force. Setters compare with that record and write only on a
 * change, so a field altered without its operator would make later output wrong. Text runs in
 * order: BeginText, SetFont, MoveLine for the start of a line, ShowGlyph for its characters, then
 * EndText. Glyphs gather in an open TJ array, which CloseArray must end before another operator is
 * written.
 */
#include "pdf/content_stream.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "pdf/pdf_file.h"

namespace tisk {
namespace {

// How far a glyph may sit from the device unit asked for before its position is mended, in
// device units; readers round positions back to the unit.
constexpr double kTolerance = 0.1;
constexpr double kKappa = 0.5522847498307936;  // Bézier handle of a quarter ellipse

}  // namespace

// The low byte of the resolved colour is red, then green, then blue. No line end is added, as Op
// does that.
std::string ColorOperator(Color color, bool stroke) {
    // Each of the 256 levels of a colour part as a number, written once.
    static const std::array<std::string, 256> kLevels = [] {
        std::array<std::string, 256> levels;
        for (int v = 0; v < 256; ++v) AppendNumber(levels[v], v / 255.0);
        return levels;
    }();
    const auto rgb = static_cast<std::uint32_t>(ResolveColor(color));
    const int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    if (r == g && g == b) return kLevels[r] + (stroke ? " G" : " g");
    return kLevels[r] + ' ' + kLevels[g] + ' ' + kLevels[b] + (stroke ? " RG" : " rg");
}

// "cm" multiplies onto the matrix in force, so only the step from the last translation is written.
// With ax at 10 and x at 25.3 from the origin, the nearest half is 25.5 and the step is 15.5.
void Content::Anchor(double x, double y) {
    const double nx = std::round((x - originX) * 2) / 2, ny = std::round((y - originY) * 2) / 2;
    if (nx == ax && ny == ay) return;
    out += "1 0 0 1 ";
    AppendNumber(out, nx - ax);
    out += ' ';
    AppendNumber(out, ny - ay);
    out += " cm\n";
    ax = nx;
    ay = ny;
}

void Content::Op(std::string_view text) {
    CloseArray();
    out += text;
    out += '\n';
}

// The string lies inside the array, so its bracket has to close first.
void Content::CloseArray() {
    if (inString) out += ')';
    if (inArray) out += "]TJ\n";
    inString = inArray = false;
}

// The state is copied here because what goes into `before` is later placed ahead of this "BT",
// where the text object's own changes have not happened yet.
void Content::BeginText() {
    if (inText) return;
    blockStart = out.size();
    out += "BT\n";
    inText = true;
    before = std::make_unique<Content>();
    before->originX = originX;
    before->originY = originY;
    before->ax = ax;
    before->ay = ay;
    before->fill = fill;
    before->stroke = stroke;
    before->lineWidth = lineWidth;
    before->cap = cap;
    before->join = join;
    before->dash = dash;
}

void Content::EndText() {
    if (!inText) return;
    CloseArray();
    out += "ET\n";
    inText = false;
    ink.clear();
    inkBounds = {};
    // The "Q" undoes whatever `before` set, so the state recorded here, which knows nothing of it,
    // still holds for the text that follows.
    if (!before->out.empty()) out.insert(blockStart, "q\n" + before->out + "Q\n");
    before.reset();
    // Font, scale and rendering mode are graphics state and stay; the line does not.
    lineUpright = false;
}

void Content::AddInk(const FontProgram::Box& g) {
    inkBounds =
        ink.empty()
            ? g
            : FontProgram::Box{std::min(inkBounds.xMin, g.xMin), std::min(inkBounds.yMin, g.yMin),
                               std::max(inkBounds.xMax, g.xMax), std::max(inkBounds.yMax, g.yMax)};
    ink.push_back(g);
}

// Boxes that only share an edge do not meet. The bounds of all the ink are tried first, which
// spares the walk over the glyphs for a box far from the text.
bool Content::MeetsText(const Rect& r) const {
    const auto meets = [&r](const FontProgram::Box& g) {
        return g.xMin < r.right && r.left < g.xMax && g.yMin < r.bottom && r.top < g.yMax;
    };
    return !ink.empty() && meets(inkBounds) && std::any_of(ink.begin(), ink.end(), meets);
}

void Content::Fill(Color c) {
    // Resolved before comparing, so that two values for one colour count as equal. An unset state
    // equals no colour, so the first call writes.
    c = ResolveColor(c);
    if (fill == c) return;
    Op(ColorOperator(c, false));
    fill = c;
}

void Content::Stroke(Color c) {
    c = ResolveColor(c);
    if (stroke == c) return;
    Op(ColorOperator(c, true));
    stroke = c;
}

void Content::LineWidth(double w) {
    if (lineWidth == w) return;
    Op(PdfNumber(w) + " w");
    lineWidth = w;
}

void Content::StrokeStyle(const Pen& pen, int resolution) {
    const int width = std::max(1, pen.width);
    Stroke(pen.color);
    LineWidth(width);
    const int style = width == 1 ? 0 : 1;
    if (cap != style) {
        Op(style ? "1 J" : "0 J");
        cap = style;
    }
    if (join != style) {
        Op(style ? "1 j" : "0 j");
        join = style;
    }
    // At 600 units to the inch the dot is 6 units; below 200 it is held at 1, since 0 here means a
    // solid line.
    const int dot = pen.style == PenStyle::Dot && width == 1 ? std::max(1, resolution / 100) : 0;
    if (dash != dot) {
        Op(dot ? "[" + std::to_string(dot) + "]0 d" : "[]0 d");
        dash = dot;
    }
}

void Content::Point(double x, double y, const char* op) {
    CloseArray();
    AppendNumber(out, X(x), 2);
    out += ' ';
    AppendNumber(out, Y(y), 2);
    out += op;
}

void Content::Curve(double x1, double y1, double x2, double y2, double x3, double y3) {
    for (double v : {X(x1), Y(y1), X(x2), Y(y2), X(x3), Y(y3)}) {
        AppendNumber(out, v, 2);
        out += ' ';
    }
    out += "c\n";
}

void Content::Box(double x, double y, double w, double h) {
    // Width and height are lengths, so the translation applies to the corner alone.
    for (double v : {X(x), Y(y), w, h}) {
        AppendNumber(out, v);
        out += ' ';
    }
    out += "re\n";
}

void Content::RoundedBox(const BoxF& b, double rx, double ry) {
    if (rx <= 0 || ry <= 0) {
        Anchor(b.x, b.y);
        Box(b.x, b.y, b.w, b.h);
        return;
    }
    const double l = b.x, t = b.y, r = b.x + b.w, btm = b.y + b.h;
    const double kx = rx * kKappa, ky = ry * kKappa;
    // The translation has to move before the path starts, as "cm" may not stand between path
    // operators. The path is left unpainted for the caller. For an ellipse 100 by 40 with radii 50
    // and 20 the straight sides have no length, and four curves remain.
    Anchor(l, t);
    Point(l + rx, t, " m\n");
    if (r - rx > l + rx) Point(r - rx, t, " l\n");
    Curve(r - rx + kx, t, r, t + ry - ky, r, t + ry);
    if (btm - ry > t + ry) Point(r, btm - ry, " l\n");
    Curve(r, btm - ry + ky, r - rx + kx, btm, r - rx, btm);
    if (r - rx > l + rx) Point(l + rx, btm, " l\n");
    Curve(l + rx - kx, btm, l, btm - ry + ky, l, btm - ry);
    if (btm - ry > t + ry) Point(l, t + ry, " l\n");
    Curve(l, t + ry - ky, l + rx - kx, t, l + rx, t);
    out += "h\n";
}

void Content::SetFont(FontResource& r) {
    if (font == &r) return;
    CloseArray();
    out += '/';
    out += r.name;
    out += ' ';
    AppendNumber(out, r.em);
    out += " Tf\n";
    font = &r;
    const double scale = r.th * 100;
    // Tz is in percent, so a scale of 1 matches the initial 100 and writes nothing. An unknown -1
    // differs from any real scale and forces it out.
    if (std::abs(scale - tz) > 1e-9) {
        out += PdfNumber(scale, 4) + " Tz\n";
        tz = scale;
    }
}

void Content::MoveLine(double x, double y, const Affine* m) {
    CloseArray();
    // Td counts from the start of the previous line, in text space, whose y axis is flipped: going
    // from y 100 to 112 writes -12. After a rotated line the full matrix is needed again.
    if (!m && lineUpright) {
        AppendNumber(out, x - lineX);
        out += ' ';
        AppendNumber(out, -(y - lineY));
        out += " Td\n";
    } else {
        const Affine flat{1, 0, 0, -1, 0, 0};
        const Affine& a = m ? *m : flat;
        for (double v : {a.a, a.b, a.c, a.d}) {
            AppendNumber(out, v, 6);
            out += ' ';
        }
        AppendNumber(out, X(x));
        out += ' ';
        AppendNumber(out, Y(y));
        out += " Tm\n";
    }
    lineUpright = m == nullptr;
    lineX = x;
    lineY = y;
    along = 0;
}

void Content::ShowGlyph(FontResource& r, unsigned char byte, double target) {
    if (!inArray) {
        out += '[';
        inArray = true;
    }
    const double delta = target - along;
    if (std::abs(delta) > kTolerance) {
        const double scale = PowerOfTen(r.adjustDecimals);
        // TJ numbers are thousandths of the em and move the pen backwards, hence the minus. At em
        // 40 and scale 1 a unit is 0.04: a gap of 0.25 gives -6.25, written as -6.
        const double n = std::round(-delta / r.Unit() * scale) / scale;
        if (inString) {
            out += ')';
            inString = false;
        }
        AppendNumber(out, n, r.adjustDecimals);
        // Advances by the rounded number, here 0.24, so the 0.01 left over counts towards the next
        // glyph's gap and errors do not pile up.
        along -= n * r.Unit();
    }
    if (!inString) {
        out += '(';
        inString = true;
    }
    // The CID in two bytes, escaped where a literal string needs it (a line end would be read
    // as one line feed).
    const unsigned cid = CidOf(byte);
    for (const unsigned char b :
         {static_cast<unsigned char>(cid >> 8), static_cast<unsigned char>(cid & 0xFF)}) {
        if (b == '(' || b == ')' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b == '\r') {
            // This occurs in ordinary text: "č" is U+010D, whose low byte is a carriage return.
            out += "\\r";
        } else if (b == '\n') {
            out += "\\n";
        } else {
            out += static_cast<char>(b);
        }
    }
    along += r.w[byte] * r.Unit();
}

}  // namespace tisk
