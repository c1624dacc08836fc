#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tisk::test {

// Metafiles written record by record for the tests, as the platform lays them out.

// An enhanced metafile: its header (the frame in hundredths of a millimetre, the reference
// device in pixels and millimetres), the records added, and the end record.
class EmfWriter {
  public:
    EmfWriter(int frameRight, int frameBottom, int devicePixelsX = 1000, int devicePixelsY = 1000,
              int deviceMmX = 250, int deviceMmY = 250);

    // A record of its type and 32-bit fields, after its type and size.
    EmfWriter& Record(std::uint32_t type, std::initializer_list<std::int32_t> fields);
    // A record of its type and raw bytes after its type and size (padded to four bytes).
    EmfWriter& Raw(std::uint32_t type, const std::string& bytes);

    // Records with fields of their own kinds.
    EmfWriter& Polygon(std::uint32_t type, const std::vector<std::pair<int, int>>& points);
    EmfWriter& Font(std::uint32_t slot, int height, int weight, const std::u16string& face,
                    int escapement = 0);
    EmfWriter& Text(int x, int y, const std::u16string& text, const std::vector<int>& advances = {},
                    std::uint32_t options = 0);
    // A bitmap into the box, by STRETCHDIBITS, from a DIB (info and bits).
    EmfWriter& StretchDib(int x, int y, int w, int h, const std::string& info,
                          const std::string& bits, int width, int height);
    EmfWriter& WorldTransform(std::uint32_t type, float m11, float m12, float m21, float m22,
                              float dx, float dy, std::uint32_t mode = 0);

    std::string Bytes() const;

  private:
    std::string header_;
    std::string records_;
    std::uint32_t count_ = 1;
};

// A Windows metafile: placeable with its box and units an inch, or plain; its records and the
// end record.
class WmfWriter {
  public:
    // Placeable.
    WmfWriter(int left, int top, int right, int bottom, int unitsPerInch);
    // Plain, without a box.
    WmfWriter();

    // A record of its function and 16-bit parameters as the file orders them.
    WmfWriter& Record(std::uint16_t function, std::initializer_list<std::int16_t> params);
    WmfWriter& Raw(std::uint16_t function, const std::string& bytes);
    std::string Bytes() const;

  private:
    bool placeable_ = false;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0, inch_ = 0;
    std::string records_;
    std::uint16_t objects_ = 8;
};

// Enhanced metafile record types and Windows metafile functions the tests write.
namespace emr {
constexpr std::uint32_t kPolyBezier = 2, kPolygon = 3, kPolyline = 4, kPolyPolygon = 8,
                        kSetWindowExt = 9, kSetWindowOrg = 10, kSetViewportExt = 11,
                        kSetViewportOrg = 12, kSetMapMode = 17, kSetBkMode = 18,
                        kSetPolyFillMode = 19, kSetTextAlign = 22, kSetTextColor = 24,
                        kExcludeClipRect = 29, kIntersectClipRect = 30, kSaveDc = 33,
                        kRestoreDc = 34, kSetWorldTransform = 35, kModifyWorldTransform = 36,
                        kSelectObject = 37, kCreatePen = 38, kCreateBrush = 39, kDeleteObject = 40,
                        kEllipse = 42, kRectangle = 43, kRoundRect = 44, kArc = 45, kPie = 47,
                        kLineTo = 54, kMoveTo = 27, kBeginPath = 59, kEndPath = 60,
                        kCloseFigure = 61, kFillPath = 62, kStrokePath = 64, kSelectClipPath = 67,
                        kMaskBlt = 78, kPlgBlt = 79, kPolygon16 = 86;
}  // namespace emr
namespace meta {
constexpr std::uint16_t kSetBkMode = 0x0102, kSetMapMode = 0x0103, kSetPolyFillMode = 0x0106,
                        kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C, kLineTo = 0x0213,
                        kMoveTo = 0x0214, kSelectObject = 0x012D, kDeleteObject = 0x01F0,
                        kCreatePen = 0x02FA, kCreateBrush = 0x02FC, kCreateFont = 0x02FB,
                        kRectangle = 0x041B, kEllipse = 0x0418, kPolygon = 0x0324,
                        kTextOut = 0x0521, kSetTextColor = 0x0209, kFloodFill = 0x0419,
                        kSaveDc = 0x001E, kRestoreDc = 0x0127;
}  // namespace meta

// The two words of a 32-bit value in a WMF record, low word first.
constexpr std::int16_t Low(std::uint32_t v) {
    return static_cast<std::int16_t>(v & 0xFFFF);
}
constexpr std::int16_t High(std::uint32_t v) {
    return static_cast<std::int16_t>(v >> 16);
}

}  // namespace tisk::test
