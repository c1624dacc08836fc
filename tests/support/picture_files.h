#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tisk::test {

// Picture files made for the tests, byte by byte as Windows and the usual libraries write them.

// An image of 0xRRGGBB colours (or 0xAARRGGBB where alpha matters), rows top to bottom.
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

// The ways a bitmap file may hold its pixels.
enum class BmpKind {
    Indexed,    // 1, 4 or 8 bits a pixel with a colour table
    Rle,        // RLE4 (4 bits) or RLE8 (8 bits)
    Rgb,        // 16 (5-5-5), 24 or 32 bits a pixel
    BitFields,  // 16 bits as 5-6-5, or 32 bits, with masks after the header
    TopDown,    // 24 bits, rows from the top
    Core,       // the 12-byte header of the first version with a 3-byte colour table
    V5,         // the 124-byte header, 32 bits with an alpha mask
};
std::string BmpFile(const Pixels& pixels, int bitsPerPixel, BmpKind kind);

// An icon file with one image per entry: a bitmap of `bitsPerPixel` (32: with its alpha, else a
// mask where alpha is 0), or PNG when `png` is set.
struct IconImage {
    Pixels pixels;
    int bitsPerPixel = 32;
    bool png = false;
};
std::string IcoFile(const std::vector<IconImage>& images);

// A PNG file through libpng (0xAARRGGBB pixels).
std::string PngFile(const Pixels& pixels);
// A JPEG file through libjpeg (0xRRGGBB pixels), quality 95.
std::string JpegFile(const Pixels& pixels);

}  // namespace tisk::test
