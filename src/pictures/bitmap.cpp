/*
 * Decodes device-independent bitmaps into 32-bit pixels, top row first, and wraps or crops the
 * result as a Picture. ReadHeader turns the header bytes into a DibHeader, and DecodeDib passes
 * that with the pixel bytes to ReadRunLengths for RLE or to ReadRows for the rest. The row readers
 * check neither size, depth nor compression, so they must get a header that ReadHeader accepted
 * and an output that DecodeDib has sized. DecodeBmp finds the two parts within a bitmap file,
 * while DibPicture is given them separately.
 */
#include "pictures/bitmap.h"

#include <algorithm>
#include <array>
#include <bit>

#include "pictures/byte_reader.h"
#include "pictures/decode.h"

namespace tisk {
namespace {

// Values as the header stores them; a number not listed here makes ReadHeader refuse the bitmap.
enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBits = 6 };

// The header's first field is its own size, which tells the layouts apart: 12 bytes has 16-bit
// dimensions and three-byte colours, 40 and more has 32-bit dimensions and four-byte colours.
constexpr std::size_t kCoreHeaderSize = 12;
constexpr std::size_t kInfoHeaderSize = 40;

// What a DIB header says about the pixels that follow.
struct DibHeader {
    // Positive once ReadHeader has accepted the header; the sign of the stored height lives on in
    // topDown.
    int width = 0, height = 0;  // height of the rows stored
    bool topDown = false;
    int bitsPerPixel = 0;
    std::uint32_t compression = kRgb;
    std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha of 16- and 32-bit pixels
    std::vector<std::uint32_t> palette;    // 0xFFRRGGBB
    // Counted from the start of the header, with any masks behind it included.
    std::size_t end = 0;                   // where the colour table ends
};

// Fields are read at fixed offsets without a check at each; a header cut short gives zeros and is
// caught by the overrun test at the end.
std::optional<DibHeader> ReadHeader(std::string_view info) {
    ByteReader in(info);
    const std::uint32_t size = in.U32(0);
    DibHeader h;
    std::size_t entrySize = 4;
    std::uint32_t colorsUsed = 0;
    long long height = 0;
    if (size == kCoreHeaderSize) {
        // Both dimensions are unsigned here, so this form cannot be top-down, and its compression
        // stays kRgb.
        h.width = in.U16(4);
        height = in.U16(6);
        h.bitsPerPixel = in.U16(10);
        entrySize = 3;
    } else if (size >= kInfoHeaderSize && size <= 1024) {
        h.width = in.I32(4);
        height = in.I32(8);
        h.bitsPerPixel = in.U16(14);
        h.compression = in.U32(16);
        colorsUsed = in.U32(32);
    } else {
        return std::nullopt;
    }
    h.topDown = height < 0;
    // The height is negated as a long long because -2147483648 has no positive int; that value
    // becomes 2147483648 and is then cut to 1073741824.
    h.height = static_cast<int>(std::min<long long>(height < 0 ? -height : height, 1 << 30));
    h.end = size;
    switch (h.bitsPerPixel) {
        case 16:
            // Five bits a colour when no masks are given. The zero alpha mask makes FromMasks
            // return opaque pixels.
            h.masks = {0x7C00, 0x03E0, 0x001F, 0};
            break;
        case 32:
            // The top byte is kept as alpha even for plain 32-bit pixels; DecodeBmp and DibPicture
            // decide whether it counts.
            h.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
            break;
        case 1:
        case 4:
        case 8:
        case 24:
            break;
        default:
            return std::nullopt;
    }
    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    if (h.compression == kBitFields || h.compression == kAlphaBits) {
        if (h.bitsPerPixel != 16 && h.bitsPerPixel != 32) return std::nullopt;
        const std::size_t count = h.compression == kAlphaBits ? 4 : 3;
        // Headers from the fourth version on hold the masks themselves; the first one is
        // followed by them.
        const std::size_t at = kInfoHeaderSize;
        // The masks start at offset 40 either way, so only the end moves: to 52 with three masks,
        // to 56 with four.
        if (size == kInfoHeaderSize) h.end += 4 * count;
        h.masks = {in.U32(at), in.U32(at + 4), in.U32(at + 8), 0};
        if (count == 4 || size >= 56) h.masks[3] = in.U32(at + 12);
    } else if (h.compression == kRle8) {
        if (h.bitsPerPixel != 8) return std::nullopt;
    } else if (h.compression == kRle4) {
        if (h.bitsPerPixel != 4) return std::nullopt;
    } else if (h.compression != kRgb) {
        return std::nullopt;  // JPEG and PNG inside are for printers only
    }
    // Run-length rows are counted from the bottom in ReadRunLengths, so a top-down one is refused.
    if (h.width <= 0 || h.height <= 0 || (rle && h.topDown)) return std::nullopt;
    // A colour table for up to 8 bits a pixel; deeper bitmaps may carry one for displays with
    // fewer colours, which is skipped.
    std::size_t entries = colorsUsed;
    // A count of 0 means the full table, 16 colours at 4 bits; a count too large for the depth is
    // cut to it, 300 at 8 bits becoming 256. A smaller count is kept, and PaletteColor covers the
    // indices beyond it.
    if (h.bitsPerPixel <= 8 && (entries == 0 || entries > (1u << h.bitsPerPixel)))
        entries = std::size_t{1} << h.bitsPerPixel;
    // Tested before the palette is sized, so a false count cannot claim memory for colours that
    // are not there.
    if (entries > 65536 || !in.Holds(h.end, entries * entrySize)) return std::nullopt;
    if (h.bitsPerPixel <= 8) {
        h.palette.resize(entries);
        for (std::size_t i = 0; i < entries; ++i) {
            const std::size_t at = h.end + i * entrySize;
            // Colours are stored blue, green, red; a fourth byte, where there is one, is ignored.
            h.palette[i] = 0xFF000000u | std::uint32_t{in.U8(at + 2)} << 16 |
                           std::uint32_t{in.U8(at + 1)} << 8 | in.U8(at);
        }
    }
    h.end += entries * entrySize;
    if (in.overrun()) return std::nullopt;
    return h;
}

// A component of a bit-field pixel as eight bits.
std::uint32_t Component(std::uint32_t pixel, std::uint32_t mask) {
    // An empty mask would give a shift by 32 and a division by zero below.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t max = mask >> shift;
    const std::uint32_t value = (pixel & mask) >> shift;
    // Scaled with rounding, so the largest value gives exactly 255: with five bits, 16 becomes (16
    // * 255 + 15) / 31 = 132. The product needs 64 bits when the mask is wide.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(value) * 255 + max / 2) / max);
}

std::uint32_t FromMasks(std::uint32_t pixel, const std::array<std::uint32_t, 4>& m) {
    const std::uint32_t alpha = m[3] ? Component(pixel, m[3]) : 0xFF;
    return alpha << 24 | Component(pixel, m[0]) << 16 | Component(pixel, m[1]) << 8 |
           Component(pixel, m[2]);
}

// A short colour table is allowed, so an index beyond it gives opaque black.
std::uint32_t PaletteColor(const DibHeader& h, std::uint32_t index) {
    return index < h.palette.size() ? h.palette[index] : 0xFF000000u;
}

// Rows stored one after another, each padded to four bytes.
void ReadRows(const DibHeader& h, std::string_view bits, int rows, DibImage& out) {
    // Bits rounded up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, hence 4 words or 16
    // bytes.
    const std::size_t stride = (static_cast<std::size_t>(h.width) * h.bitsPerPixel + 31) / 32 * 4;
    ByteReader in(bits);
    for (int r = 0; r < rows; ++r) {
        const std::size_t start = static_cast<std::size_t>(r) * stride;
        // A row is read whole or not at all; the rows left out keep the black that DecodeDib
        // filled in.
        if (!in.Holds(start, stride)) break;
        // Turned over by `rows`, not the header's height, so with a divisor of 2 the first half
        // stored fills the whole image.
        const int y = h.topDown ? r : rows - 1 - r;
        std::uint32_t* dst = out.argb.data() + static_cast<std::size_t>(y) * h.width;
        for (int x = 0; x < h.width; ++x) {
            const std::size_t bit = static_cast<std::size_t>(x) * h.bitsPerPixel;
            const std::size_t at = start + bit / 8;
            switch (h.bitsPerPixel) {
                case 1:
                case 4:
                case 8: {
                    // The leftmost pixel has the highest bits: at 4 bits, x = 0 shifts by 4 and x
                    // = 1 by 0.
                    const int shift = 8 - h.bitsPerPixel - static_cast<int>(bit % 8);
                    const std::uint32_t mask = (1u << h.bitsPerPixel) - 1;
                    dst[x] = PaletteColor(h, (in.U8(at) >> shift) & mask);
                    break;
                }
                case 16:
                    dst[x] = FromMasks(in.U16(at), h.masks);
                    break;
                case 24:
                    dst[x] = 0xFF000000u | std::uint32_t{in.U8(at + 2)} << 16 |
                             std::uint32_t{in.U8(at + 1)} << 8 | in.U8(at);
                    break;
                default:
                    dst[x] = FromMasks(in.U32(at), h.masks);
                    break;
            }
        }
    }
}

// Run-length encoded indices, bottom-up; pixels that no run reaches take colour 0.
void ReadRunLengths(const DibHeader& h, std::string_view bits, int rows, DibImage& out) {
    // Indices are gathered bottom-up first, since runs and moves may leave gaps, and get their
    // colours in one pass at the end.
    std::vector<std::uint8_t> index(static_cast<std::size_t>(h.width) * rows, 0);
    const bool four = h.compression == kRle4;
    long long x = 0, y = 0;  // y counts rows from the bottom
    // An index past the right edge is dropped but still advances x, so a long run does not spill
    // into the next row.
    auto put = [&](std::uint8_t value) {
        if (x < h.width && y < rows)
            index[static_cast<std::size_t>(y) * h.width + static_cast<std::size_t>(x)] = value;
        ++x;
    };
    std::size_t at = 0;
    while (at + 1 < bits.size() && y < rows) {
        const auto count = static_cast<std::uint8_t>(bits[at]);
        const auto value = static_cast<std::uint8_t>(bits[at + 1]);
        at += 2;
        if (count > 0) {
            // In RLE4 the two halves of the byte alternate, high one first: count 5 with 0x3A
            // gives 3, A, 3, A, 3.
            for (int i = 0; i < count; ++i)
                put(four ? static_cast<std::uint8_t>(i % 2 ? value & 0xF : value >> 4) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // move right and up
            if (at + 1 >= bits.size()) break;
            x += static_cast<std::uint8_t>(bits[at]);
            y += static_cast<std::uint8_t>(bits[at + 1]);
            at += 2;
        } else {  // `value` indices as they stand, padded to a whole word
            const std::size_t bytes = four ? (value + 1u) / 2 : value;
            if (at + bytes > bits.size()) break;
            for (int i = 0; i < value; ++i) {
                const auto b = static_cast<std::uint8_t>(bits[at + (four ? i / 2 : i)]);
                put(four ? static_cast<std::uint8_t>(i % 2 ? b & 0xF : b >> 4) : b);
            }
            // Five RLE4 indices take 3 bytes and step over 4; without the padding the next pair
            // would be read one byte off.
            at += (bytes + 1) / 2 * 2;
        }
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < h.width; ++c)
            out.argb[static_cast<std::size_t>(rows - 1 - r) * h.width + c] =
                PaletteColor(h, index[static_cast<std::size_t>(r) * h.width + c]);
}

}  // namespace

// A header that is accepted ends at 12 or later, so 0 cannot be mistaken for a real end.
std::size_t DibInfoSize(std::string_view info) {
    const std::optional<DibHeader> h = ReadHeader(info);
    return h ? h->end : 0;
}

std::optional<DibImage> DecodeDib(std::string_view info, std::string_view bits, int heightDivisor) {
    const std::optional<DibHeader> h = ReadHeader(info);
    if (!h || heightDivisor < 1) return std::nullopt;
    // An icon header of height 64 with divisor 2 gives 32 rows.
    const int rows = h->height / heightDivisor;
    // Tested in 64 bits and before the pixels are allocated.
    if (rows <= 0 || static_cast<long long>(h->width) * rows > kMaxPicturePixels)
        return std::nullopt;
    DibImage out;
    out.width = h->width;
    out.height = rows;
    out.argb.assign(static_cast<std::size_t>(h->width) * rows, 0xFF000000u);
    out.alphaBits = h->bitsPerPixel == 32;
    if (h->compression == kRle8 || h->compression == kRle4)
        ReadRunLengths(*h, bits, rows, out);
    else
        ReadRows(*h, bits, rows, out);
    return out;
}

std::shared_ptr<Picture> DecodeBmp(std::string_view data) {
    ByteReader in(data);
    constexpr std::size_t kFileHeaderSize = 14;
    if (data.size() < kFileHeaderSize || data.substr(0, 2) != "BM") return nullptr;
    const std::string_view info = data.substr(kFileHeaderSize);
    const std::size_t infoSize = DibInfoSize(info);
    if (infoSize == 0) return nullptr;
    // The pixels stand where the file header says; writers that leave it 0 put them right
    // after the colour table.
    std::size_t offset = in.U32(10);
    // An offset inside the headers or past the data is replaced: 14 + 40 = 54 for a 24-bit bitmap
    // without a colour table. ReadHeader has checked that the table lies within the data, so the
    // substr below starts in range.
    if (offset < kFileHeaderSize + infoSize || offset > data.size())
        offset = kFileHeaderSize + infoSize;
    std::optional<DibImage> dib = DecodeDib(info, data.substr(offset));
    if (!dib) return nullptr;
    auto picture = std::make_shared<Picture>();
    picture->width = dib->width;
    picture->height = dib->height;
    picture->argb = std::move(dib->argb);
    // A bitmap is drawn opaque, whatever its fourth byte holds.
    for (std::uint32_t& px : picture->argb) px |= 0xFF000000u;
    picture->transparent = true;
    // The first pixel of the last row, since rows now run from the top; its alpha is masked off.
    picture->transparentColor =
        picture->argb[static_cast<std::size_t>(picture->height - 1) * picture->width] & 0xFFFFFFu;
    return picture;
}

std::shared_ptr<Picture> DibPicture(std::string_view info, std::string_view bits, bool keepAlpha,
                                    bool* bottomUp) {
    std::optional<DibImage> dib = DecodeDib(info, bits);
    if (!dib) return nullptr;
    // Bytes 8 to 11 hold the signed height. In a 12-byte header they hold planes and bit count,
    // which also read as positive, matching its bottom-up rows.
    if (bottomUp) *bottomUp = ByteReader(info).I32(8) > 0;
    auto p = std::make_shared<Picture>();
    p->width = dib->width;
    p->height = dib->height;
    p->argb = std::move(dib->argb);
    // Alpha from a 16-bit mask is overwritten too, as alphaBits is set for 32-bit pixels alone.
    if (!keepAlpha || !dib->alphaBits)
        for (std::uint32_t& px : p->argb) px |= 0xFF000000u;
    p->id = NextPictureId();
    return p;
}

std::shared_ptr<Picture> CropPicture(std::shared_ptr<Picture> p, long long x, long long y,
                                     long long w, long long h) {
    // A negative size moves the corner: x = 10 with w = -4 becomes x = 6 with w = 4.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    x = std::clamp<long long>(x, 0, p->width);
    y = std::clamp<long long>(y, 0, p->height);
    w = std::min<long long>(w, p->width - x);
    h = std::min<long long>(h, p->height - y);
    if (w <= 0 || h <= 0) return nullptr;
    // The very same object with its old id, so a change made through the result also shows in the
    // caller's picture.
    if (x == 0 && y == 0 && w == p->width && h == p->height) return p;
    // Copying the whole picture carries over its transparency settings; size, pixels and id are
    // then replaced.
    auto out = std::make_shared<Picture>(*p);
    out->width = static_cast<int>(w);
    out->height = static_cast<int>(h);
    out->argb.resize(static_cast<std::size_t>(w * h));
    for (long long r = 0; r < h; ++r)
        std::copy_n(p->argb.begin() + static_cast<std::ptrdiff_t>((y + r) * p->width + x), w,
                    out->argb.begin() + static_cast<std::ptrdiff_t>(r * w));
    out->id = NextPictureId();
    return out;
}

}  // namespace tisk
