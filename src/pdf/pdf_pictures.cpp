#include "pdf/pdf_pictures.h"

#include <algorithm>
#include <numeric>

namespace tisk {
namespace {

// The side of the square blocks of one colour that make up the whole picture, or 1. A row
// inside a block is most often the block's first row byte for byte, which is quick to see.
int BlockSize(const Picture& p) {
    const auto w = static_cast<std::size_t>(p.width);
    const auto pixel = [&p, w](std::size_t x, std::size_t y) {
        return p.argb[y * w + x] & 0xFFFFFF;
    };
    int block = std::gcd(p.width, p.height);
    for (int x = 1; x < p.width && block > 1; ++x)
        if (pixel(x, 0) != pixel(x - 1, 0)) block = std::gcd(block, x);
    for (int y = 1; y < p.height && block > 1; ++y)
        if (pixel(0, y) != pixel(0, y - 1)) block = std::gcd(block, y);
    if (block <= 1) return 1;
    const auto b = static_cast<std::size_t>(block);
    for (std::size_t y = 0; y < static_cast<std::size_t>(p.height); ++y) {
        const std::size_t first = y - y % b;  // the block's first row
        if (first != y && std::equal(p.argb.begin() + y * w, p.argb.begin() + (y + 1) * w,
                                     p.argb.begin() + first * w))
            continue;
        for (std::size_t x = 0, start = 0; x < w; ++x) {
            if (x == start + b) start = x;
            if (pixel(x, y) != pixel(start, first)) return 1;
        }
    }
    return block;
}

// Whether every pixel is black or white, of a picture made of square blocks of one colour:
// one pixel of each block tells.
bool BlackAndWhite(const Picture& p, int block) {
    for (int y = 0; y < p.height; y += block)
        for (int x = 0; x < p.width; x += block) {
            const std::uint32_t rgb = p.argb[static_cast<std::size_t>(y) * p.width + x] & 0xFFFFFF;
            if (rgb != 0 && rgb != 0xFFFFFF) return false;
        }
    return true;
}

// The side of the square blocks of one colour that make up a picture all black and white;
// nullopt for a picture of other colours or with transparency.
std::optional<int> BilevelBlock(const Picture& p) {
    if (p.hasAlpha || p.transparent) return std::nullopt;
    const int block = BlockSize(p);
    if (!BlackAndWhite(p, block)) return std::nullopt;
    return block;
}

// What a PDF reader needs to know of a JPEG file stored as it is: its size and colour space,
// from its frame header. Only the Huffman-coded 8-bit greyscale and colour files that every
// reader decodes; nullopt for others.
struct JpegFrame {
    int width = 0, height = 0, components = 0;
};
std::optional<JpegFrame> ReadJpegFrame(std::string_view data) {
    const auto byte = [&data](std::size_t i) { return static_cast<unsigned char>(data[i]); };
    if (data.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return std::nullopt;
    std::size_t at = 2;
    while (at + 4 <= data.size()) {
        if (byte(at) != 0xFF) return std::nullopt;
        const unsigned marker = byte(at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const std::size_t length = (static_cast<std::size_t>(byte(at + 2)) << 8) | byte(at + 3);
        if (length < 2 || at + 2 + length > data.size()) return std::nullopt;
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            if (length < 8 || byte(at + 4) != 8) return std::nullopt;
            JpegFrame f;
            f.height = (byte(at + 5) << 8) | byte(at + 6);
            f.width = (byte(at + 7) << 8) | byte(at + 8);
            f.components = byte(at + 9);
            if (f.components != 1 && f.components != 3) return std::nullopt;
            return f;
        }
        // Any other frame type, or the image data reached without a frame.
        if ((marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
             marker != 0xCC) ||
            marker == 0xDA)
            return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> PdfPictures::Store(PdfFile& file, XObjects& xobjects,
                                              const PicturePtr& picture) {
    const Picture& p = *picture;
    if (p.width <= 0 || p.height <= 0 ||
        p.argb.size() < static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height))
        return std::nullopt;
    if (p.id != 0) {
        auto it = images_.find(p.id);
        if (it != images_.end() && it->second.owner.lock() == picture) return it->second.name;
    }
    Entry entry;
    entry.owner = picture;
    entry.name = "I" + std::to_string(xobjects.size() + 1);
    const int object = file.Reserve();
    const bool alpha = p.hasAlpha || p.transparent;
    const std::uint32_t key = p.transparentColor & 0xFFFFFF;
    std::string dict = "/Type/XObject/Subtype/Image";
    std::string data;
    std::string filter;  // the one the data is in already
    const std::optional<JpegFrame> jpeg = alpha ? std::nullopt : ReadJpegFrame(p.jpeg);
    if (jpeg && jpeg->width == p.width && jpeg->height == p.height) {
        // A JPEG file goes in as it is: smaller than its pixels and without a second loss.
        dict += "/Width " + std::to_string(p.width) + "/Height " + std::to_string(p.height) +
                "/ColorSpace/" + (jpeg->components == 1 ? "DeviceGray" : "DeviceRGB") +
                "/BitsPerComponent 8" + smoothing_;
        data = p.jpeg;
        filter = "/DCTDecode";
    } else if (const std::optional<int> bilevel = BilevelBlock(p)) {
        // A QR symbol: exact modules, one pixel a block, one bit a pixel, drawn unsmoothed.
        const int block = *bilevel;
        const int w = p.width / block, h = p.height / block;
        const int stride = (w + 7) / 8;
        data.assign(static_cast<std::size_t>(stride) * h, '\0');
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (p.argb[static_cast<std::size_t>(y * block) * p.width + x * block] & 0xFFFFFF)
                    data[static_cast<std::size_t>(y) * stride + x / 8] |=
                        static_cast<char>(0x80 >> (x % 8));
        dict += "/Width " + std::to_string(w) + "/Height " + std::to_string(h) +
                "/ColorSpace/DeviceGray/BitsPerComponent 1";
    } else {
        data.reserve(static_cast<std::size_t>(p.width) * p.height * 3);
        std::string mask;
        for (std::uint32_t px : p.argb) {
            data += static_cast<char>((px >> 16) & 0xFF);
            data += static_cast<char>((px >> 8) & 0xFF);
            data += static_cast<char>(px & 0xFF);
            if (p.hasAlpha) {
                const bool keyed = p.transparent && (px & 0xFFFFFF) == key;
                mask += static_cast<char>(keyed ? 0 : (px >> 24) & 0xFF);
            }
        }
        dict += "/Width " + std::to_string(p.width) + "/Height " + std::to_string(p.height) +
                "/ColorSpace/DeviceRGB/BitsPerComponent 8" + smoothing_;
        if (p.hasAlpha) {
            const int smask = file.Reserve();
            file.AddStream(smask,
                           "/Type/XObject/Subtype/Image/Width " + std::to_string(p.width) +
                               "/Height " + std::to_string(p.height) +
                               "/ColorSpace/DeviceGray/BitsPerComponent 8" + smoothing_,
                           std::move(mask));
            dict += "/SMask " + std::to_string(smask) + " 0 R";
        } else if (p.transparent) {
            const int r = (key >> 16) & 0xFF, g = (key >> 8) & 0xFF, b = key & 0xFF;
            dict += "/Mask[" + std::to_string(r) + " " + std::to_string(r) + " " +
                    std::to_string(g) + " " + std::to_string(g) + " " + std::to_string(b) + " " +
                    std::to_string(b) + "]";
        }
    }
    file.AddStream(object, dict, std::move(data),
                   filter.empty() ? PdfFile::Flate::Fast : PdfFile::Flate::None, filter);
    xobjects.emplace_back(entry.name, object);
    if (p.id != 0) {
        std::erase_if(images_, [](const auto& e) { return e.second.owner.expired(); });
        images_[p.id] = entry;
    }
    return entry.name;
}

}  // namespace tisk
