#include "graphics_fixture.h"

namespace tisk::test {

GraphicsTest::GraphicsTest() {
    setup
        .Grid({.PageWidth = 2100,
               .PageHeight = 2970,
               .CellWidth = 25,
               .LineHeight = 50,
               .HalfCell = 12,
               .HalfLine = 24,
               .DoubleGap = 6,
               .RulePen = 2,
               .DotsPerMmX = 10,
               .DotsPerMmY = 10})
        .Header(100)
        .PageMm(210, 297);
    ctx.job.CharsPerLine = 84;
    canvas.font = Font{};
    canvas.font.pixelsPerInch = 254;
    canvas.font.SetSize(10);
}

}  // namespace tisk::test
