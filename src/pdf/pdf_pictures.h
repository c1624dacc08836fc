#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "pdf/pdf_file.h"

namespace tisk {

// The XObjects of a document's resource dictionary: resource name and object.
using XObjects = std::vector<std::pair<std::string, int>>;

// The pictures of a document as image objects, each stored once while the picture lives: a JPEG
// file as it is, a black-and-white picture of square blocks (a QR symbol) one bit a block,
// others as Flate-compressed RGB with their transparency as a soft mask or a colour key.
class PdfPictures {
  public:
    // Pictures are drawn as they are, never smoothed by the reader: the PDF/A form.
    void KeepUnsmoothed() { smoothing_ = ""; }
    // The resource name of the picture's image object, added to `xobjects` when new; nullopt
    // for a picture without pixels.
    std::optional<std::string> Store(PdfFile& file, XObjects& xobjects, const PicturePtr& picture);

  private:
    struct Entry {
        std::weak_ptr<const Picture> owner;
        std::string name;
    };
    std::unordered_map<std::uint64_t, Entry> images_;
    // Asks readers to smooth a picture enlarged on the page.
    std::string smoothing_ = "/Interpolate true";
};

}  // namespace tisk
