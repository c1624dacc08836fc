// A job's QR list file (.QR), drawn as the page it names: the page of the first record, so that
// its codes are drawn.
#include <string>

#include "core/little_endian.h"
#include "fuzz_support.h"
#include "render/qr.h"
#include "render_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tisk;
    fuzz::WriteScratchFile("Q.QR", fuzz::Bytes(data, size));
    test::RenderSetup r;
    r.Grid(test::kA4Grid).Header(100).Directories(fuzz::ScratchDir(), fuzz::ScratchDir());
    r.ctx.job.QrFileName = std::string("Q");
    r.ctx.state.LeftIndent = size > 0 ? data[0] % 4 : 0;
    r.canvas.font.pixelsPerInch = 254;
    r.canvas.font.SetSize(10);
    r.ctx.PageNumber = size >= 8 ? static_cast<std::uint16_t>(ReadLeU16(data + 6)) : 1;
    DrawPageQrCodes(r.ctx);
    return 0;
}
