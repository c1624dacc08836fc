/*
 * Turns the bytes of a Windows metafile into a list of drawing operations to be played later;
 * nothing is drawn here. ReadWmf checks the header and takes the box, then a Reader walks the
 * records in file order. For each one it sets at_ and size_, which the parameter accessors read
 * from, and Record translates it or refuses it, in which case its name goes to Metafile::Skip. The
 * order matters because object handles are not stored in the file: they follow from replaying each
 * creation and deletion on a table of slots.
 */
#include "pictures/wmf.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "pictures/bitmap.h"
#include "pictures/byte_reader.h"

namespace tisk {
namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
// Sizes in bytes; the placeable header, when there is one, stands before the ordinary one.
constexpr std::size_t kPlaceableSize = 22, kHeaderSize = 18;
constexpr std::size_t kMaxRecords = 1 << 20;
// A Windows metafile without a placeable header is taken to draw in pixels of 96 an inch.
constexpr double kPixelMm = 25.4 / 96;
// The raster operation that copies the source unchanged, the only one drawn for bitmaps.
constexpr std::uint32_t kSrcCopy = 0x00CC0020;

// Pads with zeros to at least `digits` digits: Hex(0x2F, 4) gives "0x002F".
std::string Hex(std::uint32_t v, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%0*X", digits, v);
    return buffer;
}

// The names of the functions that are not drawn, as the format gives them.
std::string NameOf(std::uint16_t function) {
    struct Name {
        std::uint16_t function;
        const char* name;
    };
    static constexpr Name kNames[] = {
        {0x0108, "SETTEXTCHAREXTRA"},
        {0x012A, "INVERTREGION"},
        {0x012B, "PAINTREGION"},
        {0x012C, "SELECTCLIPREGION"},
        {0x0142, "DIBCREATEPATTERNBRUSH"},
        {0x01F9, "CREATEPATTERNBRUSH"},
        {0x0220, "OFFSETCLIPRGN"},
        {0x0228, "FILLREGION"},
        {0x0419, "FLOODFILL"},
        {0x0429, "FRAMEREGION"},
        {0x0548, "EXTFLOODFILL"},
        {0x0922, "BITBLT"},
        {0x0B23, "STRETCHBLT"},
        {0x0D33, "SETDIBTODEV"},
        {0x0F43, "STRETCHDIB"},
        {0x0940, "DIBBITBLT"},
        {0x0B41, "DIBSTRETCHBLT"},
        {0x061D, "PATBLT"},
        {0x0A32, "EXTTEXTOUT"},
        {0x0521, "TEXTOUT"},
        {0x0324, "POLYGON"},
        {0x0325, "POLYLINE"},
        {0x0538, "POLYPOLYGON"},
    };
    // 0x0922 gives "META_BITBLT"; a function outside the table is named by its number, such as
    // "WMF function 0x0999".
    for (const Name& n : kNames)
        if (n.function == function) return std::string("META_") + n.name;
    return "WMF function " + Hex(function, 4);
}

// Reads one metafile, once. It keeps a reference to the Metafile it fills, which must outlive it,
// and firstExtent is meaningful only after ReadRecords.
class Reader {
  public:
    Reader(std::string_view bytes, Metafile& m, int objects)
        : in_(bytes), m_(m), slots_(static_cast<std::size_t>(std::clamp(objects, 0, 65535))) {}

    // The window extent of the first record that sets one, for a file without a box.
    std::optional<MetaPoint> firstExtent;

    // A record is a 32-bit size in 16-bit words, a 16-bit function and the parameters, so a size
    // of 5 means 10 bytes with two parameter words. Reading ends at function 0, at a size below
    // the six bytes of that head, or at a record that runs past the data; what was read before is
    // kept.
    void ReadRecords(std::size_t first) {
        std::size_t at = first;
        for (std::size_t n = 0; n < kMaxRecords && in_.Holds(at, 6); ++n) {
            // Doubled in 64 bits, since 0x80000005 words would wrap to 10 bytes in 32 and pass the
            // checks below.
            const std::uint64_t size = std::uint64_t{in_.U32(at)} * 2;
            const std::uint16_t function = in_.U16(at + 4);
            if (function == 0 || size < 6 || !in_.Holds(at, static_cast<std::size_t>(size))) break;
            at_ = at;
            size_ = static_cast<std::size_t>(size);
            if (!Record(function)) m_.Skip(NameOf(function));
            at += size_;
        }
    }

  private:
    // Parameter i of the record: its 16-bit words after the size and the function.
    std::int16_t P(std::size_t i) { return Fits(6 + 2 * i, 2) ? in_.I16(at_ + 6 + 2 * i) : 0; }
    // The same bits without the sign, for counts, handles and flags: -1 becomes 65535.
    std::uint16_t U(std::size_t i) { return static_cast<std::uint16_t>(P(i)); }
    // The low word comes first: 0x0020 then 0x00CC gives 0x00CC0020.
    std::uint32_t U32At(std::size_t i) { return U(i) | std::uint32_t{U(i + 1)} << 16; }
    // Comparing `length` with what is left after `off` avoids a sum that could overflow, and the
    // first test keeps the subtraction from going below zero.
    bool Fits(std::size_t off, std::size_t length) const {
        return off <= size_ && length <= size_ - off;
    }
    // Parameter words in the record; ReadRecords lets no record under six bytes through, so this
    // cannot wrap.
    std::size_t Words() const { return (size_ - 6) / 2; }

    // The list must not be longer than the record's argument array. The reference returned lasts
    // only until the next Add, which may move the records, so callers complete a record before
    // adding another.
    MetaRecord& Add(MetaOp op, std::initializer_list<double> a = {}) {
        MetaRecord r{op};
        std::copy(a.begin(), a.end(), r.a.begin());
        m_.records.push_back(std::move(r));
        return m_.records.back();
    }
    // Objects take the lowest free slot of the table, as the platform numbers them.
    double NewSlot() {
        // With slots 0, 1 and 2 taken and 1 deleted, the next object gets 1. When all are taken
        // the table grows by one, so the count in the header is no hard limit.
        auto free = std::find(slots_.begin(), slots_.end(), false);
        if (free == slots_.end()) free = slots_.insert(slots_.end(), false);
        *free = true;
        return static_cast<double>(free - slots_.begin());
    }
    // Points of `count` x, y pairs from parameter `first`.
    bool Points(std::size_t first, std::size_t count, std::vector<MetaPoint>& out) {
        // Checked before the first read, so a count the record cannot hold adds no points: three
        // points from parameter 1 need 7 words.
        if (first + 2 * count > Words()) return false;
        for (std::size_t i = 0; i < count; ++i)
            out.push_back({P(first + 2 * i), P(first + 2 * i + 1)});
        return true;
    }
    // A box stored as bottom, right, top, left from parameter `first`.
    MetaRecord& AddBox(MetaOp op, std::size_t first) {
        // Words 40, 30, 20, 10 become left 10, top 20, right 30, bottom 40.
        return Add(op, {double(P(first + 3)), double(P(first + 2)), double(P(first + 1)),
                        double(P(first))});
    }
    // Bytes of text from the word `first`.
    std::string Text(std::size_t first, std::size_t length) {
        // `first` counts words but `length` counts bytes; text that does not fit whole gives an
        // empty string.
        if (!Fits(6 + 2 * first, length)) return {};
        return std::string(in_.Bytes(at_ + 6 + 2 * first, length));
    }

    // A DIB from parameter `first` to the end of the record.
    std::shared_ptr<Picture> Dib(std::size_t first, bool* bottomUp) {
        const std::size_t off = 6 + 2 * first;
        if (off >= size_) return nullptr;
        const std::string_view dib = in_.Bytes(at_ + off, size_ - off);
        // Splits the DIB into its header with colour table and the pixel data behind them, which
        // DibPicture takes separately.
        const std::size_t infoSize = DibInfoSize(dib);
        if (infoSize == 0) return nullptr;
        return DibPicture(dib.substr(0, infoSize), dib.substr(infoSize), false, bottomUp);
    }
    // A bitmap drawn from its part (sx, sy, sw, sh), rows of a bottom-up bitmap counted from the
    // bottom, into the box (x, y, w, h).
    bool Bitmap(std::uint16_t function, std::uint32_t rop, std::size_t dibAt, double x, double y,
                double w, double h, long long sx, long long sy, long long sw, long long sh) {
        if (rop != kSrcCopy) {
            m_.Skip(NameOf(function) + " of raster operation " + Hex(rop, 8));
            return true;
        }
        bool bottomUp = false;
        std::shared_ptr<Picture> p = Dib(dibAt, &bottomUp);
        if (!p) return false;
        // Turns a row counted from the bottom into one counted from the top: in a bitmap 100 high,
        // 20 rows from 10 start at 100 - 10 - 20 = 70.
        const long long top = bottomUp ? p->height - sy - sh : sy;
        p = CropPicture(std::move(p), sx, top, sw, sh);
        if (!p) return true;
        MetaRecord& r = Add(MetaOp::Bitmap, {x, y, x + w, y + h});
        r.bitmap = std::move(p);
        return true;
    }
    // Fills a box without a source bitmap. The fifth argument is -1 for 0x00F00021, otherwise the
    // fixed colour 0 or 0xFFFFFF; other operations return false and the record is skipped.
    bool PatternFill(std::uint32_t rop, double x, double y, double w, double h) {
        if (rop != 0x00F00021 && rop != 0x00000042 && rop != 0x00FF0062) return false;
        Add(MetaOp::PatternFill, {x, y, x + w, y + h,
                                  rop == 0x00F00021 ? -1.0
                                  : rop == 0x42     ? 0.0
                                                    : double(0xFFFFFF)});
        return true;
    }

    // Returns true when the record was translated, needs nothing, or has already reported its own
    // skip; false makes ReadRecords report it by name. Most parameters are stored last argument
    // first, which is why x is read from P(1) and y from P(0).
    bool Record(std::uint16_t function) {
        switch (function) {
            // Records that change nothing drawn here: palettes, escapes, the raster device.
            case 0x0035:
            case 0x0037:
            case 0x0104:
            case 0x0105:
            case 0x0107:
            case 0x0139:
            case 0x0149:
            case 0x020A:
            case 0x0231:
            case 0x0234:
            case 0x0436:
            case 0x0626:
                return true;
            case 0x001E:
                Add(MetaOp::SaveDc);
                return true;
            case 0x0127:
                Add(MetaOp::RestoreDc, {double(P(0))});
                return true;
            case 0x0102:
                Add(MetaOp::SetBkMode, {double(U(0))});
                return true;
            case 0x0103:
                Add(MetaOp::SetMapMode, {double(U(0))});
                return true;
            case 0x0106:
                Add(MetaOp::SetPolyFillMode, {double(U(0))});
                return true;
            case 0x012E:
                Add(MetaOp::SetTextAlign, {double(U(0))});
                return true;
            case 0x0201:
                Add(MetaOp::SetBkColor, {double(U32At(0))});
                return true;
            case 0x0209:
                Add(MetaOp::SetTextColor, {double(U32At(0))});
                return true;
            case 0x020B:
                Add(MetaOp::SetWindowOrg, {double(P(1)), double(P(0))});
                return true;
            case 0x020C:
                // Later extents still become records, but only the first one gives a size to a
                // file without a box.
                if (!firstExtent) firstExtent = MetaPoint{P(1), P(0)};
                Add(MetaOp::SetWindowExt, {double(P(1)), double(P(0))});
                return true;
            case 0x020D:
                Add(MetaOp::SetViewportOrg, {double(P(1)), double(P(0))});
                return true;
            case 0x020E:
                Add(MetaOp::SetViewportExt, {double(P(1)), double(P(0))});
                return true;
            case 0x020F:
                Add(MetaOp::OffsetWindowOrg, {double(P(1)), double(P(0))});
                return true;
            case 0x0211:
                Add(MetaOp::OffsetViewportOrg, {double(P(1)), double(P(0))});
                return true;
            case 0x0410:
            case 0x0412:
                // Reversed from the file's order, giving the x multiplier and divisor, then those
                // of y.
                Add(function == 0x0410 ? MetaOp::ScaleWindowExt : MetaOp::ScaleViewportExt,
                    {double(P(3)), double(P(2)), double(P(1)), double(P(0))});
                return true;
            case 0x0213:
                Add(MetaOp::LineTo, {double(P(1)), double(P(0))});
                return true;
            case 0x0214:
                Add(MetaOp::MoveTo, {double(P(1)), double(P(0))});
                return true;
            case 0x0415:
                AddBox(MetaOp::ExcludeClipRect, 0);
                return true;
            case 0x0416:
                AddBox(MetaOp::IntersectClipRect, 0);
                return true;
            case 0x0418:
                AddBox(MetaOp::Ellipse, 0);
                return true;
            case 0x041B:
                AddBox(MetaOp::Rectangle, 0);
                return true;
            case 0x061C: {
                // The corner ellipse's height and width come first, so the box starts at word 2.
                MetaRecord& r = AddBox(MetaOp::RoundRect, 2);
                r.a[4] = P(1);
                r.a[5] = P(0);
                return true;
            }
            case 0x0817:
            case 0x081A:
            case 0x0830: {
                const MetaOp op = function == 0x0817   ? MetaOp::Arc
                                  : function == 0x081A ? MetaOp::Pie
                                                       : MetaOp::Chord;
                // The first four words are the end and start points, y before x; they are stored
                // after the box as start x, y and end x, y.
                MetaRecord& r = AddBox(op, 4);
                r.a[4] = P(3);
                r.a[5] = P(2);
                r.a[6] = P(1);
                r.a[7] = P(0);
                return true;
            }
            case 0x041F:
                Add(MetaOp::SetPixel, {double(P(3)), double(P(2)), double(U32At(0))});
                return true;
            case 0x0324:
            case 0x0325: {
                // Added first so that the points are read straight into it, and taken off again
                // when they do not fit, so no empty figure is left to play.
                MetaRecord& r = Add(function == 0x0324 ? MetaOp::Polygon : MetaOp::Polyline);
                if (Points(1, U(0), r.points)) return true;
                m_.records.pop_back();
                return false;
            }
            case 0x0538: {
                const std::size_t figures = U(0);
                // Makes sure all the counts are inside the record before they are read. Two
                // figures of 3 and 4 points put the points at word 3 and need 3 + 14 = 17 words.
                if (1 + figures > Words()) return false;
                MetaRecord& r = Add(MetaOp::PolyPolygon);
                std::size_t total = 0;
                for (std::size_t i = 0; i < figures; ++i) {
                    r.counts.push_back(U(1 + i));
                    total += r.counts.back();
                }
                if (Points(1 + figures, total, r.points)) return true;
                m_.records.pop_back();
                return false;
            }
            case 0x02FA: {  // a pen: style, width as a point, colour
                // Only the low four bits of the style are kept. The width is the x of its point;
                // the y in P(2) is ignored, and the colour follows at word 3.
                Add(MetaOp::CreatePen,
                    {NewSlot(), double(U(0) & 0xF), double(P(1)), double(U32At(3))});
                return true;
            }
            case 0x02FC: {
                const std::uint16_t style = U(0);
                // A hatched brush is reported but still created, stored like style 1, so that it
                // occupies its slot and later handles stay right.
                if (style != 0 && style != 1)
                    m_.Skip("META_CREATEBRUSHINDIRECT of a hatched brush");
                Add(MetaOp::CreateBrush, {NewSlot(), style == 0 ? 0.0 : 1.0, double(U32At(1))});
                return true;
            }
            case 0x02FB: {
                std::string face = Text(9, 32);
                // The name ends at its first zero byte; without one all 32 bytes are kept.
                face = face.substr(0, face.find('\0'));
                // Words 5 and 6 each pack two one-byte fields, low byte first: 0x0100 in word 5
                // gives 0 and then 1.
                MetaRecord& r =
                    Add(MetaOp::CreateFont, {NewSlot(), double(P(0)), double(P(1)), double(P(2)),
                                             double(P(4)), double(U(5) & 0xFF), double(U(5) >> 8),
                                             double(U(6) & 0xFF), double(U(6) >> 8)});
                r.text = face;
                return true;
            }
            case 0x0142:
            case 0x01F9:
            case 0x00F7:
            case 0x06FF: {
                // Pattern brushes, palettes and regions take a slot of the table each; brushes
                // of a pattern fill nothing, and what uses a region is not drawn.
                if (function == 0x0142 || function == 0x01F9) m_.Skip(NameOf(function));
                // Without this slot later handles would shift: after a palette in slot 0, a pen
                // must be created in slot 1, where the file will select it.
                const double slot = NewSlot();
                if (function == 0x06FF) regions_.push_back(slot);
                Add(MetaOp::CreatePlaceholder, {slot});
                return true;
            }
            case 0x012D:
                Add(MetaOp::SelectObject, {double(U(0))});
                return true;
            case 0x01F0: {
                const std::size_t slot = U(0);
                if (slot < slots_.size()) slots_[slot] = false;
                // The slot may next go to a pen or brush, which must not be taken for a region.
                std::erase(regions_, static_cast<double>(slot));
                Add(MetaOp::DeleteObject, {double(slot)});
                return true;
            }
            case 0x012C:
                // No region gives back the whole surface; regions are not drawn.
                if (std::find(regions_.begin(), regions_.end(), U(0)) != regions_.end())
                    return false;
                Add(MetaOp::SelectClipRegion, {5});
                return true;
            case 0x0521: {  // count, text padded to words, y, x
                const std::size_t count = U(0);
                // An odd count is padded by a byte: 5 characters take 3 words, leaving y in word 4
                // and x in word 5.
                const std::size_t words = (count + 1) / 2;
                if (1 + words + 2 > Words()) return false;
                MetaRecord& r = Add(MetaOp::Text, {double(P(2 + words)), double(P(1 + words))});
                r.text = Text(1, count);
                return true;
            }
            case 0x0A32: {  // y, x, count, options, [box], text, [advances]
                const std::size_t count = U(2);
                const std::uint16_t options = U(3);
                // Either of these option bits means that a box of four words stands before the
                // text. Unlike the boxes AddBox reads, it is copied in its stored order.
                const bool box = options & 0x6;
                const std::size_t textAt = box ? 8 : 4;
                if (textAt + (count + 1) / 2 > Words()) return false;
                MetaRecord& r = Add(MetaOp::Text, {double(P(1)), double(P(0)), double(options)});
                if (box) {
                    r.a[3] = P(4);
                    r.a[4] = P(5);
                    r.a[5] = P(6);
                    r.a[6] = P(7);
                }
                r.text = Text(textAt, count);
                const std::size_t dxAt = textAt + (count + 1) / 2;
                // Advances are optional and taken only when there is one for each byte of text;
                // otherwise dx stays empty. With 5 characters and no box they start at word 7 and
                // need 12 words.
                if (dxAt + count <= Words())
                    for (std::size_t i = 0; i < count; ++i) r.dx.push_back(P(dxAt + i));
                return true;
            }
            case 0x061D:  // rop, height, width, y, x
                return PatternFill(U32At(0), P(5), P(4), P(3), P(2));
            case 0x0940: {  // rop, ySrc, xSrc, height, width, yDest, xDest, [reserved], DIB
                const std::uint32_t rop = U32At(0);
                // Exactly nine parameter words mean no DIB; a reserved word then stands at P(4)
                // and moves the target box up by one. With a DIB, the source part has the target's
                // size, so height and width are passed twice.
                const bool noBitmap = size_ == 6 + 2 * 9u;
                if (noBitmap) return PatternFill(rop, P(8), P(7), P(6), P(5));
                return Bitmap(function, rop, 8, P(7), P(6), P(5), P(4), P(3), P(2), P(5), P(4));
            }
            case 0x0B41: {  // rop, srcH, srcW, ySrc, xSrc, destH, destW, yDest, xDest, DIB
                const std::uint32_t rop = U32At(0);
                // The same form with eleven words, where the reserved word at P(6) moves the
                // target box up by one.
                const bool noBitmap = size_ == 6 + 2 * 11u;
                if (noBitmap) return PatternFill(rop, P(10), P(9), P(8), P(7));
                return Bitmap(function, rop, 10, P(9), P(8), P(7), P(6), P(5), P(4), P(3), P(2));
            }
            case 0x0F43:  // rop, usage, srcH, srcW, ySrc, xSrc, destH, destW, yDest, xDest, DIB
                if (U(2) != 0) return false;  // colours of the device's palette
                return Bitmap(function, U32At(0), 11, P(10), P(9), P(8), P(7), P(6), P(5), P(4),
                              P(3));
            case 0x0D33:  // usage, scans, start, ySrc, xSrc, height, width, yDest, xDest, DIB
                if (U(0) != 0) return false;
                // The record carries no raster operation, so it is treated as a plain copy, with
                // source and target of one size.
                return Bitmap(function, kSrcCopy, 9, P(8), P(7), P(6), P(5), P(4), P(3), P(6),
                              P(5));
            default:
                return false;
        }
    }

    ByteReader in_;
    Metafile& m_;
    // True for a slot in use; the index is the handle that the records name.
    std::vector<bool> slots_;
    std::vector<double> regions_;  // slots that hold a region
    // Byte offset and length of the record being read, set by ReadRecords before it calls Record.
    std::size_t at_ = 0, size_ = 0;
};

}  // namespace

std::shared_ptr<Metafile> ReadWmf(std::string_view bytes) {
    ByteReader in(bytes);
    auto m = std::make_shared<Metafile>();
    m->format = Metafile::Format::Windows;
    // Where the ordinary header starts: 0, or 22 behind a placeable one.
    std::size_t header = 0;
    bool placeable = false;
    if (in.U32(0) == kPlaceableKey) {
        placeable = true;
        header = kPlaceableSize;
        const double left = in.I16(6), top = in.I16(8), right = in.I16(10), bottom = in.I16(12);
        // Units an inch, 1440 when the file gives 0: a box 2880 wide is then 2 inches, or 50.8 mm.
        const double inch = in.U16(14) ? in.U16(14) : 1440;
        m->frameLeft = left;
        m->frameTop = top;
        m->frameRight = right;
        m->frameBottom = bottom;
        // The edges may be stored in either order; the frame keeps them as they are and only the
        // size loses its sign.
        m->widthMm = std::abs(right - left) / inch * 25.4;
        m->heightMm = std::abs(bottom - top) / inch * 25.4;
    }
    const std::uint16_t type = in.U16(header), words = in.U16(header + 2);
    // The header states its own length in words, 9 for 18 bytes. One overrun test covers all the
    // reads above, so data cut short in either header is refused here.
    if (in.overrun() || (type != 1 && type != 2) || words != kHeaderSize / 2) return nullptr;
    // The word at offset 10 is the number of objects, the initial size of the handle table.
    Reader reader(bytes, *m, in.U16(header + 10));
    reader.ReadRecords(header + kHeaderSize);
    if (!placeable) {
        if (!reader.firstExtent) return nullptr;
        // Has to follow ReadRecords, which finds the extent. A negative extent keeps its sign in
        // the frame, while 96 or -96 units both make 25.4 mm.
        const MetaPoint ext = *reader.firstExtent;
        m->frameRight = ext.x;
        m->frameBottom = ext.y;
        m->widthMm = std::abs(ext.x) * kPixelMm;
        m->heightMm = std::abs(ext.y) * kPixelMm;
    }
    return m;
}

}  // namespace tisk
