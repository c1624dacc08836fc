/*
 * Draws page headers, footers, graphic elements and banners from definition files onto a canvas
 * that records its calls, and checks where they land. SetUp writes one file of each kind with the
 * same rectangle in it, so the recorded rectangle shows the placement, while LastDefinitionRect
 * shows the area taken from the size record. The placement tests set the job or the header height
 * before the drawing call, because positions are counted from the header's lower edge. The last
 * test covers the brush, pen and font a page starts with.
 */
#include "render/page_frame.h"

#include "canvas/recording_canvas.h"
#include "definition_files.h"
#include "render_setup.h"

namespace tisk::test {
namespace {

using Op = RecordingCanvas::Op;

// A4 at 10 units a millimetre; cells of 20 and lines of 40 units.
class PageFrameTest : public TempDirTest {
  protected:
    void SetUp() override {
        // The base fixture is set up before dir and Write are used below.
        TempDirTest::SetUp();
        setup
            .Grid({.PageWidth = 2100,
                   .PageHeight = 2970,
                   .CellWidth = 20,
                   .LineHeight = 40,
                   .HalfCell = 10,
                   .HalfLine = 19,
                   .RulePen = 2,
                   .DotsPerMmX = 10,
                   .DotsPerMmY = 10})
            .PageMm(210, 297)
            .Directories(dir, dir);
        canvas.font = Font{};
        // Every definition is one rectangle from (0, 0) to (50 mm, 30 mm).
        const std::string rect = ObjectRecord(Obj{kRectangleObject, 0, 0, 50, 30});
        // Sizes are in centimetres and objects in millimetres: 2.0 becomes 200 units, while the
        // rectangle measures 500 by 300. A width of 0 reaches to the page's right edge.
        Write("Hlava.HL2", SizeRecord(0, 2.0) + rect);
        Write("Pata.PA2", SizeRecord(0, 1.8) + rect);
        Write("Logo.GP2", SizeRecord(5, 3) + rect);
        Write("Reklama.BAN", SizeRecord(0, 2.5) + rect);
    }
    std::vector<std::vector<int>> Rects() const {
        std::vector<std::vector<int>> out;
        for (const auto& c : canvas.Of(Op::Rectangle)) out.push_back(c.args);
        return out;
    }
    TiskData At(int column, int line) { return Segment("", column, line); }

    // Declared first because the references below bind to its members, and members are initialised
    // in order of declaration.
    RenderSetup setup;
    RecordingCanvas& canvas = setup.canvas;
    PrintFonts& fonts = setup.fonts;
    RenderContext& ctx = setup.ctx;
};

TEST_F(PageFrameTest, StartPageDrawsAndMeasuresHeaderAndFooter) {
    ctx.job.PrintHeader = ctx.job.PrintFooter = true;
    ctx.job.HeaderName = "Hlava";
    ctx.job.FooterName = "Pata";
    ctx.pdf = true;
    StartPage(ctx);
    EXPECT_EQ(canvas.font.pixelsPerInch, 254);  // 10 units a millimetre
    // 2.0 cm are 200 units and the rule pen adds 2; the footer is 180 + 2 in the same way.
    EXPECT_EQ(ctx.HeaderHeight, 202);
    EXPECT_EQ(ctx.FooterHeight, 182);
    // The footer starts at 2970 - 180 = 2790, without the pen's 2 units, and its drawing may run
    // past the page end.
    EXPECT_EQ(Rects(), (std::vector<std::vector<int>>{{0, 0, 500, 300}, {0, 2790, 500, 3090}}));
    EXPECT_EQ(ctx.state.LastDefinitionRect, (Rect{0, 0, 2100, 180}));
}

TEST_F(PageFrameTest, StartPageWithoutOrWithMissingDefinitions) {
    canvas.font.pixelsPerInch = 600;
    // Stale heights show that StartPage clears them when nothing is to be printed.
    ctx.HeaderHeight = ctx.FooterHeight = 99;
    StartPage(ctx);
    EXPECT_EQ(ctx.HeaderHeight, 0);
    EXPECT_EQ(ctx.FooterHeight, 0);
    EXPECT_EQ(canvas.font.pixelsPerInch, 600);  // paper keeps the printer's resolution

    ctx.job.PrintHeader = ctx.job.PrintFooter = true;
    ctx.job.HeaderName = "Nic";
    ctx.job.FooterName = "Nic";
    StartPage(ctx);
    // A definition that cannot be found has no height of its own, but the 2 units of the pen are
    // still added.
    EXPECT_EQ(ctx.HeaderHeight, 2);
    EXPECT_EQ(ctx.FooterHeight, 2);
    EXPECT_TRUE(canvas.calls.empty());
}

TEST_F(PageFrameTest, GraphicElementPlacement) {
    ctx.HeaderHeight = 202;
    struct Row {
        const char* name;
        char letter;
        int column, line;
        std::vector<int> drawn;
        Rect last;
    };
    const Row rows[] = {
        {"anchored: centred on the column's left edge, bottom on the top of line n + 3",
         'C',
         30,
         5,
         {350, 222, 850, 522},
         {600, 522, 1100, 822}},
        {"right edge 1.5 cells right of the column start less 3 pens, top in line n - 1",
         'L',
         30,
         5,
         {124, 387, 624, 687},
         {624, 387, 1124, 687}},
        {"above the page: kept at its top edge",
         'L',
         30,
         0,
         {124, 0, 624, 300},
         {624, 0, 1124, 300}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        canvas.calls.clear();
        if (r.line == 0) ctx.HeaderHeight = 0;
        // The name arrives padded with blanks, which must be dropped to find Logo.GP2.
        PlaceGraphicElement(ctx, At(r.column, r.line), r.letter, "Logo                          ");
        EXPECT_EQ(Rects(), std::vector<std::vector<int>>{r.drawn});
        EXPECT_EQ(ctx.state.LastDefinitionRect, r.last);
    }
}

TEST_F(PageFrameTest, BannerKeepsItsOwnHorizontalPosition) {
    ctx.HeaderHeight = 100;
    PlaceBanner(ctx, At(0, 4), "Reklama   ");
    PlaceBanner(ctx, At(10, 4), "Reklama");
    EXPECT_EQ(Rects(), (std::vector<std::vector<int>>{{0, 260, 500, 560}, {0, 260, 500, 560}}));
    // Only the remembered area follows the column, 10 × 20 = 200; the drawing stays at 0. Both
    // start at 100 + 4 × 40 = 260.
    EXPECT_EQ(ctx.state.LastDefinitionRect, (Rect{200, 260, 2100, 510}));

    PlaceBanner(ctx, At(0, 0), "Nic");
    // A missing banner clears the area, so that of the previous banner does not linger.
    EXPECT_EQ(ctx.state.LastDefinitionRect, Rect{});

    canvas.calls.clear();
    ctx.edition = Edition::Classic;
    PlaceBanner(ctx, At(0, 4), "Reklama");
    EXPECT_TRUE(canvas.calls.empty());
}

TEST_F(PageFrameTest, ResetPageDrawingDefaults) {
    fonts.Get(PrintMode::NonCondensed, FontVariant::Normal).name = "Courier New";
    canvas.brush = {0x123456, BrushStyle::Solid};
    canvas.pen = {0xFF, 9, PenStyle::Dot};
    ResetPageDrawing(ctx);
    EXPECT_EQ(canvas.brush, (Brush{kWhite, BrushStyle::Clear}));
    EXPECT_EQ(canvas.pen, (Pen{kBlack, 2, PenStyle::Solid}));
    EXPECT_EQ(canvas.font.name, "Courier New");
}

}  // namespace
}  // namespace tisk::test
