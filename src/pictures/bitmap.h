#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "canvas/canvas.h"

namespace tisk {

// A device-independent bitmap as Windows keeps it in bitmap files, icons and metafiles.
struct DibImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;  // rows top to bottom
    bool alphaBits = false;           // 32 bits a pixel: the pixels carry an alpha byte
};

// The bitmap of a DIB header with its masks and colour table (`info`) and its rows (`bits`):
// every bit depth (1, 4, 8, 16, 24, 32), colour tables, bit fields, RLE8 and RLE4, bottom-up and
// top-down. Rows that `bits` does not hold stay black. `heightDivisor` 2 reads an icon's colour
// image, whose header counts the rows of its mask too. Opaque but for the alpha byte of 32-bit
// pixels, which is kept. nullopt when the header is not one or the bitmap too large.
std::optional<DibImage> DecodeDib(std::string_view info, std::string_view bits,
                                  int heightDivisor = 1);
// Where the colour table after a DIB header ends (the pixels of an icon's image follow); 0 when
// the header is not one.
std::size_t DibInfoSize(std::string_view info);

// A bitmap file: opaque, transparent on the colour of its bottom-left pixel. Null when the data
// is not a bitmap or it is too large.
std::shared_ptr<Picture> DecodeBmp(std::string_view data);

// The picture of a metafile's DIB, opaque but where `keepAlpha` keeps the alpha bytes of 32-bit
// pixels, with an identity of its own; `bottomUp` (when given) tells whether its rows were
// stored from the bottom. Null when it cannot be decoded.
std::shared_ptr<Picture> DibPicture(std::string_view info, std::string_view bits,
                                    bool keepAlpha = false, bool* bottomUp = nullptr);
// The part of the picture from (x, y), w × h pixels (a negative size counts back), rows from
// the top, clipped to the picture: the picture itself when that is all of it, null when nothing
// is left.
std::shared_ptr<Picture> CropPicture(std::shared_ptr<Picture> picture, long long x, long long y,
                                     long long w, long long h);

}  // namespace tisk
