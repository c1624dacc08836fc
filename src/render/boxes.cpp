#include "render/boxes.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/numbers.h"
#include "render/metrics.h"

namespace tisk {

namespace {

constexpr Color kTableGrey = Hex(0x696969);
constexpr Color kClassicTableGrey = Hex(0x808080);
constexpr Color kUnderStrokeGrey = Hex(0x777777);
constexpr Color kDashGrey = Hex(0x999999);
constexpr Color kSquareGrey = Hex(0x555555);

bool Classic(const RenderContext& ctx) {
    return ctx.edition == Edition::Classic;
}

// Dotted rules are black even when BlackRules is off; the greys are for solid rules only.
Color TablePenColor(const RenderContext& ctx) {
    if (ctx.job.BlackRules || ctx.job.DottedRules) return kBlack;
    return Classic(ctx) ? kClassicTableGrey : kTableGrey;
}

// The geometry of one character cell on the grid.
struct Cell {
    // x0 and x1 are the side edges, xc the place of vertical strokes; yt, ym and yb are top,
    // middle and bottom; d is the distance of each double stroke from ym.
    int x0, x1, xc, yt, ym, yb, d;
};

Cell CellAt(const RenderContext& ctx, int line, int column) {
    const PageMetrics& m = ctx.metrics;
    Cell c{};
    // With CellWidth 12 and HalfCell 6, column 5 gives x0 = 60, xc = 66 and x1 = 72, which is also
    // x0 of column 6, so strokes of neighbours meet.
    c.x0 = column * m.CellWidth;
    c.x1 = c.x0 + m.CellWidth;
    c.xc = c.x0 + m.HalfCell;
    c.yt = LineTop(ctx, line);
    c.ym = c.yt + m.HalfLine;
    c.yb = c.yt + m.LineHeight;
    c.d = m.DoubleGap;
    return c;
}

// Where the strokes of a box character run in its cell.
enum class At : std::uint8_t {
    Left,
    Centre,
    Right,
    AboveTop,  // one unit above the cell
    Top,
    Middle,
    MiddleUp,    // the upper stroke of a double line
    MiddleDown,  // the lower one
    Bottom,
};

int X(const Cell& c, At at) {
    return at == At::Left ? c.x0 : at == At::Right ? c.x1 : c.xc;
}

int Y(const Cell& c, At at) {
    switch (at) {
        case At::AboveTop:
            return c.yt - 1;
        case At::Top:
            return c.yt;
        case At::MiddleUp:
            return c.ym - c.d;
        case At::MiddleDown:
            return c.ym + c.d;
        case At::Bottom:
            return c.yb;
        default:
            return c.ym;
    }
}

// One stroke: a vertical line at the centre, a horizontal one at the middle, or the pair of a
// double line; from `from` to `to` (heights for vertical lines, places across for the others).
struct Stroke {
    enum Kind : std::uint8_t { None, Vertical, Horizontal, Double } kind = None;
    At from = At::Left, to = At::Left;
};

// A corner of a box character, and the height of its corner point.
struct CornerAt {
    Corner kind = Corner::TopLeft;
    At y = At::Middle;
};

// What a box character does to TableTopY: the bottom corners end a box (┘ ╡ clear it) or
// begin the row of its bottom border (└ ╞ clear it, then mark their row).
enum class TableTop : std::uint8_t { Same, Cleared, BottomRow };

enum class Draws : std::uint8_t {
    Nothing,
    Strokes,
    Corners,    // straight, or rounded with RoundCorners
    Joining,    // ─ ═: a rounded corner beside it draws one half
    Square,     // ■
    Dot,        // •
    DashedBar,  // |
};

struct BoxShape {
    unsigned char code;
    std::string_view character;  // as docs/formats.md and job sources write it
    Draws draws;
    std::array<Stroke, 3> strokes{};
    std::array<CornerAt, 2> corners{};
    int cornerCount = 0;
    TableTop tableTop = TableTop::Same;
    bool separator = false;  // marks the row of a table's separator (SeparatorY)
};

using S = Stroke;

// What each box code draws.
// clang-format off
constexpr BoxShape kShapes[] = {
    {0, "", Draws::Nothing},
    {1, "\u2502", Draws::Strokes, {S{S::Vertical, At::Top, At::Bottom}}},
    {2, "\u2524", Draws::Strokes,
     {S{S::Vertical, At::Top, At::Bottom}, S{S::Horizontal, At::Left, At::Centre}}},
    {3, "\u2561", Draws::Corners, {},
     {CornerAt{Corner::BottomRight, At::MiddleUp}, CornerAt{Corner::TopRight, At::MiddleDown}}, 2,
     TableTop::Cleared},
    {4, "\u2510", Draws::Corners, {}, {CornerAt{Corner::TopRight}}, 1},
    {5, "\u2514", Draws::Corners, {}, {CornerAt{Corner::BottomLeft}}, 1, TableTop::BottomRow},
    {6, "\u2534", Draws::Strokes,
     {S{S::Horizontal, At::Left, At::Right}, S{S::Vertical, At::Middle, At::AboveTop}}},
    {7, "\u252C", Draws::Strokes,
     {S{S::Horizontal, At::Left, At::Right}, S{S::Vertical, At::Middle, At::Bottom}}},
    {8, "\u251C", Draws::Strokes,
     {S{S::Vertical, At::Top, At::Bottom}, S{S::Horizontal, At::Centre, At::Right}}, {}, 0,
     TableTop::Same, true},
    {11, "\u255E", Draws::Corners, {},
     {CornerAt{Corner::BottomLeft, At::MiddleUp}, CornerAt{Corner::TopLeft, At::MiddleDown}}, 2,
     TableTop::BottomRow},
    {12, "\u2550", Draws::Joining, {S{S::Double, At::Left, At::Right}}},
    {14, "\u2567", Draws::Strokes,
     {S{S::Double, At::Left, At::Right}, S{S::Vertical, At::Top, At::MiddleUp}}},
    {15, "\u2564", Draws::Strokes,
     {S{S::Double, At::Left, At::Right}, S{S::Vertical, At::MiddleDown, At::Bottom}}},
    {16, "\u256A", Draws::Strokes,
     {S{S::Double, At::Left, At::Right}, S{S::Vertical, At::Top, At::MiddleUp},
      S{S::Vertical, At::MiddleDown, At::Bottom}}},
    {17, "\u2518", Draws::Corners, {}, {CornerAt{Corner::BottomRight}}, 1, TableTop::Cleared},
    {18, "\u250C", Draws::Corners, {}, {CornerAt{Corner::TopLeft}}, 1},
    {19, "\u2500", Draws::Joining, {S{S::Horizontal, At::Left, At::Right}}},
    {20, "\u253C", Draws::Strokes,
     {S{S::Horizontal, At::Left, At::Right}, S{S::Vertical, At::Top, At::Bottom}}},
    {22, "\u25A0", Draws::Square},
    {23, "\u2022", Draws::Dot},
    {'|', "", Draws::DashedBar},
};
// clang-format on

const BoxShape* ShapeOf(unsigned char code) {
    for (const BoxShape& shape : kShapes)
        if (shape.code == code) return &shape;
    return nullptr;
}

std::span<const CornerAt> CornersOf(const BoxShape& shape) {
    return {shape.corners.data(), static_cast<std::size_t>(shape.cornerCount)};
}

// The directions a corner's arms go: right and down for ┌.
struct Arms {
    int across, down;  // +1 right or down, -1 left or up
};

Arms ArmsOf(Corner kind) {
    switch (kind) {
        case Corner::TopLeft:
            return {1, 1};
        case Corner::BottomLeft:
            return {1, -1};
        case Corner::TopRight:
            return {-1, 1};
        case Corner::BottomRight:
            return {-1, -1};
    }
    return {1, 1};
}

// A coordinate of an arc's end point from the corner point, in half cells b and units.
struct FromCorner {
    int halfCells, units;
    constexpr int At(int b) const { return halfCells * b + units; }
};
struct Point {
    FromCorner x, y;
};
// The quarter arc of a rounded corner runs from the radial through `start` to the one through
// `end`, counter-clockwise; in the order of Corner.
struct CornerArc {
    Point start, end;
};
constexpr CornerArc kCornerArcs[] = {
    {{{1, -1}, {0, -1}}, {{0, 1}, {1, 1}}},   // ┌
    {{{0, 1}, {-1, 0}}, {{1, -1}, {0, -1}}},  // └
    {{{0, -1}, {1, -1}}, {{-1, 1}, {0, 1}}},  // ┐
    {{{-1, 1}, {0, 1}}, {{0, 0}, {-1, 0}}},   // ┘
};

void VLine(RenderContext& ctx, int x, int y1, int y2, std::int32_t tableTop) {
    DrawRule(ctx, x, y1, x, y2, tableTop);
}
void HLine(RenderContext& ctx, int x1, int x2, int y, std::int32_t tableTop) {
    DrawRule(ctx, x1, y, x2, y, tableTop);
}

// The two strokes of a double line at ym ± d, drawn as if the box's bottom row were at ym: the
// upper stroke gets the under-stroke and the lower one does not.
void DoubleStrokes(RenderContext& ctx, const Cell& c, int xa, int xb) {
    HLine(ctx, xa, xb, c.ym - c.d, c.ym);
    HLine(ctx, xa, xb, c.ym + c.d, c.ym);
}

void DrawStroke(RenderContext& ctx, const Cell& c, const Stroke& s, int xa, int xb,
                std::int32_t tableTop) {
    switch (s.kind) {
        case Stroke::Vertical:
            VLine(ctx, c.xc, Y(c, s.from), Y(c, s.to), tableTop);
            break;
        case Stroke::Horizontal:
            HLine(ctx, xa, xb, c.ym, tableTop);
            break;
        case Stroke::Double:
            DoubleStrokes(ctx, c, xa, xb);
            break;
        case Stroke::None:
            break;
    }
}

// The corners of a box character: arcs with RoundCorners, else their arms straight to the cell's
// edges, all vertical arms before the horizontal ones. False when they were rounded.
bool DrawCorners(RenderContext& ctx, const BoxShape& shape, int line, const Cell& c,
                 std::int32_t tableTop) {
    const std::span<const CornerAt> corners = CornersOf(shape);
    if (ctx.job.RoundCorners) {
        for (const CornerAt& corner : corners)
            DrawRoundedCorner(ctx, line, c.xc, Y(c, corner.y), corner.kind, tableTop);
        return false;
    }
    for (const CornerAt& corner : corners) {
        const int y = Y(c, corner.y);
        if (ArmsOf(corner.kind).down > 0) {
            VLine(ctx, c.xc, y, c.yb, tableTop);
        } else {
            VLine(ctx, c.xc, c.yt, y, tableTop);
        }
    }
    for (const CornerAt& corner : corners) {
        const int y = Y(c, corner.y);
        if (ArmsOf(corner.kind).across > 0) {
            HLine(ctx, c.xc, c.x1, y, tableTop);
        } else {
            HLine(ctx, c.x0, c.xc, y, tableTop);
        }
    }
    return true;
}

// Whether the rounded corners of the character after a line reach back over its right half:
// at every height the line draws, a corner whose arm goes left.
bool CornerAfterCovers(const BoxShape& line, unsigned char next) {
    const BoxShape* after = ShapeOf(next);
    if (!after || after->draws != Draws::Corners) return false;
    const Stroke& s = line.strokes[0];
    const std::array<At, 2> heights = s.kind == Stroke::Double
                                          ? std::array<At, 2>{At::MiddleUp, At::MiddleDown}
                                          : std::array<At, 2>{At::Middle, At::Middle};
    const auto leftAt = [after](At height) {
        return std::any_of(
            CornersOf(*after).begin(), CornersOf(*after).end(),
            [height](const CornerAt& c) { return c.y == height && ArmsOf(c.kind).across < 0; });
    };
    return std::all_of(heights.begin(), heights.end(), leftAt);
}

// ■ and •: a filled shape with the current pen; the brush is put back afterwards.
void FilledMark(RenderContext& ctx, const Cell& c, bool square) {
    Canvas& cv = *ctx.canvas;
    const PageMetrics& m = ctx.metrics;
    const Brush saved = cv.brush;
    cv.brush = Brush{Classic(ctx) ? kBlack : kSquareGrey, BrushStyle::Solid};
    if (square) {
        if (Classic(ctx)) {
            cv.Rectangle(c.x0, c.yt + 2, c.x1 - 2, c.yt + m.LineHeight - 2);
        } else {
            const int r = Round(m.CellWidth / 3.0);
            const int cx = c.x0 + Round(m.CellWidth / 2.0);
            const int cy = c.yt + Round(m.LineHeight / 2.0);
            cv.Rectangle(cx - r, cy - r, cx + r, cy + r);
        }
    } else {
        const int r = Round(m.HalfCell * 0.55);
        const int h = cv.TextHeight("0");
        const int cy = c.yt + ctx.state.TextOffsetY + Round(h / 2.0);
        cv.Ellipse(c.xc - r, cy - r, c.xc + r, cy + r);
    }
    cv.brush = saved;
}

}  // namespace

// Has to run before each rule, because DrawRule leaves the pen black and perhaps as wide as the
// under-stroke. Dotted rules are one unit wide whatever RulePen says.
void SetTablePen(RenderContext& ctx) {
    Pen& pen = ctx.canvas->pen;
    const bool dotted = ctx.job.DottedRules;
    pen.style = dotted ? PenStyle::Dot : PenStyle::Solid;
    pen.width = dotted ? 1 : ctx.metrics.RulePen;
    pen.color = TablePenColor(ctx);
}

void DrawRule(RenderContext& ctx, int x1, int y1, int x2, int y2, std::int32_t tableTop) {
    Canvas& cv = *ctx.canvas;
    RenderState& st = ctx.state;
    SetTablePen(ctx);
    cv.Line(x1, y1, x2, y2);
    if (!Classic(ctx)) {
        const bool horizontal = y1 == y2;
        if (horizontal && y1 == st.SeparatorY && ctx.job.DoubleRules) {
            if (st.FirstSeparatorY == 0) st.FirstSeparatorY = st.SeparatorY;
            if (st.LastAlignKind == SegmentAlign::FieldCentre ||
                st.FirstSeparatorY == st.SeparatorY) {
                const int m = Round(ctx.metrics.DotsPerMmY * 0.55);
                cv.Line(x1, y1 - m, x2, y2 - m);
            }
        } else if (horizontal && y1 <= tableTop && !ctx.job.DottedRules) {
            cv.pen.color = kUnderStrokeGrey;
            cv.pen.width = Round(ctx.metrics.DotsPerMmY * 0.23);
            const int m = Round(cv.pen.width / 2.0);
            cv.Line(x1, y1 + m, x2, y2 + m);
        }
    }
    cv.pen.color = kBlack;
}

bool IsBoxShape(unsigned char code) {
    return ShapeOf(code) != nullptr;
}

std::vector<BoxCharacter> BoxCharacters() {
    std::vector<BoxCharacter> characters;
    for (const BoxShape& shape : kShapes)
        if (!shape.character.empty()) characters.push_back({shape.code, shape.character});
    return characters;
}

void DrawBoxChar(RenderContext& ctx, int line, int column, unsigned char code, unsigned char next) {
    const BoxShape* shape = ShapeOf(code);
    if (!shape || shape->draws == Draws::Nothing) return;
    RenderState& st = ctx.state;
    const Cell c = CellAt(ctx, line, column);
    if (shape->separator) st.SeparatorY = c.ym;
    const std::int32_t top = shape->tableTop == TableTop::Same ? st.TableTopY : 0;
    bool straight = true;
    switch (shape->draws) {
        case Draws::Strokes:
            for (const Stroke& s : shape->strokes)
                DrawStroke(ctx, c, s, X(c, s.from), X(c, s.to), top);
            break;
        case Draws::Corners:
            straight = DrawCorners(ctx, *shape, line, c, top);
            break;
        case Draws::Joining: {
            // The arm of a rounded corner beside it already covers one half of the cell.
            const Stroke& s = shape->strokes[0];
            int xa = c.x0, xb = c.x1;
            if (!st.LastBoxStraight) {
                xa = c.xc;
            } else if (ctx.job.RoundCorners && CornerAfterCovers(*shape, next)) {
                xb = c.xc;
            }
            DrawStroke(ctx, c, s, xa, xb, top);
            break;
        }
        case Draws::Square:
        case Draws::Dot:
            FilledMark(ctx, c, shape->draws == Draws::Square);
            break;
        case Draws::DashedBar:
            DrawDashedBar(ctx, c.xc, c.yt - ctx.metrics.HalfLine, c.yb + ctx.metrics.HalfLine);
            break;
        case Draws::Nothing:
            break;
    }
    st.TableTopY = shape->tableTop == TableTop::BottomRow ? c.ym : top;
    st.LastBoxStraight = straight;
}

void DrawRoundedCorner(RenderContext& ctx, int line, int x, int y, Corner kind,
                       std::int32_t tableTop) {
    Canvas& cv = *ctx.canvas;
    SetTablePen(ctx);
    const int b = ctx.metrics.HalfCell;
    const int D = 2 * b;
    const int e = ctx.pdf ? 3 : 0;
    const int cw = ctx.metrics.CellWidth;
    const int yt = LineTop(ctx, line);
    const int yb = yt + ctx.metrics.LineHeight;
    const Arms arms = ArmsOf(kind);
    const CornerArc& arc = kCornerArcs[static_cast<int>(kind)];
    // The ellipse's box reaches e behind the corner point and D + 6 the way its arms go.
    const auto reach = [&](int at, int way) {
        return way > 0 ? std::pair{at - e, at + D + 6} : std::pair{at - D - 6, at + e};
    };
    const auto [left, right] = reach(x, arms.across);
    const auto [top, bottom] = reach(y, arms.down);
    cv.Arc(left, top, right, bottom, x + arc.start.x.At(b), y + arc.start.y.At(b),
           x + arc.end.x.At(b), y + arc.end.y.At(b));
    const auto [vy1, vy2] = arms.down > 0 ? std::pair{y + b, yb} : std::pair{yt + 1, y - b};
    const auto [hx1, hx2] =
        arms.across > 0 ? std::pair{x + b, x + cw - 1} : std::pair{x - cw + 1, x - b};
    if (vy1 < vy2) VLine(ctx, x, vy1, vy2, tableTop);
    if (hx1 < hx2) HLine(ctx, hx1, hx2, y, tableTop);
    cv.pen.color = kBlack;
    ctx.state.LastBoxStraight = false;
}

void DrawDashedBar(RenderContext& ctx, int x, int y1, int y2) {
    Canvas& cv = *ctx.canvas;
    // Classic changes the colour alone and draws with the width and style the pen already has.
    if (Classic(ctx)) {
        cv.pen.color = TablePenColor(ctx);
    } else {
        cv.pen = Pen{kDashGrey, 2, PenStyle::Solid};
    }
    // 5-unit dashes every 16 units, in device units whatever the resolution.
    for (long long top = y1 + 4LL; top + 5 <= y2; top += 16)
        cv.Line(x, static_cast<int>(top), x, static_cast<int>(top + 5));
    // Brings back the rule width and style after the dash pen.
    SetTablePen(ctx);
    cv.pen.color = kBlack;
}

void DrawSingleRule(RenderContext& ctx, const TiskData& segment, std::uint8_t n) {
    const Cell c = CellAt(ctx, segment.Line, segment.Column);
    HLine(ctx, c.x0, (segment.Column + n) * ctx.metrics.CellWidth, c.ym, ctx.state.TableTopY);
}

// Spans the same cells as DrawSingleRule and leaves both TableTopY and LastBoxStraight as they
// were.
void DrawDoubleRule(RenderContext& ctx, const TiskData& segment, std::uint8_t n) {
    const Cell c = CellAt(ctx, segment.Line, segment.Column);
    DoubleStrokes(ctx, c, c.x0, (segment.Column + n) * ctx.metrics.CellWidth);
}

}  // namespace tisk
