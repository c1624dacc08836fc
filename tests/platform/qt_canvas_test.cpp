/*
 * Checks the canvas that draws through a QPainter. The CanvasTest cases paint on a 400 × 300
 * image, end the painting and then read pixels; the PDF cases paint into a QPdfWriter and look at
 * the page content or at what command line tools read from the file; the last test compares text
 * measures with the PDF canvas. The canvas holds back lines, boxes and words to join them, so
 * results are valid only after it has been destroyed, and several tests draw the same calls joined
 * and apart and expect equal images.
 */
#include "platform/qt_canvas.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <limits>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/numbers.h"
#include "fonts/font_resolver.h"
#include "page_contents.h"
#include "pdf/pdf_writer.h"
#include "program_fonts.h"
#include "qt_app.h"
#include "shell.h"

namespace tisk {
namespace {

using test::Resolver;
using test::Shell;

// The sides start beyond any pixel, left and top high, right and bottom at -1, so the first dark
// pixel sets all four through min and max. As the sides are inclusive, the width is right - left +
// 1.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive; right < 0: empty
    bool Empty() const { return right < 0; }
};

// A white image with a canvas at 96 dpi; Finish() ends the painting before pixels are read.
class CanvasTest : public ::testing::Test {
  protected:
    // Qt's fonts need a QGuiApplication, so it is made before the first canvas of the suite.
    static void SetUpTestSuite() { EnsureQtApp(); }
    void SetUp() override {
        // Tests with several cases call this again for a fresh page. The canvas goes first, since
        // it draws through the painter, and then the painter, since it must not be active on an
        // image that is being replaced.
        canvas.reset();
        painter.reset();
        image = QImage(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        painter = std::make_unique<QPainter>(&image);
        canvas = std::make_unique<QtCanvas>(painter.get(), 96, Resolver());
    }
    // Destroying the canvas makes it draw what it still holds back, which needs the painter to be
    // active, so the painter ends second. Afterwards `canvas` is null, and drawing again takes
    // another SetUp().
    const QImage& Finish() {
        canvas.reset();
        painter->end();
        return image;
    }
    // Drops the alpha byte, so 0xFF00FF00 compares equal to 0x00FF00.
    QRgb At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
    // Weighs the colours as qGray does: black, navy and pure red (grey 87) count as dark, while
    // white and yellow (grey 215) do not.
    bool Dark(int x, int y) const { return qGray(image.pixel(x, y)) < 128; }
    // Bounding box of the dark pixels within [x0, x1) × [y0, y1).
    Box Ink(int x0 = 0, int y0 = 0, int x1 = 400, int y1 = 300) const {
        Box b;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (Dark(x, y)) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    }

    // Members are destroyed in reverse order, canvas, painter, image, so each goes before what it
    // draws on, even when a test ends early without Finish().
    QImage image;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<QtCanvas> canvas;
};

// The face's file as Qt reads it by itself.
QRawFont Independent(const std::string& face, double pixelSize) {
    // Gives expected metrics that do not pass through the canvas under test. Only the choice of
    // the file is shared with it.
    return QRawFont(QString::fromStdString(Resolver().Resolve(face, false, false).file), pixelSize);
}

TEST_F(CanvasTest, TextHangsFromItsTopLeftCorner) {
    canvas->font.name = "Arial";
    // A negative height is the em size in pixels, so -40 matches the raw font's pixel size of 40.
    canvas->font.height = -40;
    canvas->brush.style = BrushStyle::Clear;
    canvas->TextOut(50, 60, "H");
    // The baseline lies at 60 + ascent and the last inked row is just above it: an ascent of 36
    // gives row 95, as Box counts its bottom row in.
    const int ascent = Round(Independent("Arial", 40).ascent());
    Finish();
    const Box ink = Ink();
    ASSERT_FALSE(ink.Empty());
    // The capital stands on the baseline, one ascent below the top.
    EXPECT_EQ(ink.bottom, 60 + ascent - 1);
    EXPECT_GT(ink.top, 60);
    EXPECT_GE(ink.left, 50);
    EXPECT_LE(ink.left, 50 + 6);
}

TEST_F(CanvasTest, TextHeightIsTheCellHeightForAnyText) {
    const QRawFont raw = Independent("Arial", 40);
    canvas->font.height = -40;
    // Ascent and descent are rounded one by one, as the canvas has to do it too: 36.4 and 8.4 give
    // 36 + 8 = 44, whereas their sum would round to 45.
    const int cell = Round(raw.ascent()) + Round(raw.descent());
    EXPECT_EQ(canvas->TextHeight("W"), cell);
    EXPECT_EQ(canvas->TextHeight("."), cell);
    EXPECT_EQ(canvas->TextHeight(""), cell);
    // A positive height asks for that cell height.
    canvas->font.height = 50;
    EXPECT_NEAR(canvas->TextHeight("A"), 50, 1);
    // Asking for the measured cell height must lead back to the same size, whichever sign the
    // height was first given with.
    canvas->font.height = cell;
    EXPECT_NEAR(canvas->TextHeight("A"), cell, 1);
}

TEST_F(CanvasTest, WidthIsTheSumOfGlyphAdvances) {
    canvas->font.height = -40;
    const std::string text = "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD";  // Příliš žluťoučký
    int sum = 0;
    // The text has one byte per letter, in windows-1250. An exact sum means that every advance is
    // a whole number and that neighbouring letters do not change it, so there is no kerning;
    // callers can place glyphs by adding up widths.
    for (char c : text) sum += canvas->TextWidth(std::string(1, c));
    EXPECT_EQ(canvas->TextWidth(text), sum);
    EXPECT_GT(sum, 0);
    // Bold is wider, a larger size scales it.
    const int regular = canvas->TextWidth("nnnn");
    canvas->font.style = kBold;
    EXPECT_GT(canvas->TextWidth("nnnn"), regular);
    canvas->font.style = 0;
    canvas->font.height = -80;
    // The advances are rounded at both sizes, so doubling the height doubles the width only to
    // within a few pixels.
    EXPECT_NEAR(canvas->TextWidth("nnnn"), 2 * regular, 4);
}

TEST_F(CanvasTest, GlyphsLandAtTheirOwnX) {
    canvas->font.height = -30;
    canvas->brush.style = BrushStyle::Clear;
    const std::vector<int> xs = {20, 120, 250};
    // One x for each glyph, all further apart than the letter's own advance.
    canvas->TextOutGlyphs(100, "lll", xs);
    Finish();
    for (int x : xs) {
        const Box ink = Ink(x - 10, 90, x + 40, 140);
        ASSERT_FALSE(ink.Empty()) << x;
        EXPECT_GE(ink.left, x) << x;
        EXPECT_LE(ink.left, x + 5) << x;
    }
    // Had the later letters followed at their natural advance, there would be ink between the
    // first two positions.
    EXPECT_TRUE(Ink(45, 0, 115, 300).Empty());
}

TEST_F(CanvasTest, GlyphsAtTheAdvancesDrawTheSameAsTextOut) {
    canvas->font.height = -30;
    canvas->brush.color = Hex(0xE5E5E5);
    const std::string text = "\x8Eluv";  // Žluv
    std::vector<int> xs;
    int x = 30;
    // Builds the positions TextOut is expected to use: each glyph starts where the advances of
    // those before it end.
    for (char c : text) {
        xs.push_back(x);
        x += canvas->TextWidth(std::string(1, c));
    }
    canvas->TextOut(30, 20, text);
    canvas->TextOutGlyphs(120, text, xs);
    Finish();
    // Both strips are 50 rows high and begin at the top of their text, rows 20 to 69 and 120 to
    // 169. They are compared whole, so the grey cells behind the glyphs must agree as well as the
    // ink.
    EXPECT_EQ(image.copy(0, 20, 400, 50), image.copy(0, 120, 400, 50));
}

TEST_F(CanvasTest, SolidBrushMakesTextOpaqueOverItsCell) {
    struct Case {
        const char* name;
        BrushStyle style;
        QRgb background;
    };
    for (const Case& c : {Case{"solid brush: opaque", BrushStyle::Solid, 0x00FF00},
                          Case{"clear brush: transparent", BrushStyle::Clear, 0xFFFFFF}}) {
        SCOPED_TRACE(c.name);
        // Finish() ended the previous case's painting, so each case needs a new image, painter and
        // canvas.
        SetUp();
        canvas->font.height = -30;
        canvas->brush.style = c.style;
        canvas->brush.color = Hex(0x00FF00);
        const int w = canvas->TextWidth("o");
        const int h = canvas->TextHeight("o");
        canvas->TextOut(40, 40, "o");
        canvas->TextOutGlyphs(140, "o", {40});
        Finish();
        for (int y : {40, 140}) {
            // The corners of the cell are free of ink in an "o", so they show the background
            // alone. The cell covers columns 40 to 40 + w - 1 and rows y to y + h - 1; the pixels
            // just outside it must stay white, also with a solid brush.
            EXPECT_EQ(At(40, y), c.background) << y;
            EXPECT_EQ(At(40 + w - 1, y + h - 1), c.background) << y;
            EXPECT_EQ(At(40 + w, y), 0xFFFFFFu) << y;
            EXPECT_EQ(At(40, y + h), 0xFFFFFFu) << y;
            EXPECT_EQ(At(39, y), 0xFFFFFFu) << y;
        }
    }
}

// Opaque text covers the cells of its glyphs as separate text-outs of them do, so a rule under
// the gap of a letter-spaced opaque word stays visible; under a glyph's cell it is hidden.
TEST_F(CanvasTest, ARuleUnderTheGapOfALetterSpacedOpaqueWordStaysVisible) {
    canvas->pen = {kBlack, 2, PenStyle::Solid};
    canvas->Line(0, 45, 400, 45);  // through the upper part of the line, where "-" has no ink
    canvas->font.name = "Molit Font - Sigma";
    canvas->font.height = -40;
    canvas->brush = {kWhite, BrushStyle::Solid};
    const int hyphen = canvas->TextWidth("-");
    canvas->TextOutGlyphs(40, "---", {50, 150, 250});
    Finish();
    // Row 44 belongs to the 2 wide rule at y = 45. The points lie outside the cells, 10 pixels
    // past the end of each hyphen's advance or far from the word, so filling one box from the
    // first glyph to the last would turn some of them white.
    for (int x : {10, 50 + hyphen + 10, 150 + hyphen + 10, 250 + hyphen + 10, 350})
        EXPECT_EQ(At(x, 44), 0u) << "gap at " << x;
    for (int x : {50, 150, 250}) EXPECT_EQ(At(x + hyphen / 2, 44), 0xFFFFFFu) << "cell at " << x;
}

TEST_F(CanvasTest, TextTakesTheFontColour) {
    canvas->font.height = -40;
    canvas->font.color = Hex(0x000080);
    canvas->brush.style = BrushStyle::Clear;
    canvas->TextOut(10, 10, "\xA6");  // ¦, a solid bar
    Finish();
    bool navy = false;
    // Edges are blended with the white behind them, so it is enough that one pixel, fully inside
    // the bar, has the exact colour.
    for (int y = 10; y < 60; ++y)
        for (int x = 10; x < 40; ++x) navy = navy || At(x, y) == 0x000080;
    EXPECT_TRUE(navy);
}

TEST_F(CanvasTest, EscapementTurnsTextCounterClockwiseAroundItsCorner) {
    canvas->font.height = -30;
    // The angle is in tenths of a degree, so 900 is a quarter turn.
    canvas->font.escapement = 900;
    canvas->brush.style = BrushStyle::Clear;
    const int w = canvas->TextWidth("HHHH");
    const int h = canvas->TextHeight("HHHH");
    canvas->TextOut(200, 250, "HHHH");
    Finish();
    const Box ink = Ink();
    ASSERT_FALSE(ink.Empty());
    // Read upwards: the run goes up from (200, 250), its cell to the right of the corner.
    EXPECT_GE(ink.left, 200);
    EXPECT_LE(ink.right, 200 + h);
    EXPECT_LE(ink.bottom, 250);
    // The ink has to reach within 10 pixels of the full run length above the corner, so text that
    // is merely shifted or still level does not pass.
    EXPECT_LE(ink.top, 250 - w + 10);
}

TEST_F(CanvasTest, AverageWidthStretchesText) {
    canvas->font.height = -30;
    const int natural = canvas->TextWidth("AAAA");
    const int a = canvas->TextWidth("A");
    canvas->font.averageWidth = 2 * a;
    // Only a growth by more than half is asked for, since the exact factor depends on the font's
    // own average width: a natural 80 must become more than 120.
    EXPECT_GT(canvas->TextWidth("AAAA"), natural * 3 / 2);
    EXPECT_EQ(canvas->TextHeight("A"), [&] {
        canvas->font.averageWidth = 0;
        return canvas->TextHeight("A");
    }());
}

// Rectangles, as on the platform: right and bottom edges excluded; without an outline the
// inside alone is one pixel smaller.
TEST_F(CanvasTest, RectangleEdges) {
    struct Case {
        const char* name;
        PenStyle pen;
        BrushStyle brush;
        std::vector<std::pair<int, int>> colored;  // offsets from (10, y) that get ink
        std::vector<std::pair<int, int>> white;
    };
    const Case cases[] = {
        {"outline only",
         PenStyle::Solid,
         BrushStyle::Clear,
         {{0, 0}, {9, 0}, {0, 9}, {9, 9}},
         {{10, 0}, {0, 10}, {5, 5}}},
        {"outline and inside",
         PenStyle::Solid,
         BrushStyle::Solid,
         {{0, 0}, {9, 9}, {5, 5}},
         {{10, 5}, {5, 10}, {-1, 5}}},
        {"inside only: one pixel smaller",
         PenStyle::Clear,
         BrushStyle::Solid,
         {{0, 0}, {8, 8}, {5, 5}},
         {{9, 9}, {9, 0}, {0, 9}}},
    };
    for (const Case& c : cases) {
        SetUp();
        canvas->pen = {kBlack, 1, c.pen};
        canvas->brush = {kBlack, c.brush};
        // With an outline the ink covers columns and rows 10 to 19, offsets 0 to 9; without one it
        // ends at 18, offset 8. Offset 10 is the edge named in the call and stays white in every
        // case.
        canvas->Rectangle(10, 10, 20, 20);
        Finish();
        for (auto [dx, dy] : c.colored) EXPECT_EQ(At(10 + dx, 10 + dy), 0u) << c.name;
        for (auto [dx, dy] : c.white) EXPECT_EQ(At(10 + dx, 10 + dy), 0xFFFFFFu) << c.name;
    }
}

TEST_F(CanvasTest, LinesLeaveTheirEndPointOutAndPenWidthZeroIsOneUnit) {
    canvas->pen.width = 0;
    canvas->Line(10, 50, 20, 50);
    canvas->Line(60, 10, 60, 20);
    Finish();
    // From 10 to 20 the line inks columns 10 to 19. The white rows 49 and 51 below show that a
    // width of 0 gives exactly one row.
    EXPECT_EQ(At(10, 50), 0u);
    EXPECT_EQ(At(19, 50), 0u);
    EXPECT_EQ(At(20, 50), 0xFFFFFFu);
    EXPECT_EQ(At(15, 49), 0xFFFFFFu);
    EXPECT_EQ(At(15, 51), 0xFFFFFFu);
    EXPECT_EQ(At(60, 10), 0u);
    EXPECT_EQ(At(60, 20), 0xFFFFFFu);
}

TEST_F(CanvasTest, DottedPenLeavesGapsAndClearPenDrawsNothing) {
    canvas->pen.style = PenStyle::Dot;
    canvas->Line(0, 10, 400, 10);
    canvas->pen.style = PenStyle::Clear;
    canvas->Line(0, 30, 400, 30);
    Finish();
    int inked = 0;
    for (int x = 0; x < 400; ++x) inked += Dark(x, 10);
    // Of the 400 columns more than a quarter and fewer than three quarters must be dark, which
    // neither a solid line nor an empty row meets, whatever the length of the dots.
    EXPECT_GT(inked, 100);
    EXPECT_LT(inked, 300);
    EXPECT_TRUE(Ink(0, 20, 400, 40).Empty());
}

TEST_F(CanvasTest, ArcsRunCounterClockwiseFromStartToEnd) {
    // Quadrants of the circle in (100, 100)-(200, 200) as seen on the page.
    enum { UpperRight, UpperLeft, LowerLeft, LowerRight };
    struct Case {
        const char* name;
        // Start and end only give directions from the centre (150, 150) and need not lie on the
        // circle: (190, 110) is about 57 away, with a radius of 50, and stands for 45 degrees.
        int xs, ys, xe, ye;
        std::array<bool, 4> inked;
    };
    const Case cases[] = {
        {"east to north", 200, 150, 150, 100, {true, false, false, false}},
        {"north to east, the long way", 150, 100, 200, 150, {false, true, true, true}},
        {"west to south", 100, 150, 150, 200, {false, false, true, false}},
        {"45 to 135 degrees, over the top", 190, 110, 110, 110, {true, true, false, false}},
    };
    for (const Case& c : cases) {
        SetUp();
        canvas->pen.width = 3;
        canvas->Arc(100, 100, 200, 200, c.xs, c.ys, c.xe, c.ye);
        Finish();
        // Quadrant interiors, leaving a margin around the axes where the ends lie.
        const Box q[4] = {Ink(156, 90, 210, 144), Ink(90, 90, 144, 144), Ink(90, 156, 144, 210),
                          Ink(156, 156, 210, 210)};
        // The windows leave out columns and rows 144 to 155. A quarter arc ends on an axis, and
        // its 3 wide pen reaches a little across, which would otherwise count as ink in the next
        // quadrant.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(!q[i].Empty(), c.inked[i]) << c.name << ", quadrant " << i;
    }
}

TEST_F(CanvasTest, EllipseAndRoundRectStayInTheirBox) {
    canvas->brush = {kBlack, BrushStyle::Solid};
    canvas->Ellipse(10, 10, 50, 30);
    canvas->RoundRect(100, 10, 160, 50, 20, 20);
    Finish();
    const Box e = Ink(0, 0, 80, 80);
    // The ellipse given as (10, 10)-(50, 30) touches columns 10 to 49 and rows 10 to 29, leaving
    // the right and bottom edges out as a rectangle does.
    EXPECT_EQ(e.left, 10);
    EXPECT_EQ(e.top, 10);
    EXPECT_EQ(e.right, 49);
    EXPECT_EQ(e.bottom, 29);
    const Box r = Ink(80, 0, 200, 80);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right, 159);
    EXPECT_EQ(r.bottom, 49);
    EXPECT_FALSE(Dark(100, 10));  // the corner is rounded off
    EXPECT_TRUE(Dark(130, 10));
}

// A path is filled by its rule; a clip holds drawing inside it until it is popped, also across
// a new origin, and a new page ends it.
TEST_F(CanvasTest, PathsFillByTheirRuleAndClipsHoldUntilPopped) {
    // Both squares run in the same direction, so a point in the inner one is enclosed twice: an
    // even count leaves it empty under Alternate, while Winding fills it because the count is not
    // zero.
    Path squares;
    for (const auto& [l, t, r, b] : {std::array{10, 10, 90, 90}, std::array{30, 30, 70, 70}}) {
        squares.MoveTo({l, t});
        squares.LineTo({r, t});
        squares.LineTo({r, b});
        squares.LineTo({l, b});
        squares.Close();
    }
    canvas->pen.style = PenStyle::Clear;
    canvas->brush = {kBlack, BrushStyle::Solid};
    canvas->DrawPath(squares, FillRule::Alternate);
    // An origin of -100 moves the drawing 100 to the right, so the second figure's middle (50, 50)
    // is read at (150, 50).
    canvas->SetWindowOrigin(-100, 0);
    canvas->DrawPath(squares, FillRule::Winding);
    canvas->SetWindowOrigin(0, 0);
    Path half;
    half.MoveTo({200, 0});
    // The curve bulges right as far as x = 245 at half its height: a quarter of 200 plus three
    // quarters of 260. So (220, 50) lies inside the clip, while (250, 10) and (190, 50) lie
    // outside.
    half.BezierTo({260, 0}, {260, 100}, {200, 100});
    half.Close();
    canvas->PushClip(half, FillRule::Winding);
    // Set while the clip is in force: a new origin must not lift it, or the rectangle below would
    // cover (190, 50).
    canvas->SetWindowOrigin(0, 0);
    canvas->Rectangle(150, 0, 300, 100);
    canvas->PopClip();
    // Lies wholly outside the clip, so its ink proves that PopClip() took effect.
    canvas->Rectangle(150, 150, 160, 160);
    canvas->PushClip(half, FillRule::Winding);
    // This clip is never popped; starting a page has to end it, or the next rectangle would not
    // show. The image is not cleared by the call, so the earlier drawing can still be read after
    // Finish().
    canvas->StartNewPage();
    canvas->Rectangle(150, 200, 160, 210);
    Finish();
    EXPECT_TRUE(Dark(20, 50));
    EXPECT_FALSE(Dark(50, 50));  // the inner square left out
    EXPECT_TRUE(Dark(150, 50));  // and filled by winding
    EXPECT_TRUE(Dark(220, 50));
    EXPECT_FALSE(Dark(190, 50));
    EXPECT_FALSE(Dark(250, 10));
    EXPECT_TRUE(Dark(155, 155));
    EXPECT_TRUE(Dark(155, 205));
}

TEST_F(CanvasTest, PictureIsStretchedAndItsTransparentColourLeftUndrawn) {
    auto pic = std::make_shared<Picture>();
    pic->width = 2;
    pic->height = 2;
    pic->argb = {0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000};  // red blue / blue red
    pic->id = 7;
    auto transparent = std::make_shared<Picture>(*pic);
    transparent->transparent = true;
    // Has no alpha, yet has to match the opaque red pixels 0xFFFF0000, so only the colour part
    // counts.
    transparent->transparentColor = 0x00FF0000;
    transparent->id = 8;
    canvas->pen.style = PenStyle::Clear;
    canvas->brush = {Hex(0x00FF00), BrushStyle::Solid};
    // Without an outline the inside is one pixel smaller, so 401 × 301 is what covers columns 0 to
    // 399 and rows 0 to 299, the whole image.
    canvas->Rectangle(0, 0, 401, 301);
    canvas->DrawPicture({10, 10, 50, 50}, pic);
    canvas->DrawPicture({110, 10, 150, 50}, transparent);
    Finish();
    // Each of the four pixels becomes a square of 20: columns 10 to 29 and 30 to 49, rows alike,
    // with no blending at the points read. (50, 50) is past the excluded corner and keeps the
    // green background.
    EXPECT_EQ(At(15, 15), 0xFF0000u);
    EXPECT_EQ(At(45, 15), 0x0000FFu);
    EXPECT_EQ(At(45, 45), 0xFF0000u);
    EXPECT_EQ(At(50, 50), 0x00FF00u);
    EXPECT_EQ(At(115, 15), 0x00FF00u);  // red left out: the background shows
    EXPECT_EQ(At(145, 15), 0x0000FFu);
    EXPECT_EQ(At(145, 45), 0x00FF00u);
}

TEST_F(CanvasTest, BrokenPictureDrawsNothing) {
    auto pic = std::make_shared<Picture>();
    pic->width = 100;
    pic->height = 100;
    pic->argb = {0xFF000000};  // fewer pixels than the size says
    canvas->DrawPicture({0, 0, 100, 100}, pic);
    // A missing picture is accepted like one with too few pixels and leaves no ink.
    canvas->DrawPicture({0, 0, 100, 100}, nullptr);
    Finish();
    EXPECT_TRUE(Ink().Empty());
}

TEST_F(CanvasTest, WindowOriginShiftsDrawingUntilTheNextPage) {
    canvas->brush = {kBlack, BrushStyle::Solid};
    // The origin is the logical point that falls on the page's corner, so (0, 0) lands at (30, 40)
    // and the box covers up to (39, 49).
    canvas->SetWindowOrigin(-30, -40);
    canvas->Rectangle(0, 0, 10, 10);
    canvas->StartNewPage();
    // Lands at its own coordinates only if the new page has put the origin back to zero.
    canvas->Rectangle(200, 200, 210, 210);
    Finish();
    EXPECT_TRUE(Dark(30, 40));
    EXPECT_TRUE(Dark(39, 49));
    EXPECT_FALSE(Dark(29, 40));
    EXPECT_FALSE(Dark(5, 5));
    EXPECT_TRUE(Dark(200, 200));
}

TEST_F(CanvasTest, LinksAreCollectedUntilTaken) {
    canvas->AddLink(1, 2, 3, 4, "www.p\xF8\xEDklad.cz");
    auto links = canvas->TakeLinks();
    ASSERT_EQ(links.size(), 1u);
    // The address comes in as windows-1250 and is kept as UTF-8: the byte F8 becomes C5 99. Taking
    // the links also empties the list, so none is handed out for two pages.
    EXPECT_EQ(links[0].url, "www.p\xC5\x99\xC3\xADklad.cz");
    EXPECT_EQ(links[0].bottom, 4);
    EXPECT_TRUE(canvas->TakeLinks().empty());
}

// Font fields come from files of any content: extreme values draw something sane or nothing.
TEST_F(CanvasTest, ExtremeFontValuesStayInBounds) {
    // The smallest int has no positive counterpart, so simply negating such a height or angle
    // would overflow; the largest one overflows as soon as it is scaled.
    const Font extremes[] = {
        {.height = std::numeric_limits<int>::min()},
        {.height = std::numeric_limits<int>::max()},
        {.height = 0},
        {.escapement = std::numeric_limits<int>::min()},
        {.averageWidth = std::numeric_limits<int>::max()},
        {.name = std::string(300, '\xFF'), .style = 0xFF},
    };
    for (const Font& f : extremes) {
        canvas->font = f;
        const int h = canvas->TextHeight("A");
        EXPECT_GT(h, 0);
        EXPECT_LE(h, 40000);
        EXPECT_GE(canvas->TextWidth(std::string(1000, 'W')), 0);
        // Starts 10 below the largest int, so the advances of the text do not fit in an int when
        // added to x.
        canvas->TextOut(std::numeric_limits<int>::max() - 10, 0, "WWW");
        // Two bytes with three positions: the surplus one must do no harm.
        canvas->TextOutGlyphs(10, "\x01\xFF", {0, 1, 2});
    }
    // No height gives the device's default of 12 points.
    canvas->font.height = 0;
    // 12 points are 12 * 96 / 72 = 16 pixels at this canvas's resolution. The height is compared
    // with that of a font set to 12 points, to within a pixel.
    const int zero = canvas->TextHeight("A");
    canvas->font.SetSize(12);
    EXPECT_NEAR(zero, canvas->TextHeight("A"), 1);
}

TEST_F(CanvasTest, FontStartsAtTheCanvasResolution) {
    // Only its font is looked at, so it can share the painter. The size in points must not depend
    // on the resolution, although the pixel height does: 10 points are 13 pixels at 96 dpi and 83
    // at 600.
    QtCanvas printer(painter.get(), 600, Resolver());
    EXPECT_EQ(printer.font.pixelsPerInch, 600);
    EXPECT_EQ(printer.font.Size(), Font{}.Size());
}

// Lines and filled boxes that continue one another are drawn as one shape: the image is the one
// the calls give drawn one by one (a window origin set between two calls keeps them apart) and,
// where the parts make one, the image of that one call.
TEST_F(CanvasTest, JoinedRunsHaveThePixelsOfTheirParts) {
    struct Call {
        bool line;
        int x1, y1, x2, y2;
    };
    struct Case {
        const char* name;
        Pen pen;
        Brush brush;
        std::vector<Call> parts;
        std::vector<Call> whole;  // empty: the parts make no single shape
    };
    // Makes n calls, each starting where the one before ended: n = 10, x = 10, step = 30 gives
    // 10-40, 40-70 up to 280-310. `step` runs along the row and `depth` across it. With `vertical`
    // the two axes change places, so x is then the starting y and y the column.
    auto cells = [](bool line, int n, int x, int y, int step, int depth, bool vertical) {
        std::vector<Call> calls;
        for (int i = 0; i < n; ++i) {
            const int a = x + i * step, b = a + step;
            calls.push_back(vertical ? Call{line, y, a, y + depth, b}
                                     : Call{line, a, y, b, y + depth});
        }
        return calls;
    };
    const Brush none{kWhite, BrushStyle::Clear};
    const Brush black{kBlack, BrushStyle::Solid};
    const Pen navy{Hex(0x000080), 1, PenStyle::Solid};
    const Case cases[] = {
        {"hairline cells",
         {kBlack, 0, PenStyle::Solid},
         none,
         cells(true, 10, 10, 50, 30, 0, false),
         {{true, 10, 50, 310, 50}}},
        {"round caps",
         {kBlack, 3, PenStyle::Solid},
         none,
         cells(true, 10, 10, 50, 30, 0, false),
         {{true, 10, 50, 310, 50}}},
        {"even width, vertical",
         {kBlack, 4, PenStyle::Solid},
         none,
         cells(true, 8, 20, 100, 25, 0, true),
         {{true, 100, 20, 100, 220}}},
        {"right to left",
         {Hex(0xC00000), 5, PenStyle::Solid},
         none,
         {{true, 300, 60, 240, 60}, {true, 240, 60, 200, 60}, {true, 200, 60, 20, 60}},
         {{true, 20, 60, 300, 60}}},
        {"overlapping",
         {kBlack, 2, PenStyle::Solid},
         none,
         {{true, 10, 60, 100, 60}, {true, 50, 60, 200, 60}, {true, 120, 60, 150, 60}},
         {{true, 10, 60, 200, 60}}},
        {"double rules",
         {kBlack, 3, PenStyle::Solid},
         none,
         [] {
             std::vector<Call> calls;
             // Alternates between the two rules, so neither continues the call just before it; the
             // result must still equal two whole lines from 10 to 310.
             for (int x = 10; x < 300; x += 30)
                 for (int y : {50, 62}) calls.push_back({true, x, y, x + 30, y});
             return calls;
         }(),
         {{true, 10, 50, 310, 50}, {true, 10, 62, 310, 62}}},
        // Caps of wide pens are partly covered at their edge: caps on top of one another darken.
        {"one rule twice",
         {kBlack, 5, PenStyle::Solid},
         none,
         {{true, 10, 60, 100, 60}, {true, 10, 60, 100, 60}},
         {}},
        {"unit steps", {kBlack, 6, PenStyle::Solid}, none, cells(true, 6, 50, 80, 1, 0, false), {}},
        {"dotted", {kBlack, 1, PenStyle::Dot}, none, cells(true, 10, 10, 50, 30, 0, false), {}},
        {"modules",
         {kBlack, 0, PenStyle::Solid},
         black,
         cells(false, 12, 40, 100, 4, 90, false),
         {{false, 40, 100, 88, 190}}},
        {"wide outline",
         {navy.color, 3, PenStyle::Solid},
         {navy.color, BrushStyle::Solid},
         cells(false, 5, 40, 100, 9, 40, false),
         {{false, 40, 100, 85, 140}}},
        // Without an outline a box leaves its last column out: boxes side by side keep a gap,
        // boxes overlapping by that column meet.
        {"no outline, side by side",
         {kBlack, 1, PenStyle::Clear},
         black,
         cells(false, 6, 40, 100, 5, 50, false),
         {}},
        {"no outline, joined",
         {kBlack, 1, PenStyle::Clear},
         black,
         {{false, 40, 100, 50, 150}, {false, 49, 100, 60, 150}, {false, 59, 100, 90, 150}},
         {{false, 40, 100, 90, 150}}},
        {"bars of two heights",
         {kBlack, 0, PenStyle::Solid},
         black,
         {{false, 40, 100, 44, 190}, {false, 44, 100, 48, 170}, {false, 48, 100, 52, 190}},
         {}},
        {"outline of another colour",
         {Hex(0xFF0000), 1, PenStyle::Solid},
         black,
         cells(false, 6, 40, 100, 6, 50, false),
         {}},
    };
    // With `apart` the origin is set to where it already is after every call, which moves nothing
    // but ends a run. That gives the reference image of the calls drawn singly.
    auto render = [&](const Case& c, const std::vector<Call>& calls, bool apart) {
        SetUp();
        canvas->pen = c.pen;
        canvas->brush = c.brush;
        for (const Call& call : calls) {
            if (call.line)
                canvas->Line(call.x1, call.y1, call.x2, call.y2);
            else
                canvas->Rectangle(call.x1, call.y1, call.x2, call.y2);
            if (apart) canvas->SetWindowOrigin(0, 0);
        }
        // The lambda returns the image by value, so a later SetUp() does not alter a result that
        // is still being compared.
        return Finish();
    };
    for (const Case& c : cases) {
        const QImage joined = render(c, c.parts, false);
        // Read before the next render replaces `image`. Without it two blank images would pass as
        // equal.
        EXPECT_FALSE(Ink().Empty()) << c.name;
        EXPECT_EQ(joined, render(c, c.parts, true)) << c.name;
        if (!c.whole.empty()) {
            // Where one shape exists, its single call must give the same pixels too, so there are
            // no seams or darker spots where the parts meet.
            EXPECT_EQ(joined, render(c, c.whole, false)) << c.name;
        }
    }
}

// What is held back is drawn before anything else, so later drawing stays on top.
TEST_F(CanvasTest, HeldRunsKeepTheirPlaceInTheStackingOrder) {
    canvas->pen.width = 5;
    canvas->Line(10, 50, 60, 50);
    canvas->pen.style = PenStyle::Clear;
    canvas->brush = {Hex(0xFF0000), BrushStyle::Solid};
    canvas->Rectangle(30, 40, 51, 61);  // covers [30, 50) of the line
    canvas->pen.style = PenStyle::Solid;
    // Adding this to the first line and drawing both at the line's old place would let the box
    // hide it. At (35, 50) the box must cover the first line, and at (45, 50) this line must cover
    // the box.
    canvas->Line(40, 50, 110, 50);  // continues the first line, over the box
    // Bars, a line across them, then more bars of the same run.
    canvas->pen = {kBlack, 0, PenStyle::Solid};
    canvas->brush = {kBlack, BrushStyle::Solid};
    canvas->Rectangle(10, 100, 20, 150);
    canvas->pen = {Hex(0x00FF00), 3, PenStyle::Solid};
    // Must be on top of the first bar, green at (15, 120), and below the next one, black at (25,
    // 120), although both bars have the same pen and brush and touch at x = 20.
    canvas->Line(0, 120, 100, 120);
    canvas->pen = {kBlack, 0, PenStyle::Solid};
    canvas->Rectangle(20, 100, 30, 150);
    // A line goes on across a held line of another colour: it stays on top.
    canvas->pen = {kBlack, 3, PenStyle::Solid};
    canvas->Line(200, 50, 260, 50);
    canvas->pen.color = Hex(0xFF0000);
    canvas->Line(280, 30, 280, 70);
    canvas->pen.color = kBlack;
    // Crosses the held red line at x = 280. The crossing (280, 50) must be black and (280, 40)
    // still red.
    canvas->Line(260, 50, 300, 50);
    // Opaque text over a line, then the line goes on.
    canvas->pen.width = 3;
    canvas->Line(150, 200, 200, 200);
    canvas->font.height = -30;
    canvas->brush = {Hex(0x0000FF), BrushStyle::Solid};
    canvas->TextOut(180, 190, "i");
    // Joining this with the line from 150 to 200 after the text was drawn would strike through the
    // letter's cell; (181, 200) must stay blue.
    canvas->Line(200, 200, 300, 200);
    Finish();
    EXPECT_EQ(At(35, 50), 0xFF0000u);
    EXPECT_EQ(At(45, 50), 0u);
    EXPECT_EQ(At(15, 50), 0u);
    EXPECT_EQ(At(15, 120), 0x00FF00u);
    EXPECT_EQ(At(25, 120), 0u);
    EXPECT_EQ(At(25, 110), 0u);
    EXPECT_EQ(At(280, 50), 0u);
    EXPECT_EQ(At(280, 40), 0xFF0000u);
    EXPECT_EQ(At(181, 200), 0x0000FFu);
    EXPECT_EQ(At(250, 200), 0u);
}

TEST_F(CanvasTest, DifferentPensAndANewOriginEndARun) {
    canvas->Line(10, 50, 60, 50);
    canvas->pen.color = Hex(0xFF0000);
    // Continues the black line in place but not in colour, so the change has to fall exactly
    // between columns 59 and 60.
    canvas->Line(60, 50, 110, 50);
    // One row lower and in the same pen: it begins at the column where the last line ended but
    // must not be pulled up to its row, so (110, 50) stays white.
    canvas->Line(110, 51, 160, 51);
    canvas->SetWindowOrigin(-200, 0);
    // Continues the last line in logical coordinates, but the origin moved by 200, so it lands at
    // 360 to 379 and leaves (170, 51) white.
    canvas->Line(160, 51, 180, 51);
    Finish();
    EXPECT_EQ(At(59, 50), 0u);
    EXPECT_EQ(At(60, 50), 0xFF0000u);
    EXPECT_EQ(At(110, 50), 0xFFFFFFu);
    EXPECT_EQ(At(159, 51), 0xFF0000u);
    EXPECT_EQ(At(170, 51), 0xFFFFFFu);
    EXPECT_EQ(At(360, 51), 0xFF0000u);
}

// Words are held back and joined into runs; whatever is joined draws the pixels of one call
// per word.
TEST_F(CanvasTest, JoinedWordsHaveThePixelsOfSeparateCalls) {
    struct Word {
        // An x of 0 places the word right where the one before it ended, which makes opaque boxes
        // touch without a gap.
        int x, y;
        std::string text;
        int height = -16;
        Color color = kBlack;
        Brush brush = {kWhite, BrushStyle::Clear};
        std::uint8_t style = 0;
        int spread = 0;  // TextOutGlyphs with this much more than the advance between glyphs
        int rule = -1;   // a line from the word's top-left down by this much, after the word
    };
    const Brush clear{kWhite, BrushStyle::Clear};
    const Brush yellow{Hex(0xFFFF00), BrushStyle::Solid};
    const Brush cyan{Hex(0x00FFFF), BrushStyle::Solid};
    struct Case {
        const char* name;
        std::vector<Word> words;
    };
    // The rows hold no expected picture, since each is drawn joined and apart and the two are
    // compared. They gather the cases where joining could show: boxes that touch or cover earlier
    // ink, glyphs struck twice, leaning letters reaching into the next box, lines under and
    // through words, and rules drawn in between.
    const Case cases[] = {
        {"words on a line",
         {{10, 20, "Faktura"},
          {80, 20, "\xE8\xEDslo", -16, kBlack, clear, 0, 1},
          {140, 20, "2024/17", -16, kBlack, clear, kItalic, 2}}},
        {"lines and colours",
         {{10, 20, "Dodavatel:"},
          {100, 20,
           "Odb\xEC"
           "ratel:"},
          {10, 40, "Praha", -16, Hex(0xC00000)},
          {80, 40, "Brno", -16, Hex(0xC00000)},
          {10, 60, "I\xC8O"},
          {60, 60, "DI\xC8"}}},
        {"opaque words apart",
         {{10, 20, "Celkem", -16, kBlack, yellow},
          {90, 20, "K\xE8", -16, kBlack, yellow},
          {10, 45, "1 234,50", -16, kBlack, yellow},
          {120, 45, "Kc", -16, kBlack, yellow, 0, 3}}},
        {"opaque words side by side",
         {{10, 20, "Za", -20, kBlack, yellow},
          {0, 20, "platit", -20, kBlack, yellow},
          {0, 20, "celkem", -20, kBlack, yellow}}},
        // The second word's box covers the right of the W: it must stay on top of it.
        {"opaque word over the last one's ink",
         {{10, 20, "W", -60, kBlack, yellow}, {56, 20, " o", -60, kBlack, yellow}}},
        {"opaque word of another colour over the last one's box",
         {{10, 20, "Suma", -30, kBlack, yellow}, {40, 30, "DPH", -30, kBlack, cyan}}},
        // Outlines of large glyphs in one run merge where they overlap.
        {"bold by striking twice", {{10, 20, "Ab", -90}, {11, 20, "Ab", -90}}},
        {"italic overhang",
         {{10, 20, "ff", -50, kBlack, yellow, kItalic}, {0, 20, "ll", -50, kBlack, yellow}}},
        {"underlined and struck out",
         {{10, 20, "jedna", -20, kBlack, clear, kUnderline},
          {90, 20, "dva", -20, kBlack, clear, kUnderline},
          {10, 50, "t\xF8i", -20, kBlack, clear, kStrikeOut},
          {90, 50, "ctyri", -20, kBlack, clear, kStrikeOut}}},
        {"sizes and faces",
         {{10, 20, "mal\xE9", -12},
          {60, 20, "velk\xE9", -24},
          {150, 20, "tu\xE8n\xE9", -24, kBlack, clear, kBold},
          {250, 20, "zase", -24}}},
        {"a rule between words",
         {{10, 20, "nad", -30, kBlack, yellow, 0, 0, 12}, {40, 20, "pod", -30, kBlack, yellow}}},
    };
    auto render = [&](const Case& c, bool apart) {
        SetUp();
        canvas->pen.width = 3;
        int next = 0;
        for (const Word& w : c.words) {
            canvas->font.height = w.height;
            canvas->font.color = w.color;
            canvas->font.style = w.style;
            canvas->brush = w.brush;
            const int x = w.x > 0 ? w.x : next;
            if (w.spread == 0) {
                canvas->TextOut(x, w.y, w.text);
                // Measured now, while the font still has this word's style and height.
                next = x + canvas->TextWidth(w.text);
            } else {
                std::vector<int> xs;
                next = x;
                // Every glyph is moved on by the spread: an advance of 9 with a spread of 2 puts
                // them at 10, 21, 32.
                for (char ch : w.text) {
                    xs.push_back(next);
                    next += canvas->TextWidth(std::string(1, ch)) + w.spread;
                }
                canvas->TextOutGlyphs(w.y, w.text, xs);
            }
            // Stands between the word and its rule, so the reference has the word drawn before the
            // line. In the joined rendering the canvas has to keep that order by itself.
            if (apart) canvas->SetWindowOrigin(0, 0);
            if (w.rule >= 0) canvas->Line(x, w.y + w.rule, x + 80, w.y + w.rule);
        }
        return Finish();
    };
    for (const Case& c : cases) {
        const QImage joined = render(c, false);
        // Looks at the joined image, so it comes before the second render, and keeps two empty
        // results from counting as equal.
        EXPECT_FALSE(Ink().Empty()) << c.name;
        EXPECT_EQ(joined, render(c, true)) << c.name;
    }
}

// The number of path operators and text blocks of each page's content.
struct PathCount {
    int moves = 0, boxes = 0, texts = 0;
};
// Expects the content as separate lines with one operator at the end of each. Each separate line
// run begins with one "m", so the moves count the runs; "re" is a whole rectangle, and "BT" begins
// a text block.
std::vector<PathCount> PathsPerPage(const QString& pdf) {
    std::vector<PathCount> pages;
    // Numbers may be negative or have decimals, such as "12.5 -3 m". The whole line has to match,
    // so other operators ending in m are not counted.
    const std::regex move(R"(^[-0-9.]+ [-0-9.]+ m$)"), box(R"(^[-0-9. ]+ re$)");
    for (const std::vector<std::string>& content : test::PageContents(pdf.toStdString())) {
        PathCount& page = pages.emplace_back();
        for (const std::string& line : content) {
            page.moves += std::regex_match(line, move);
            page.boxes += std::regex_match(line, box);
            page.texts += line.starts_with("BT");
        }
    }
    return pages;
}

// A table row of 76 rule cells and a bar code of one box per module are one path each in the
// PDF, and whatever is held back at the end of a page stays on that page.
TEST(QtCanvasPdf, RunsAreOnePathAndStayOnTheirPage) {
    EnsureQtApp();
    QTemporaryDir dir;
    const QString path = dir.filePath("runs.pdf");
    {
        // The inner block ends before the file is read: the canvas goes first and draws what it
        // holds, then the painter ends, and the writer goes last.
        QPdfWriter writer(path);
        writer.setResolution(600);
        // Without margins the painter's zero is the corner of the page, so 600 units are one inch
        // from the edge.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        QtCanvas canvas(&painter, 600, Resolver());
        canvas.pen.width = 4;
        // The cells run from 300 to 300 + 76 * 60 = 4860 without a gap, so they can become one
        // line.
        for (int i = 0; i < 76; ++i) canvas.Line(300 + 60 * i, 600, 360 + 60 * i, 600);
        // A double rule, drawn cell by cell.
        for (int i = 0; i < 76; ++i) {
            canvas.Line(300 + 60 * i, 900, 360 + 60 * i, 900);
            canvas.Line(300 + 60 * i, 913, 360 + 60 * i, 913);
        }
        // Two bars of three modules with a space between.
        canvas.pen.width = 0;
        canvas.brush = {kBlack, BrushStyle::Solid};
        // Module 3 is missing: the boxes cover 600 to 618 and 624 to 642, so two rectangles are
        // expected rather than six or one.
        for (int i : {0, 1, 2, 4, 5, 6}) canvas.Rectangle(600 + 6 * i, 1200, 606 + 6 * i, 1800);
        (void)canvas.TakeLinks();
        // From here the painter draws on the new page, so anything held must be out already. The
        // call above is the last one on the canvas before this, and the counts below show that
        // nothing slipped over.
        writer.newPage();
        canvas.StartNewPage();
        canvas.Line(300, 600, 400, 600);
    }
    const std::vector<PathCount> pages = PathsPerPage(path);
    ASSERT_EQ(pages.size(), 2u);
    // One single rule and the two lines of the double rule, although those were drawn by turns.
    EXPECT_EQ(pages[0].moves, 3);
    EXPECT_EQ(pages[0].boxes, 2);
    EXPECT_EQ(pages[1].moves, 1);
    EXPECT_EQ(pages[1].boxes, 0);
}

// Words of one font, colour and background are one text block, and what is held at the end of
// a page stays on that page.
TEST(QtCanvasPdf, WordsOfOneFontAreOneTextBlock) {
    EnsureQtApp();
    QTemporaryDir dir;
    const QString path = dir.filePath("words.pdf");
    {
        QPdfWriter writer(path);
        writer.setResolution(600);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        QtCanvas canvas(&painter, 600, Resolver());
        canvas.brush.style = BrushStyle::Clear;
        auto words = [&canvas](int n, int y, const char* text) {
            // Moves on by the width of the word and a space, so the words stand as in running text
            // and pdftotext reads spaces between them.
            for (int i = 0, x = 300; i < n; ++i, x += canvas.TextWidth(std::string(text) + " "))
                canvas.TextOut(x, y, text);
        };
        words(10, 600, "slovo");
        canvas.font.style = kBold;
        words(1, 800, "tu\xE8n\xE9");
        canvas.font.style = 0;
        words(10, 1000, "zase");
        canvas.brush = {Hex(0xFFFF00), BrushStyle::Solid};
        words(10, 1200, "pod");
        (void)canvas.TakeLinks();
        writer.newPage();
        canvas.StartNewPage();
        words(3, 600, "dal\x9A\xED");
    }
    const std::vector<PathCount> pages = PathsPerPage(path);
    ASSERT_EQ(pages.size(), 2u);
    // 31 words in four blocks: the plain ones, the bold one, the plain ones after it, and those on
    // yellow. The third has the font of the first but comes after the bold word, and the fourth
    // differs by its background only.
    EXPECT_EQ(pages[0].texts, 4);
    EXPECT_EQ(pages[1].texts, 1);
    const std::string first = Shell("pdftotext -f 1 -l 1 '" + path.toStdString() + "' -");
    // Joining must not lose the spaces between words, and the letters have to read back as UTF-8.
    EXPECT_NE(first.find("slovo slovo"), std::string::npos) << first;
    EXPECT_NE(first.find("tu\xC4\x8Dn\xC3\xA9"), std::string::npos) << first;
    EXPECT_NE(first.find("pod pod"), std::string::npos) << first;
    // Together with the search on page 2 this shows that neither page took text from the other.
    EXPECT_EQ(first.find("dal"), std::string::npos) << first;
    const std::string second = Shell("pdftotext -f 2 -l 2 '" + path.toStdString() + "' -");
    EXPECT_NE(second.find("dal\xC5\xA1\xC3\xAD dal"), std::string::npos) << second;
}

// On a PDF page the glyphs sit where the canvas measured them, the text reads back as Czech,
// and one picture drawn on several pages is embedded once.
TEST(QtCanvasPdf, TextAndPicturesOnPdfPages) {
    EnsureQtApp();
    QTemporaryDir dir;
    const QString path = dir.filePath("t.pdf");
    auto pic = std::make_shared<Picture>();
    pic->width = pic->height = 8;
    // 8 * 8 = 64 pixels, as many as the size calls for; a picture with fewer would not be drawn.
    pic->argb.assign(64, 0xFF336699);
    pic->id = 42;
    // Declared outside the block, as it is compared with the file after the canvas is gone.
    int width = 0;
    {
        QPdfWriter writer(path);
        writer.setResolution(600);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        QtCanvas canvas(&painter, 600, Resolver());
        canvas.font.name = "Arial";
        canvas.font.SetSize(12);
        canvas.brush.style = BrushStyle::Clear;
        const std::string word = "\x8Elu\x9Dou\xE8k\xFD";  // Žluťoučký
        width = canvas.TextWidth(word);
        for (int page = 0; page < 3; ++page) {
            if (page > 0) {
                writer.newPage();
                canvas.StartNewPage();
            }
            canvas.TextOut(600, 1200, word);
            // The same object with the same id on all three pages, so one embedded image can serve
            // them all.
            canvas.DrawPicture({600, 2000, 1200, 2600}, pic);
        }
    }
    const std::string bbox = Shell("pdftotext -f 1 -l 1 -bbox '" + path.toStdString() + "' -");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        bbox, m, std::regex("xMin=\"([0-9.]+)\"[^>]*xMax=\"([0-9.]+)\"[^>]*>([^<]+)</word>")))
        << bbox;
    EXPECT_EQ(m[3].str(), "\xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD");
    // The tool reports points: x = 600 at 600 dpi is one inch, 72 points. The word's length is
    // converted alike, so a measured width of 1000 must come out as 120 points.
    EXPECT_NEAR(std::stod(m[1].str()), 72.0, 1.5);
    EXPECT_NEAR(std::stod(m[2].str()) - std::stod(m[1].str()), width * 72.0 / 600, 1.5);
    // The list starts with two heading lines, which tail leaves out, so each remaining line is one
    // use of an image.
    const std::string images = Shell("pdfimages -list '" + path.toStdString() + "' | tail -n +3");
    std::size_t lines = 0;
    std::set<std::string> objects;
    for (std::size_t at = 0, nl; (nl = images.find('\n', at)) != std::string::npos; at = nl + 1) {
        std::istringstream row(images.substr(at, nl - at));
        // The object number is the eleventh column, index 10.
        std::string col[11];
        for (auto& c : col) row >> c;
        objects.insert(col[10]);  // object number
        ++lines;
    }
    // Three uses but a single object: every page shows the picture and all refer to the same data.
    EXPECT_EQ(lines, 3u);
    EXPECT_EQ(objects.size(), 1u) << images;
}

// The canvas measures text as the PDF canvas does, glyph by glyph, so screen, printer and PDF
// lay a job out alike.
TEST(QtCanvasMeasures, TextMeasuresAsOnThePdfCanvas) {
    EnsureQtApp();
    QTemporaryDir dir;
    struct Case {
        const char* face;
        std::uint8_t style;
        int points;
        int resolution;
    };
    const Case cases[] = {
        {"Arial", 0, 10, 600},
        {"Arial", kBold | kItalic, 8, 300},
        {"Times New Roman", kBold, 11, 600},
        {"Courier New", kItalic, 9, 1200},
        {"Tahoma", 0, 12, 96},
        {"Molit Font - Sigma", 0, 11, 1200},
        {"Molit Font - Alfa", kBold, 10, 600},
        {"SwitzerlandInserat", 0, 11, 600},
        {"Nezn\xE1m\xE9 p\xEDsmo", 0, 10, 600},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.face) + " " + std::to_string(k.points) + " pt at " +
                     std::to_string(k.resolution));
        PdfSettings settings;
        settings.path = dir.filePath("measure.pdf").toStdString();
        settings.resolution = k.resolution;
        PdfWriter writer(Resolver());
        std::string error;
        ASSERT_TRUE(writer.Begin(settings, &error)) << error;
        // A4 in points. The canvas takes its dots per inch from the settings, so both canvases
        // measure at the same resolution.
        PdfCanvas* pdf = writer.NewPage(595, 842);
        // Nothing is drawn on it, so its size does not matter; the painter is there because a
        // canvas needs one.
        QImage image(10, 10, QImage::Format_RGB32);
        QPainter painter(&image);
        QtCanvas screen(&painter, k.resolution, Resolver());
        // Both are set through the common base class, so neither can get a different font by
        // mistake.
        for (Canvas* c : std::initializer_list<Canvas*>{pdf, &screen}) {
            c->font.name = k.face;
            c->font.style = k.style;
            c->font.SetSize(k.points);
        }
        EXPECT_EQ(screen.TextHeight("A"), pdf->TextHeight("A"));
        EXPECT_GT(screen.TextHeight("A"), 0);
        // Every byte but 0 is compared singly, so also characters that a face may lack and has to
        // replace. If these widths agree, a difference in the sentence below can only come from
        // adding them up.
        for (int b = 1; b < 256; ++b) {
            const std::string glyph(1, static_cast<char>(b));
            ASSERT_EQ(screen.TextWidth(glyph), pdf->TextWidth(glyph)) << b;
        }
        const std::string sentence = "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2";
        EXPECT_EQ(screen.TextWidth(sentence), pdf->TextWidth(sentence));
        // The writer was begun only to get a canvas, so the document is dropped.
        writer.Abort();
    }
}

}  // namespace
}  // namespace tisk
