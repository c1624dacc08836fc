// A picture file of a definition: JPEG, BMP or icon (the first byte picks the type), decoded as
// the picture loader decodes it for the page.
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "pictures/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tisk;
    if (size == 0) return 0;
    static constexpr const char* kNames[] = {"P.JPG", "P.BMP", "P.ICO"};
    const std::string path = fuzz::WriteScratchFile(kNames[data[0] % std::size(kNames)],
                                                    fuzz::Bytes(data + 1, size - 1));
    const PicturePtr picture = MakePictureLoader()->Load(path);
    if (picture &&
        (picture->width <= 0 || picture->height <= 0 ||
         picture->argb.size() != static_cast<std::size_t>(picture->width) * picture->height))
        std::abort();
    return 0;
}
