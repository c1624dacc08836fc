/*
 * Exercises DefinitionEditor on small definitions built in memory, together with the free
 * functions around it: hit testing, the size field, the entry of centimetres and the texts shown
 * to the user. The editor works on a GraphicDefinition owned by the test; its current is a
 * position counted from 1, with 0 for none, and edits to an object act on the one it points to.
 * Edits such as stacking or recolouring return true and set Modified when they change something,
 * so tests check the two together. Texts are measured on a RecordingCanvas.
 */
#include "definitions/edit_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "canvas/recording_canvas.h"

namespace tisk::test {
namespace {

TPaintObj Object(std::uint8_t type, int x1, int y1, int x2, int y2, int pen = 1) {
    TPaintObj o;
    o.ObjType = type;
    o.X1 = x1;
    o.Y1 = y1;
    o.X2 = x2;
    o.Y2 = y2;
    o.PenWidth = static_cast<std::uint16_t>(pen);
    return o;
}

TPaintObj Text(const std::string& text, int x1, int x2, int size = 10) {
    TPaintObj o = Object(kTextObject, x1, 5, x2, 20);
    o.Text = text;
    o.FontName = "Arial";
    o.FontSize = size;
    o.Charset = 238;
    return o;
}

// A definition of three objects at the designer's scale, each one tagged by its X1.
struct Fixture {
    GraphicDefinition definition;
    DefinitionEditor editor;

    // The rectangles start at 10, 20 and 30 and share the right edge 100 and the bottom 50, so
    // they overlap and a later one lies within the earlier ones. Nothing is current at first.
    explicit Fixture(std::size_t count = 3, DefinitionKind kind = DefinitionKind::Header,
                     Edition edition = Edition::Full)
        : editor(definition, edition) {
        definition.kind = kind;
        definition.UnitsPerMm = 4;
        for (std::size_t i = 0; i < count; ++i)
            definition.objects.push_back(std::make_unique<TPaintObj>(
                Object(kRectangleObject, 10 * static_cast<int>(i + 1), 0, 100, 50)));
    }
    // The tags of the objects in list order.
    std::vector<int> Order() const {
        std::vector<int> tags;
        for (const auto& o : definition.objects) tags.push_back(o->X1);
        return tags;
    }
};

TEST(HitTest, BoxesInAnyCornerOrderWithTheirMargins) {
    struct Row {
        const char* name;
        TPaintObj obj;
        int x, y;
        bool hit;
    };
    // A right-to-left line of width 3 (margin 2), a rectangle drawn from its bottom-right
    // corner (margin 1), a wide pen (margin 1 + 4 / 2), a picture and a text (margin 1 always).
    const TPaintObj line = Object(kLineObject, 50, 20, 10, 40, 3);
    // The margin is 1 + width / 2 in whole numbers: 1 + 0 for width 1, 1 + 1 for 3 and 1 + 2 for
    // 4. Picture and text get width 9 below, which would make 5 if it counted.
    const TPaintObj rect = Object(kRectangleObject, 80, 60, 20, 30, 1);
    const TPaintObj wide = Object(kEllipseObject, 0, 0, 10, 10, 4);
    TPaintObj picture = Object(kPictureObject, 0, 0, 10, 10, 9);
    TPaintObj text = Object(kTextObject, 0, 0, 10, 10, 9);
    // The edges belong to the hit area. The line's box, 10 to 50 by 20 to 40, grows by 2 to 8 to
    // 52 by 18 to 42, so x 8 hits and 7 does not.
    const Row rows[] = {
        {"line inside its box, far from the stroke", line, 12, 38, true},
        {"line at the left margin", line, 8, 30, true},
        {"line beyond the left margin", line, 7, 30, false},
        {"line at the bottom-right margin corner", line, 52, 42, true},
        {"line beyond the bottom margin", line, 30, 43, false},
        {"rectangle inside", rect, 50, 45, true},
        {"rectangle at the top margin", rect, 50, 29, true},
        {"rectangle beyond the top margin", rect, 50, 28, false},
        {"rectangle at the right margin", rect, 81, 45, true},
        {"rectangle beyond the right margin", rect, 82, 45, false},
        {"wide pen at its margin", wide, -3, 5, true},
        {"wide pen beyond its margin", wide, -4, 5, false},
        {"picture ignores its pen", picture, 11, 5, true},
        {"picture beyond one unit", picture, 12, 5, false},
        {"text ignores its pen", text, 5, -1, true},
        {"text beyond one unit", text, 5, -2, false},
    };
    for (const Row& r : rows) EXPECT_EQ(HitTest(r.obj, r.x, r.y), r.hit) << r.name;
}

TEST(HitTest, SelectionFrameIsTheNormalisedBoxWidenedByTheMargin) {
    // These are the limits that HitTest keeps for the same line, so the frame shows the area in
    // which the object can be picked.
    EXPECT_EQ(SelectionFrame(Object(kLineObject, 50, 20, 10, 40, 3)), (Rect{8, 18, 52, 42}));
    EXPECT_EQ(SelectionFrame(Object(kTextObject, 5, 6, 30, 16, 7)), (Rect{4, 5, 31, 17}));
}

TEST(Editor, OverlappingObjectsSelectTheTopOne) {
    Fixture f;
    // The point lies in all three rectangles and the last in the list wins. At x 15 the second is
    // out of reach, as it starts at 20 and its margin is 1.
    EXPECT_EQ(f.editor.ObjectAt(60, 25), 3u);
    EXPECT_EQ(f.editor.ObjectAt(15, 25), 1u);  // only the first reaches that far left
    EXPECT_EQ(f.editor.ObjectAt(200, 25), 0u);
}

TEST(Editor, DeletingMovesTheSelectionAsTheDesignerDoes) {
    struct Row {
        const char* name;
        std::size_t count, current;
        std::size_t currentAfter;
        std::vector<int> orderAfter;
    };
    // The object before the deleted one becomes current, and before the first comes the last:
    // deleting 1 of 3 leaves two objects, and current wraps from 0 to 2. With nothing left it is
    // 0.
    const Row rows[] = {
        {"first of three: the last becomes current", 3, 1, 2, {20, 30}},
        {"second of three: the first becomes current", 3, 2, 1, {10, 30}},
        {"last of three: the second becomes current", 3, 3, 2, {10, 20}},
        {"the only one: none is current", 1, 1, 0, {}},
    };
    for (const Row& r : rows) {
        Fixture f(r.count);
        f.editor.current = r.current;
        EXPECT_TRUE(f.editor.DeleteCurrent()) << r.name;
        EXPECT_EQ(f.editor.current, r.currentAfter) << r.name;
        EXPECT_EQ(f.Order(), r.orderAfter) << r.name;
        EXPECT_TRUE(f.definition.Modified) << r.name;
    }
    Fixture none;
    EXPECT_FALSE(none.editor.DeleteCurrent());
    EXPECT_FALSE(none.definition.Modified);
}

TEST(Editor, StackingStepsStopAtTheEnds) {
    struct Row {
        const char* name;
        std::size_t current;
        bool forward;
        bool changed;
        std::size_t currentAfter;
        std::vector<int> orderAfter;
    };
    // The end of the list is the top. A step swaps two neighbours and current goes with the moved
    // object: forward from 2, object 20 changes places with 30 and current becomes 3, still
    // pointing to 20.
    const Row rows[] = {
        {"top forward does nothing", 3, true, false, 3, {10, 20, 30}},
        {"bottom back does nothing", 1, false, false, 1, {10, 20, 30}},
        {"none current does nothing", 0, true, false, 0, {10, 20, 30}},
        {"middle forward", 2, true, true, 3, {10, 30, 20}},
        {"middle back", 2, false, true, 1, {20, 10, 30}},
        {"bottom forward", 1, true, true, 2, {20, 10, 30}},
    };
    for (const Row& r : rows) {
        Fixture f;
        f.editor.current = r.current;
        // Asked before the move, since the move changes the answer: an object stepped from 2 to 3
        // can go no further forward.
        EXPECT_EQ(r.forward ? f.editor.CanMoveForward() : f.editor.CanMoveBackward(), r.changed)
            << r.name;
        EXPECT_EQ(r.forward ? f.editor.MoveForward() : f.editor.MoveBackward(), r.changed)
            << r.name;
        EXPECT_EQ(f.editor.current, r.currentAfter) << r.name;
        EXPECT_EQ(f.Order(), r.orderAfter) << r.name;
        EXPECT_EQ(f.definition.Modified, r.changed) << r.name;
    }
}

TEST(Editor, ClearAllEmptiesTheList) {
    Fixture f;
    // The position must fall back to 0 together with the list; left at 2 it would point past the
    // end of an empty one.
    f.editor.current = 2;
    EXPECT_TRUE(f.editor.ClearAll());
    EXPECT_EQ(f.editor.Count(), 0u);
    EXPECT_EQ(f.editor.current, 0u);
    EXPECT_EQ(f.editor.Current(), nullptr);
}

TEST(Editor, TheShownObjectPositionWrapsAtTheEnds) {
    struct Row {
        const char* name;
        long long shown;
        std::size_t current;
    };
    const Row rows[] = {
        {"below the first wraps to the last", 0, 3},
        {"above the last wraps to the first", 4, 1},
        {"inside is taken as it is", 2, 2},
    };
    for (const Row& r : rows) {
        Fixture f;
        EXPECT_EQ(f.editor.SelectShown(r.shown), r.current) << r.name;
    }
}

TEST(Editor, MovingClampsCoordinatesInsteadOfOverflowing) {
    Fixture f(1);
    f.editor.current = 1;
    EXPECT_TRUE(f.editor.MoveCurrentBy(-1, 2));
    EXPECT_EQ(f.Order(), std::vector<int>{9});
    EXPECT_EQ(f.definition.objects[0]->Y2, 52);
    // 99 + 2000000000 still fits an int, but another such move would not; holding the edge at
    // kUnitLimit keeps later sums in range.
    EXPECT_TRUE(f.editor.MoveCurrentBy(2'000'000'000, 0));
    EXPECT_EQ(f.definition.objects[0]->X2, kUnitLimit);
}

TEST(Editor, ColourChangesSkipPicturesAndEqualColours) {
    Fixture f(1);
    f.editor.current = 1;
    f.definition.objects[0]->Colour = 0xFFFFFF;
    EXPECT_FALSE(f.editor.SetColour(0xFFFFFF));
    EXPECT_FALSE(f.definition.Modified);
    EXPECT_TRUE(f.editor.SetColour(0x0000FF));
    EXPECT_TRUE(f.editor.RemoveColour());
    EXPECT_EQ(f.definition.objects[0]->Colour, kNoColor);
    EXPECT_FALSE(f.editor.RemoveColour());
    // The object has no colour at this point, so green would be a change; the refusal comes from
    // the picture type alone.
    f.definition.objects[0]->ObjType = kPictureObject;
    EXPECT_FALSE(f.editor.SetColour(0x00FF00));
}

TEST(SizeField, ValuesAreLimitedToTheRangeOfTheObject) {
    struct Row {
        const char* name;
        std::uint8_t type;
        std::string typed;
        int value;
    };
    // A value out of range is moved to the nearest limit, not refused: 5 to 500 percent for a
    // picture, 1 to 20 for a line or outline, 4 to 60 points for a text.
    const Row rows[] = {
        {"picture 700 % gives 500", kPictureObject, "700", 500},
        {"picture 2 % gives 5", kPictureObject, "2", 5},
        {"picture empty counts as 0, gives 5", kPictureObject, "", 5},
        {"line width 0 gives 1", kLineObject, "0", 1},
        {"ellipse outline 25 gives 20", kEllipseObject, "25", 20},
        {"rectangle outline 7", kRectangleObject, " 7 ", 7},
        {"text 61 points gives 60", kTextObject, "61", 60},
        {"text 3 points gives 4", kTextObject, "3", 4},
        {"text negative gives 4", kTextObject, "-8", 4},
    };
    for (const Row& r : rows) {
        Fixture f(0);
        TPaintObj obj = r.type == kTextObject ? Text("abc", 10, 40) : Object(r.type, 0, 0, 9, 9);
        obj.ScalePercent = 100;
        // Append also makes the new object current, which ApplySizeField and Current below depend
        // on.
        f.editor.Append(std::make_unique<TPaintObj>(obj));
        const std::optional<long long> typed = ParseSizeField(r.typed);
        ASSERT_TRUE(typed) << r.name;
        RecordingCanvas measure;
        f.editor.ApplySizeField(*typed, measure);
        EXPECT_EQ(SizeFieldValue(*f.editor.Current()), r.value) << r.name;
    }
    // What is not a whole number gives no value at all, unlike the empty field; 12a is refused
    // rather than read as 12.
    for (const char* bad : {"abc", "1,5", "12a"}) EXPECT_FALSE(ParseSizeField(bad)) << bad;
}

TEST(SizeField, RulesAndLabelsByObjectAndEdition) {
    const auto picture = Object(kPictureObject, 0, 0, 1, 1);
    const auto full = SizeFieldOf(picture, Edition::Full);
    const auto classic = SizeFieldOf(picture, Edition::Classic);
    ASSERT_TRUE(full && classic);
    EXPECT_EQ(full->label, "Velikost v %");
    EXPECT_EQ(classic->label, "Velikost ");
    EXPECT_FALSE(classic->placeLabel);
    EXPECT_EQ(full->step, 5);
    EXPECT_EQ(SizeFieldOf(Object(kRoundRectObject, 0, 0, 1, 1), Edition::Full)->label,
              "Tlou\x9A\x9Dka");
    // A type without a size field gives an empty optional, so a caller must test the result before
    // reading a label or step.
    EXPECT_FALSE(SizeFieldOf(Object(9, 0, 0, 1, 1), Edition::Full));
}

TEST(SizeField, ARightAlignedTextKeepsItsRightEdgeWhenItsSizeChanges) {
    Fixture f(0);
    f.editor.Append(
        std::make_unique<TPaintObj>(Text(TextWithMark("abcd", TextAlignment::Right), 100, 160)));
    RecordingCanvas measure;  // a glyph is half the font height wide
    EXPECT_TRUE(f.editor.ApplySizeField(20, measure));
    // 20 points at 96 dpi are 27 units high, a glyph 13 wide: four glyphs are 52.
    EXPECT_EQ(f.editor.Current()->X2, 160);
    // The right edge stays and the left one gives way: 108 here, where it was 100. The alignment
    // mark is stored with the text but adds no width.
    EXPECT_EQ(f.editor.Current()->X1, 160 - 52);
}

TEST(TextEdit, EmptyTextsDeleteAndRightAlignedTextsGrowToTheLeft) {
    Font font;
    font.name = "Tahoma";
    font.SetSize(10);  // 13 units high, glyphs 6 wide
    font.style = kBold;
    font.charset = 238;
    RecordingCanvas measure;
    struct Row {
        const char* name;
        std::string before, after;
        bool kept;
        int x1;
    };
    const Row rows[] = {
        {"right-aligned edited longer keeps its right edge",
         TextWithMark("ab", TextAlignment::Right), TextWithMark("abcdef", TextAlignment::Right),
         true, 200 - 36},
        {"left-aligned keeps its left edge", "ab", "abcdef", true, 150},
        {"edited to empty is deleted", "ab", "", false, 0},
        {"edited to a bare mark is deleted", "ab", TextWithMark("", TextAlignment::Right), false,
         0},
    };
    for (const Row& r : rows) {
        // The rectangle placed first must survive a deletion: a Count of 1 afterwards shows that
        // one object went and not both.
        Fixture f(1);
        f.editor.Append(std::make_unique<TPaintObj>(Text(r.before, 150, 200)));
        f.editor.Current()->Colour = 0x123456;
        // The result tells whether the text still exists, not whether it changed, so Modified is
        // true even in the deleting rows, where the result is false.
        EXPECT_EQ(f.editor.ApplyTextEdit(r.after, font, measure), r.kept) << r.name;
        EXPECT_TRUE(f.definition.Modified) << r.name;
        if (!r.kept) {
            EXPECT_EQ(f.editor.Count(), 1u) << r.name;
            continue;
        }
        const TPaintObj& o = *f.editor.Current();
        // Six glyphs of 6 are 36 wide, so the right-aligned text starts at 200 - 36 = 164, while
        // the left-aligned one stays at 150.
        EXPECT_EQ(o.X1, r.x1) << r.name;
        EXPECT_EQ(o.Text, r.after) << r.name;
        EXPECT_EQ(o.FontName, "Tahoma") << r.name;
        EXPECT_EQ(o.FontSize, 10) << r.name;
        EXPECT_EQ(o.FontStyle, kBold) << r.name;
        EXPECT_EQ(o.Charset, 238) << r.name;
        EXPECT_EQ(o.Colour, 0x123456) << r.name;
    }
}

TEST(TextEdit, TheMarkCountsAgainstTheTwoHundredCharacters) {
    const std::string full(200, 'a');
    EXPECT_EQ(TextWithMark(full, TextAlignment::Left), full);
    const std::string right = TextWithMark(full, TextAlignment::Right);
    // The result is 199 letters and the mark. The mark has to survive the cut to 200, or a
    // full-length text would lose its alignment.
    EXPECT_EQ(right.size(), 200u);
    EXPECT_EQ(AlignmentOf(right), TextAlignment::Right);
    EXPECT_EQ(AlignmentOf(TextWithMark("x", TextAlignment::Centre)), TextAlignment::Centre);
}

TEST(Centimetres, EntriesOfTheSizeDialog) {
    struct Row {
        const char* name;
        const char* typed;
        std::optional<double> cm;
    };
    // A readable negative number becomes 0, as does an empty entry. What is not a plain decimal
    // number gives no value, 1e2 included, although strtod would accept it.
    const Row rows[] = {
        {"decimal comma", "12,5", 12.5},   {"decimal point", "12.5", 12.5},
        {"blanks around", " 2 ", 2.0},     {"empty is 0", "", 0.0},
        {"negative is 0", "-3", 0.0},      {"leading separator", ",5", 0.5},
        {"letters", "abc", std::nullopt},  {"two separators", "1,2,3", std::nullopt},
        {"exponent", "1e2", std::nullopt}, {"sign alone", "-", std::nullopt},
    };
    for (const Row& r : rows) EXPECT_EQ(ParseCentimetres(r.typed), r.cm) << r.name;
}

TEST(Centimetres, HeightsAreLimitedByKindAndEdition) {
    struct Row {
        const char* name;
        DefinitionKind kind;
        Edition edition;
        const char* height;
        const char* width;
        double heightCm, widthCm;
    };
    // In the full edition a header is held to 10 cm and a banner to 6; in the classic one the
    // header and the graphic element are held to 12. The width of 45 passes unchanged.
    const Row rows[] = {
        {"header 12.5 with a comma gives 10", DefinitionKind::Header, Edition::Full, "12,5", "0",
         10, 0},
        {"header 12.5 with a point gives 10", DefinitionKind::Header, Edition::Full, "12.5", "0",
         10, 0},
        {"banner 7 gives 6", DefinitionKind::Banner, Edition::Full, "7", "0", 6, 0},
        {"negative gives 0", DefinitionKind::Footer, Edition::Full, "-1", "0", 0, 0},
        {"classic header 12.5 gives 12", DefinitionKind::Header, Edition::Classic, "12,5", "0", 12,
         0},
        {"classic graphic element 20 gives 12", DefinitionKind::GraphicElement, Edition::Classic,
         "20", "3", 12, 3},
        {"the width is not limited", DefinitionKind::GraphicElement, Edition::Full, "4", "45", 4,
         45},
    };
    for (const Row& r : rows) {
        Fixture f(0, r.kind, r.edition);
        // No row expects a height of 1, so each call is a real change and must return true.
        f.definition.DefinitionHeight = 1;
        EXPECT_TRUE(
            f.editor.SetDefinitionSize(*ParseCentimetres(r.height), *ParseCentimetres(r.width)))
            << r.name;
        EXPECT_EQ(f.definition.DefinitionHeight, r.heightCm) << r.name;
        EXPECT_EQ(f.definition.DefinitionWidth, r.widthCm) << r.name;
        EXPECT_TRUE(f.definition.Modified) << r.name;
    }
    Fixture same(0);
    same.definition.DefinitionHeight = 2;
    // The size equals the one already there, the width being still 0, so the call changes nothing
    // and does not set Modified.
    EXPECT_FALSE(same.editor.SetDefinitionSize(2, 0));
    EXPECT_FALSE(same.definition.Modified);
}

TEST(Texts, NumbersWithOneDecimal) {
    // -0.04 rounds to zero and must not show as -0.0. Whole numbers keep their decimal, and 7.96
    // carries over to 8.0.
    const std::pair<double, const char*> rows[] = {{2, "2.0"},    {12.5, "12.5"}, {-3, "-3.0"},
                                                   {0.04, "0.0"}, {-0.04, "0.0"}, {7.96, "8.0"}};
    for (auto [value, text] : rows) EXPECT_EQ(FormatOneDecimal(value), text) << value;
}

TEST(Texts, CaptionsQuestionsAndSizesByKind) {
    EXPECT_EQ(DesignerCaption(DefinitionKind::Header, "Firma", Edition::Full),
              "Hlavi\xE8ka str\xE1nky  [Firma]");
    EXPECT_EQ(DesignerCaption(DefinitionKind::Footer, "Firma", Edition::Classic),
              "Pati\xE8ka str\xE1nky [Firma]");
    EXPECT_EQ(ClearQuestion(DefinitionKind::Banner), "Chcete smazat cel\xFD reklamn\xED banner ?");
    EXPECT_EQ(ClearQuestion(DefinitionKind::Header), "Chcete smazat celou hlavi\xE8ku ?");
    GraphicDefinition d;
    d.kind = DefinitionKind::GraphicElement;
    d.DefinitionWidth = 5;
    d.DefinitionHeight = 3;
    EXPECT_EQ(DefinitionSizeText(d), "Velikost gr.prvku: 5.0x3.0 cm");
    // The width of 5 is still set, but a footer shows its height alone; for the graphic element
    // above both appear.
    d.kind = DefinitionKind::Footer;
    d.DefinitionHeight = 1.8;
    EXPECT_EQ(DefinitionSizeText(d), "V\xFD\x9Aka pati\xE8ky: 1.8 cm");
}

TEST(Texts, StatusOfTheCurrentObject) {
    struct Row {
        const char* name;
        TPaintObj obj;
        Edition edition;
        std::string info;
    };
    TPaintObj picture = Object(kPictureObject, 8, 4, 40, 20);
    picture.Text = "/data/logo.jpg";
    // At 4 units a millimetre the line's 40 shows as 10.0. Its ends are listed as stored, right to
    // left, but width and height carry no sign: 40 / 4 = 10.0 and (20 - 8) / 4 = 3.0. A text's top
    // of 5 is 1.25 mm and shows as 1.2, since a tie goes to the even digit. One literal is split
    // before ek because e would be read as a hex digit.
    const Row rows[] = {
        {"line", Object(kLineObject, 40, 8, 0, 20), Edition::Full,
         "\xC8\xE1ra [10.0:2.0, 0.0:5.0, \x9A\xED\xF8ka: 10.0, v\xFD\x9Aka: 3.0] mm"},
        {"rounded rectangle", Object(kRoundRectObject, 0, 0, 4, 2), Edition::Full,
         "R\xE1me\xE8"
         "ek [0.0:0.0, 1.0:0.5, \x9A\xED\xF8ka: 1.0, v\xFD\x9Aka: 0.5] mm"},
        {"ellipse", Object(kEllipseObject, 0, 0, 4, 2), Edition::Full,
         "Elipsa [0.0:0.0, 1.0:0.5, \x9A\xED\xF8ka: 1.0, v\xFD\x9Aka: 0.5] mm"},
        {"picture", picture, Edition::Full, "Obr\xE1zek /data/logo.jpg  [2.0:1.0] mm"},
        {"right-aligned text", Text(TextWithMark("a", TextAlignment::Right), 4, 8), Edition::Full,
         "Text [1.0:1.2, 2.0:5.0] mm  (zprava)"},
        {"centred text", Text(TextWithMark("a", TextAlignment::Centre), 4, 8), Edition::Full,
         "Text [1.0:1.2, 2.0:5.0] mm  (centrovan\xEC)"},
        {"classic text has no alignment", Text(TextWithMark("a", TextAlignment::Right), 4, 8),
         Edition::Classic, "Text [1.0:1.2, 2.0:5.0] mm"},
    };
    for (const Row& r : rows) {
        Fixture f(0, DefinitionKind::Header, r.edition);
        f.editor.Append(std::make_unique<TPaintObj>(r.obj));
        EXPECT_EQ(f.editor.ObjectInfo(), r.info) << r.name;
        EXPECT_EQ(f.editor.ObjectCountText(), "Objekt\xF9: 1/1") << r.name;
    }
    Fixture f(2);
    EXPECT_EQ(f.editor.ObjectInfo(), "");
    EXPECT_EQ(f.editor.ObjectCountText(), "Objekt\xF9: 0/2");
    // The tie rule again: 3 / 4 = 0.75 goes to the even digit, 0.8, while 10 / 4 = 2.5 needs no
    // rounding.
    EXPECT_EQ(f.editor.PositionText(10, 3), " 2.5 : 0.8 mm");
}

}  // namespace
}  // namespace tisk::test
