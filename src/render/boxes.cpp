/*
 * Draws table rules, corners, crossings and filled marks on the character grid. DrawBoxChar turns
 * a code into strokes of one cell, and nearly all straight strokes go through DrawRule, which sets
 * the pen and may add a second stroke. What a stroke gets depends on state left by earlier calls:
 * SeparatorY and TableTopY choose the second stroke, and LastBoxStraight tells a horizontal piece
 * whether a rounded corner has already drawn half of its cell. Characters of a line therefore have
 * to be drawn from left to right.
 */
#include "render/boxes.h"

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

void VLine(RenderContext& ctx, int x, int y1, int y2) {
    DrawRule(ctx, x, y1, x, y2);
}
// Unlike VLine, this can bring a second stroke with it, because DrawRule looks at the height of
// horizontal rules.
void HLine(RenderContext& ctx, int x1, int x2, int y) {
    DrawRule(ctx, x1, y, x2, y);
}

// The two strokes of a double line at ym ± d. TableTopY is held at ym while they are drawn, so
// the upper stroke gets the under-stroke and the lower one does not.
void DoubleStrokes(RenderContext& ctx, const Cell& c, int xa, int xb) {
    // The caller's value has to survive, since it still decides about single rules drawn later.
    const std::int32_t saved = ctx.state.TableTopY;
    // With ym = 100 and d = 3 the stroke at 97 passes DrawRule's test against TableTopY and the
    // one at 103 fails it.
    ctx.state.TableTopY = c.ym;
    HLine(ctx, xa, xb, c.ym - c.d);
    HLine(ctx, xa, xb, c.ym + c.d);
    ctx.state.TableTopY = saved;
}

// Codes 22 and 23: a filled shape with the current pen; the brush is put back afterwards.
void FilledMark(RenderContext& ctx, const Cell& c, unsigned char code) {
    Canvas& cv = *ctx.canvas;
    const PageMetrics& m = ctx.metrics;
    const Brush saved = cv.brush;
    cv.brush = Brush{Classic(ctx) ? kBlack : kSquareGrey, BrushStyle::Solid};
    if (code == 22) {
        if (Classic(ctx)) {
            // The left side is flush with the cell, while the other three are inset by two units.
            cv.Rectangle(c.x0, c.yt + 2, c.x1 - 2, c.yt + m.LineHeight - 2);
        } else {
            // A square centred in the cell: CellWidth 12 gives r = 4 and a side of 8.
            const int r = Round(m.CellWidth / 3.0);
            const int cx = c.x0 + Round(m.CellWidth / 2.0);
            const int cy = c.yt + Round(m.LineHeight / 2.0);
            cv.Rectangle(cx - r, cy - r, cx + r, cy + r);
        }
    } else {
        const int r = Round(m.HalfCell * 0.55);
        const int h = cv.TextHeight("0");
        // The dot is centred on the height of a digit in the current font, not on the cell, so it
        // lines up with the text beside it.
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

void DrawRule(RenderContext& ctx, int x1, int y1, int x2, int y2) {
    Canvas& cv = *ctx.canvas;
    RenderState& st = ctx.state;
    SetTablePen(ctx);
    cv.Line(x1, y1, x2, y2);
    if (!Classic(ctx)) {
        const bool horizontal = y1 == y2;
        if (horizontal && y1 == st.SeparatorY && ctx.job.DoubleRules) {
            // Zero means no separator yet. The first height is kept, so that one is always
            // doubled, while a later separator is doubled only after a FieldCentre segment. A
            // separator that fails this test gets no under-stroke either.
            if (st.FirstSeparatorY == 0) st.FirstSeparatorY = st.SeparatorY;
            if (st.LastAlignKind == SegmentAlign::FieldCentre ||
                st.FirstSeparatorY == st.SeparatorY) {
                // The second line lies 0.55 mm above the first: at 12 dots per mm, Round(6.6) = 7
                // units.
                const int m = Round(ctx.metrics.DotsPerMmY * 0.55);
                cv.Line(x1, y1 - m, x2, y2 - m);
            }
        } else if (horizontal && y1 <= st.TableTopY && !ctx.job.DottedRules) {
            // The under-stroke is shifted down by half its own width, so it thickens the rule on
            // its lower side. At 12 dots per mm the width is Round(2.76) = 3 and the shift
            // Round(1.5) = 2.
            cv.pen.color = kUnderStrokeGrey;
            cv.pen.width = Round(ctx.metrics.DotsPerMmY * 0.23);
            const int m = Round(cv.pen.width / 2.0);
            cv.Line(x1, y1 + m, x2, y2 + m);
        }
    }
    cv.pen.color = kBlack;
}

// Codes 9, 10 and 13 are tab, line feed and carriage return, so they stay text. Code 0 passes
// here, which is why DrawBoxChar tests for it separately.
bool IsBoxShape(unsigned char code) {
    switch (code) {
        case 9:
        case 10:
        case 13:
        case 21:
            return false;
        case '|':
            return true;
        default:
            return code < 24;
    }
}

// `next` matters only to codes 12 and 19, which leave half a cell to a rounded corner that
// follows. A code that is not a shape returns early and leaves LastBoxStraight as it was.
void DrawBoxChar(RenderContext& ctx, int line, int column, unsigned char code, unsigned char next) {
    if (code == 0 || !IsBoxShape(code)) return;
    RenderState& st = ctx.state;
    const bool round = ctx.job.RoundCorners;
    const Cell c = CellAt(ctx, line, column);
    bool straight = true;
    switch (code) {
        case 1:  // │
            VLine(ctx, c.xc, c.yt, c.yb);
            break;
        case 2:  // ┤
            VLine(ctx, c.xc, c.yt, c.yb);
            HLine(ctx, c.x0, c.xc, c.ym);
            break;
        case 3:  // ╡
            // Clearing TableTopY keeps the under-stroke off this end piece and off the rules that
            // follow.
            st.TableTopY = 0;
            if (round) {
                DrawRoundedCorner(ctx, line, c.xc, c.ym - c.d, Corner::BottomRight);
                DrawRoundedCorner(ctx, line, c.xc, c.ym + c.d, Corner::TopRight);
                straight = false;
            } else {
                VLine(ctx, c.xc, c.yt, c.ym - c.d);
                VLine(ctx, c.xc, c.ym + c.d, c.yb);
                HLine(ctx, c.x0, c.xc, c.ym - c.d);
                HLine(ctx, c.x0, c.xc, c.ym + c.d);
            }
            break;
        case 4:  // ┐
            if (round) {
                DrawRoundedCorner(ctx, line, c.xc, c.ym, Corner::TopRight);
                straight = false;
            } else {
                VLine(ctx, c.xc, c.ym, c.yb);
                HLine(ctx, c.x0, c.xc, c.ym);
            }
            break;
        case 5:  // └
            st.TableTopY = 0;
            if (round) {
                DrawRoundedCorner(ctx, line, c.xc, c.ym, Corner::BottomLeft);
                straight = false;
            } else {
                VLine(ctx, c.xc, c.yt, c.ym);
                HLine(ctx, c.xc, c.x1, c.ym);
            }
            // Set only after the corner's own strokes, so they stay plain while the rules that
            // continue at this height get the under-stroke. Code 17 at the other end clears it.
            st.TableTopY = c.ym;
            break;
        case 6:  // ┴
            HLine(ctx, c.x0, c.x1, c.ym);
            VLine(ctx, c.xc, c.ym, c.yt - 1);
            break;
        case 7:  // ┬
            HLine(ctx, c.x0, c.x1, c.ym);
            VLine(ctx, c.xc, c.ym, c.yb);
            break;
        case 8:  // ├
            // Must come before HLine, so that DrawRule already recognises this piece as part of
            // the separator.
            st.SeparatorY = c.ym;
            VLine(ctx, c.xc, c.yt, c.yb);
            HLine(ctx, c.xc, c.x1, c.ym);
            break;
        case 11:  // ╞
            st.TableTopY = 0;
            if (round) {
                DrawRoundedCorner(ctx, line, c.xc, c.ym - c.d, Corner::BottomLeft);
                DrawRoundedCorner(ctx, line, c.xc, c.ym + c.d, Corner::TopLeft);
                straight = false;
            } else {
                VLine(ctx, c.xc, c.yt, c.ym - c.d);
                VLine(ctx, c.xc, c.ym + c.d, c.yb);
                HLine(ctx, c.xc, c.x1, c.ym - c.d);
                HLine(ctx, c.xc, c.x1, c.ym + c.d);
            }
            st.TableTopY = c.ym;
            break;
        case 12:  // ═: a rounded neighbour's arms already cover one half
            if (!st.LastBoxStraight)
                DoubleStrokes(ctx, c, c.xc, c.x1);
            else if (round && next == 3)
                DoubleStrokes(ctx, c, c.x0, c.xc);
            else
                DoubleStrokes(ctx, c, c.x0, c.x1);
            break;
        case 14:  // ╧
            DoubleStrokes(ctx, c, c.x0, c.x1);
            VLine(ctx, c.xc, c.yt, c.ym - c.d);
            break;
        case 15:  // ╤
            DoubleStrokes(ctx, c, c.x0, c.x1);
            VLine(ctx, c.xc, c.ym + c.d, c.yb);
            break;
        case 16:  // ╪
            DoubleStrokes(ctx, c, c.x0, c.x1);
            VLine(ctx, c.xc, c.yt, c.ym - c.d);
            VLine(ctx, c.xc, c.ym + c.d, c.yb);
            break;
        case 17:  // ┘
            st.TableTopY = 0;
            if (round) {
                DrawRoundedCorner(ctx, line, c.xc, c.ym, Corner::BottomRight);
                straight = false;
            } else {
                VLine(ctx, c.xc, c.yt, c.ym);
                HLine(ctx, c.x0, c.xc, c.ym);
            }
            break;
        case 18:  // ┌
            if (round) {
                DrawRoundedCorner(ctx, line, c.xc, c.ym, Corner::TopLeft);
                straight = false;
            } else {
                VLine(ctx, c.xc, c.ym, c.yb);
                HLine(ctx, c.xc, c.x1, c.ym);
            }
            break;
        case 19:  // ─: a rounded neighbour's arm already covers one half
            // With CellWidth 12 and HalfCell 6, a rounded corner in column 5 has its arm from 72
            // to 77, so column 6 starts at its centre, 78. Before a corner in column 7, whose arm
            // runs from 79 to 84, column 6 stops at 78 instead.
            if (!st.LastBoxStraight)
                HLine(ctx, c.xc, c.x1, c.ym);
            else if (round && (next == 4 || next == 17))
                HLine(ctx, c.x0, c.xc, c.ym);
            else
                HLine(ctx, c.x0, c.x1, c.ym);
            break;
        case 20:  // ┼
            HLine(ctx, c.x0, c.x1, c.ym);
            VLine(ctx, c.xc, c.yt, c.yb);
            break;
        case 22:  // ■
        case 23:  // •
            FilledMark(ctx, c, code);
            break;
        case '|':
            // The bar reaches half a line beyond the cell at both ends, so bars in successive
            // lines overlap.
            DrawDashedBar(ctx, c.xc, c.yt - ctx.metrics.HalfLine, c.yb + ctx.metrics.HalfLine);
            break;
        default:
            break;
    }
    // Marks and dashed bars count as straight too, so a corner affects only the next shape drawn.
    st.LastBoxStraight = straight;
}

// (x, y) is the point where the two rules would meet if the corner were square. An arc of about
// HalfCell replaces it, and straight arms lead on to the cell's edge vertically and almost to the
// neighbour's centre horizontally.
void DrawRoundedCorner(RenderContext& ctx, int line, int x, int y, Corner kind) {
    Canvas& cv = *ctx.canvas;
    SetTablePen(ctx);
    const int b = ctx.metrics.HalfCell;
    const int D = 2 * b;
    const int e = ctx.pdf ? 3 : 0;
    const int cw = ctx.metrics.CellWidth;
    const int yt = LineTop(ctx, line);
    const int yb = yt + ctx.metrics.LineHeight;
    int vy1 = 0, vy2 = 0, hx1 = 0, hx2 = 0;
    switch (kind) {
        case Corner::TopLeft:
            // The two points after the box are the arc's start and end, counterclockwise on the
            // page in all four cases; a new case has to keep that order.
            cv.Arc(x - e, y - e, x + D + 6, y + D + 6, x + b - 1, y - 1, x + 1, y + b + 1);
            vy1 = y + b, vy2 = yb, hx1 = x + b, hx2 = x + cw - 1;
            break;
        case Corner::BottomLeft:
            cv.Arc(x - e, y - D - 6, x + D + 6, y + e, x + 1, y - b, x + b - 1, y - 1);
            vy1 = yt + 1, vy2 = y - b, hx1 = x + b, hx2 = x + cw - 1;
            break;
        case Corner::TopRight:
            cv.Arc(x - D - 6, y - e, x + e, y + D + 6, x - 1, y + b - 1, x - b + 1, y + 1);
            vy1 = y + b, vy2 = yb, hx1 = x - cw + 1, hx2 = x - b;
            break;
        case Corner::BottomRight:
            cv.Arc(x - D - 6, y - D - 6, x + e, y + e, x - b + 1, y + 1, x, y - b);
            vy1 = yt + 1, vy2 = y - b, hx1 = x - cw + 1, hx2 = x - b;
            break;
        default:
            return;
    }
    // An arm with no length left is skipped: with LineHeight 20, y at yt + 13 and b = 8, a top
    // corner would start its arm at yt + 21, below the cell.
    if (vy1 < vy2) VLine(ctx, x, vy1, vy2);
    if (hx1 < hx2) HLine(ctx, hx1, hx2, y);
    // Both arms may have been skipped, so the colour is reset here as well.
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

// Covers n cells from the segment's column: column 3 with n = 5 and CellWidth 12 runs from 36 to
// 96. Going through DrawRule, it can get the second strokes as well.
void DrawSingleRule(RenderContext& ctx, const TiskData& segment, std::uint8_t n) {
    const Cell c = CellAt(ctx, segment.Line, segment.Column);
    HLine(ctx, c.x0, (segment.Column + n) * ctx.metrics.CellWidth, c.ym);
}

// Spans the same cells as DrawSingleRule and leaves both TableTopY and LastBoxStraight as they
// were.
void DrawDoubleRule(RenderContext& ctx, const TiskData& segment, std::uint8_t n) {
    const Cell c = CellAt(ctx, segment.Line, segment.Column);
    DoubleStrokes(ctx, c, c.x0, (segment.Column + n) * ctx.metrics.CellWidth);
}

}  // namespace tisk
