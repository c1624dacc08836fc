/*
 * Decodes a PNG in two libpng steps: the first reads the header, so the size is checked before any
 * pixel memory is allocated, and the second writes the pixels straight into the picture.
 */
#include "pictures/png.h"

#include <png.h>

#include "pictures/decode.h"

namespace tisk {

std::shared_ptr<Picture> DecodePng(std::string_view data) {
    png_image image{};
    // libpng requires the version to be set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return nullptr;
    if (image.width == 0 || image.height == 0 ||
        static_cast<long long>(image.width) * image.height > kMaxPicturePixels) {
        png_image_free(&image);
        return nullptr;
    }
    // Blue, green, red and alpha bytes: the 32-bit ARGB of a picture on a little-endian host.
    image.format = PNG_FORMAT_BGRA;
    auto picture = std::make_shared<Picture>();
    picture->width = static_cast<int>(image.width);
    picture->height = static_cast<int>(image.height);
    picture->argb.resize(static_cast<std::size_t>(image.width) * image.height);
    // A row stride of 0 means rows packed without gaps, as argb is sized.
    if (!png_image_finish_read(&image, nullptr, picture->argb.data(), 0, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    picture->hasAlpha = true;
    return picture;
}

}  // namespace tisk
