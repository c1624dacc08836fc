/*
 * Replays a metafile's records in order onto a canvas, stretched to fit a target rectangle. Setup
 * records change a drawing state (mapping, pen, brush, font, clips, current position), which can
 * be saved and restored. Drawing records build a path whose points are already converted to target
 * units, then hand it to the canvas, or append it to a recorded path between BeginPath and
 * EndPath. The logical-to-target transform and the canvas clips are refreshed lazily, so code that
 * alters what they derive from must mark them stale. The canvas's pen, brush, font and clip stack
 * are put back after the last record.
 */
#include "pictures/metafile_player.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <variant>

#include "core/numbers.h"

namespace tisk {
namespace {

constexpr double kPi = std::numbers::pi;
// Saved states beyond this many are not kept: no picture nests deeper.
constexpr std::size_t kMaxSavedStates = 1024;

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    // The defaults are the identity, so a fresh State has a world transform that changes nothing.
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    std::pair<double, double> Apply(double x, double y) const {
        return {a * x + c * y + e, b * x + d * y + f};
    }
    // This transform, then `next`.
    Affine Then(const Affine& n) const {
        // The order matters: a doubling followed by a shift of 3 takes 5 to 13, while the shift
        // followed by the doubling takes it to 16. The six results are listed in the field order a
        // to f.
        return {n.a * a + n.c * b, n.b * a + n.d * b,       n.a * c + n.c * d,
                n.b * c + n.d * d, n.a * e + n.c * f + n.e, n.b * e + n.d * f + n.f};
    }
    // Negative when the transform mirrors the picture; ArcAngles and AngleArc use the sign to
    // decide which way an arc turns.
    double Determinant() const { return a * d - b * c; }
    // How long a logical unit comes out, on average over the directions.
    double Scale() const { return std::sqrt(std::abs(Determinant())); }
    // The length of a unit step along x after the transform, which a rotation leaves unchanged.
    double ScaleX() const { return std::hypot(a, b); }
    double ScaleY() const { return std::hypot(c, d); }
};

Affine Scaling(double sx, double sy, double tx, double ty) {
    return {sx, 0, 0, sy, tx, ty};
}

// The whole number of a record's value that may lie anywhere, or be no number at all; its low
// 32 bits; and as an int.
std::int64_t Whole(double v) {
    // NaN and infinities become 0, since casting them to an integer is undefined.
    if (!std::isfinite(v)) return 0;
    // The bounds lie just inside the 64-bit range, so the cast is defined even for huge values.
    return static_cast<std::int64_t>(std::clamp(v, -9e18, 9e18));
}
std::uint32_t Bits(double v) {
    // Going through an unsigned 64-bit value makes negatives wrap: -1 becomes 0xFFFFFFFF.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(Whole(v)) & 0xFFFFFFFFu);
}
int Small(double v) {
    // Saturates where Bits wraps: 3e9 becomes INT32_MAX.
    return static_cast<int>(std::clamp<std::int64_t>(Whole(v), INT32_MIN, INT32_MAX));
}

// A device unit from a value that may lie anywhere, or be no number at all.
int Unit(double v) {
    if (!std::isfinite(v)) return 0;
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. With the limit of 1e9 the
    // difference of two such units is at most 2e9 and still fits an int.
    return static_cast<int>(std::clamp(std::round(v), -1e9, 1e9));
}

// Kept in logical units; TargetPen converts the width at the moment of drawing, so a later change
// of mapping also changes the drawn thickness.
struct PenObject {
    PenStyle style = PenStyle::Solid;
    double width = 0;  // logical units; 0: one device unit
    Color color = kBlack;
};
struct BrushObject {
    bool hollow = false;
    Color color = kWhite;
};
struct FontObject {
    double height = 0;  // logical units, as the platform's font height; 0: the default size
    double width = 0, escapement = 0;
    int weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    // The same value that CreateFont puts in place of the sets 0, 1 and 2.
    int charset = 238;
    std::string face = "Arial";
};
// Fills an object slot without being a pen, brush or font: selecting it leaves the state as it
// was, and a region filled with it draws nothing.
struct Placeholder {};
using Object = std::variant<PenObject, BrushObject, FontObject, Placeholder>;

// The path is in target units, fixed when the clip was made, so later mapping changes do not move
// it.
struct Clip {
    Path path;
    FillRule rule;
};

// The drawing state that SaveDC keeps.
struct State {
    // Mode 1 falls to the default case of PageToDevice: one logical unit per device pixel.
    int mapMode = 1;
    double windowX = 0, windowY = 0, windowW = 1, windowH = 1;
    double viewportX = 0, viewportY = 0, viewportW = 1, viewportH = 1;
    Affine world;
    PenObject pen;
    BrushObject brush;
    FontObject font;
    Color textColor = kBlack, bkColor = kWhite;
    bool opaque = true;  // text and dashes on the background colour
    unsigned textAlign = 0;
    FillRule fill = FillRule::Alternate;
    bool clockwise = false;
    // Held in logical units and mapped when used, so changing the transform moves where the next
    // line starts.
    double x = 0, y = 0;  // current position
    // In the order they are pushed onto the canvas; being part of the state, they come back with
    // RestoreDc.
    std::vector<Clip> clips;
};

// These are bit groups, not single flags: centre (6) contains the bit of right (2), and baseline
// (24) contains the bit of bottom (8). The value must therefore be masked with the larger one and
// compared for equality.
constexpr unsigned kAlignRight = 2, kAlignCentre = 6, kAlignBottom = 8, kAlignBaseline = 24,
                   kUpdatePosition = 1;
// Bits of a text record's options: fill its box with the background colour first, and cut the text
// off at that box.
constexpr unsigned kTextOpaque = 2, kTextClipped = 4;

// Takes the index with its top bit already removed. The font numbers all yield the default font,
// and an unknown number yields a Placeholder, which selects nothing.
Object StockObject(std::uint32_t n) {
    switch (n) {
        case 0:
            return BrushObject{false, kWhite};
        case 1:
            return BrushObject{false, Hex(0xC0C0C0)};
        case 2:
            return BrushObject{false, Hex(0x808080)};
        case 3:
            return BrushObject{false, Hex(0x404040)};
        case 4:
            return BrushObject{false, kBlack};
        case 5:
            return BrushObject{true, kWhite};
        case 6:
            return PenObject{PenStyle::Solid, 0, kWhite};
        case 7:
            return PenObject{PenStyle::Solid, 0, kBlack};
        case 8:
            return PenObject{PenStyle::Clear, 0, kBlack};
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 16:
        case 17:
            return FontObject{};
        default:
            return Placeholder{};
    }
}

// Verbs and points are separate lists, so the point index advances by what each verb uses: one for
// a move or line, three for a Bézier, none for a close. `to` must not be `from`, whose lists would
// change while being walked.
void Append(Path& to, const Path& from) {
    const std::vector<Point>& p = from.Points();
    std::size_t i = 0;
    for (Path::Verb v : from.Verbs()) {
        switch (v) {
            case Path::Verb::Move:
                to.MoveTo(p[i++]);
                break;
            case Path::Verb::Line:
                to.LineTo(p[i++]);
                break;
            case Path::Verb::Bezier:
                to.BezierTo(p[i], p[i + 1], p[i + 2]);
                i += 3;
                break;
            case Path::Verb::Close:
                to.Close();
                break;
        }
    }
}

// Plays one metafile once. The metafile and canvas are held by reference and must outlive the
// player; the target is copied.
class Player {
  public:
    Player(const Metafile& m, Canvas& c, const Rect& target) : m_(m), c_(c), target_(target) {}

    void Run() {
        // Drawing overwrites these canvas members freely, so they are copied here and put back at
        // the end.
        const Pen pen = c_.pen;
        const Brush brush = c_.brush;
        const Font font = c_.font;
        for (const MetaRecord& r : m_.records) Play(r);
        // Takes off just the clips SyncClips left on the canvas, so clips the caller had pushed
        // before stay in place.
        while (pushed_ > 0) {
            c_.PopClip();
            --pushed_;
        }
        c_.pen = pen;
        c_.brush = brush;
        c_.font = font;
    }

  private:
    // ---- coordinates

    // Logical units to the target's device units, through the world transform, the window and
    // viewport of the mapping mode, and the frame stretched onto the target.
    const Affine& ToTarget() {
        // The result is cached until Changed() marks it stale. A record that alters the world
        // transform, the mapping mode, or a window or viewport value has to call Changed(), or
        // later points are placed with the old mapping.
        if (!dirty_) return toTarget_;
        dirty_ = false;
        const double tw = target_.right - target_.left, th = target_.bottom - target_.top;
        const double fw = m_.frameRight - m_.frameLeft, fh = m_.frameBottom - m_.frameTop;
        if (m_.format == Metafile::Format::Windows) {
            // The window the records set is stretched onto the target.
            const double w = s_.windowW ? s_.windowW : 1, h = s_.windowH ? s_.windowH : 1;
            // This branch uses neither the mapping mode nor the viewport. With a window starting
            // at 100 and 200 wide on a target starting at 0 and 400 wide, the scale is 2 and the
            // offset -200, so x = 150 lands at 100. A zero extent counts as 1 to avoid dividing by
            // it.
            toTarget_ = s_.world.Then(Scaling(tw / w, th / h, target_.left - s_.windowX * tw / w,
                                              target_.top - s_.windowY * th / h));
            return toTarget_;
        }
        // The order is fixed: world transform first, then page to device pixels, then pixels
        // through the frame to the target.
        toTarget_ = s_.world.Then(PageToDevice()).Then(DeviceToTarget(tw, th, fw, fh));
        return toTarget_;
    }
    // Pixels of the reference device onto the target, through the frame in 0.01 mm.
    Affine DeviceToTarget(double tw, double th, double fw, double fh) const {
        // Hundredths of a millimetre per device pixel: 320 mm over 1280 pixels gives 25. With a
        // frame 5000 wide on a target 400 wide, kx is 0.08 and one pixel becomes 2 target units.
        const double hx = 100 * m_.deviceMmX / m_.devicePixelsX;
        const double hy = 100 * m_.deviceMmY / m_.devicePixelsY;
        // A frame without width or height gets scale 0, so everything falls on the target's left
        // or top edge instead of being divided by zero.
        const double kx = fw ? tw / fw : 0, ky = fh ? th / fh : 0;
        return Scaling(hx * kx, hy * ky, target_.left - m_.frameLeft * kx,
                       target_.top - m_.frameTop * ky);
    }
    // Modes 2 to 6 have a fixed physical unit, given below in millimetres and then turned into
    // pixels. Modes 7 and 8 take their scale from the window and viewport extents. In other modes
    // the scale stays 1 and just the origins shift.
    Affine PageToDevice() const {
        double sx = 1, sy = 1;
        const double pxPerMmX = m_.devicePixelsX / m_.deviceMmX;
        const double pxPerMmY = m_.devicePixelsY / m_.deviceMmY;
        switch (s_.mapMode) {
            case 2:
                sx = 0.1;
                break;  // MM_LOMETRIC
            case 3:
                sx = 0.01;
                break;  // MM_HIMETRIC
            case 4:
                sx = 0.254;
                break;  // MM_LOENGLISH
            case 5:
                sx = 0.0254;
                break;  // MM_HIENGLISH
            case 6:
                sx = 25.4 / 1440;
                break;  // MM_TWIPS
            default:
                break;
        }
        if (s_.mapMode >= 2 && s_.mapMode <= 6) {
            // In these modes y grows upwards while pixels count downwards, hence the minus. sy has
            // to be taken before sx is turned into pixels: in mode 2 at 4 pixels per mm, sx is
            // 0.1, giving sy = -0.4 and then sx = 0.4.
            sy = -sx * pxPerMmY;
            sx *= pxPerMmX;
        } else if (s_.mapMode == 7 || s_.mapMode == 8) {
            // The signs of the extents carry over, so a negative one mirrors that axis. A zero
            // window extent gives scale 1.
            sx = s_.windowW ? s_.viewportW / s_.windowW : 1;
            sy = s_.windowH ? s_.viewportH / s_.windowH : 1;
            if (s_.mapMode == 7) {  // isotropic: the smaller scale both ways
                // Each axis keeps its own sign: scales of 2 and -1 become 1 and -1.
                const double k = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(k, sx);
                sy = std::copysign(k, sy);
            }
        }
        // The offset puts the window origin on the viewport origin: with windowX 10, scale 2 and
        // viewportX 50 it is 30, and x = 10 lands at 50.
        return Scaling(sx, sy, s_.viewportX - s_.windowX * sx, s_.viewportY - s_.windowY * sy);
    }
    // Rounds once, after the whole transform has been applied in doubles, so the separate steps
    // add no rounding errors of their own.
    Point At(double x, double y) {
        const auto [tx, ty] = ToTarget().Apply(x, y);
        return {Unit(tx), Unit(ty)};
    }
    void Changed() { dirty_ = true; }

    // ---- figures in logical units, added to a path in the target's units

    void Box(Path& p, double l, double t, double r, double b) {
        // The corners are mapped one by one, so under a rotating or shearing transform the box
        // correctly becomes a parallelogram.
        p.MoveTo(At(l, t));
        p.LineTo(At(r, t));
        p.LineTo(At(r, b));
        p.LineTo(At(l, b));
        p.Close();
    }
    // Part of the ellipse around (cx, cy) from parameter t0 through `sweep` radians, counted
    // counter-clockwise with y upwards.
    void EllipseArc(Path& p, double cx, double cy, double rx, double ry, double t0, double sweep,
                    bool move) {
        // Leaves the path untouched for angles that are not finite; the segment count below could
        // not be computed from them.
        if (!std::isfinite(t0) || !std::isfinite(sweep)) return;
        auto at = [&](double t) { return std::pair{cx + rx * std::cos(t), cy - ry * std::sin(t)}; };
        const auto [x0, y0] = at(t0);
        // With `move` the arc starts a figure of its own; without it, a straight line joins the
        // path's last point to the arc's start, which RoundRect and Pie use for their sides.
        if (move)
            p.MoveTo(At(x0, y0));
        else
            p.LineTo(At(x0, y0));
        // One Bézier for each quarter turn begun, between 1 and 4. The small subtraction keeps a
        // sweep of exactly half a turn at 2 segments when rounding puts the quotient a hair above
        // 2.
        const int segments =
            std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-9)), 1, 4);
        const double step = sweep / segments;
        // The handle length with which a cubic follows a circular arc closely; about 0.5523 of the
        // radius for a quarter turn. A negative sweep makes it negative, which points the handles
        // the other way.
        const double k = 4.0 / 3.0 * std::tan(step / 4);
        for (int i = 0; i < segments; ++i) {
            const double a = t0 + i * step, b = a + step;
            const auto [ax, ay] = at(a);
            const auto [bx, by] = at(b);
            // The handles lie on the tangents, ahead of the segment's start and behind its end.
            // Points are computed in logical units and mapped individually, so rotation and
            // mirroring apply to the curve as well.
            p.BezierTo(At(ax - k * rx * std::sin(a), ay - k * ry * std::cos(a)),
                       At(bx + k * rx * std::sin(b), by + k * ry * std::cos(b)), At(bx, by));
        }
    }
    // The sweep from the radial through (xs, ys) to the one through (xe, ye), in the direction
    // arcs run: counter-clockwise as the target shows it, unless the state says clockwise.
    std::pair<double, double> ArcAngles(const MetaRecord& r, double cx, double cy, double rx,
                                        double ry) {
        // The inverse of the formula in EllipseArc. Dividing by the radii turns the ellipse into a
        // circle first: with radii 20 and 10, a point 20 to the right and 10 towards smaller y
        // gives 45 degrees. A zero radius counts as 1.
        auto param = [&](double px, double py) {
            return std::atan2(-(py - cy) / (ry ? ry : 1), (px - cx) / (rx ? rx : 1));
        };
        // The two points need not lie on the ellipse; just their direction from the centre counts.
        const double start = param(r.a[4], r.a[5]), end = param(r.a[6], r.a[7]);
        // With y downwards on the target, counter-clockwise there is a growing parameter unless
        // the mapping turns the picture over.
        const bool growing = (ToTarget().Determinant() > 0) != s_.clockwise;
        // Measured in the running direction and brought above 0 and up to one full turn. From 90
        // to 0 degrees with a growing parameter, -90 becomes 270. Equal angles give the whole
        // ellipse. A NaN fails both loop tests, and EllipseArc then drops the arc.
        double sweep = growing ? end - start : start - end;
        while (sweep <= 1e-9) sweep += 2 * kPi;
        while (sweep > 2 * kPi) sweep -= 2 * kPi;
        return {start, growing ? sweep : -sweep};
    }

    // ---- drawing

    Pen TargetPen() {
        Pen p;
        p.style = s_.pen.style;
        p.color = s_.pen.color;
        // A negative colour marks a pen that draws nothing.
        if (p.color < 0) p.style = PenStyle::Clear;
        const double w = s_.pen.width * ToTarget().Scale();
        // Width 0 is passed on as 0, while a positive width does not shrink below 1: 3 units at
        // scale 0.1 would round to 0 and become 1.
        p.width = s_.pen.width <= 0 ? 0 : std::max(1, Unit(std::min(w, 1e6)));
        return p;
    }
    // Draws a figure, or adds it to the path being recorded.
    void Draw(const Path& p, bool fill, bool stroke) {
        if (p.Empty()) return;
        // While recording, `fill` and `stroke` are ignored: the record that later uses the path
        // decides on both.
        if (recording_) {
            Append(path_, p);
            return;
        }
        // The canvas clips may lag behind the state, so they must be brought up to date before
        // anything is drawn.
        SyncClips();
        // DrawPath works with the canvas's current pen and brush. An unwanted outline or fill
        // therefore needs a Clear one set here, or the previous figure's would be used.
        c_.pen = stroke ? TargetPen() : Pen{kBlack, 0, PenStyle::Clear};
        c_.brush = fill && !s_.brush.hollow ? Brush{s_.brush.color, BrushStyle::Solid}
                                            : Brush{kWhite, BrushStyle::Clear};
        c_.DrawPath(p, s_.fill);
    }
    void Fill(const Path& p, Color color) {
        // Unlike Draw, fills made here do not join the recorded path; they are dropped while
        // recording.
        if (p.Empty() || recording_) return;
        SyncClips();
        c_.pen = Pen{kBlack, 0, PenStyle::Clear};
        c_.brush = Brush{color, BrushStyle::Solid};
        c_.DrawPath(p, FillRule::Winding);
    }
    // A figure from the current position begins with a move there.
    void FromCurrent(Path& p) { p.MoveTo(At(s_.x, s_.y)); }
    // Lines and curves from the current position, which leave it at their end: drawn, or, in
    // the path being recorded, joined to the figure that ended there.
    void DrawFromCurrent(const Path& p) {
        // The path passed in must start with the single move from FromCurrent, followed by lines
        // and Béziers alone.
        if (!recording_) {
            Draw(p, false, true);
            return;
        }
        if (figureOpen_ && !path_.Empty()) {
            Path rest;
            // The recorded path already ends at the current position, so the leading move, verb 0
            // and point 0, is skipped. Repeating it would split the figure in two.
            const std::vector<Point>& pts = p.Points();
            std::size_t i = 1;
            for (std::size_t v = 1; v < p.Verbs().size(); ++v) {
                if (p.Verbs()[v] == Path::Verb::Line) {
                    path_.LineTo(pts[i++]);
                } else if (p.Verbs()[v] == Path::Verb::Bezier) {
                    path_.BezierTo(pts[i], pts[i + 1], pts[i + 2]);
                    i += 3;
                }
            }
        } else {
            Append(path_, p);
        }
        figureOpen_ = true;
    }

    void Polygonal(const MetaRecord& r, bool closed, bool fill) {
        const std::vector<MetaPoint>& pts = r.points;
        std::size_t at = 0;
        std::vector<std::uint32_t> counts = r.counts;
        // Without counts, the points form one figure.
        if (counts.empty()) counts.push_back(static_cast<std::uint32_t>(pts.size()));
        Path p;
        for (std::uint32_t n : counts) {
            // A count reaching past the points ends the loop; figures gathered so far are still
            // drawn.
            if (at + n > pts.size()) break;
            // A figure of fewer than two points is skipped, but its points are still stepped over.
            // Counts 3, 1, 4 over 8 points start at 0, 3 and 4, and the middle one adds nothing.
            if (n >= 2) {
                p.MoveTo(At(pts[at].x, pts[at].y));
                for (std::uint32_t i = 1; i < n; ++i) p.LineTo(At(pts[at + i].x, pts[at + i].y));
                if (closed) p.Close();
            }
            at += n;
        }
        // These figures are complete and do not touch the current position, so a following line in
        // a recorded path must begin a new figure.
        figureOpen_ = false;
        Draw(p, fill, true);
    }

    // Bézier segments of three points each: after a start of their own, or from the current
    // position, which moves to their end.
    void Beziers(const MetaRecord& r, bool fromCurrent) {
        const std::vector<MetaPoint>& pts = r.points;
        Path p;
        std::size_t i = 0;
        if (fromCurrent) {
            FromCurrent(p);
        } else {
            if (pts.empty()) return;
            p.MoveTo(At(pts[0].x, pts[0].y));
            i = 1;
        }
        // Points that do not fill a segment are left out: of 8 points with a start of their own, 0
        // to 6 are used and the last is ignored.
        for (; i + 3 <= pts.size(); i += 3)
            p.BezierTo(At(pts[i].x, pts[i].y), At(pts[i + 1].x, pts[i + 1].y),
                       At(pts[i + 2].x, pts[i + 2].y));
        if (!fromCurrent) {
            figureOpen_ = false;
            Draw(p, false, true);
            return;
        }
        // i is one past the last point used. With no full segment it is still 0 and the current
        // position stays put.
        if (i > 0) {
            s_.x = pts[i - 1].x;
            s_.y = pts[i - 1].y;
        }
        DrawFromCurrent(p);
    }

    void LinesFromCurrent(const MetaRecord& r) {
        Path p;
        // Has to come before the loop, which overwrites the current position that the path starts
        // from.
        FromCurrent(p);
        for (const MetaPoint& q : r.points) {
            p.LineTo(At(q.x, q.y));
            s_.x = q.x;
            s_.y = q.y;
        }
        DrawFromCurrent(p);
    }

    void PolyDraw(const MetaRecord& r) {
        Path p;
        bool started = false;
        const std::size_t n = std::min(r.points.size(), r.types.size());
        for (std::size_t i = 0; i < n; ++i) {
            const MetaPoint& q = r.points[i];
            // The lowest bit is the flag that closes the figure, so it is masked off to leave the
            // kind of point.
            const std::uint8_t type = r.types[i] & ~1u;
            if (type == 6 || !started) {  // PT_MOVETO, or a figure not begun
                // Without a leading move the figure starts at the current position, and the same
                // point is then handled below as a line or curve.
                p.MoveTo(At(type == 6 ? q.x : s_.x, type == 6 ? q.y : s_.y));
                started = true;
                if (type == 6) {
                    s_.x = q.x;
                    s_.y = q.y;
                    continue;
                }
            }
            // A curve cut short by the end of the record falls through to a plain line.
            if (type == 4 && i + 2 < n) {  // PT_BEZIERTO: three points
                p.BezierTo(At(q.x, q.y), At(r.points[i + 1].x, r.points[i + 1].y),
                           At(r.points[i + 2].x, r.points[i + 2].y));
                i += 2;
            } else {
                p.LineTo(At(q.x, q.y));
            }
            // After a curve, i already stands on its third point, so both the new position and the
            // close flag are read from the curve's end.
            s_.x = r.points[i].x;
            s_.y = r.points[i].y;
            if (r.types[i] & 1) p.Close();
        }
        figureOpen_ = false;
        Draw(p, false, true);
    }

    void Shape(const MetaRecord& r) {
        // The corners may come in either order; sorting them keeps the radii from being negative.
        const double l = std::min(r.a[0], r.a[2]), t = std::min(r.a[1], r.a[3]);
        const double rr = std::max(r.a[0], r.a[2]), b = std::max(r.a[1], r.a[3]);
        const double cx = (l + rr) / 2, cy = (t + b) / 2, rx = (rr - l) / 2, ry = (b - t) / 2;
        Path p;
        figureOpen_ = false;
        switch (r.op) {
            case MetaOp::Rectangle:
                Box(p, l, t, rr, b);
                break;
            case MetaOp::Ellipse:
                EllipseArc(p, cx, cy, rx, ry, 0, 2 * kPi, true);
                p.Close();
                break;
            case MetaOp::RoundRect: {
                // a[4] and a[5] are the full width and height of the corner ellipse, hence the
                // halving. Limiting them to half the box keeps opposite corners from overlapping:
                // 300 on a box 100 wide gives 50, not 150.
                const double ex = std::min(std::abs(r.a[4]) / 2, rx),
                             ey = std::min(std::abs(r.a[5]) / 2, ry);
                // Four quarter arcs, starting on the right side near the top and passing over the
                // top to the left. The joining lines of the later three form the top, left and
                // bottom sides, and Close adds the right one.
                EllipseArc(p, rr - ex, t + ey, ex, ey, 0, kPi / 2, true);
                EllipseArc(p, l + ex, t + ey, ex, ey, kPi / 2, kPi / 2, false);
                EllipseArc(p, l + ex, b - ey, ex, ey, kPi, kPi / 2, false);
                EllipseArc(p, rr - ex, b - ey, ex, ey, 3 * kPi / 2, kPi / 2, false);
                p.Close();
                break;
            }
            default: {  // arcs
                const auto [start, sweep] = ArcAngles(r, cx, cy, rx, ry);
                if (r.op == MetaOp::Pie) {
                    // From the centre, the arc's joining line makes the first straight edge and
                    // Close makes the second.
                    p.MoveTo(At(cx, cy));
                    EllipseArc(p, cx, cy, rx, ry, start, sweep, false);
                    p.Close();
                } else if (r.op == MetaOp::ArcTo) {
                    FromCurrent(p);
                    EllipseArc(p, cx, cy, rx, ry, start, sweep, false);
                    s_.x = cx + rx * std::cos(start + sweep);
                    s_.y = cy - ry * std::sin(start + sweep);
                    DrawFromCurrent(p);
                    return;
                } else {
                    EllipseArc(p, cx, cy, rx, ry, start, sweep, true);
                    if (r.op == MetaOp::Chord) p.Close();
                }
                // An open arc has no inside to fill; a chord and a pie are both filled and
                // outlined.
                Draw(p, r.op != MetaOp::Arc, true);
                return;
            }
        }
        Draw(p, true, true);
    }

    void AngleArc(const MetaRecord& r) {
        const double cx = r.a[0], cy = r.a[1], radius = r.a[2];
        // Angles arrive in degrees. The sweep is held to one turn because EllipseArc uses at most
        // four segments, and a longer sweep would stretch them past a quarter turn each.
        double start = r.a[3] * kPi / 180, sweep = std::clamp(r.a[4], -360.0, 360.0) * kPi / 180;
        // EllipseArc would also refuse such angles, but the current position below would still
        // become NaN and spoil the lines that follow.
        if (!std::isfinite(start) || !std::isfinite(sweep)) return;
        // A mirroring transform would reverse the turn as seen on the target, so both angles are
        // negated to make up for it.
        if (ToTarget().Determinant() < 0) {
            start = -start;
            sweep = -sweep;
        }
        Path p;
        FromCurrent(p);
        EllipseArc(p, cx, cy, radius, radius, start, sweep, false);
        s_.x = cx + radius * std::cos(start + sweep);
        s_.y = cy - radius * std::sin(start + sweep);
        DrawFromCurrent(p);
    }

    void Text(const MetaRecord& r) {
        // Text adds nothing to a path being recorded, and the current position does not move
        // either.
        if (recording_ || r.text.empty()) return;
        const Affine& m = ToTarget();
        const double sx = m.ScaleX(), sy = m.ScaleY();
        const FontObject& f = s_.font;
        Font font = c_.font;
        font.name = f.face.empty() ? "Arial" : f.face;
        // Only the size of the height is scaled, to at least 1, and its sign is kept: -240 at a
        // scale of 0.05 becomes -12.
        if (f.height == 0)
            font.SetSize(12);
        else
            font.height =
                (f.height < 0 ? -1 : 1) * std::max(1, Unit(std::min(std::abs(f.height) * sy, 1e6)));
        font.style = static_cast<std::uint8_t>(
            (f.weight >= 600 ? kBold : 0) | (f.italic ? kItalic : 0) |
            (f.underline ? kUnderline : 0) | (f.strikeOut ? kStrikeOut : 0));
        font.charset = static_cast<std::uint8_t>(f.charset);
        font.color = s_.textColor;
        // The picture's own turn adds to the font's.
        const double turn = std::atan2(-m.b, m.a) * 180 / kPi;
        // Escapement is in tenths of a degree: 450 in a picture turned by 90 degrees gives 135,
        // stored as 1350 two lines below. fmod keeps the sum within one turn.
        const double degrees = std::fmod(f.escapement / 10 + (std::isfinite(turn) ? turn : 0), 360);
        font.escapement = Unit(degrees * 10);
        // Width 0 is passed on as 0 rather than raised to 1, leaving it distinct from a width that
        // was really given.
        font.averageWidth = f.width ? std::max(1, Unit(std::min(std::abs(f.width) * sx, 1e6))) : 0;
        // The width, ascent and height calls below take no font argument, so the font must be on
        // the canvas before them.
        c_.font = font;

        // Must come before the text's own clip is pushed. That clip is not counted in pushed_, so
        // a sync after it would pop the wrong one.
        SyncClips();
        const unsigned options = Bits(r.a[2]);
        if (options & kTextOpaque) {
            Path box;
            Box(box, r.a[3], r.a[4], r.a[5], r.a[6]);
            Fill(box, s_.bkColor);
        }
        const bool clipped = options & kTextClipped;
        if (clipped) {
            Path box;
            Box(box, r.a[3], r.a[4], r.a[5], r.a[6]);
            c_.PushClip(box, FillRule::Winding);
        }
        // Set after the box is filled, because Fill leaves its own brush on the canvas.
        c_.brush =
            s_.opaque ? Brush{s_.bkColor, BrushStyle::Solid} : Brush{kWhite, BrushStyle::Clear};

        const bool fromCurrent = s_.textAlign & kUpdatePosition;
        const auto [px, py] = m.Apply(fromCurrent ? s_.x : r.a[0], fromCurrent ? s_.y : r.a[1]);
        std::vector<double> at;  // each glyph's place along the base line from the first
        double total = 0;
        // The given advances are used just when there is one for each character; otherwise the
        // canvas measures the text. Advances 10, 12, 8 at scale 2 give places 0, 20, 44 and a
        // total of 60.
        if (r.dx.size() >= r.text.size()) {
            for (std::size_t i = 0; i < r.text.size(); ++i) {
                at.push_back(total);
                total += r.dx[i] * sx;
            }
        } else {
            total = c_.TextWidth(r.text);
        }
        const unsigned horizontal = s_.textAlign & kAlignCentre;
        // How far the reference point lies along the base line from the text's start: for a total
        // of 60, 30 when centred and 60 when right-aligned.
        const double shift = horizontal == kAlignCentre  ? total / 2
                             : horizontal == kAlignRight ? total
                                                         : 0;
        // How far the reference point lies below the top of the text, since the canvas is given
        // the top.
        const unsigned vertical = s_.textAlign & kAlignBaseline;
        const double down = vertical == kAlignBaseline ? c_.TextAscent()
                            : vertical == kAlignBottom ? c_.TextHeight(r.text)
                                                       : 0;
        const double angle = degrees * kPi / 180;
        const double ux = std::cos(angle), uy = -std::sin(angle);  // along the base line
        // Steps back along the base line by shift and across it by down. Unturned, this is px -
        // shift and py - down; at 90 degrees it is px - down and py + shift.
        const double left = px - shift * ux - down * -uy, top = py - shift * uy - down * ux;
        // Separate glyph places are x values sharing one top, so they serve unturned text alone.
        // Turned text goes out as a whole, and its advances count just towards the alignment and
        // the move of the current position.
        if (degrees == 0 && !at.empty()) {
            std::vector<int> xs;
            // Each place is rounded from the exact sum, so rounding errors do not pile up along
            // the line.
            for (double a : at) xs.push_back(Unit(left + a));
            c_.TextOutGlyphs(Unit(top), r.text, xs);
        } else {
            c_.TextOut(Unit(left), Unit(top), r.text);
        }
        if (clipped) c_.PopClip();
        // total is in target units and is divided back into logical ones. A mapping that collapses
        // x to nothing leaves the position alone.
        if (fromCurrent && sx > 0) s_.x += total / sx;
    }

    void Bitmap(const MetaRecord& r) {
        if (recording_ || !r.bitmap) return;
        const Point a = At(r.a[0], r.a[1]), b = At(r.a[2], r.a[3]);
        const Point c = At(r.a[0], r.a[3]), d = At(r.a[2], r.a[1]);
        // The canvas takes an upright rectangle, so all four corners are mapped and their bounding
        // box is used. This keeps left below right under mirroring; a turned picture fills its
        // bounds without the turn.
        const Rect box{std::min({a.x, b.x, c.x, d.x}), std::min({a.y, b.y, c.y, d.y}),
                       std::max({a.x, b.x, c.x, d.x}), std::max({a.y, b.y, c.y, d.y})};
        SyncClips();
        c_.DrawPicture(box, r.bitmap);
    }

    void Region(const MetaRecord& r) {
        Path p;
        // Points come in pairs of opposite corners; a lone last point is ignored.
        for (std::size_t i = 0; i + 1 < r.points.size(); i += 2)
            Box(p, r.points[i].x, r.points[i].y, r.points[i + 1].x, r.points[i + 1].y);
        Color color = s_.brush.color;
        bool hollow = s_.brush.hollow;
        // A number from 0 up names a brush in the object table, used without being selected; a
        // negative one means the selected brush. If the slot is missing or holds something else,
        // nothing is drawn.
        if (r.a[0] >= 0) {
            auto it = objects_.find(Bits(r.a[0]));
            const BrushObject* brush =
                it == objects_.end() ? nullptr : std::get_if<BrushObject>(&it->second);
            if (!brush) return;
            color = brush->color;
            hollow = brush->hollow;
        }
        if (!hollow) Fill(p, color);
    }

    // ---- clips

    // The canvas clips as the state's: pushed again when they changed.
    void SyncClips() {
        if (!clipsChanged_) return;
        clipsChanged_ = false;
        // The whole stack is rebuilt, because a restore or a replacing clip can change it below
        // the top. Popping by pushed_ spares the caller's clips.
        for (; pushed_ > 0; --pushed_) c_.PopClip();
        for (const Clip& clip : s_.clips) {
            c_.PushClip(clip.path, clip.rule);
            ++pushed_;
        }
    }
    // Takes the path in target units. The canvas is not touched here; the next SyncClips applies
    // the change.
    void AddClip(Path p, FillRule rule, bool replace) {
        if (replace) s_.clips.clear();
        s_.clips.push_back({std::move(p), rule});
        clipsChanged_ = true;
    }
    // All the target and far around it, for a clip that leaves a box out.
    void Surroundings(Path& p) const {
        // 64-bit, so that the hundredfold margin cannot overflow before it is clamped. A target
        // from 0 to 400 gives -40000 to 40400.
        const long long w = std::max(1, target_.right - target_.left);
        const long long h = std::max(1, target_.bottom - target_.top);
        const int l = ClampToInt(target_.left - 100 * w), t = ClampToInt(target_.top - 100 * h);
        const int r = ClampToInt(target_.right + 100 * w), b = ClampToInt(target_.bottom + 100 * h);
        p.MoveTo({l, t});
        p.LineTo({r, t});
        p.LineTo({r, b});
        p.LineTo({l, b});
        p.Close();
    }

    // ---- objects

    void Select(std::uint32_t index) {
        Object o;
        // The top bit marks a stock object; other indexes are looked up in the table, and a
        // missing one leaves the state unchanged.
        if (index & 0x80000000u) {
            o = StockObject(index & 0x7FFFFFFFu);
        } else {
            auto it = objects_.find(index);
            if (it == objects_.end()) return;
            o = it->second;
        }
        // At most one of these matches, as the variant holds one kind. The object is copied into
        // the state, so deleting or replacing its slot later does not affect what is selected.
        if (auto* pen = std::get_if<PenObject>(&o)) s_.pen = *pen;
        if (auto* brush = std::get_if<BrushObject>(&o)) s_.brush = *brush;
        if (auto* font = std::get_if<FontObject>(&o)) s_.font = *font;
    }

    // Keeps the low 24 bits, so the result cannot be taken for the negative value that means no
    // colour.
    static Color ColorOf(double v) { return static_cast<Color>(Bits(v) & 0xFFFFFF); }

    // The numbers in a have a meaning that depends on the record's kind. State setters go straight
    // into s_, and figures are passed to the methods above.
    void Play(const MetaRecord& r) {
        const auto& a = r.a;
        switch (r.op) {
            case MetaOp::SaveDc:
                // The copy covers clips and current position, but not the object table or the
                // recorded path, which a restore leaves as they are.
                if (saved_.size() < kMaxSavedStates) saved_.push_back(s_);
                break;
            case MetaOp::RestoreDc: {
                // With 3 states saved, -1 gives keep = 2, the latest; 1 gives keep = 0, the first;
                // 0 gives -1 and is ignored.
                const long long n = Whole(a[0]);
                // Negative: that many back; positive: the state saved at that level.
                const long long keep = n < 0 ? static_cast<long long>(saved_.size()) + n : n - 1;
                if (keep < 0 || keep >= static_cast<long long>(saved_.size())) break;
                // Copied before the resize, which destroys this entry along with those saved after
                // it.
                s_ = saved_[static_cast<std::size_t>(keep)];
                saved_.resize(static_cast<std::size_t>(keep));
                // Both the clips and the mapping may differ in the restored state, so both derived
                // copies are marked stale.
                clipsChanged_ = true;
                Changed();
                break;
            }
            case MetaOp::SetMapMode:
                s_.mapMode = Small(a[0]);
                Changed();
                break;
            case MetaOp::SetWindowOrg:
                s_.windowX = a[0];
                s_.windowY = a[1];
                Changed();
                break;
            case MetaOp::SetWindowExt:
                s_.windowW = a[0];
                s_.windowH = a[1];
                Changed();
                break;
            case MetaOp::SetViewportOrg:
                s_.viewportX = a[0];
                s_.viewportY = a[1];
                Changed();
                break;
            case MetaOp::SetViewportExt:
                s_.viewportW = a[0];
                s_.viewportH = a[1];
                Changed();
                break;
            case MetaOp::OffsetWindowOrg:
                s_.windowX += a[0];
                s_.windowY += a[1];
                Changed();
                break;
            case MetaOp::OffsetViewportOrg:
                s_.viewportX += a[0];
                s_.viewportY += a[1];
                Changed();
                break;
            case MetaOp::ScaleWindowExt:
                // Numerator and divisor come in pairs per axis: a width of 200 with 1 and 2
                // becomes 100. If either divisor is zero, neither axis changes.
                if (a[1] && a[3]) {
                    s_.windowW = s_.windowW * a[0] / a[1];
                    s_.windowH = s_.windowH * a[2] / a[3];
                    Changed();
                }
                break;
            case MetaOp::ScaleViewportExt:
                if (a[1] && a[3]) {
                    s_.viewportW = s_.viewportW * a[0] / a[1];
                    s_.viewportH = s_.viewportH * a[2] / a[3];
                    Changed();
                }
                break;
            case MetaOp::SetWorldTransform:
                s_.world = {a[0], a[1], a[2], a[3], a[4], a[5]};
                Changed();
                break;
            case MetaOp::ModifyWorldTransform: {
                const Affine x{a[0], a[1], a[2], a[3], a[4], a[5]};
                const int mode = Small(a[6]);
                if (mode == 1) s_.world = Affine{};
                // Mode 2 applies the new transform before the present one, mode 3 after it. Modes
                // 1 and 4 discard the present one, and other values keep it.
                if (mode == 2) s_.world = x.Then(s_.world);
                if (mode == 3) s_.world = s_.world.Then(x);
                if (mode == 4) s_.world = x;
                Changed();
                break;
            }
            case MetaOp::SetBkMode:
                s_.opaque = a[0] == 2;
                break;
            case MetaOp::SetBkColor:
                s_.bkColor = ColorOf(a[0]);
                break;
            case MetaOp::SetTextColor:
                s_.textColor = ColorOf(a[0]);
                break;
            case MetaOp::SetTextAlign:
                s_.textAlign = Bits(a[0]);
                break;
            case MetaOp::SetPolyFillMode:
                s_.fill = a[0] == 2 ? FillRule::Winding : FillRule::Alternate;
                break;
            case MetaOp::SetArcDirection:
                s_.clockwise = a[0] == 2;
                break;
            case MetaOp::MoveTo:
                s_.x = a[0];
                s_.y = a[1];
                // No move is added to the recorded path here. The next line or curve starts its
                // own figure from this position, so several moves in a row leave no empty figures.
                figureOpen_ = false;
                break;
            case MetaOp::CreatePen: {
                PenObject pen;
                const int style = Small(a[1]);
                // The four broken styles are all drawn as Dot, 5 is invisible, and other values
                // count as solid.
                pen.style = style == 5                 ? PenStyle::Clear
                            : style >= 1 && style <= 4 ? PenStyle::Dot
                                                       : PenStyle::Solid;
                pen.width = std::abs(a[2]);
                pen.color = a[3] < 0 ? kNoColor : ColorOf(a[3]);
                // Replaces whatever the slot held; a pen already selected from it stays in use, as
                // the state has its own copy.
                objects_[Bits(a[0])] = pen;
                break;
            }
            case MetaOp::CreateBrush:
                objects_[Bits(a[0])] = BrushObject{a[1] != 0, ColorOf(a[2])};
                break;
            case MetaOp::CreateFont: {
                FontObject font;
                font.height = a[1];
                font.width = a[2];
                font.escapement = a[3];
                font.weight = Small(a[4]);
                font.italic = a[5] != 0;
                font.underline = a[6] != 0;
                font.strikeOut = a[7] != 0;
                // Text of the symbol and the western sets is shown as the host's code page.
                font.charset = a[8] == 2 || a[8] == 0 || a[8] == 1 ? 238 : Small(a[8]) & 0xFF;
                // May be empty; Text then falls back to Arial.
                font.face = r.text;
                objects_[Bits(a[0])] = font;
                break;
            }
            case MetaOp::CreatePlaceholder:
                objects_[Bits(a[0])] = Placeholder{};
                break;
            case MetaOp::SelectObject:
                Select(Bits(a[0]));
                break;
            case MetaOp::DeleteObject:
                objects_.erase(Bits(a[0]));
                break;
            case MetaOp::LineTo: {
                Path p;
                // The start must be taken before s_.x and s_.y are set to the line's end.
                FromCurrent(p);
                p.LineTo(At(a[0], a[1]));
                s_.x = a[0];
                s_.y = a[1];
                DrawFromCurrent(p);
                break;
            }
            case MetaOp::Rectangle:
            case MetaOp::Ellipse:
            case MetaOp::RoundRect:
            case MetaOp::Arc:
            case MetaOp::ArcTo:
            case MetaOp::Chord:
            case MetaOp::Pie:
                Shape(r);
                break;
            case MetaOp::AngleArc:
                AngleArc(r);
                break;
            case MetaOp::Polygon:
            case MetaOp::PolyPolygon:
                Polygonal(r, true, true);
                break;
            case MetaOp::Polyline:
            case MetaOp::PolyPolyline:
                Polygonal(r, false, false);
                break;
            case MetaOp::PolylineTo:
                LinesFromCurrent(r);
                break;
            case MetaOp::PolyBezier:
                Beziers(r, false);
                break;
            case MetaOp::PolyBezierTo:
                Beziers(r, true);
                break;
            case MetaOp::PolyDraw:
                PolyDraw(r);
                break;
            case MetaOp::SetPixel: {
                Path p;
                // A pixel is a box one logical unit wide and high, so it grows and shrinks with
                // the mapping.
                Box(p, a[0], a[1], a[0] + 1, a[1] + 1);
                Fill(p, ColorOf(a[2]));
                break;
            }
            case MetaOp::FillRegion:
                Region(r);
                break;
            case MetaOp::PatternFill: {
                Path p;
                Box(p, a[0], a[1], a[2], a[3]);
                // A colour in the record wins; a negative value means the selected brush, which
                // draws nothing if hollow.
                if (a[4] >= 0)
                    Fill(p, ColorOf(a[4]));
                else if (!s_.brush.hollow)
                    Fill(p, s_.brush.color);
                break;
            }
            case MetaOp::Text:
                Text(r);
                break;
            case MetaOp::Bitmap:
                Bitmap(r);
                break;
            case MetaOp::BeginPath:
                recording_ = true;
                figureOpen_ = false;
                // A path finished earlier but not yet used is discarded.
                path_ = Path{};
                break;
            case MetaOp::EndPath:
                // path_ is kept, ready for a record that fills it, strokes it or makes it a clip.
                recording_ = false;
                break;
            case MetaOp::CloseFigure:
                if (recording_ && !path_.Empty()) path_.Close();
                figureOpen_ = false;
                break;
            case MetaOp::AbortPath:
                recording_ = false;
                path_ = Path{};
                break;
            case MetaOp::FillPath:
            case MetaOp::StrokePath:
            case MetaOp::StrokeAndFillPath:
                // Draw would append path_ to itself while still recording, so these records are
                // ignored until EndPath.
                if (recording_) break;
                Draw(path_, r.op != MetaOp::StrokePath, r.op != MetaOp::FillPath);
                // Drawing uses the path up; a second such record finds it empty and Draw returns
                // at once.
                path_ = Path{};
                break;
            case MetaOp::SelectClipPath:
                if (recording_) break;
                // Mode 5 replaces the present clips, and other modes add to them. The fill rule in
                // force now is stored with the clip, so later changes to it have no effect here.
                AddClip(std::move(path_), s_.fill, a[0] == 5);
                path_ = Path{};
                break;
            case MetaOp::IntersectClipRect: {
                Path p;
                Box(p, a[0], a[1], a[2], a[3]);
                AddClip(std::move(p), FillRule::Winding, false);
                break;
            }
            case MetaOp::ExcludeClipRect: {
                Path p;
                // Under the alternate rule the box inside the large outer rectangle is enclosed
                // twice and so counts as outside: it becomes a hole, and the area around it stays
                // visible.
                Surroundings(p);
                Box(p, a[0], a[1], a[2], a[3]);
                AddClip(std::move(p), FillRule::Alternate, false);
                break;
            }
            case MetaOp::SelectClipRegion: {
                if (r.points.empty()) {
                    // No rectangles with mode 5 removes the state's clips altogether; with other
                    // modes the record does nothing.
                    if (a[0] == 5) {
                        s_.clips.clear();
                        clipsChanged_ = true;
                    }
                    break;
                }
                // Rectangles in pixels of the reference device.
                const Affine device =
                    m_.format == Metafile::Format::Enhanced
                        ? DeviceToTarget(target_.right - target_.left, target_.bottom - target_.top,
                                         m_.frameRight - m_.frameLeft, m_.frameBottom - m_.frameTop)
                        : Affine{};
                Path p;
                for (std::size_t i = 0; i + 1 < r.points.size(); i += 2) {
                    // Goes through `device` instead of At, because these rectangles are in pixels
                    // already and must not pass the world transform or mapping mode.
                    auto at = [&](double x, double y) {
                        const auto [tx, ty] = device.Apply(x, y);
                        return Point{Unit(tx), Unit(ty)};
                    };
                    const MetaPoint& q0 = r.points[i];
                    const MetaPoint& q1 = r.points[i + 1];
                    p.MoveTo(at(q0.x, q0.y));
                    p.LineTo(at(q1.x, q0.y));
                    p.LineTo(at(q1.x, q1.y));
                    p.LineTo(at(q0.x, q1.y));
                    p.Close();
                }
                AddClip(std::move(p), FillRule::Winding, a[0] == 5);
                break;
            }
        }
    }

    const Metafile& m_;
    Canvas& c_;
    Rect target_;
    State s_;
    // Entry k holds the state saved at level k + 1, which is how RestoreDc reads a positive
    // number.
    std::vector<State> saved_;
    // Outside State on purpose of lookup alone: objects created after a SaveDc survive the
    // matching restore.
    std::map<std::uint32_t, Object> objects_;
    // Valid just while dirty_ is false; read it through ToTarget().
    Affine toTarget_;
    bool dirty_ = true;
    bool clipsChanged_ = false;
    // How many of the state's clips are on the canvas now; the clip Text pushes for itself is not
    // counted.
    int pushed_ = 0;
    bool recording_ = false;   // between BeginPath and EndPath
    bool figureOpen_ = false;  // the path being recorded ends in a figure still open
    // In target units, so mapping changes made while recording affect just the points added
    // afterwards.
    Path path_;
};

}  // namespace

void PlayMetafile(const Metafile& metafile, Canvas& canvas, const Rect& target) {
    // A target without width or height shows nothing. One with its edges swapped passes, and its
    // negative size mirrors the picture.
    if (target.right == target.left || target.bottom == target.top) return;
    Player(metafile, canvas, target).Run();
}

}  // namespace tisk
