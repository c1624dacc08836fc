/*
 * Turns one segment of a page into drawing. RenderSegment sorts the segments: blank ones are left
 * out, text goes to DrawTextSegment, and one that begins with ESC is looked up in the table of
 * sequences and handed to Carry with its fields. Carry switches on the row's Draws value and calls
 * the drawing functions, some through the helpers here that check or convert fields first. All of
 * it works on the RenderContext given, so what one segment sets there is still in force for those
 * after it, and segments must come in page order.
 */
#include "job/render_segment.h"

#include <cstddef>
#include <string>

#include "core/cp1250.h"
#include "job/job_error.h"
#include "render/barcode.h"
#include "render/boxes.h"
#include "render/ean.h"
#include "render/inline_graphics.h"
#include "render/metrics.h"
#include "render/page_frame.h"
#include "render/text.h"
#include "stream/sequences.h"

namespace tisk {

namespace {

using R = FieldRole;

// What a sequence's segment is drawn from: the segment, its fields as its row of the table
// reads them, and the segment after it.
struct Drawn {
    // Apart from the fields, a Drawn only borrows: it is built for a single Carry call and must
    // not outlive the segment and context given to RenderSegment.
    RenderContext& ctx;
    const TiskData& segment;
    const SequenceFields fields;
    const TiskData* next;
};

int Int(long long value) {
    return static_cast<int>(value);
}

// A strict field of ESC "f": one that holds no number, or that the line's end cuts short, ends
// the job.
int StrictNumber(const Drawn& d, FieldRole role) {
    // Asked before the value is read, so that a cut field gets its own message. The message
    // literals are split where a letter such as "e" or "d" follows a \x escape, which would
    // otherwise take it in as another hex digit.
    if (d.fields.CutShort(role))
        throw JobError(
            "R\xC3\xA1me\xC4\x8D"
            "ek ESC f: \xC5\x99\xC3\xA1"
            "dek kon\xC4\x8D\xC3\xAD uprost\xC5\x99"
            "ed jeho \xC4\x8D\xC3\xADsel.");
    // An empty optional means no whole number; zero is a value like any other here. The raw field
    // is converted from CP1250 because the rest of the message is UTF-8.
    const std::optional<long long> value = d.fields.Strict(role);
    if (!value)
        throw JobError(
            "R\xC3\xA1me\xC4\x8D"
            "ek ESC f: \"" +
            Cp1250ToUtf8(d.fields.Raw(role)) + "\" nen\xC3\xAD cel\xC3\xA9 \xC4\x8D\xC3\xADslo.");
    return Int(*value);
}

// ESC "W": a new number of columns; 0 or a non-number would leave no grid and is ignored.
void SetCharsPerLine(const Drawn& d) {
    const long long chars = d.fields.Number(R::Digits);
    if (chars <= 0) return;
    // This changes the job record itself, not just the drawing state, so LinesAhead::Finish has to
    // hand back job and metrics along with the state.
    d.ctx.job.CharsPerLine = static_cast<std::uint16_t>(chars);
    ComputePageMetrics(d.ctx);
}

// Links exist on PDF output only; elsewhere, or with an empty address, the segment leaves no trace
// but PrevSegment.
void DrawLink(const Drawn& d) {
    if (!d.ctx.pdf) return;
    const std::string url = d.fields.Text(R::Link);
    if (!url.empty()) AddLinkArea(d.ctx, url);
}

// All four edges are read before anything is drawn, so a bad field ends the job with no part of
// this box on the page. Separate statements fix the order of the checks, which function arguments
// would leave open: with several bad fields the leftmost in this list is reported.
void DrawBox(const Drawn& d) {
    const int left = StrictNumber(d, R::Left);
    const int top = StrictNumber(d, R::Top);
    const int right = StrictNumber(d, R::Right);
    const int bottom = StrictNumber(d, R::Bottom);
    DrawLabelledBox(d.ctx, left, top, right, bottom, d.fields.Text(R::Caption));
}

// Carries out what the sequence's row asks for.
void Carry(Draws draws, const Drawn& d) {
    RenderContext& ctx = d.ctx;
    const SequenceFields& f = d.fields;
    // Keeps the low eight bits of the number: 300 arrives as 44.
    const auto byte = [&f](FieldRole role) { return static_cast<std::uint8_t>(f.Number(role)); };
    // There is no default case: a Draws value added without a case here draws nothing, though a
    // compiler can warn about it.
    switch (draws) {
        case Draws::Nothing:
            break;
        case Draws::LargeFont:
            SelectPrintFont(ctx, FontVariant::Large, f.On(R::Flag));
            break;
        case Draws::BoldFont:
            SelectPrintFont(ctx, FontVariant::Bold, f.On(R::Flag));
            break;
        case Draws::Condensed:
            SetPrintMode(ctx, PrintMode::Condensed, f.On(R::Flag));
            break;
        case Draws::Mini:
            SetPrintMode(ctx, PrintMode::Mini, f.On(R::Flag));
            break;
        case Draws::Special:
            SetPrintMode(ctx, PrintMode::Special, f.On(R::Flag));
            break;
        case Draws::BoldStyle:
            SetBoldStyle(ctx, f.On(R::Flag));
            break;
        case Draws::Italic:
            SetItalic(ctx, f.On(R::Flag));
            break;
        case Draws::FontSize:
            SetFontSize(ctx, Int(f.Number(R::Digits)));
            break;
        case Draws::CustomFont:
            SetCustomFont(ctx, byte(R::Size), f.Text(R::Name));
            break;
        case Draws::FixedPitch:
            SetFixedPitch(ctx, Int(f.Number(R::Digits)));
            break;
        case Draws::CharsPerLine:
            SetCharsPerLine(d);
            break;
        // The one sequence that also needs the segment after it; the rest are drawn from their own
        // segment and the context.
        case Draws::ShadingBand:
            DrawShadingBand(ctx, d.segment, Int(f.Number(R::Columns)), d.next);
            break;
        case Draws::Underline:
            if (f.On(R::Flag)) {
                StartUnderline(ctx, d.segment);
            } else {
                DrawDottedUnderline(ctx, d.segment);
            }
            break;
        case Draws::SingleRule:
            DrawSingleRule(ctx, d.segment, byte(R::Columns));
            break;
        case Draws::DoubleRule:
            DrawDoubleRule(ctx, d.segment, byte(R::Columns));
            break;
        case Draws::Ean13:
            DrawEan13(ctx, d.segment, byte(R::Width), byte(R::Height), f.Text(R::Digits));
            break;
        case Draws::Barcode:
            DrawBarcode(ctx, d.segment, byte(R::Width), byte(R::Height), f.Text(R::Data));
            break;
        // The placement field holds a character code, so the number 76 is passed on as 'L'.
        case Draws::GraphicElement:
            PlaceGraphicElement(ctx, d.segment, static_cast<char>(byte(R::Placement)),
                                f.Text(R::Name));
            break;
        case Draws::Banner:
            PlaceBanner(ctx, d.segment, f.Text(R::Name));
            break;
        case Draws::Link:
            DrawLink(d);
            break;
        case Draws::LabelledBox:
            DrawBox(d);
            break;
        case Draws::ShiftOrigin:
            ShiftOrigin(ctx, Int(f.Number(R::X)), Int(f.Number(R::Y)));
            break;
    }
}

}  // namespace

void RenderSegment(RenderContext& ctx, const TiskData& segment, const TiskData* next) {
    const std::string& t = segment.Text;
    std::size_t n = t.size();
    // One trailing blank is discounted, no more: "" and " " draw nothing and leave PrevSegment
    // alone, while two blanks still count as text. The text itself is passed on unshortened.
    if (n > 0 && t[n - 1] == ' ') --n;
    if (n == 0) return;
    if (t[0] != kEsc) {
        DrawTextSegment(ctx, segment, next);
        return;
    }
    const Sequence& row = SequenceToDraw(t, ctx.edition);
    Carry(row.draws, Drawn{ctx, segment, SequenceFields(t, row), next});
    // Set only after Carry, so that while a sequence is drawn PrevSegment still names an earlier
    // segment. Text returns above and does not come through here.
    ctx.state.PrevSegment = segment;
}

}  // namespace tisk
