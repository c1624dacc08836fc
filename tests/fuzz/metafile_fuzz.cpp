// A metafile picture of a definition, enhanced or Windows, read into its records and played onto
// a canvas into a rectangle, as a definition draws it on the page.
#include <cstdlib>

#include "canvas/recording_canvas.h"
#include "fuzz_support.h"
#include "pictures/metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tisk;
    const std::shared_ptr<const Metafile> metafile = ReadMetafile(fuzz::Bytes(data, size));
    if (!metafile) return 0;
    if (!(metafile->WidthMm() > 0) || !(metafile->HeightMm() > 0)) std::abort();
    RecordingCanvas canvas;
    const Pen pen = canvas.pen;
    metafile->Play(canvas, Rect{100, 200, 2100, 1200});
    if (canvas.pen != pen) std::abort();  // the canvas keeps its pen
    int clips = 0;
    for (const RecordingCanvas::Call& c : canvas.calls) {
        if (c.op == RecordingCanvas::Op::Clip) ++clips;
        if (c.op == RecordingCanvas::Op::Unclip && --clips < 0) std::abort();
    }
    if (clips != 0) std::abort();  // every clip pushed is popped
    return 0;
}
