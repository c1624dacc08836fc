/*
 * Prepares the shared A4 page, grid and canvas font before each graphics test.
 */
#include "graphics_fixture.h"

namespace tisk::test {

GraphicsTest::GraphicsTest() {
    setup.Grid(kA4Grid).Header(100).PageMm(210, 297);
    ctx.job.CharsPerLine = 84;
    canvas.font = Font{};
    canvas.font.pixelsPerInch = 254;
    canvas.font.SetSize(10);
}

}  // namespace tisk::test
