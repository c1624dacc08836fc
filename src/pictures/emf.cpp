/*
 * Translates the records of an enhanced metafile into a Metafile's list of drawing calls, in file
 * order, without drawing them. ReadEmf checks the header, works out the reference device and the
 * frame, and then lets a Reader walk the records behind the header. ReadRecords marks the current
 * record in at_ and size_, which the field helpers depend on, and calls Record to turn it into a
 * MetaRecord. A false answer from Record makes ReadRecords note the record's name as skipped;
 * methods that note something more exact themselves return true. Bitmaps in records are decoded
 * and cropped on the way, so the list holds finished pictures.
 */
#include "pictures/emf.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "core/cp1250.h"
#include "pictures/bitmap.h"
#include "pictures/byte_reader.h"

namespace tisk {
namespace {

// The four characters as a little-endian number, so the space is the lowest byte.
constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kHeader = 1, kEof = 14;
// Records beyond this many are not read: no picture of a definition holds as many.
constexpr std::size_t kMaxRecords = 1 << 20;

// The names of the record types, as the format gives them, for those that are not drawn.
const char* const kNames[] = {nullptr,
                              "HEADER",
                              "POLYBEZIER",
                              "POLYGON",
                              "POLYLINE",
                              "POLYBEZIERTO",
                              "POLYLINETO",
                              "POLYPOLYLINE",
                              "POLYPOLYGON",
                              "SETWINDOWEXTEX",
                              "SETWINDOWORGEX",
                              "SETVIEWPORTEXTEX",
                              "SETVIEWPORTORGEX",
                              "SETBRUSHORGEX",
                              "EOF",
                              "SETPIXELV",
                              "SETMAPPERFLAGS",
                              "SETMAPMODE",
                              "SETBKMODE",
                              "SETPOLYFILLMODE",
                              "SETROP2",
                              "SETSTRETCHBLTMODE",
                              "SETTEXTALIGN",
                              "SETCOLORADJUSTMENT",
                              "SETTEXTCOLOR",
                              "SETBKCOLOR",
                              "OFFSETCLIPRGN",
                              "MOVETOEX",
                              "SETMETARGN",
                              "EXCLUDECLIPRECT",
                              "INTERSECTCLIPRECT",
                              "SCALEVIEWPORTEXTEX",
                              "SCALEWINDOWEXTEX",
                              "SAVEDC",
                              "RESTOREDC",
                              "SETWORLDTRANSFORM",
                              "MODIFYWORLDTRANSFORM",
                              "SELECTOBJECT",
                              "CREATEPEN",
                              "CREATEBRUSHINDIRECT",
                              "DELETEOBJECT",
                              "ANGLEARC",
                              "ELLIPSE",
                              "RECTANGLE",
                              "ROUNDRECT",
                              "ARC",
                              "CHORD",
                              "PIE",
                              "SELECTPALETTE",
                              "CREATEPALETTE",
                              "SETPALETTEENTRIES",
                              "RESIZEPALETTE",
                              "REALIZEPALETTE",
                              "EXTFLOODFILL",
                              "LINETO",
                              "ARCTO",
                              "POLYDRAW",
                              "SETARCDIRECTION",
                              "SETMITERLIMIT",
                              "BEGINPATH",
                              "ENDPATH",
                              "CLOSEFIGURE",
                              "FILLPATH",
                              "STROKEANDFILLPATH",
                              "STROKEPATH",
                              "FLATTENPATH",
                              "WIDENPATH",
                              "SELECTCLIPPATH",
                              "ABORTPATH",
                              nullptr,
                              "GDICOMMENT",
                              "FILLRGN",
                              "FRAMERGN",
                              "INVERTRGN",
                              "PAINTRGN",
                              "EXTSELECTCLIPRGN",
                              "BITBLT",
                              "STRETCHBLT",
                              "MASKBLT",
                              "PLGBLT",
                              "SETDIBITSTODEVICE",
                              "STRETCHDIBITS",
                              "EXTCREATEFONTINDIRECTW",
                              "EXTTEXTOUTA",
                              "EXTTEXTOUTW",
                              "POLYBEZIER16",
                              "POLYGON16",
                              "POLYLINE16",
                              "POLYBEZIERTO16",
                              "POLYLINETO16",
                              "POLYPOLYLINE16",
                              "POLYPOLYGON16",
                              "POLYDRAW16",
                              "CREATEMONOBRUSH",
                              "CREATEDIBPATTERNBRUSHPT",
                              "EXTCREATEPEN",
                              "POLYTEXTOUTA",
                              "POLYTEXTOUTW",
                              "SETICMMODE",
                              "CREATECOLORSPACE",
                              "SETCOLORSPACE",
                              "DELETECOLORSPACE",
                              "GLSRECORD",
                              "GLSBOUNDEDRECORD",
                              "PIXELFORMAT",
                              "DRAWESCAPE",
                              "EXTESCAPE",
                              nullptr,
                              "SMALLTEXTOUT",
                              "FORCEUFIMAPPING",
                              "NAMEDESCAPE",
                              "COLORCORRECTPALETTE",
                              "SETICMPROFILEA",
                              "SETICMPROFILEW",
                              "ALPHABLEND",
                              "SETLAYOUT",
                              "TRANSPARENTBLT",
                              nullptr,
                              "GRADIENTFILL",
                              "SETLINKEDUFIS",
                              "SETTEXTJUSTIFICATION",
                              "COLORMATCHTOTARGETW",
                              "CREATECOLORSPACEW"};

// The type number is the index into kNames: 118 gives "EMR_GRADIENTFILL", while 107, a gap in the
// table, gives "EMF record 107".
std::string NameOf(std::uint32_t type) {
    if (type < std::size(kNames) && kNames[type]) return std::string("EMR_") + kNames[type];
    return "EMF record " + std::to_string(type);
}

// Records that change nothing this player draws: palettes, colour management, escapes,
// comments (an EMF+ picture's records among them, which its plain records draw again), and
// settings of the raster device.
bool ChangesNothingDrawn(std::uint32_t type) {
    // These count as handled, so they are not noted as skipped. The numbers are positions in
    // kNames, for instance 13 for SETBRUSHORGEX and 70 for GDICOMMENT.
    switch (type) {
        case 13:
        case 16:
        case 20:
        case 21:
        case 23:
        case 28:
        case 48:
        case 49:
        case 50:
        case 51:
        case 52:
        case 58:
        // FLATTENPATH turns a path's curves into short lines, which leaves its shape as it was.
        case 65:
        case 70:
        case 98:
        case 99:
        case 100:
        case 101:
        case 104:
        case 105:
        case 106:
        case 109:
        case 110:
        case 111:
        case 112:
        case 113:
        case 115:
        case 119:
        case 120:
        case 121:
        case 122:
            return true;
        default:
            return false;
    }
}

// The raster operation that copies the source unchanged; Blit and StretchDib note bitmaps with
// another one instead of drawing them.
constexpr std::uint32_t kSrcCopy = 0x00CC0020;

// Appends the calls of one metafile to `m`. It keeps a view of the bytes and a reference to the
// Metafile, so both must outlive it.
class Reader {
  public:
    Reader(std::string_view bytes, Metafile& m) : in_(bytes), m_(m) {}

    // Every record opens with its type and its size in bytes, the size counting these eight bytes
    // too. A damaged record ends the walk, and the calls gathered before it are kept.
    void ReadRecords(std::size_t first) {
        std::size_t at = first;
        for (std::size_t n = 0; n < kMaxRecords && in_.Holds(at, 8); ++n) {
            const std::uint32_t type = in_.U32(at), size = in_.U32(at + 4);
            // A size below 8 would not get past the record's own head, and a size of 0 would read
            // the same record again and again.
            if (size < 8 || size % 4 != 0 || !in_.Holds(at, size)) break;
            // Must be set before Record, as all field offsets are counted from here.
            at_ = at;
            size_ = size;
            if (type == kEof) break;
            if (!Record(type)) m_.Skip(NameOf(type));
            at += size;
        }
    }

  private:
    // Fields of the record being read, by their offset in it; beyond its end they read as 0.
    std::int32_t I32(std::size_t off) { return off + 4 <= size_ ? in_.I32(at_ + off) : 0; }
    // Bounded by the record and not by the file, so a short record gives 0 instead of the first
    // bytes of the next one.
    std::uint32_t U32(std::size_t off) { return off + 4 <= size_ ? in_.U32(at_ + off) : 0; }
    float F32(std::size_t off) { return off + 4 <= size_ ? in_.F32(at_ + off) : 0.0f; }
    bool Fits(std::size_t off, std::size_t length) const {
        // Written as a subtraction because off + length could wrap round for huge values.
        return off <= size_ && length <= size_ - off;
    }

    // The returned reference points into m_.records and is good only until the next Add. The array
    // `a` must have room for the longest list, the nine values of Font.
    MetaRecord& Add(MetaOp op, std::initializer_list<double> a = {}) {
        MetaRecord r{op};
        std::copy(a.begin(), a.end(), r.a.begin());
        m_.records.push_back(std::move(r));
        return m_.records.back();
    }
    // A box of four 32-bit values.
    MetaRecord& AddBox(MetaOp op, std::size_t off) {
        return Add(op, {double(I32(off)), double(I32(off + 4)), double(I32(off + 8)),
                        double(I32(off + 12))});
    }
    // `count` points of 32 or 16 bits from `off`; false when the record does not hold them.
    bool Points(std::size_t off, std::uint32_t count, bool small, std::vector<MetaPoint>& out) {
        const std::size_t each = small ? 4 : 8;
        // Tested before the resize, so a false count cannot claim memory beyond what the record
        // could hold; 3 points of 16 bits need 12 bytes.
        if (!Fits(off, static_cast<std::size_t>(count) * each)) return false;
        out.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t p = at_ + off + i * each;
            out[i] = small ? MetaPoint{in_.I16(p), in_.I16(p + 2)}
                           : MetaPoint{in_.I32(p), in_.I32(p + 4)};
        }
        return true;
    }
    // Bounds fill offsets 8 to 23, then come the count at 24 and the points at 28. The call is
    // added first so the points are read straight into it, and taken back when they do not fit.
    bool Poly(MetaOp op, bool small) {
        MetaRecord& r = Add(op);
        if (Points(28, U32(24), small, r.points)) return true;
        m_.records.pop_back();
        return false;
    }
    // Several figures in one record: the number of figures at 24, of all points at 28, one count
    // for each figure from 32, then the points. Two figures put the points at 40.
    bool PolyPoly(MetaOp op, bool small) {
        const std::uint32_t figures = U32(24), total = U32(28);
        if (!Fits(32, static_cast<std::size_t>(figures) * 4)) return false;
        MetaRecord& r = Add(op);
        std::uint64_t sum = 0;
        for (std::uint32_t i = 0; i < figures; ++i) {
            r.counts.push_back(U32(32 + 4 * static_cast<std::size_t>(i)));
            sum += r.counts.back();
        }
        // The counts must add up to the points present, such as 3 + 4 = 7, or whoever walks the
        // figures would run past the points. The sum has 64 bits so that large counts cannot wrap
        // round to a matching total.
        if (sum != total ||
            !Points(32 + 4 * static_cast<std::size_t>(figures), total, small, r.points)) {
            m_.records.pop_back();
            return false;
        }
        return true;
    }
    // One type byte for each point follows the points: 4 points of 16 bits put the types at 28 +
    // 16 = 44.
    bool PolyDraw(bool small) {
        MetaRecord& r = Add(MetaOp::PolyDraw);
        const std::uint32_t count = U32(24);
        const std::size_t types = 28 + static_cast<std::size_t>(count) * (small ? 4 : 8);
        if (!Points(28, count, small, r.points) || !Fits(types, count)) {
            m_.records.pop_back();
            return false;
        }
        for (std::uint32_t i = 0; i < count; ++i) r.types.push_back(in_.U8(at_ + types + i));
        return true;
    }

    // The bitmap of a DIB in the record; null when there is none or it cannot be read.
    std::shared_ptr<Picture> Dib(std::size_t offInfo, std::size_t infoSize, std::size_t offBits,
                                 std::size_t bitsSize, bool* bottomUp = nullptr,
                                 bool keepAlpha = false) {
        // Offsets in the record count from its start; both parts must lie within it before at_ is
        // added and the bytes are taken.
        if (infoSize == 0 || !Fits(offInfo, infoSize) || !Fits(offBits, bitsSize)) return nullptr;
        return DibPicture(in_.Bytes(at_ + offInfo, infoSize), in_.Bytes(at_ + offBits, bitsSize),
                          keepAlpha, bottomUp);
    }
    void AddBitmap(double x, double y, double w, double h, std::shared_ptr<Picture> p) {
        // A crop that left nothing arrives here as null and adds no call; the record still counts
        // as handled.
        if (!p) return;
        // The box is kept as two corners, so a negative width or height shows as a second corner
        // left of or above the first.
        MetaRecord& r = Add(MetaOp::Bitmap, {x, y, x + w, y + h});
        r.bitmap = std::move(p);
    }

    // BITBLT, STRETCHBLT, ALPHABLEND and TRANSPARENTBLT: a source of the same layout.
    bool Blit(std::uint32_t type) {
        const double x = I32(24), y = I32(28), w = I32(32), h = I32(36);
        const std::uint32_t rop = U32(40);
        // BITBLT, type 76, has no source size fields at 100 and 104, as it does not scale; its
        // source is as large as its target.
        const bool stretch = type != 76;
        const long long sw = stretch ? I32(100) : static_cast<long long>(w);
        const long long sh = stretch ? I32(104) : static_cast<long long>(h);
        // The size of the bitmap header at 88 is 0 when the record has no source bitmap.
        if (U32(88) == 0) {
            // No source: a raster operation of the pattern alone.
            if (type != 76 && type != 77) return false;
            // PATCOPY fills with the brush, BLACKNESS and WHITENESS with their colour.
            if (rop == 0x00F00021 || rop == 0x00000042 || rop == 0x00FF0062) {
                // The fifth value is the colour, with -1 for the current brush; 0 is black and
                // 0xFFFFFF white.
                Add(MetaOp::PatternFill, {x, y, x + w, y + h,
                                          rop == 0x00F00021 ? -1.0
                                          : rop == 0x42     ? 0.0
                                                            : double(0xFFFFFF)});
                return true;
            }
            m_.Skip(NameOf(type) + " of raster operation " + Hex(rop));
            // Already noted along with its operation; returning false would note the record a
            // second time.
            return true;
        }
        if (U32(80) != 0) return false;  // colours of the device's palette
        // In ALPHABLEND the field at 40 is no raster operation but the blend function: its third
        // byte is the overall alpha, and bit 24 says that the pixels have alpha of their own.
        const bool ownAlpha = type == 114 && ((rop >> 24) & 1);
        std::shared_ptr<Picture> p = Dib(U32(84), U32(88), U32(92), U32(96), nullptr, ownAlpha);
        if (!p) return false;
        if (type == 114) {
            // ALPHABLEND: the bitmap's alpha (premultiplied into its colours) and one for all.
            const std::uint32_t all = (rop >> 16) & 0xFF;
            for (std::uint32_t& px : p->argb) {
                const std::uint32_t a = ownAlpha ? px >> 24 : 255;
                auto channel = [&](int shift) {
                    const std::uint32_t c = (px >> shift) & 0xFF;
                    // Takes the premultiplication back: colour 64 at alpha 128 becomes 64 * 255 /
                    // 128 = 127. The limit catches colours larger than their alpha, and alpha 0
                    // avoids the division.
                    return ownAlpha ? (a ? std::min<std::uint32_t>(255, c * 255 / a) : 0) : c;
                };
                // The two alphas multiply: 128 with an overall 128 gives 128 * 128 / 255 = 64. The
                // channels are read from px before the new value is stored.
                px = (a * all / 255) << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
            }
            p->hasAlpha = true;
        } else if (type == 116) {  // TRANSPARENTBLT: the colour left out
            const std::uint32_t c = rop & 0xFFFFFF;
            p->transparent = true;
            // The record stores red in the lowest byte, the picture in the third, so 0x112233
            // becomes 0x332211.
            p->transparentColor = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16);
        } else if (rop != kSrcCopy) {
            m_.Skip(NameOf(type) + " of raster operation " + Hex(rop));
            return true;
        }
        // Cropped last, so a cropped copy takes along the alpha and transparency set above.
        AddBitmap(x, y, w, h, CropPicture(std::move(p), I32(44), I32(48), sw, sh));
        return true;
    }

    static std::string Hex(std::uint32_t v) {
        // Room for "0x", eight digits and the closing zero.
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%08X", v);
        return buffer;
    }

    bool StretchDib() {
        if (U32(64) != 0) return false;  // colours of the device's palette
        const std::uint32_t rop = U32(68);
        if (rop != kSrcCopy) {
            // Noted here with the operation's number, hence the true that follows.
            m_.Skip("EMR_STRETCHDIBITS of raster operation " + Hex(rop));
            return true;
        }
        bool bottomUp = false;
        std::shared_ptr<Picture> p = Dib(U32(48), U32(52), U32(56), U32(60), &bottomUp);
        if (!p) return false;
        const long long sx = I32(32), sy = I32(36), sw = I32(40), sh = I32(44);
        // The source box of a bottom-up bitmap counts its rows from the bottom.
        const long long top = bottomUp ? p->height - sy - sh : sy;
        // With 100 rows, a source box at 10 of height 20 counted from the bottom starts at row 100
        // - 10 - 20 = 70 from the top. That is worked out beforehand because `p` is moved away in
        // this call.
        AddBitmap(I32(24), I32(28), I32(72), I32(76), CropPicture(std::move(p), sx, top, sw, sh));
        return true;
    }

    // Like StretchDib, but without a raster operation or a target size of its own: the source box
    // is drawn at its own size, one unit a pixel.
    bool SetDibToDevice() {
        if (U32(64) != 0) return false;
        bool bottomUp = false;
        std::shared_ptr<Picture> p = Dib(U32(48), U32(52), U32(56), U32(60), &bottomUp);
        if (!p) return false;
        const long long sx = I32(32), sy = I32(36), sw = I32(40), sh = I32(44);
        const long long top = bottomUp ? p->height - sy - sh : sy;
        AddBitmap(I32(24), I32(28), static_cast<double>(sw), static_cast<double>(sh),
                  CropPicture(std::move(p), sx, top, sw, sh));
        return true;
    }

    // The text's description starts at 36 with the reference point, then character count, string
    // offset, options, rectangle and the offset of the advances. Both offsets count from the start
    // of the record.
    bool Text(bool wide) {
        const std::uint32_t count = U32(44), offString = U32(48), options = U32(52);
        const std::uint32_t offDx = U32(72);
        if (options & 0x10) {  // ETO_GLYPH_INDEX: glyphs of a font the file does not carry
            m_.Skip(std::string(wide ? "EMR_EXTTEXTOUTW" : "EMR_EXTTEXTOUTA") +
                    " of glyph numbers");
            return true;
        }
        const std::size_t bytes = static_cast<std::size_t>(count) * (wide ? 2 : 1);
        // The limit on characters keeps the sizes worked out from `count` small, here and for the
        // advances below.
        if (count > 65536 || !Fits(offString, bytes)) return false;
        // The arguments are the reference point, the options and the four sides of the rectangle,
        // in this order.
        MetaRecord& r =
            Add(MetaOp::Text, {double(I32(36)), double(I32(40)), double(options), double(I32(56)),
                               double(I32(60)), double(I32(64)), double(I32(68))});
        const std::string_view s = in_.Bytes(at_ + offString, bytes);
        if (wide) {
            std::u16string units;
            // UTF-16 units have their low byte first: 0x41 0x01 is 0x0141. They are joined byte by
            // byte, so the string may start at an odd offset.
            for (std::size_t i = 0; i + 1 < s.size(); i += 2)
                units += static_cast<char16_t>(static_cast<std::uint8_t>(s[i]) |
                                               static_cast<std::uint8_t>(s[i + 1]) << 8);
            r.text = Utf16ToCp1250(units);
        } else {
            // The bytes of an EXTTEXTOUTA string are kept unchanged.
            r.text = std::string(s);
        }
        // Advances: one a character, or a horizontal and a vertical one with ETO_PDY.
        const std::size_t step = (options & 0x2000) ? 8 : 4;
        // Without usable advances `dx` stays empty and the text is still added. With both
        // directions the step of 8 picks the horizontal ones: three characters read at 0, 8 and 16
        // from `offDx`.
        if (offDx != 0 && Fits(offDx, count * step))
            for (std::uint32_t i = 0; i < count; ++i)
                r.dx.push_back(in_.I32(at_ + offDx + i * step));
        return true;
    }

    // The font description starts at 12, behind the object number, and its face name at 40. The
    // orientation at 24 is not passed on.
    bool Font() {
        std::u16string face;
        // The name has at most 32 units and ends at a zero or at the end of the record, so it need
        // not be terminated. A unit outside the record is dropped.
        for (std::size_t i = 0; i < 32; ++i) {
            const auto c = static_cast<char16_t>(in_.U16(at_ + 40 + 2 * i));
            if (!Fits(40 + 2 * i, 2) || c == 0) break;
            face += c;
        }
        // The values are the object number, height, width, escapement, weight, italic, underline,
        // strike-out and character set, and the name goes into `text`.
        MetaRecord& r = Add(MetaOp::CreateFont,
                            {double(U32(8)), double(I32(12)), double(I32(16)), double(I32(20)),
                             double(I32(28)), double(in_.U8(at_ + 32)), double(in_.U8(at_ + 33)),
                             double(in_.U8(at_ + 34)), double(in_.U8(at_ + 35))});
        r.text = Utf16ToCp1250(face);
        return true;
    }

    // Rectangles of region data from `off` (a header of 32 bytes, then the rectangles).
    bool Region(std::size_t off, std::size_t length, std::vector<MetaPoint>& out) {
        // No region data is no failure: the caller gets an empty list and still adds its call.
        if (length == 0) return true;
        if (length < 32 || !Fits(off, length)) return false;
        const std::uint32_t count = U32(off + 8);
        // The count is compared by division, so it cannot overflow: 64 bytes of data hold at most
        // (64 - 32) / 16 = 2 rectangles.
        if (count > (length - 32) / 16) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t p = off + 32 + 16 * static_cast<std::size_t>(i);
            // Each rectangle becomes two points, left top and right bottom, so the list has an
            // even length.
            out.push_back({I32(p), I32(p + 4)});
            out.push_back({I32(p + 8), I32(p + 12)});
        }
        return true;
    }

    // The record as a call; false when it is not drawn.
    bool Record(std::uint32_t type) {
        if (ChangesNothingDrawn(type)) return true;
        // The numbers are the positions in kNames. A case returns true also when it adds a call
        // and notes a detail it leaves out.
        switch (type) {
            case 2:
                return Poly(MetaOp::PolyBezier, false);
            case 3:
                return Poly(MetaOp::Polygon, false);
            case 4:
                return Poly(MetaOp::Polyline, false);
            case 5:
                return Poly(MetaOp::PolyBezierTo, false);
            case 6:
                return Poly(MetaOp::PolylineTo, false);
            case 7:
                return PolyPoly(MetaOp::PolyPolyline, false);
            case 8:
                return PolyPoly(MetaOp::PolyPolygon, false);
            // Types 85 to 91 repeat types 2 to 8 with 16-bit coordinates, and both lead to the
            // same calls.
            case 85:
                return Poly(MetaOp::PolyBezier, true);
            case 86:
                return Poly(MetaOp::Polygon, true);
            case 87:
                return Poly(MetaOp::Polyline, true);
            case 88:
                return Poly(MetaOp::PolyBezierTo, true);
            case 89:
                return Poly(MetaOp::PolylineTo, true);
            case 90:
                return PolyPoly(MetaOp::PolyPolyline, true);
            case 91:
                return PolyPoly(MetaOp::PolyPolygon, true);
            case 56:
                return PolyDraw(false);
            case 92:
                return PolyDraw(true);
            case 9:
                return Pair(MetaOp::SetWindowExt);
            case 10:
                return Pair(MetaOp::SetWindowOrg);
            case 11:
                return Pair(MetaOp::SetViewportExt);
            case 12:
                return Pair(MetaOp::SetViewportOrg);
            case 27:
                return Pair(MetaOp::MoveTo);
            case 54:
                return Pair(MetaOp::LineTo);
            case 15:
                // The third value is the colour as stored, red in the lowest byte.
                Add(MetaOp::SetPixel, {double(I32(8)), double(I32(12)), double(U32(16))});
                return true;
            case 17:
                return One(MetaOp::SetMapMode);
            case 18:
                return One(MetaOp::SetBkMode);
            case 19:
                return One(MetaOp::SetPolyFillMode);
            case 22:
                return One(MetaOp::SetTextAlign);
            case 24:
                return One(MetaOp::SetTextColor);
            case 25:
                return One(MetaOp::SetBkColor);
            case 57:
                return One(MetaOp::SetArcDirection);
            case 29:
                // Clip records have no bounds in front, so their box starts right behind the type
                // and size.
                AddBox(MetaOp::ExcludeClipRect, 8);
                return true;
            case 30:
                AddBox(MetaOp::IntersectClipRect, 8);
                return true;
            case 31:
            case 32:
                // Multiplier and divisor for x, then the same for y.
                Add(type == 31 ? MetaOp::ScaleViewportExt : MetaOp::ScaleWindowExt,
                    {double(I32(8)), double(I32(12)), double(I32(16)), double(I32(20))});
                return true;
            case 33:
                Add(MetaOp::SaveDc);
                return true;
            case 34:
                // Signed, since a negative number counts back from the latest saved state, -1
                // being that state itself.
                Add(MetaOp::RestoreDc, {double(I32(8))});
                return true;
            case 35:
            case 36:
                // Six factors of the matrix, then the mode of MODIFYWORLDTRANSFORM. A
                // SETWORLDTRANSFORM record ends at 32, so its mode reads as 0.
                Add(type == 35 ? MetaOp::SetWorldTransform : MetaOp::ModifyWorldTransform,
                    {F32(8), F32(12), F32(16), F32(20), F32(24), F32(28), double(U32(32))});
                return true;
            case 37:
                // Stock objects are marked by the top bit, so the number is read unsigned; a
                // double holds each 32-bit value exactly.
                Add(MetaOp::SelectObject, {double(U32(8))});
                return true;
            case 40:
                Add(MetaOp::DeleteObject, {double(U32(8))});
                return true;
            case 38:
                // The width is a point of which x at 16 counts; y at 20 is passed over and the
                // colour follows at 24.
                Add(MetaOp::CreatePen,
                    {double(U32(8)), double(U32(12)), double(I32(16)), double(U32(24))});
                return true;
            case 95: {  // EXTCREATEPEN: a cosmetic pen is one device unit wide
                const std::uint32_t style = U32(28);
                const bool geometric = style & 0x00010000;
                // Brush style 0 is solid and 1 is none. A patterned line is noted, yet its pen is
                // still made from the colour field, so the line is not lost.
                if (U32(36) != 0 && U32(36) != 1) m_.Skip("EMR_EXTCREATEPEN of a patterned line");
                // The low four bits of the style are the dash pattern; end and join styles are
                // dropped. A width of 0 marks the cosmetic pen and a colour of -1 a pen that draws
                // nothing.
                Add(MetaOp::CreatePen,
                    {double(U32(8)), double(style & 0xF), geometric ? double(U32(32)) : 0.0,
                     U32(36) == 1 ? -1.0 : double(U32(40))});
                return true;
            }
            case 39: {
                const std::uint32_t style = U32(12);
                if (style != 0 && style != 1) m_.Skip("EMR_CREATEBRUSHINDIRECT of a hatched brush");
                // The second value is 0 for a solid brush and 1 for one that does not fill. A
                // hatched brush becomes the second kind, after it has been noted.
                Add(MetaOp::CreateBrush, {double(U32(8)), style == 0 ? 0.0 : 1.0, double(U32(16))});
                return true;
            }
            case 93:
            case 94:
                // A brush of a pattern: its slot holds nothing that fills.
                m_.Skip(NameOf(type));
                // The object is made all the same, so that a later SELECTOBJECT finds it and does
                // not leave the earlier brush filling in its place.
                Add(MetaOp::CreateBrush, {double(U32(8)), 1.0, 0.0});
                return true;
            case 82:
                return Font();
            case 41:
                // Centre, radius, then start and sweep angle in degrees as floats.
                Add(MetaOp::AngleArc,
                    {double(I32(8)), double(I32(12)), double(U32(16)), F32(20), F32(24)});
                return true;
            case 42:
                AddBox(MetaOp::Ellipse, 8);
                return true;
            case 43:
                AddBox(MetaOp::Rectangle, 8);
                return true;
            case 44: {
                MetaRecord& r = AddBox(MetaOp::RoundRect, 8);
                // The width and height of the corner ellipse go behind the four sides of the box.
                r.a[4] = I32(24);
                r.a[5] = I32(28);
                return true;
            }
            case 45:
            case 46:
            case 47:
            case 55: {
                const MetaOp op = type == 45   ? MetaOp::Arc
                                  : type == 46 ? MetaOp::Chord
                                  : type == 47 ? MetaOp::Pie
                                               : MetaOp::ArcTo;
                MetaRecord& r = AddBox(op, 8);
                // Two points follow the box, at 24 and 32: they set where the arc starts and where
                // it ends.
                for (int i = 0; i < 4; ++i) r.a[4 + i] = I32(24 + 4 * static_cast<std::size_t>(i));
                return true;
            }
            case 59:
                Add(MetaOp::BeginPath);
                return true;
            case 60:
                Add(MetaOp::EndPath);
                return true;
            case 61:
                Add(MetaOp::CloseFigure);
                return true;
            case 62:
                Add(MetaOp::FillPath);
                return true;
            case 63:
                Add(MetaOp::StrokeAndFillPath);
                return true;
            case 64:
                Add(MetaOp::StrokePath);
                return true;
            case 68:
                Add(MetaOp::AbortPath);
                return true;
            case 67: {
                const std::uint32_t mode = U32(8);
                // Only intersecting with the clip region (1) and replacing it (5) are passed on;
                // other modes are noted as not drawn.
                if (mode != 1 && mode != 5) return false;
                Add(MetaOp::SelectClipPath, {double(mode)});
                return true;
            }
            case 71:
            case 74: {
                const bool fill = type == 71;
                std::vector<MetaPoint> rects;
                // FILLRGN names its brush at 28, so its region starts at 32; PAINTRGN uses the
                // current brush, passed as -1, and starts at 28. Reading the rectangles before Add
                // leaves no call behind on failure.
                if (!Region(fill ? 32 : 28, U32(24), rects)) return false;
                MetaRecord& r = Add(MetaOp::FillRegion, {fill ? double(U32(28)) : -1.0});
                r.points = std::move(rects);
                return true;
            }
            case 75: {
                const std::uint32_t mode = U32(12);
                if (mode != 1 && mode != 5) return false;
                std::vector<MetaPoint> rects;
                // A record without region data passes with no rectangles, and the call is added
                // with its mode alone.
                if (!Region(16, U32(8), rects)) return false;
                MetaRecord& r = Add(MetaOp::SelectClipRegion, {double(mode)});
                r.points = std::move(rects);
                return true;
            }
            case 76:
            case 77:
            case 114:
            case 116:
                // The four types share their layout up to offset 100; Blit needs the type to tell
                // their differences.
                return Blit(type);
            case 80:
                return SetDibToDevice();
            case 81:
                return StretchDib();
            case 83:
                return Text(false);
            case 84:
                return Text(true);
            default:
                // Types without a case, GRADIENTFILL (118) for one, end here and are noted by
                // name.
                return false;
        }
    }

    // Two signed values at 8 and 12, a point or an extent; coordinates may be negative.
    bool Pair(MetaOp op) {
        Add(op, {double(I32(8)), double(I32(12))});
        return true;
    }
    // One unsigned value at 8, a mode or a colour.
    bool One(MetaOp op) {
        Add(op, {double(U32(8))});
        return true;
    }

    ByteReader in_;
    Metafile& m_;
    // Start and length of the record being read; ReadRecords alone sets them.
    std::size_t at_ = 0, size_ = 0;
};

}  // namespace

bool IsEmf(std::string_view bytes) {
    ByteReader in(bytes);
    // The signature at 40 sets an enhanced metafile apart from other data that starts with a 1.
    // Fewer than 44 bytes are refused.
    return in.U32(0) == kHeader && in.U32(40) == kSignature && !in.overrun();
}

std::shared_ptr<Metafile> ReadEmf(std::string_view bytes) {
    if (!IsEmf(bytes)) return nullptr;
    ByteReader in(bytes);
    const std::uint32_t headerSize = in.U32(4);
    // The fields up to the device's millimetres at 84 end at byte 88. Later fields are read only
    // when the header's size covers them.
    if (headerSize < 88 || !in.Holds(0, headerSize)) return nullptr;
    auto m = std::make_shared<Metafile>();
    m->format = Metafile::Format::Enhanced;
    // The reference device: its size in pixels and in millimetres, to the micrometre where the
    // header carries it.
    m->devicePixelsX = in.I32(72);
    m->devicePixelsY = in.I32(76);
    m->deviceMmX = in.I32(80);
    m->deviceMmY = in.I32(84);
    // Micrometres stand at 100 and 104, so the header must reach 108; a value of 320000 gives 320
    // mm.
    if (headerSize >= 108 && in.I32(100) > 0 && in.I32(104) > 0) {
        m->deviceMmX = in.I32(100) / 1000.0;
        m->deviceMmY = in.I32(104) / 1000.0;
    }
    // Without a usable device, 96 pixels to 25.4 mm are taken, that is 96 to the inch. This must
    // come before the frame, which divides by the pixel counts.
    if (!(m->devicePixelsX > 0 && m->devicePixelsY > 0 && m->deviceMmX > 0 && m->deviceMmY > 0)) {
        m->devicePixelsX = m->devicePixelsY = 96;
        m->deviceMmX = m->deviceMmY = 25.4;
    }
    // The frame is given in hundredths of a millimetre.
    m->frameLeft = in.I32(24);
    m->frameTop = in.I32(28);
    m->frameRight = in.I32(32);
    m->frameBottom = in.I32(36);
    if (!(m->frameRight > m->frameLeft && m->frameBottom > m->frameTop)) {
        // No frame: the bounds of what is drawn, in pixels of the reference device.
        const double sx = 100 * m->deviceMmX / m->devicePixelsX;
        const double sy = 100 * m->deviceMmY / m->devicePixelsY;
        m->frameLeft = in.I32(8) * sx;
        m->frameTop = in.I32(12) * sy;
        // The bounds include their last pixel, hence the 1: pixels 0 to 95 at 96 to the inch make
        // 96 * 26.458 = 2540 hundredths, or 25.4 mm.
        m->frameRight = (in.I32(16) + 1.0) * sx;
        m->frameBottom = (in.I32(20) + 1.0) * sy;
    }
    m->widthMm = (m->frameRight - m->frameLeft) / 100;
    m->heightMm = (m->frameBottom - m->frameTop) / 100;
    // Starts at the size the header gives for itself, so longer headers and a description inside
    // them are passed over.
    Reader(bytes, *m).ReadRecords(headerSize);
    return m;
}

}  // namespace tisk
