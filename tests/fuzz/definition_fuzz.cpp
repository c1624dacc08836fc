// A graphic definition file of any kind and format, loaded and drawn as output draws it. The
// first byte picks the file; the working directory holds a picture "P.BMP" that picture objects
// may name.
#include <string>

#include "canvas/recording_canvas.h"
#include "core/files.h"
#include "definitions/draw.h"
#include "fuzz_support.h"

namespace {

// Every picture the definitions name is this small one.
class OnePicture : public tisk::PictureLoader {
  public:
    OnePicture() {
        auto p = std::make_shared<tisk::Picture>();
        p->width = 3;
        p->height = 2;
        p->argb.assign(6, 0xFF336699u);
        picture_ = p;
    }
    tisk::PicturePtr Load(const std::string&) override { return picture_; }

  private:
    tisk::PicturePtr picture_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tisk;
    if (size == 0) return 0;
    static const bool pictureReady = [] {
        fuzz::WriteScratchFile("P.BMP", "BM");
        return true;
    }();
    (void)pictureReady;
    struct File {
        DefinitionKind kind;
        const char* extension;
    };
    static constexpr File kFiles[] = {
        {DefinitionKind::Header, ".HL2"},         {DefinitionKind::Footer, ".PA2"},
        {DefinitionKind::GraphicElement, ".GP2"}, {DefinitionKind::Banner, ".BAN"},
        {DefinitionKind::Header, ".HLA"},         {DefinitionKind::Footer, ".PAT"},
        {DefinitionKind::GraphicElement, ".GPR"},
    };
    const std::uint8_t selector = data[0];
    const File& file = kFiles[(selector & 0x0F) % std::size(kFiles)];
    const std::string name = std::string("D") + file.extension;
    const std::string path = fuzz::WriteScratchFile(name, fuzz::Bytes(data + 1, size - 1));

    OnePicture pictures;
    OutputPage page;
    page.edition = (selector & 0x10) != 0 ? Edition::Classic : Edition::Full;
    page.pdf = (selector & 0x20) != 0;
    page.pageWidth = 4958;
    page.pageHeight = 7017;
    page.pageWidthMm = 210;
    page.programDir = fuzz::ScratchDir();
    page.pictures = &pictures;
    RecordingCanvas canvas;
    Rect last;
    DrawDefinition(page, file.kind, "D", 2400, 3500, (selector & 0x40) != 0, canvas, last);
    RemoveFile(path);
    return 0;
}
