/*
 * Decodes picture files by their extension and caches the results by path. Load stamps the file
 * first and calls Decode only when the stamp differs from the cached one; Decode reads the bytes
 * and hands them to the decoder for that type. Each successful decode gets a fresh id, so a
 * changed file comes back as a new Picture with a new number.
 */
#include "pictures/pictures.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <optional>
#include <string>

#include "core/files.h"
#include "pictures/bitmap.h"
#include "pictures/decode.h"
#include "pictures/icon.h"
#include "pictures/jpeg.h"
#include "pictures/metafile.h"

namespace tisk {

// Numbers start at 1, and the atomic counter gives concurrent callers different ones.
std::uint64_t NextPictureId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

namespace {

// No picture file a definition shows comes near this.
constexpr std::size_t kMaxFileBytes = 256u * 1024 * 1024;

// The dot must follow the last slash: "a/logo.bmp" gives ".BMP", but "a.b/logo" gives nothing.
std::string UpperExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

// A metafile's picture: its records, and a size in pixels of 96 an inch for whoever looks at
// pixels.
std::shared_ptr<Picture> DecodeMetafile(std::string_view data) {
    std::shared_ptr<const Metafile> metafile = ReadMetafile(data);
    if (!metafile) return nullptr;
    auto picture = std::make_shared<Picture>();
    // Rounds to the nearest pixel and keeps at least one: 210 mm gives 794, 0.1 mm gives 1.
    picture->width = std::max(1, static_cast<int>(metafile->widthMm / 25.4 * 96 + 0.5));
    picture->height = std::max(1, static_cast<int>(metafile->heightMm / 25.4 * 96 + 0.5));
    picture->vector = std::move(metafile);
    return picture;
}

std::shared_ptr<Picture> Decode(const std::string& path) {
    const std::string ext = UpperExtension(path);
    const bool jpeg = ext == ".JPG" || ext == ".JPEG";
    const bool metafile = ext == ".EMF" || ext == ".WMF";
    if (!jpeg && !metafile && ext != ".BMP" && ext != ".ICO") return nullptr;
    std::optional<std::string> data = ReadFileBytes(path, kMaxFileBytes);
    // Data that fills the limit is refused as well.
    if (!data || data->size() >= kMaxFileBytes) return nullptr;
    if (jpeg) return DecodeJpeg(std::move(*data));
    if (metafile) return DecodeMetafile(*data);
    if (ext == ".BMP") return DecodeBmp(*data);
    return DecodeIcon(*data);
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
        // A failed decode is cached as null under its stamp, so a damaged file is not decoded
        // again until it changes.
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
