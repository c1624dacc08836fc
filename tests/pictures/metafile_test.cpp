/*
 * Builds small enhanced and Windows metafiles in memory, reads them back and plays them onto a
 * canvas that records calls instead of drawing. The drawing tests take the same path: a writer
 * collects records, Read parses the bytes, Play maps the picture into kTarget, and the recorded
 * calls are compared with coordinates worked out by hand. Each test makes its own writers and
 * canvases, so no drawing state passes between them. What they do share is the scale set by Frame
 * and kTarget, and a change to either moves the expected numbers throughout.
 */
#include "pictures/metafile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "canvas/recording_canvas.h"
#include "metafile_files.h"
#include "picture_files.h"

namespace tisk::test {
namespace {

using Op = RecordingCanvas::Op;

// A frame of 100 × 50 mm over a reference device of 4 pixels a millimetre.
EmfWriter Frame() {
    // The arguments are the frame in hundredths of a millimetre, then the device in pixels, then
    // the device in millimetres. 1000 pixels over 250 mm give 4 a millimetre, so the frame spans
    // 400 × 200 pixels and one pixel becomes 1000 / 400 = 2.5 units of kTarget. Pixel 200 across
    // therefore lands on 100 + 200 × 2.5 = 600.
    return EmfWriter(10000, 5000, 1000, 1000, 250, 250);
}

// The picture is drawn into this rectangle: 10 device units a millimetre of the frame.
constexpr Rect kTarget{100, 50, 1100, 550};

// A failed read marks the test as failed but still returns null, because EXPECT_TRUE does not
// leave the function. Callers that dereference the result have to check it first.
std::shared_ptr<const Metafile> Read(const std::string& bytes) {
    std::shared_ptr<const Metafile> m = ReadMetafile(bytes);
    EXPECT_TRUE(m);
    return m;
}

// Plays nothing when the read failed, so the canvas keeps an empty list and the caller's size
// checks stop the test. The result is a copy of that list; callers that want one kind of call ask
// the canvas itself.
std::vector<RecordingCanvas::Call> Play(const std::string& bytes, RecordingCanvas& canvas) {
    if (auto m = Read(bytes)) m->Play(canvas, kTarget);
    return canvas.calls;
}

// The box of the points a path call holds.
Rect Box(const RecordingCanvas::Call& c) {
    // Path and clip calls both hold left, top, right and bottom as their first four arguments, in
    // the order of Rect's fields.
    return {c.args[0], c.args[1], c.args[2], c.args[3]};
}

// One unit of slack a side covers the rounding to whole units. The sides are checked separately,
// so a single run reports all that are off.
void ExpectNear(const Rect& got, const Rect& want, int within = 1) {
    EXPECT_LE(std::abs(got.left - want.left), within) << got.left << " for " << want.left;
    EXPECT_LE(std::abs(got.top - want.top), within) << got.top << " for " << want.top;
    EXPECT_LE(std::abs(got.right - want.right), within) << got.right << " for " << want.right;
    EXPECT_LE(std::abs(got.bottom - want.bottom), within) << got.bottom << " for " << want.bottom;
}

TEST(MetafileTest, NaturalSizeComesFromTheHeader) {
    struct Row {
        const char* name;
        std::string bytes;
        double widthMm, heightMm;
    };
    // The frame of none falls back to one pixel: 250 mm / 1000 = 0.25 mm. The placeable boxes are
    // one inch by half an inch, 1440 / 1440 and 720 / 1440, and swapped corners must not make the
    // size negative. The plain file stores y before x, so {480, 960} is 960 / 96 = 10 inches wide,
    // 254 mm, and 5 inches high, 127 mm.
    const Row rows[] = {
        {"an enhanced metafile's frame in hundredths of a millimetre", Frame().Bytes(), 100, 50},
        {"a frame of none: the bounds in the device's pixels",
         EmfWriter(0, 0, 1000, 1000, 250, 250).Bytes(), 0.25, 0.25},
        {"a placeable metafile's box in its units an inch",
         WmfWriter(0, 0, 1440, 720, 1440).Bytes(), 25.4, 12.7},
        {"a box given from right to left", WmfWriter(576, 288, 0, 0, 576).Bytes(), 25.4, 12.7},
        {"a plain metafile's first window extent in pixels of 96 an inch",
         WmfWriter().Record(meta::kSetWindowExt, {480, 960}).Bytes(), 254, 127},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto m = Read(r.bytes);
        // Leaves the test here on null, since the next lines dereference the result.
        ASSERT_TRUE(m);
        EXPECT_NEAR(m->WidthMm(), r.widthMm, 1e-6);
        EXPECT_NEAR(m->HeightMm(), r.heightMm, 1e-6);
        EXPECT_TRUE(m->Skipped().empty());
    }
    EXPECT_FALSE(ReadMetafile(WmfWriter().Record(meta::kLineTo, {5, 5}).Bytes()))
        << "a plain metafile that sets no window has no size";
}

// Every mapping draws a rectangle over the right half of the frame, each in its own units.
TEST(MetafileTest, MappingModesWindowsViewportsAndTheWorldTransformReachTheTarget) {
    struct Row {
        const char* name;
        std::function<void(EmfWriter&)> records;
    };
    const Row rows[] = {
        {"pixels of the reference device",
         [](EmfWriter& w) {
             w.Record(emr::kRectangle, {200, 0, 400, 200});
         }},
        {"hundredths of a millimetre upwards",
         [](EmfWriter& w) {
             // In mode 3 y grows upwards, so the lower edge is negative: 5000 is 50 mm, half the
             // frame's width, and -5000 is its full height of 50 mm down.
             w.Record(emr::kSetMapMode, {3});
             w.Record(emr::kRectangle, {5000, 0, 10000, -5000});
         }},
        {"tenths of a millimetre from a window origin",
         [](EmfWriter& w) {
             // Mode 2 counts tenths of a millimetre, and the window origin is subtracted before
             // scaling: 1000 - 500 = 500 tenths, or 50 mm, and 1500 - 500 gives 100 mm.
             w.Record(emr::kSetMapMode, {2});
             w.Record(emr::kSetWindowOrg, {500, 0});
             w.Record(emr::kRectangle, {1000, 0, 1500, -500});
         }},
        {"a window of two units onto the viewport",
         [](EmfWriter& w) {
             // Mode 8 scales each axis by itself. Two units over 400 pixels make x = 1 pixel 200,
             // while two units over 200 pixels make y = 2 pixel 200.
             w.Record(emr::kSetMapMode, {8});
             w.Record(emr::kSetWindowExt, {2, 2});
             w.Record(emr::kSetViewportExt, {400, 200});
             w.Record(emr::kRectangle, {1, 0, 2, 2});
         }},
        {"the same scale both ways",
         [](EmfWriter& w) {
             // Mode 7 has to keep one scale for both axes, so the smaller one wins: 400 / 100 = 4
             // and 200 / 100 = 2 pixels a unit give 2. Then 100 to 200 across is pixel 200 to 400;
             // with a scale of 4 the box would start at the frame's right edge.
             w.Record(emr::kSetMapMode, {7});
             w.Record(emr::kSetWindowExt, {100, 100});
             w.Record(emr::kSetViewportExt, {400, 200});
             w.Record(emr::kRectangle, {100, 0, 200, 100});
         }},
        {"a viewport origin",
         [](EmfWriter& w) {
             w.Record(emr::kSetViewportOrg, {200, 0});
             w.Record(emr::kRectangle, {0, 0, 200, 200});
         }},
        {"the world transform",
         [](EmfWriter& w) {
             // The values are the 2 × 2 matrix followed by the offset: x = 100 becomes 100 × 2 +
             // 200 = 400.
             w.WorldTransform(emr::kSetWorldTransform, 2, 0, 0, 2, 200, 0);
             w.Record(emr::kRectangle, {0, 0, 100, 100});
         }},
        {"a transform multiplied in",
         [](EmfWriter& w) {
             w.WorldTransform(emr::kSetWorldTransform, 1, 0, 0, 1, 200, 0);
             // The last argument, 2, puts the new matrix before the current one, so points are
             // doubled first and then moved by 200: 0 to 100 becomes 200 to 400. The opposite
             // order would double the offset too and give 400 to 600, outside the frame.
             w.WorldTransform(emr::kModifyWorldTransform, 2, 0, 0, 2, 0, 0, 2);
             w.Record(emr::kRectangle, {0, 0, 100, 100});
         }},
        {"a saved state given back",
         [](EmfWriter& w) {
             w.Record(emr::kSetViewportOrg, {200, 0});
             w.Record(emr::kSaveDc, {});
             w.Record(emr::kSetViewportOrg, {0, 0});
             // -1 restores the state saved last, which brings back the viewport origin of 200. If
             // the origin of 0 stayed, the box would cover the left half.
             w.Record(emr::kRestoreDc, {-1});
             w.Record(emr::kRectangle, {0, 0, 200, 200});
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh writer for each row keeps one row's mapping mode and origins out of the next.
        EmfWriter w = Frame();
        r.records(w);
        RecordingCanvas canvas;
        Play(w.Bytes(), canvas);
        const auto paths = canvas.Of(Op::Path);
        ASSERT_EQ(paths.size(), 1u);
        ExpectNear(Box(paths[0]), {600, 50, 1100, 550});
    }
}

TEST(MetafileTest, PensBrushesAndStockObjectsDrawAsSelected) {
    EmfWriter w = Frame();
    // Colours in the records are stored as 0x00BBGGRR, so 0x0000FF is red here and is expected as
    // Hex(0xFF0000). The width of 8 pixels becomes 8 × 2.5 = 20 units.
    w.Record(emr::kCreatePen, {1, 0, 8, 0, 0x0000FF});  // red, 2 mm of the frame wide
    w.Record(emr::kCreateBrush, {2, 0, 0xFF0000, 0});   // blue
    w.Record(emr::kSelectObject, {1});
    w.Record(emr::kSelectObject, {2});
    w.Record(emr::kRectangle, {0, 0, 100, 100});
    // The high bit marks a stock object, which needs no creating and takes no slot in the file's
    // own table.
    w.Record(emr::kSelectObject, {static_cast<std::int32_t>(0x80000005)});  // no brush
    w.Record(emr::kSelectObject, {static_cast<std::int32_t>(0x80000007)});  // black pen
    w.Record(emr::kEllipse, {0, 0, 100, 100});
    w.Record(emr::kDeleteObject, {1});
    // Index 1 is empty by now, and selecting an empty index must leave the black stock pen in
    // place, as the third path shows.
    w.Record(emr::kSelectObject, {1});  // deleted: the pen stays
    w.Record(emr::kSetPolyFillMode, {2});
    w.Polygon(emr::kPolygon16, {{0, 0}, {100, 0}, {50, 100}});
    RecordingCanvas canvas;
    Play(w.Bytes(), canvas);
    const auto paths = canvas.Of(Op::Path);
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0].pen, (Pen{Hex(0xFF0000), 20, PenStyle::Solid}));
    EXPECT_EQ(paths[0].brush, (Brush{Hex(0x0000FF), BrushStyle::Solid}));
    EXPECT_EQ(paths[0].rule, FillRule::Alternate);
    EXPECT_EQ(paths[1].pen, (Pen{kBlack, 0, PenStyle::Solid}));
    EXPECT_EQ(paths[1].brush.style, BrushStyle::Clear);
    EXPECT_EQ(paths[2].pen, (Pen{kBlack, 0, PenStyle::Solid}));
    EXPECT_EQ(paths[2].rule, FillRule::Winding);
    ASSERT_EQ(paths[2].path.Points().size(), 3u);
    // Pixel (50, 100) maps to 100 + 125 = 225 and 50 + 250 = 300. Just three points are held:
    // closing the polygon does not repeat the first.
    EXPECT_EQ(paths[2].path.Points()[2], (Point{225, 300}));
}

// An arc runs counter-clockwise as the page shows it from the start radial to the end radial,
// clockwise when the picture says so; a pie closes through the centre.
TEST(MetafileTest, ArcsRunCounterClockwiseAsThePageShowsThem) {
    const auto arc = [](std::uint32_t direction, bool up) {
        EmfWriter w = Frame();
        if (up) w.Record(emr::kSetMapMode, {3});  // y upwards: the same arc on the page
        // Record 57 sets the arc direction: 1 is counter-clockwise, 2 clockwise.
        w.Record(57, {static_cast<std::int32_t>(direction)});
        const int s = up ? -1 : 1;
        // The circle of radius 100 px round (200, 100 px); from the right to the top.
        if (up)
            w.Record(emr::kArc, {2500, 0, 7500, -5000, 7500, -2500, 5000, 0});
        else
            w.Record(emr::kArc, {100, 0, 300, 200 * s, 300, 100 * s, 200, 0});
        RecordingCanvas canvas;
        Play(w.Bytes(), canvas);
        return canvas.Of(Op::Path);
    };
    for (bool up : {false, true}) {
        SCOPED_TRACE(up ? "y upwards" : "y downwards");
        const auto counter = arc(1, up), clockwise = arc(2, up);
        ASSERT_EQ(counter.size(), 1u);
        ASSERT_EQ(clockwise.size(), 1u);
        // A quarter from the right (850, 300) to the top (600, 50).
        EXPECT_EQ(counter[0].path.Points().front(), (Point{850, 300}));
        // The circle's centre, pixel (200, 100), maps to (600, 300), and its radius of 100 pixels
        // to 250 units. Hence the right end is 850 across and the top 50 down.
        EXPECT_EQ(counter[0].path.Points().back(), (Point{600, 50}));
        ExpectNear(Box(counter[0]), {600, 50, 850, 300});
        // An arc is an open line, so it must not be filled with the selected brush.
        EXPECT_EQ(counter[0].brush.style, BrushStyle::Clear);
        // Three quarters the other way round, through the bottom and the left.
        EXPECT_EQ(clockwise[0].path.Points().back(), (Point{600, 50}));
        ExpectNear(Box(clockwise[0]), {350, 50, 850, 550});
    }
}

TEST(MetafileTest, PathsFillAndClipAndSavedStatesEndTheirClips) {
    EmfWriter w = Frame();
    w.Record(emr::kBeginPath, {});
    w.Record(emr::kMoveTo, {0, 0});
    w.Record(emr::kLineTo, {200, 0});
    w.Record(emr::kLineTo, {200, 200});
    w.Record(emr::kCloseFigure, {});
    // Between kBeginPath and kEndPath shapes join the path and are not drawn, which is why this
    // rectangle causes no call of its own.
    w.Record(emr::kRectangle, {300, 0, 400, 100});
    w.Record(emr::kEndPath, {});
    w.Record(emr::kFillPath, {});
    w.Record(emr::kSaveDc, {});
    w.Record(emr::kIntersectClipRect, {0, 0, 200, 200});
    w.Record(emr::kEllipse, {0, 0, 400, 200});
    // Restoring the state has to end the clip made since it was saved; otherwise the later shapes
    // would stay cut to the left half.
    w.Record(emr::kRestoreDc, {-1});
    w.Record(emr::kExcludeClipRect, {0, 0, 200, 200});
    w.Record(emr::kRectangle, {0, 0, 400, 200});
    RecordingCanvas canvas;
    Play(w.Bytes(), canvas);
    std::vector<Op> ops;
    for (const auto& c : canvas.calls) ops.push_back(c.op);
    // The last Unclip answers no record. The picture ends with the excluded box still in force,
    // and playing must take that clip off so the canvas comes back as it was given.
    EXPECT_EQ(ops, (std::vector<Op>{Op::Path, Op::Clip, Op::Path, Op::Unclip, Op::Clip, Op::Path,
                                    Op::Unclip}));
    const auto& fill = canvas.calls[0];
    // Filling a path uses the brush alone, and nothing was selected, so the default white brush
    // applies.
    EXPECT_EQ(fill.pen.style, PenStyle::Clear);
    EXPECT_EQ(fill.brush, (Brush{kWhite, BrushStyle::Solid}));
    // Two figures: the closed triangle and the rectangle.
    int moves = 0;
    // A path starts each figure with a Move, so counting them counts the figures.
    for (Path::Verb v : fill.path.Verbs()) moves += v == Path::Verb::Move;
    EXPECT_EQ(moves, 2);
    ExpectNear(Box(fill), {100, 50, 1100, 550});
    ExpectNear(Box(canvas.calls[1]), {100, 50, 600, 550});
    // The excluded clip holds an outer area and the box inside it. With the alternate rule a point
    // in the box lies within two outlines, an even number, and so falls outside the clip.
    EXPECT_EQ(canvas.calls[4].rule, FillRule::Alternate);  // all round, less the box
}

TEST(MetafileTest, TextTakesItsFontAlignmentAndAdvances) {
    EmfWriter w = Frame();
    // The negative height measures the characters themselves, without internal leading: -40 pixels
    // × 2.5 = -100 units, keeping its sign.
    w.Font(3, -40, 700, u"Tahoma");  // 10 mm of the frame
    w.Record(emr::kSelectObject, {3});
    w.Record(emr::kSetTextColor, {0x00FF00});
    w.Record(emr::kSetBkMode, {1});
    w.Record(emr::kSetTextAlign, {24});  // on the base line
    // Six characters with six advances. Given advances, the text arrives as a Glyphs call with a
    // position for each character; the text below has none and arrives as a plain Text call.
    w.Text(40, 100, u"Logo \u010C", {20, 20, 20, 20, 20, 20});
    w.Record(emr::kSetTextAlign, {6});  // centred on the point, hanging from it
    w.Text(200, 0, u"AB");
    RecordingCanvas canvas;
    Play(w.Bytes(), canvas);
    const auto glyphs = canvas.Of(Op::Glyphs);
    ASSERT_EQ(glyphs.size(), 1u);
    const auto& g = glyphs[0];
    EXPECT_EQ(g.text, "Logo \xC8");  // code page 1250
    EXPECT_EQ(g.font.name, "Tahoma");
    EXPECT_EQ(g.font.height, -100);
    EXPECT_EQ(g.font.style, kBold);
    EXPECT_EQ(g.font.color, Hex(0x00FF00));
    EXPECT_EQ(g.brush.style, BrushStyle::Clear);
    // The base line 25 mm down: the top four fifths of the height above it.
    EXPECT_EQ(g.args[0], 50 + 250 - 80);
    // The start is 100 + 40 × 2.5 = 200, and each advance of 20 pixels adds 50. The sixth advance
    // only leads past the end, so no position follows 450.
    EXPECT_EQ(std::vector<int>(g.args.begin() + 1, g.args.end()),
              (std::vector<int>{200, 250, 300, 350, 400, 450}));
    const auto text = canvas.Of(Op::Text);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].args[0], 600 - 50);  // two glyphs of 50 units, centred
    EXPECT_EQ(text[0].args[1], 50);
}

TEST(MetafileTest, BitmapsAreDrawnIntoTheirBox) {
    Pixels p{2, 2, {0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF}};
    const std::string bmp = BmpFile(p, 24, BmpKind::Rgb);
    // A bitmap file starts with 14 bytes of file header and 40 of info header. The record wants
    // the info header and the pixels apart, so the file header is dropped and the pixels start at
    // byte 54.
    const std::string info = bmp.substr(14, 40), bits = bmp.substr(54);
    EmfWriter w = Frame();
    w.StretchDib(200, 0, 200, 100, info, bits, 2, 2);
    RecordingCanvas canvas;
    Play(w.Bytes(), canvas);
    const auto pictures = canvas.Of(Op::Picture);
    ASSERT_EQ(pictures.size(), 1u);
    // The record gives a position and a size, the canvas gets corners: pixels 200 to 400 across
    // become 600 to 1100, and 0 to 100 down become 50 to 300.
    EXPECT_EQ(pictures[0].args, (std::vector<int>{600, 50, 1100, 300}));
    ASSERT_TRUE(pictures[0].picture);
    EXPECT_EQ(pictures[0].picture->argb,
              (std::vector<std::uint32_t>{0xFFFF0000, 0xFF0000FF, 0xFF00FF00, 0xFFFFFFFF}));
    EXPECT_NE(pictures[0].picture->id, 0u);
}

TEST(MetafileTest, RecordsNotDrawnAreNamedOnceAndTheRestDraws) {
    EmfWriter w = Frame();
    w.Record(emr::kMaskBlt, {0, 0, 0, 0});
    w.Record(emr::kRectangle, {0, 0, 100, 100});
    w.Record(emr::kMaskBlt, {0, 0, 0, 0});
    w.Record(200, {1, 2});
    w.Record(emr::kCreateBrush, {1, 2, 0, 3});  // hatched
    w.Record(70, {0, 0});                       // a comment changes nothing
    const auto m = Read(w.Bytes());
    ASSERT_TRUE(m);
    // The list is complete after reading, before anything is played. Names keep the order of first
    // appearance, the repeated kMaskBlt adds no second entry, and a record without a known name is
    // given by its number.
    EXPECT_EQ(m->Skipped(),
              (std::vector<std::string>{"EMR_MASKBLT", "EMF record 200",
                                        "EMR_CREATEBRUSHINDIRECT of a hatched brush"}));
    RecordingCanvas canvas;
    m->Play(canvas, kTarget);
    EXPECT_EQ(canvas.Of(Op::Path).size(), 1u);
}

TEST(MetafileTest, WindowsMetafilesDrawInTheirWindowWithObjectsInTheLowestFreeSlot) {
    WmfWriter w(0, 0, 2000, 1000, 1000);  // 50.8 × 25.4 mm
    w.Record(meta::kSetWindowOrg, {0, 0});
    w.Record(meta::kSetWindowExt, {1000, 2000});  // y, x
    // The pen takes slot 0 and the brush slot 1, in order of creation, as these records carry no
    // index. A colour takes two 16-bit words, the low one first.
    w.Record(meta::kCreatePen, {0, 4, 0, Low(0x0000FF), High(0x0000FF)});
    w.Record(meta::kCreateBrush, {0, Low(0x00FF00), High(0x00FF00), 0});
    w.Record(meta::kSelectObject, {0});
    w.Record(meta::kSelectObject, {1});
    // The window of 2000 × 1000 fills a target of 1000 × 500, half a unit for each of its own. So
    // x from 1000 to 2000 becomes 600 to 1100, and the pen's width of 4 becomes 2.
    w.Record(meta::kRectangle, {1000, 2000, 0, 1000});  // bottom, right, top, left
    w.Record(meta::kDeleteObject, {0});
    // The font takes the pen's slot: 0.
    std::string font(50, '\0');
    // The height is a signed 16-bit word, low byte first: -200 is stored as 0x38, 0xFF. The face
    // name starts at byte 18, after the fixed fields.
    font[0] = static_cast<char>(-200 & 0xFF);
    font[1] = static_cast<char>((-200 >> 8) & 0xFF);
    font.replace(18, 5, "Arial");
    w.Raw(meta::kCreateFont, font);
    w.Record(meta::kSelectObject, {0});
    w.Record(meta::kSetBkMode, {1});
    // The record holds the length 2, the two characters, then y and x, both 0. The length is
    // passed to std::string because the bytes contain zeros.
    w.Raw(meta::kTextOut, std::string("\2\0Hi\0\0\0\0", 8));
    w.Record(meta::kFloodFill, {0, 0, 0, 0});
    const auto m = Read(w.Bytes());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Skipped(), std::vector<std::string>{"META_FLOODFILL"});
    RecordingCanvas canvas;
    m->Play(canvas, kTarget);
    const auto paths = canvas.Of(Op::Path);
    ASSERT_EQ(paths.size(), 1u);
    ExpectNear(Box(paths[0]), {600, 50, 1100, 550});
    EXPECT_EQ(paths[0].pen, (Pen{Hex(0xFF0000), 2, PenStyle::Solid}));
    EXPECT_EQ(paths[0].brush, (Brush{Hex(0x00FF00), BrushStyle::Solid}));
    const auto text = canvas.Of(Op::Text);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].text, "Hi");
    EXPECT_EQ(text[0].font.name, "Arial");
    EXPECT_EQ(text[0].font.height, -100);
    EXPECT_EQ(text[0].args, (std::vector<int>{100, 50}));
}

// Whatever the bytes say, reading and playing end; what cannot be read is not drawn.
TEST(MetafileTest, DamagedFilesEndCleanly) {
    EmfWriter w = Frame();
    w.Record(emr::kRectangle, {0, 0, 100, 100});
    w.Polygon(emr::kPolygon, {{0, 0}, {10, 10}, {0, 10}});
    const std::string emf = w.Bytes();
    std::string hugeCount = emf;
    hugeCount[emf.size() - 20 - 28 - 4 + 24] = '\x7F';  // the polygon's point count
    const std::string wmf = WmfWriter(0, 0, 100, 100, 100)
                                .Record(meta::kRectangle, {10, 10, 0, 0})
                                .Record(meta::kPolygon, {3, 0, 0, 10, 10, 0, 10})
                                .Bytes();
    std::string wmfHuge = wmf;
    // The offset adds the placeable header of 22 bytes, the file header of 18, the rectangle's
    // record of 14 and the 6 bytes of size and function before the polygon's count. The count then
    // claims 127 points where three follow.
    wmfHuge[22 + 18 + 14 + 6] = '\x7F';  // the polygon's point count
    struct Row {
        const char* name;
        std::string bytes;
        bool reads;
    };
    // 60 bytes are too few for an enhanced header, which takes at least 88. Taking 30 off the end
    // removes the closing record and part of the polygon but leaves the rectangle whole, so that
    // file still reads.
    const Row rows[] = {
        {"an enhanced header cut short", emf.substr(0, 60), false},
        {"records cut short", emf.substr(0, emf.size() - 30), true},
        {"a count beyond the record", hugeCount, true},
        {"a placeable header alone", wmf.substr(0, 22), false},
        {"a Windows count beyond the record", wmfHuge, true},
        {"nothing", "", false},
        {"not a metafile", std::string(100, 'x'), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto m = ReadMetafile(r.bytes);
        EXPECT_EQ(m != nullptr, r.reads);
        // Files that are refused have nothing to play; those that read must still give at least
        // one path.
        if (!m) continue;
        RecordingCanvas canvas;
        m->Play(canvas, kTarget);
        // The rectangle before the damage still draws.
        EXPECT_FALSE(canvas.Of(Op::Path).empty());
    }
}

}  // namespace
}  // namespace tisk::test
