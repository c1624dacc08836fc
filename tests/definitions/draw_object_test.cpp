/*
 * Checks what DrawObject, DrawTextWords and IsLinkWord do with shapes, texts and pictures by
 * drawing on a RecordingCanvas and reading back the calls it kept, with the pen, brush and font of
 * each. Small builders make the objects and the two targets, a printer-like one and the
 * designer's. Text sizes follow from the canvas font, so a text test sets its pixelsPerInch or
 * height before drawing. DrawObject also writes results into the object it is given, such as X1,
 * X2, Y2 and the scale, so the tests check the object too, and an object drawn twice carries the
 * first result into the second call.
 */
#include "definitions/draw_object.h"

#include <gtest/gtest.h>

#include <map>

#include "canvas/recording_canvas.h"
#include "core/numbers.h"

namespace tisk::test {
namespace {

using Op = RecordingCanvas::Op;

// Pictures by name, as a loader would decode them.
class FakePictures : public PictureLoader {
  public:
    std::map<std::string, PicturePtr> pictures;
    // Holds every requested path in order, misses included, so a test can tell a failed load from
    // one that was not tried.
    std::vector<std::string> asked;
    PicturePtr Load(const std::string& path) override {
        asked.push_back(path);
        auto it = pictures.find(path);
        return it == pictures.end() ? nullptr : it->second;
    }
};

PicturePtr MakePicture(int w, int h) {
    auto p = std::make_shared<Picture>();
    p->width = w;
    p->height = h;
    p->argb.assign(static_cast<std::size_t>(w) * h, 0xFF00FF00u);
    p->id = 7;
    return p;
}

DrawTarget Output(bool pdf = false) {
    DrawTarget t;
    t.pdf = pdf;
    // 600 units an inch is 23.62 a millimetre, and 4960 / 23.62 gives a centring width of 210 mm.
    // Designer describes the same width: 630 / 3 = 210.
    t.unitsPerMm = 600 / 25.4;
    t.centringWidth = 4960;
    return t;
}

DrawTarget Designer() {
    DrawTarget t;
    t.designMode = true;
    t.unitsPerMm = 3;
    t.centringWidth = 630;
    return t;
}

// X2 lies left of X1, so a test that compares coordinates also shows that the corners reach the
// canvas in the order they were drawn.
TPaintObj Shape(std::uint8_t type, Color colour, int pen = 2) {
    TPaintObj o;
    o.ObjType = type;
    o.X1 = 50;
    o.Y1 = 60;
    o.X2 = 10;  // drawn right to left
    o.Y2 = 90;
    o.Colour = colour;
    o.PenWidth = static_cast<std::uint16_t>(pen);
    return o;
}

// X2 and Y2 are left at their defaults. A test that draws on output sets X2 itself, because the
// designed width X2 - X1 decides the font size there.
TPaintObj Text(std::string text, Color colour = kWindowTextColor, int size = 10) {
    TPaintObj o;
    o.ObjType = kTextObject;
    o.X1 = 100;
    o.Y1 = 200;
    o.Text = std::move(text);
    o.FontName = "Arial";
    o.FontSize = size;
    o.Charset = 238;
    o.Colour = colour;
    return o;
}

TEST(DrawShapes, FillOnlyWithAColourAndAlwaysABlackOutline) {
    struct Row {
        const char* name;
        std::uint8_t type;
        Op op;
        Color colour;
        bool filled;
    };
    // The sign of the colour decides the fill. Black is 0 and counts as a colour, while -1 and
    // 0x80000008, which is negative once cast to the signed Color, leave the shape unfilled.
    const Row rows[] = {{"rectangle without a colour", kRectangleObject, Op::Rectangle, -1, false},
                        {"rectangle in a colour", kRectangleObject, Op::Rectangle, 0xFFFF00, true},
                        {"rounded rectangle in black", kRoundRectObject, Op::RoundRect, 0, true},
                        {"ellipse in a system colour", kEllipseObject, Op::Ellipse,
                         static_cast<Color>(0x80000008u), false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        RecordingCanvas canvas;
        // A dotted pen and a solid brush are set beforehand, so the checks fail if DrawObject
        // leaves either as it found it.
        canvas.pen.style = PenStyle::Dot;
        canvas.brush = {0x123456, BrushStyle::Solid};
        TPaintObj o = Shape(r.type, r.colour, 3);
        DrawObject(Designer(), canvas, o, false);
        ASSERT_EQ(canvas.calls.size(), 1u);
        const auto& c = canvas.calls[0];
        EXPECT_EQ(c.op, r.op);
        EXPECT_EQ(std::vector<int>(c.args.begin(), c.args.begin() + 4),
                  std::vector<int>({50, 60, 10, 90}));
        EXPECT_EQ(c.pen, (Pen{kBlack, 3, PenStyle::Solid}));
        EXPECT_EQ(c.brush.style, r.filled ? BrushStyle::Solid : BrushStyle::Clear);
        if (r.filled) {
            EXPECT_EQ(c.brush.color, r.colour);
        }
    }
}

TEST(DrawShapes, RoundedCornersByTarget) {
    struct Row {
        const char* name;
        Edition edition;
        bool design;
        int corner;
    };
    // 600 dpi: 2 mm is 47.24 units.
    const Row rows[] = {{"full, designer", Edition::Full, true, 14},
                        {"full, output: 2 mm", Edition::Full, false, 47},
                        {"classic, designer", Edition::Classic, true, 15},
                        {"classic, output", Edition::Classic, false, 20}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        RecordingCanvas canvas;
        DrawTarget t = r.design ? Designer() : Output();
        t.edition = r.edition;
        TPaintObj o = Shape(kRoundRectObject, -1);
        DrawObject(t, canvas, o, false);
        ASSERT_EQ(canvas.calls.size(), 1u);
        EXPECT_EQ(canvas.calls[0].args[4], r.corner);
        EXPECT_EQ(canvas.calls[0].args[5], r.corner);
    }
}

TEST(DrawShapes, LineTakesItsColourAndSystemColoursResolve) {
    for (Color colour : {Color{0x0000FF}, Color{-1}, kWindowTextColor}) {
        RecordingCanvas canvas;
        TPaintObj o = Shape(kLineObject, colour, 4);
        DrawObject(Output(), canvas, o, false);
        ASSERT_EQ(canvas.calls.size(), 1u);
        EXPECT_EQ(canvas.calls[0].op, Op::Line);
        // Zero or more is used as it stands, so 0x0000FF stays; a negative value such as -1 gives
        // a black line, where a shape would have no fill.
        EXPECT_EQ(canvas.calls[0].pen, (Pen{colour >= 0 ? colour : kBlack, 4, PenStyle::Solid}));
    }
}

TEST(DrawText, DesignerBoxFollowsTheTextAndGreyIsReplaced) {
    RecordingCanvas canvas;
    canvas.font.pixelsPerInch = 96;
    TPaintObj o = Text("Ab c", 0x808080, 12);  // 16 px high, glyphs 8 px wide
    DrawObject(Designer(), canvas, o, false);
    EXPECT_EQ(o.X2, 100 + 32);
    EXPECT_EQ(o.Y2, 200 + 16);
    const auto texts = canvas.Of(Op::Text);
    // Text goes out word by word, each word with its trailing space. That makes "Ab " three glyphs
    // wide and puts the second word at 100 + 3 x 8 = 124.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Ab ");
    EXPECT_EQ(texts[1].text, "c");
    EXPECT_EQ(texts[1].args[0], 124);
    for (const auto& t : texts) {
        EXPECT_EQ(t.font.color, 0x626262);
        EXPECT_EQ(t.font.name, "Arial");
        EXPECT_EQ(t.font.Size(), 12);
        EXPECT_EQ(t.brush.style, BrushStyle::Clear);
    }
}

TEST(DrawText, OutputFitsTheDesignedWidth) {
    // 300 dpi: 10 pt is 42 units high and 21 wide a glyph; four glyphs measure 84.
    RecordingCanvas canvas;
    canvas.font.pixelsPerInch = 300;
    TPaintObj o = Text("ABCD", 0x808080);
    // The designed width is 168 and the text measures 84 at 10 pt, so the font grows by 168 / 84 =
    // 2 to 20 pt.
    o.X2 = o.X1 + 168;
    DrawObject(Output(), canvas, o, false);
    const auto texts = canvas.Of(Op::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].font.Size(), 20);
    EXPECT_EQ(texts[0].font.color, 0x626262);
    EXPECT_EQ(texts[0].args, std::vector<int>({100, 200}));
}

TEST(DrawText, AlignmentOnOutput) {
    struct Row {
        const char* name;
        const char* text;
        int x2, centring;
        int x1;  // where the text lands
    };
    // Fitted to 20 pt at 300 dpi: 83 units high, 41 a glyph, 164 for four.
    const Row rows[] = {{"right: ends at its box's right edge", "ABCD\x01", 268, 4960, 268 - 164},
                        {"centre: on the centring width", "ABCD\x02", 268, 1000, 500 - 82},
                        {"centre, wider than the width: at 1", "ABCD\x02", 268, 164, 1},
                        {"left: where it was", "ABCD", 268, 4960, 100}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        RecordingCanvas canvas;
        canvas.font.pixelsPerInch = 300;
        TPaintObj o = Text(r.text);
        o.X2 = r.x2;
        DrawTarget t = Output();
        t.centringWidth = r.centring;
        DrawObject(t, canvas, o, false);
        ASSERT_EQ(canvas.Of(Op::Text).size(), 1u);
        EXPECT_EQ(canvas.Of(Op::Text)[0].text, "ABCD");
        // With a centring width of 1000 the text starts at 500 - 82 = 418. With 164 the same sum
        // gives 0, and the expected 1 shows the lower limit for the left edge.
        EXPECT_EQ(canvas.Of(Op::Text)[0].args[0], r.x1);
        EXPECT_EQ(o.X1, r.x1);
        // A right-aligned text keeps its right edge and moves the left one. A centred text gets
        // both edges anew from its measured width of 164.
        if (AlignmentOf(r.text) == TextAlignment::Right) {
            EXPECT_EQ(o.X2, 268);
        }
        if (AlignmentOf(r.text) == TextAlignment::Centre) {
            EXPECT_EQ(o.X2, r.x1 + 164);
        }
    }
}

// The byte that marks right alignment in the full edition is an ordinary character here: it is
// drawn, and X1 does not move.
TEST(DrawText, ClassicEditionHasNoAlignmentMarks) {
    RecordingCanvas canvas;
    canvas.font.pixelsPerInch = 96;
    TPaintObj o = Text("AB\x01");
    DrawTarget t = Designer();
    t.edition = Edition::Classic;
    DrawObject(t, canvas, o, false);
    EXPECT_EQ(canvas.AllText(), "AB\x01");
    EXPECT_EQ(o.X1, 100);
}

// Without its mark the text is empty and measures 0, so the designed width of 400 has nothing to
// be divided by and the font must stay at 10 pt.
TEST(DrawText, MarkAloneDrawsNothingAndKeepsItsSize) {
    RecordingCanvas canvas;
    canvas.font.pixelsPerInch = 300;
    TPaintObj o = Text("\x01");
    o.X2 = 500;
    DrawObject(Output(), canvas, o, false);
    EXPECT_TRUE(canvas.calls.empty());
    EXPECT_EQ(canvas.font.Size(), 10);
    EXPECT_EQ(o.X1, 500);  // right-aligned at its right edge, zero wide
}

TEST(DrawText, RegisteredSignSitsSmallAndRaised) {
    RecordingCanvas canvas;
    canvas.font.pixelsPerInch = 96;
    // The literal is split after the sign because a hex escape takes in every hex digit that
    // follows, and F is one.
    TPaintObj o = Text(
        "ABCDE\xAE"
        "FGHIJ",
        kWindowTextColor, 24);  // 32 px high, 16 a glyph
    o.FontStyle = kUnderline | kBold;
    DrawObject(Designer(), canvas, o, false);
    const auto texts = canvas.Of(Op::Text);
    // The sign's place in the main text is taken by a space, which also ends a word there. So two
    // words come first and the sign is drawn last, in its own font.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "ABCDE ");
    EXPECT_EQ(texts[1].text, "FGHIJ");
    EXPECT_EQ(texts[1].args[0], 100 + 6 * 16);
    // 24 / 1.9 = 12.6 -> 13 pt = 17 px high, 8 a glyph; 8 / 5 rounds to 2.
    EXPECT_EQ(texts[2].text, "\xAE");
    EXPECT_EQ(texts[2].args, std::vector<int>({100 + 5 * 16 - 2, 202}));
    EXPECT_EQ(texts[2].font.Size(), 13);
    EXPECT_EQ(texts[2].font.style, kBold);
}

TEST(DrawText, RegisteredSignRules) {
    struct Row {
        const char* name;
        const char* text;
        Color colour;
        bool design, pdf;
        const char* drawn;  // all text output, in order
        Color signColour;
    };
    const Row rows[] = {
        {"first: drawn as text",
         "\xAE"
         "AB",
         0, false, false,
         "\xAE"
         "AB",
         0},
        {"last: the space is dropped", "AB\xAE", 0, false, false, "AB\xAE", 0},
        {"grey on a printer: a black sign",
         "AB\xAE"
         "C",
         0x808080, false, false, "AB C\xAE", kBlack},
        {"grey in a pdf: a grey sign",
         "AB\xAE"
         "C",
         0x808080, false, true, "AB C\xAE", 0x626262},
        {"grey in the designer: a grey sign",
         "AB\xAE"
         "C",
         0x808080, true, false, "AB C\xAE", 0x626262},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        RecordingCanvas canvas;
        canvas.font.pixelsPerInch = 300;
        TPaintObj o = Text(r.text, r.colour);
        o.X2 = o.X1 + 200;
        DrawTarget t = r.design ? Designer() : Output(r.pdf);
        DrawObject(t, canvas, o, false);
        // AllText joins the calls in drawing order, so a sign drawn apart ends up behind the text
        // that follows it: "AB C" and then the sign.
        EXPECT_EQ(canvas.AllText(), r.drawn);
        EXPECT_EQ(canvas.calls.back().font.color, r.signColour);
    }
}

TEST(DrawText, LinkWordsAreNavyOnPdfOnly) {
    // The text ends in a space so that every word carries one, as the keys of the map do. The
    // seven words differ, so the map's size is also the number of calls expected.
    const std::string text = "Viz www.molit.cz http://x.cz info@molit.cz @molit.cz a@bcdef a@b.c ";
    const std::map<std::string, bool> navy = {
        {"Viz ", false},          {"www.molit.cz ", true}, {"http://x.cz ", true},
        {"info@molit.cz ", true}, {"@molit.cz ", false},   {"a@bcdef ", false},
        {"a@b.c ", false},
    };
    for (const DrawTarget& t : {Output(true), Output(false), Designer()}) {
        SCOPED_TRACE(t.pdf);
        RecordingCanvas canvas;
        DrawTextWords(t, canvas, 0, 0, text);
        const auto texts = canvas.Of(Op::Text);
        ASSERT_EQ(texts.size(), navy.size());
        for (const auto& c : texts) {
            SCOPED_TRACE(c.text);
            const bool link = t.pdf && !t.designMode && navy.at(c.text);
            EXPECT_EQ(c.font.color, link ? 0x800000 : kBlack);
        }
        // The navy of a link must not stay in the canvas font for what is drawn next.
        EXPECT_EQ(canvas.font.color, kBlack);
    }
    // The two addresses differ in their last part: three letters after the dot pass and four do
    // not.
    EXPECT_TRUE(IsLinkWord(Output(true), "ab@cd.com"));
    EXPECT_FALSE(IsLinkWord(Output(true), "ab@cd.info"));
}

TEST(DrawTextWords, EverySpaceEndsAWord) {
    RecordingCanvas canvas;
    canvas.font.height = -10;  // 5 a glyph
    // DrawTextWords drops the trailing mark itself, without DrawObject before it. "ab " is 15
    // wide, so the lone space lands at 10 + 15 = 25 and "c" at 30.
    DrawTextWords(Output(), canvas, 10, 20, "ab  c\x02");
    const auto texts = canvas.Of(Op::Text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "ab ");
    EXPECT_EQ(texts[1].text, " ");
    EXPECT_EQ(texts[1].args, std::vector<int>({25, 20}));
    EXPECT_EQ(texts[2].text, "c");
    EXPECT_EQ(texts[2].args, std::vector<int>({30, 20}));
}

TEST(DrawPicture, StretchedIntoItsScaledBox) {
    FakePictures loader;
    loader.pictures["/p/logo.JPG"] = MakePicture(120, 80);
    loader.pictures["/p/logo.bmp"] = MakePicture(30, 20);
    DrawTarget t = Designer();
    t.pictures = &loader;

    RecordingCanvas canvas;
    TPaintObj jpg;
    jpg.ObjType = kPictureObject;
    jpg.X1 = 5;
    jpg.Y1 = 7;
    jpg.Text = "/p/logo.JPG";
    jpg.ScalePercent = 50;
    DrawObject(t, canvas, jpg, true);  // measured: natural size, and 100 % for a JPEG
    EXPECT_EQ(jpg.NativeWidth, 120);
    EXPECT_EQ(jpg.ScalePercent, 100);
    TPaintObj bmp = jpg;
    bmp.Text = "/p/logo.bmp";
    bmp.ScalePercent = 25;
    DrawObject(t, canvas, bmp, true);
    EXPECT_EQ(bmp.NativeWidth, 30);
    EXPECT_EQ(bmp.ScalePercent, 25);
    bmp.ScalePercent = 150;
    // Without measuring, the 30 x 20 stored by the draw before is scaled: 150 % gives 45 x 30, so
    // the box ends at 50 and 37.
    DrawObject(t, canvas, bmp, false);
    const auto pics = canvas.Of(Op::Picture);
    ASSERT_EQ(pics.size(), 3u);
    EXPECT_EQ(pics[0].args, std::vector<int>({5, 7, 125, 87}));
    EXPECT_EQ(pics[1].args, std::vector<int>({5, 7, 13, 12}));  // 7.5 -> 8, 5
    EXPECT_EQ(pics[2].args, std::vector<int>({5, 7, 50, 37}));
    EXPECT_EQ(pics[2].picture, loader.pictures["/p/logo.bmp"]);
    EXPECT_EQ(bmp.X2, 50);
    EXPECT_EQ(bmp.Y2, 37);
}

// A vector picture that draws one rectangle over its box, and notes where it was played.
class BoxPicture : public VectorPicture {
  public:
    double WidthMm() const override { return 40; }
    double HeightMm() const override { return 12.5; }
    void Play(Canvas& canvas, const Rect& target) const override {
        played.push_back(target);
        canvas.Rectangle(target.left, target.top, target.right, target.bottom);
    }
    const std::vector<std::string>& Skipped() const override { return skipped; }
    mutable std::vector<Rect> played;
    std::vector<std::string> skipped;
};

TEST(DrawPicture, AMetafileIsPlayedAtItsSizeInMillimetres) {
    FakePictures loader;
    auto box = std::make_shared<BoxPicture>();
    auto emf = std::make_shared<Picture>();
    emf->width = 151;  // pixels of a screen, which a metafile's size does not go by
    emf->height = 47;
    emf->vector = box;
    loader.pictures["/p/logo.emf"] = emf;
    RecordingCanvas canvas;
    TPaintObj o;
    o.ObjType = kPictureObject;
    o.X1 = 5;
    o.Y1 = 7;
    o.Text = "/p/logo.emf";
    // One object serves both targets, so the second measuring has to overwrite the native width
    // the first one left, 120 by 945.
    o.ScalePercent = 100;
    for (const DrawTarget& target : {Designer(), Output()}) {
        DrawTarget t = target;
        t.pictures = &loader;
        DrawObject(t, canvas, o, true);
        EXPECT_EQ(o.NativeWidth, Round(40 * t.unitsPerMm));
        EXPECT_EQ(o.NativeHeight, Round(12.5 * t.unitsPerMm));
        EXPECT_EQ(o.ScalePercent, 100);
    }
    EXPECT_EQ(o.NativeWidth, 945);  // at 600 dots an inch
    o.ScalePercent = 50;
    DrawObject(Output(), canvas, o, false);  // no loader: nothing
    DrawTarget t = Output();
    t.pictures = &loader;
    DrawObject(t, canvas, o, false);
    ASSERT_EQ(box->played.size(), 3u);
    EXPECT_EQ(box->played[0], (Rect{5, 7, 5 + 120, 7 + 38}));  // 37.5 -> 38
    // Half of the stored 945 x 295 is 472.5 x 147.5. The expected 472 and 148 are what rounding a
    // half to the even neighbour gives.
    EXPECT_EQ(box->played[2], (Rect{5, 7, 5 + 472, 7 + 148}));
    EXPECT_TRUE(canvas.Of(Op::Picture).empty());
    EXPECT_EQ(canvas.Of(Op::Rectangle).size(), 3u);
}

TEST(DrawPicture, TheLargestStoredSizeAndScaleStayWithinTheUnitLimit) {
    FakePictures loader;
    loader.pictures["/p/a.bmp"] = MakePicture(10, 10);
    DrawTarget t = Output();
    t.pictures = &loader;
    TPaintObj o;
    o.ObjType = kPictureObject;
    o.Text = "/p/a.bmp";
    o.X1 = 5;
    o.Y1 = -7;
    o.NativeWidth = o.NativeHeight = 65535;
    o.ScalePercent = 65535;  // 65535 x 65535 does not fit an int
    RecordingCanvas canvas;
    DrawObject(t, canvas, o, false);
    // The product is about 4.29 billion, above the int maximum of 2.15 billion. The edges must
    // equal the limit although X1 is 5 and Y1 is -7, so the limit applies to the edge and not to
    // the size alone.
    EXPECT_EQ(o.X2, kUnitLimit);
    EXPECT_EQ(o.Y2, kUnitLimit);
}

TEST(DrawPicture, ClassicMeasurePassScalesOnePixelPerPrinterDot) {
    FakePictures loader;
    loader.pictures["/p/a.bmp"] = MakePicture(10, 10);
    DrawTarget t = Designer();
    t.edition = Edition::Classic;
    t.pictures = &loader;
    t.surfaceWidth = 630;
    // 630 surface pixels for 4960 printer dots make 0.127 pixels a dot, which is the 12.7 % that
    // rounds to 13.
    t.printerPageWidth = 4960;
    TPaintObj o;
    o.ObjType = kPictureObject;
    o.Text = "/p/a.bmp";
    RecordingCanvas canvas;
    DrawObject(t, canvas, o, true);
    EXPECT_EQ(o.ScalePercent, 13);  // 12.7
}

TEST(DrawPicture, UndecodablePictureIsSkipped) {
    FakePictures loader;
    DrawTarget t = Output();
    t.pictures = &loader;
    TPaintObj o;
    o.ObjType = kPictureObject;
    o.Text = "/p/broken.jpg";
    o.ScalePercent = 100;
    o.NativeWidth = 40;
    o.NativeHeight = 30;
    RecordingCanvas canvas;
    DrawObject(t, canvas, o, false);
    EXPECT_TRUE(canvas.calls.empty());
    EXPECT_EQ(loader.asked, std::vector<std::string>{"/p/broken.jpg"});
    EXPECT_EQ(o.X2, 40);
}

}  // namespace
}  // namespace tisk::test
