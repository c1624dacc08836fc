#include "platform/pictures.h"

#include <unistd.h>

#include <QImage>
#include <QImageReader>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <csetjmp>
#include <map>
#include <optional>
#include <string>

#include "core/files.h"

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace tisk {
namespace {

// Larger pictures are refused rather than decoded into gigabytes of memory.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;
constexpr std::size_t kMaxJpegBytes = 256u * 1024 * 1024;

std::uint64_t NextPictureId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

std::string UpperExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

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
bool DecodeJpeg(const std::string& data, jpeg_decompress_struct& cinfo, JpegError& err,
                Picture& out) {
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
    if (static_cast<long long>(cinfo.image_width) * cinfo.image_height > kMaxPixels) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const int w = static_cast<int>(cinfo.output_width);
    const int h = static_cast<int>(cinfo.output_height);
    const int comps = cinfo.output_components;
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxPixels || comps != (cmyk ? 4 : 3)) {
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

std::shared_ptr<Picture> LoadJpeg(const std::string& path) {
    std::optional<std::string> data = ReadFileBytes(path, kMaxJpegBytes);
    if (!data || data->size() >= kMaxJpegBytes) return nullptr;
    auto picture = std::make_shared<Picture>();
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    if (!DecodeJpeg(*data, cinfo, err, *picture)) return nullptr;
    // Kept for devices that store the file as it is.
    picture->jpeg = std::move(*data);
    return picture;
}

std::shared_ptr<Picture> LoadWithQt(const std::string& path, const char* format, bool bitmap) {
    QImageReader reader(QString::fromStdString(path), format);
    const QSize size = reader.size();
    if (size.isValid() && static_cast<long long>(size.width()) * size.height() > kMaxPixels)
        return nullptr;
    QImage image = reader.read();
    if (image.isNull()) return nullptr;
    image = image.convertToFormat(bitmap ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    auto picture = std::make_shared<Picture>();
    picture->width = image.width();
    picture->height = image.height();
    picture->argb.resize(static_cast<std::size_t>(picture->width) * picture->height);
    for (int y = 0; y < picture->height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::copy(line, line + picture->width,
                  picture->argb.begin() + static_cast<std::ptrdiff_t>(y) * picture->width);
    }
    if (bitmap) {
        picture->transparent = true;
        picture->transparentColor =
            picture->argb[static_cast<std::size_t>(picture->height - 1) * picture->width] &
            0xFFFFFFu;
    } else {
        picture->hasAlpha = true;
    }
    return picture;
}

std::shared_ptr<Picture> Decode(const std::string& path) {
    const std::string ext = UpperExtension(path);
    if (ext == ".JPG" || ext == ".JPEG") return LoadJpeg(path);
    if (ext == ".BMP") return LoadWithQt(path, "bmp", true);
    if (ext == ".ICO") return LoadWithQt(path, "ico", false);
    return nullptr;  // metafiles and unknown types have no decoder here
}

class CachingPictureLoader : public PictureLoader {
  public:
    PicturePtr Load(const std::string& path) override {
        const FileStamp stamp = StampOf(path);
        if (!stamp.regular) {
            cache_.erase(path);
            return nullptr;
        }
        Entry& entry = cache_[path];
        if (entry.stamp == stamp) return entry.picture;
        entry.stamp = stamp;
        std::shared_ptr<Picture> decoded = Decode(path);
        if (decoded) decoded->id = NextPictureId();
        entry.picture = decoded;
        return entry.picture;
    }

  private:
    struct Entry {
        FileStamp stamp;  // none yet: no file has this stamp
        PicturePtr picture;
    };
    std::map<std::string, Entry> cache_;
};

}  // namespace

std::unique_ptr<PictureLoader> MakePictureLoader() {
    return std::make_unique<CachingPictureLoader>();
}

}  // namespace tisk
