/*
 * Passes single segments to RenderSegment on a recording canvas and checks what each escape code
 * leaves behind: new columns and grid, brush and font, render state, or drawing calls. One context
 * lives through a test, so a segment sees the state left by those rendered before it, and some
 * tests clear the recorded calls in between. The tests run once per edition. Codes that only the
 * full edition knows must take effect there and leave no trace in the classic one.
 */
#include "job/render_segment.h"

#include <gtest/gtest.h>

#include <string>

#include "core/numbers.h"
#include "edition_name.h"
#include "job/job_error.h"
#include "render_setup.h"

namespace tisk {
namespace {

const std::string E = "\x1b";

using test::Segment;

// An A4 page of 2400 by 3400 units: 96 columns of 25 units, lines of 50.
class Dispatch : public ::testing::TestWithParam<Edition> {
  protected:
    Dispatch() : h(GetParam()) {
        h.Grid({.PageWidth = 2400,
                .PageHeight = 3400,
                .CellWidth = 25,
                .LineHeight = 50,
                .HalfCell = 13,
                .HalfLine = 24,
                .DoubleGap = 6,
                .FitMargin = 3,
                .TextNudge = 2,
                .RulePen = 2,
                .DotsPerMmX = 2400.0 / 210,
                .DotsPerMmY = 3400.0 / 297})
            .PageMm(210, 297);
        h.ctx.job.CharsPerLine = 96;
        h.ctx.job.LinesPerPage = 66;
        h.ctx.job.RuleWidth = 3;
        h.ctx.job.TextWidth = 80;
    }
    void Render(const TiskData& s, const TiskData* next = nullptr) {
        RenderSegment(h.ctx, s, next);
    }
    bool Full() const { return GetParam() == Edition::Full; }

    test::RenderSetup h;
};

TEST_P(Dispatch, ColumnsPerLineChangeTheGrid) {
    Render(Segment(E + "W080"));
    EXPECT_EQ(h.ctx.job.CharsPerLine, 80);
    EXPECT_EQ(h.ctx.metrics.CellWidth, 30);  // 2400 / 80
}

TEST_P(Dispatch, ColumnsPerLineOfZeroOrNoNumberAreIgnored) {
    // Zero, letters, a missing field and a negative number must all leave the old grid in place:
    // the cell width is the page width divided by the columns, which zero columns cannot give.
    for (const char* field : {"000", "ab ", "", "-05"}) {
        SCOPED_TRACE(field);
        Render(Segment(E + "W" + field));
        EXPECT_EQ(h.ctx.job.CharsPerLine, 96);
        EXPECT_EQ(h.ctx.metrics.CellWidth, 25);
    }
}

TEST_P(Dispatch, ShadingOfZeroColumnsSetsTheBrushWhite) {
    // The brush starts grey, so the white found below can only have come from the segment.
    h.canvas.brush = Brush{Hex(0xE5E5E5), BrushStyle::Solid};
    Render(Segment(E + "I000"));
    EXPECT_EQ(h.canvas.brush.color, kWhite);
    EXPECT_TRUE(h.canvas.calls.empty());
}

TEST_P(Dispatch, EscapeSegmentsBecomeThePreviousSegment) {
    const TiskData s = Segment(E + "B1", 12, 3);
    Render(s);
    ASSERT_TRUE(h.ctx.state.PrevSegment.has_value());
    EXPECT_EQ(h.ctx.state.PrevSegment->Text, s.Text);
    EXPECT_EQ(h.ctx.state.PrevSegment->Column, 12);
    // An unknown code draws nothing but still counts.
    Render(Segment(E + "Zq", 4));
    EXPECT_EQ(h.ctx.state.PrevSegment->Text, E + "Zq");
    EXPECT_TRUE(h.canvas.calls.empty());
}

TEST_P(Dispatch, BlankSegmentsDoNothing) {
    Render(Segment(E + "B1"));
    // Neither an empty text nor a lone blank may take the place of the escape segment rendered
    // before them.
    for (const char* text : {"", " "}) Render(Segment(text, 5));
    EXPECT_EQ(h.ctx.state.PrevSegment->Text, E + "B1");
    EXPECT_TRUE(h.canvas.calls.empty());
}

TEST_P(Dispatch, TextGoesToTheTextPath) {
    Render(Segment("Hello", 2, 1));
    EXPECT_NE(h.canvas.AllText().find('H'), std::string::npos);
    ASSERT_TRUE(h.ctx.state.PrevSegment.has_value());
    EXPECT_EQ(h.ctx.state.PrevSegment->Text, "Hello");
}

TEST_P(Dispatch, LabelledBoxNumbersAreStrict) {
    const std::string caption = "Dodavatel" + std::string(21, ' ');
    const TiskData good = Segment(E + "f" + "001002040010" + "1" + caption);
    // One letter among the twelve digits is enough to fail the box, and so is a field string that
    // stops after three of them.
    const TiskData bad = Segment(E + "f" + "0010a2040010" + "1" + caption);
    const TiskData cut = Segment(E + "f" + "001");
    if (Full()) {
        EXPECT_NO_THROW(Render(good));
        EXPECT_FALSE(h.canvas.Of(RecordingCanvas::Op::RoundRect).empty());
        EXPECT_THROW(Render(bad), JobError);
        EXPECT_THROW(Render(cut), JobError);
    } else {
        // The classic edition has no labelled box: nothing to read, nothing to fail.
        EXPECT_NO_THROW(Render(bad));
        EXPECT_NO_THROW(Render(good));
        EXPECT_TRUE(h.canvas.calls.empty());
    }
}

TEST_P(Dispatch, ShiftOriginReadsTrimmedFields) {
    Render(Segment(E + "R" + "10 " + "5  "));
    const auto origin = h.canvas.Of(RecordingCanvas::Op::Origin);
    ASSERT_EQ(origin.size(), 1u);
    // The fields are millimetres and the origin moves against the shift: 10 across gives
    // Round(-114.29) = -114 units, 5 down gives Round(-57.24) = -57. Subtracting a negative origin
    // moves later drawing right and down.
    EXPECT_EQ(origin[0].args,
              (std::vector<int>{Round(-10 * 2400.0 / 210), Round(-5 * 3400.0 / 297)}));
}

TEST_P(Dispatch, FontSequencesReachTheRenderState) {
    Render(Segment(E + "C1"));
    EXPECT_TRUE(h.ctx.state.CondensedOn);
    Render(Segment(E + "k07"));
    EXPECT_EQ(h.ctx.state.FixedPitchMm, 7);
    // A field that is no number resets the pitch to 0 here, where the labelled box would throw.
    // The 7 set just before shows that the value was really changed.
    Render(Segment(E + "kx7"));
    EXPECT_EQ(h.ctx.state.FixedPitchMm, 0);
    // The byte after F is the size itself, 0x0A for 10, and the name follows padded with blanks to
    // 45 characters, which must be gone from the stored name.
    Render(Segment(E + "F\x0A" + "Courier New" + std::string(34, ' ')));
    EXPECT_EQ(h.ctx.state.CustomFontName, "Courier New");
    EXPECT_EQ(h.ctx.state.CustomFontSize, 10);
    Render(Segment(E + "14"));
    EXPECT_EQ(h.canvas.font.Size(), 14);
}

TEST_P(Dispatch, UnderlineStartsAtTheSegmentColumn) {
    Render(Segment(E + "U1", 17, 2));
    EXPECT_EQ(h.ctx.state.UnderlineStartColumn, 17);
}

TEST_P(Dispatch, BoldStyleAndLinksExistOnlyInTheFullEdition) {
    // Starting from italic shows that the full edition replaces the style with bold alone instead
    // of adding to it, and that the classic one leaves it as it was.
    h.canvas.font.style = kItalic;
    Render(Segment(E + "t1"));
    EXPECT_EQ(h.canvas.font.style, Full() ? kBold : kItalic);

    h.ctx.pdf = true;
    h.ctx.state.LastDefinitionRect = Rect{0, 100, 2400, 500};
    // The address field is 158 characters wide. All blanks count as no address, and the 17
    // characters of the address below are padded with 141 blanks to the same width.
    Render(Segment(E + "w" + std::string(158, ' ')));  // empty link
    EXPECT_TRUE(h.canvas.Of(RecordingCanvas::Op::Link).empty());
    Render(Segment(E + "w" + "http://example.cz" + std::string(141, ' ')));
    const auto links = h.canvas.Of(RecordingCanvas::Op::Link);
    ASSERT_EQ(links.size(), Full() ? 1u : 0u);
    if (Full()) {
        EXPECT_EQ(links[0].text, "http://example.cz");
    }
}

TEST_P(Dispatch, LinksAreForPdfOutputOnly) {
    h.ctx.pdf = false;
    Render(Segment(E + "w" + "http://example.cz" + std::string(141, ' ')));
    EXPECT_TRUE(h.canvas.Of(RecordingCanvas::Op::Link).empty());
}

TEST_P(Dispatch, RulesSpanTheirColumnsOnTheLineMiddle) {
    Render(Segment(E + "\x13\x0A", 4, 2));
    bool found = false;
    // The rule runs from 4 * 25 = 100 for ten columns (0x0A) to 14 * 25 = 350, at height 2 * 50 +
    // 24 = 124. It is searched for among all the lines, so other strokes drawn with it do not
    // matter.
    for (const auto& c : h.canvas.Of(RecordingCanvas::Op::Line))
        found |= c.args == std::vector<int>{100, 2 * 50 + 24, 350, 2 * 50 + 24};
    EXPECT_TRUE(found);
}

TEST_P(Dispatch, SymbolsAreDrawnWhereTheEditionKnowsThem) {
    Render(Segment(E + "E\x02\x03"
                       "5901234123457",
                   2, 1));
    EXPECT_FALSE(h.canvas.calls.empty());
    // Without this the calls of the first symbol would still be there, and the second would seem
    // drawn in the classic edition too.
    h.canvas.calls.clear();
    Render(Segment(E + "D\x05\x0A\x02"
                       "AAB123",
                   2, 1));
    EXPECT_EQ(h.canvas.calls.empty(), !Full());
}

INSTANTIATE_TEST_SUITE_P(Editions, Dispatch, ::testing::Values(Edition::Full, Edition::Classic),
                         EditionName);

}  // namespace
}  // namespace tisk
