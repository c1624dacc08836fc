#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/canvas.h"

namespace tisk {

// A point of a metafile record in its logical units.
struct MetaPoint {
    std::int32_t x = 0, y = 0;
    bool operator==(const MetaPoint&) const = default;
};

// The drawing calls of the platform's graphics interface that metafiles record, by what they do
// rather than by the number either format gives them. `a` holds the numbers of each, in the order
// given here; boxes are left, top, right, bottom; colours 0x00BBGGRR.
enum class MetaOp : std::uint8_t {
    SaveDc,                //
    RestoreDc,             // a0: the level, negative: counted back from the current one
    SetMapMode,            // a0: MM_TEXT 1 ... MM_ANISOTROPIC 8
    SetWindowOrg,          // a0, a1
    SetWindowExt,          // a0, a1
    SetViewportOrg,        // a0, a1
    SetViewportExt,        // a0, a1
    OffsetWindowOrg,       // a0, a1
    OffsetViewportOrg,     // a0, a1
    ScaleWindowExt,        // a0 / a1 horizontally, a2 / a3 vertically
    ScaleViewportExt,      // the same
    SetWorldTransform,     // a0..a5: m11 m12 m21 m22 dx dy
    ModifyWorldTransform,  // a0..a5 as above, a6: 1 identity, 2 left, 3 right multiply, 4 set
    SetBkMode,             // a0: 1 transparent, 2 opaque
    SetBkColor,            // a0
    SetTextColor,          // a0
    SetTextAlign,          // a0: TA_* bits
    SetPolyFillMode,       // a0: 1 alternate, 2 winding
    SetArcDirection,       // a0: 1 counter-clockwise, 2 clockwise
    MoveTo,                // a0, a1
    CreatePen,             // a0 slot, a1 style, a2 width (0: one device unit), a3 colour
    CreateBrush,           // a0 slot, a1 style (0 solid, 1 none), a2 colour
    CreateFont,            // a0 slot, a1 height, a2 width, a3 escapement, a4 weight,
                           // a5 italic, a6 underline, a7 strike-out, a8 charset; text: face
    CreatePlaceholder,     // a0 slot: an object that draws nothing (a palette, a region)
    SelectObject,          // a0 slot, or 0x80000000 + a stock object's number
    DeleteObject,          // a0 slot
    LineTo,                // a0, a1
    Rectangle,             // a0..a3 box
    Ellipse,               // a0..a3 box
    RoundRect,             // a0..a3 box, a4, a5 the corner's width and height
    Arc,                   // a0..a3 box, a4 a5 the start radial's point, a6 a7 the end's
    ArcTo,                 // the same, from the current position and moving it
    Chord,                 // the same, closed by a chord
    Pie,                   // the same, closed through the centre
    AngleArc,              // a0 a1 centre, a2 radius, a3 start and a4 sweep in degrees
    Polygon,               // points
    Polyline,              // points
    PolylineTo,            // points, from the current position
    PolyBezier,            // points: a start, then three for each segment
    PolyBezierTo,          // points: three for each segment, from the current position
    PolyPolygon,           // points, counts: the points of each figure
    PolyPolyline,          // points, counts
    PolyDraw,              // points, types: PT_MOVETO 6, PT_LINETO 2, PT_BEZIERTO 4, | 1 close
    SetPixel,              // a0, a1, a2 colour
    FillRegion,            // points: the rectangles, two corners each; a0 slot of the brush,
                           // or -1: the brush selected
    PatternFill,           // a0..a3 box, filled with the brush (a4 -1) or the colour a4
    Text,                  // a0 a1 reference point, a2 ETO_* options, a3..a6 its box;
                           // text: code page 1250, dx: advances
    Bitmap,                // a0..a3 destination box; bitmap: the part of the source shown
    BeginPath,             //
    EndPath,               //
    CloseFigure,           //
    AbortPath,             //
    FillPath,              //
    StrokePath,            //
    StrokeAndFillPath,     //
    SelectClipPath,        // a0: 1 and, 5 copy
    IntersectClipRect,     // a0..a3 box
    ExcludeClipRect,       // a0..a3 box
    SelectClipRegion,      // a0: 1 and, 5 copy; points: rectangles in device units, none:
                           // the whole surface (with copy)
};

struct MetaRecord {
    MetaOp op;
    std::array<double, 9> a{};
    std::vector<MetaPoint> points;
    std::vector<std::uint32_t> counts;
    std::vector<std::uint8_t> types;
    std::string text;
    std::vector<double> dx;
    PicturePtr bitmap;
};

// The records of an enhanced metafile (EMF) or of a Windows metafile (WMF, placeable or not),
// played onto a canvas with the platform's drawing rules: mapping modes, window and viewport,
// the world transform, pens, brushes, fonts, paths, clipping, text and bitmaps.
class Metafile final : public VectorPicture {
  public:
    enum class Format { Enhanced, Windows };
    Format format = Format::Enhanced;
    // Enhanced: the frame in hundredths of a millimetre, and the reference device's size in
    // pixels and millimetres. Windows: the box the records draw in, in their logical units.
    double frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
    double devicePixelsX = 1, devicePixelsY = 1, deviceMmX = 1, deviceMmY = 1;
    double widthMm = 0, heightMm = 0;
    std::vector<MetaRecord> records;
    // The records not drawn, by their names in the format, each once.
    std::vector<std::string> skipped;

    double WidthMm() const override { return widthMm; }
    double HeightMm() const override { return heightMm; }
    void Play(Canvas& canvas, const Rect& target) const override;
    const std::vector<std::string>& Skipped() const override { return skipped; }

    // Notes a record that is not drawn.
    void Skip(const std::string& name);
};

// The records of an enhanced or a Windows metafile, told apart by their header; null when the
// bytes are neither, or the picture has no size. Records cut short end the reading.
std::shared_ptr<const Metafile> ReadMetafile(std::string_view bytes);

}  // namespace tisk
