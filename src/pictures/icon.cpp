/*
 * Turns an icon's directory into a list of candidate images, ranks them by area and then depth,
 * and returns the first one that decodes, so a damaged image gives way to the next best. PNG data
 * goes to DecodePng, everything else to DecodeBitmapImage. Each candidate is only a view into the
 * caller's bytes.
 */
#include "pictures/icon.h"

#include <algorithm>
#include <vector>

#include "pictures/bitmap.h"
#include "pictures/byte_reader.h"
#include "pictures/png.h"

namespace tisk {
namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";

struct Entry {
    long long area = 0;
    int depth = 0;
    std::string_view image;
};

// An image of the icon stored as a bitmap: its colours, and the transparency of its alpha
// bytes, or of its mask where it has none.
std::shared_ptr<Picture> DecodeBitmapImage(std::string_view image) {
    const std::size_t infoSize = DibInfoSize(image);
    if (infoSize == 0) return nullptr;
    std::optional<DibImage> colors = DecodeDib(image, image.substr(infoSize), 2);
    if (!colors) return nullptr;
    auto picture = std::make_shared<Picture>();
    picture->width = colors->width;
    picture->height = colors->height;
    picture->argb = std::move(colors->argb);
    picture->hasAlpha = true;
    // An alpha channel that is zero throughout counts as absent, since the whole picture would
    // otherwise be invisible.
    const bool ownAlpha =
        colors->alphaBits && std::any_of(picture->argb.begin(), picture->argb.end(),
                                         [](std::uint32_t px) { return (px >> 24) != 0; });
    if (ownAlpha) return picture;
    // The mask follows the colour rows: one bit a pixel, set where the icon is transparent.
    ByteReader in(image);
    // Rows are padded to four bytes: 17 pixels at 24 bits are 408 bits, so 52 bytes, and their
    // mask row takes 4.
    const std::size_t colorStride =
        (static_cast<std::size_t>(picture->width) * in.U16(14) + 31) / 32 * 4;
    const std::size_t maskStride = (static_cast<std::size_t>(picture->width) + 31) / 32 * 4;
    const std::size_t maskStart = infoSize + colorStride * picture->height;
    for (int r = 0; r < picture->height; ++r) {
        const std::size_t row = maskStart + static_cast<std::size_t>(r) * maskStride;
        // Mask rows are stored bottom up while argb runs top down, so row 0 lands on the last
        // line.
        std::uint32_t* dst = picture->argb.data() +
                             static_cast<std::size_t>(picture->height - 1 - r) * picture->width;
        for (int x = 0; x < picture->width; ++x) {
            // The highest bit is the leftmost pixel: x = 10 tests 0x20 in the row's second byte.
            const bool clear = in.U8(row + static_cast<std::size_t>(x) / 8) & (0x80 >> (x % 8));
            dst[x] = clear ? 0 : dst[x] | 0xFF000000u;
        }
    }
    return picture;
}

}  // namespace

std::shared_ptr<Picture> DecodeIcon(std::string_view data) {
    ByteReader in(data);
    const int count = in.U16(4);
    if (in.overrun() || in.U16(0) != 0 || (in.U16(2) != 1 && in.U16(2) != 2) || count == 0)
        return nullptr;
    std::vector<Entry> entries;
    for (int i = 0; i < count; ++i) {
        const std::size_t at = 6 + 16 * static_cast<std::size_t>(i);
        const std::uint32_t size = in.U32(at + 8), offset = in.U32(at + 12);
        // A directory cut short still yields the entries read before the cut.
        if (in.overrun()) break;
        // substr throws for an offset past the end, whereas a size reaching too far is merely
        // clamped.
        if (!in.Holds(offset, 0)) continue;
        Entry e;
        // A width or height of 0 stands for 256.
        const int w = in.U8(at) ? in.U8(at) : 256, h = in.U8(at + 1) ? in.U8(at + 1) : 256;
        e.area = static_cast<long long>(w) * h;
        e.image = data.substr(offset, size);
        e.depth = e.image.starts_with(kPngSignature) ? 32 : in.U16(at + 6);
        entries.push_back(e);
    }
    // A 48x48 image at 8 bits comes before a 32x32 one at 32 bits; full ties keep their directory
    // order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.area != b.area ? a.area > b.area : a.depth > b.depth;
    });
    for (const Entry& e : entries) {
        std::shared_ptr<Picture> picture =
            e.image.starts_with(kPngSignature) ? DecodePng(e.image) : DecodeBitmapImage(e.image);
        if (picture) return picture;
    }
    return nullptr;
}

}  // namespace tisk
