#include "pictures/jpeg.h"

#include <csetjmp>
#include <string>
#include <utility>

#include "pictures/decode.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace tisk {
namespace {

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg would end the process on corrupt data; here decoding is abandoned instead.
[[noreturn]] void JpegFail(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// A file cut short is filled with grey by libjpeg and reported only as a warning: treated as
// undecodable, like any other damage to the data stream.
void JpegMessage(j_common_ptr cinfo, int level) {
    if (level < 0 &&
        (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER))
        JpegFail(cinfo);
}

// The decoder state lives in the caller and the row buffer in libjpeg's own pool, so that the
// jump back to setjmp skips no destructor.
bool Decode(const std::string& data, jpeg_decompress_struct& cinfo, JpegError& err, Picture& out) {
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.emit_message = JpegMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    // The size is known from the header; a progressive picture would allocate all of its
    // coefficients as soon as decompression starts.
    if (static_cast<long long>(cinfo.image_width) * cinfo.image_height > kMaxPicturePixels) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const int w = static_cast<int>(cinfo.output_width);
    const int h = static_cast<int>(cinfo.output_height);
    const int comps = cinfo.output_components;
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxPicturePixels ||
        comps != (cmyk ? 4 : 3)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    out.width = w;
    out.height = h;
    out.argb.assign(static_cast<std::size_t>(w) * h, 0xFF000000u);
    JSAMPARRAY rows = (*cinfo.mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, static_cast<JDIMENSION>(w * comps), 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        const std::size_t y = cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, rows, 1);
        std::uint32_t* dst = out.argb.data() + y * w;
        for (int x = 0; x < w; ++x) {
            const JSAMPLE* s = rows[0] + static_cast<std::size_t>(x) * comps;
            std::uint32_t r = s[0], g = s[1], b = s[2];
            if (cmyk) {  // Adobe writes CMYK inverted
                r = s[0] * s[3] / 255;
                g = s[1] * s[3] / 255;
                b = s[2] * s[3] / 255;
            }
            dst[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

std::shared_ptr<Picture> DecodeJpeg(std::string data) {
    auto picture = std::make_shared<Picture>();
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    if (!Decode(data, cinfo, err, *picture)) return nullptr;
    // Kept for devices that store the file as it is.
    picture->jpeg = std::move(data);
    return picture;
}

}  // namespace tisk
