#include "job/render_segment.h"

#include <cstddef>
#include <string>

#include "core/cp1250.h"
#include "core/numbers.h"
#include "core/text.h"
#include "job/job_error.h"
#include "render/barcode.h"
#include "render/boxes.h"
#include "render/ean.h"
#include "render/inline_graphics.h"
#include "render/metrics.h"
#include "render/page_frame.h"
#include "render/text.h"

namespace tisk {

namespace {

// A parameter byte of the sequence; a byte the segment does not hold reads as 0.
std::uint8_t Byte(const std::string& text, std::size_t pos) {
    return pos < text.size() ? static_cast<std::uint8_t>(text[pos]) : 0;
}

// The bytes of a field; what the segment does not hold is missing from it.
std::string Field(const std::string& text, std::size_t pos, std::size_t length) {
    return pos < text.size() ? text.substr(pos, length) : std::string();
}

int Number(const std::string& text, std::size_t pos, std::size_t length) {
    return static_cast<int>(ParseIntOr(Field(text, pos, length), 0));
}

// ESC "R" reads its fields after removing trailing blanks.
int TrimmedNumber(const std::string& text, std::size_t pos) {
    return static_cast<int>(ParseIntOr(TrimBlanks(Field(text, pos, 3)), 0));
}

// A strict field of ESC "f": one that holds no number, or that the line's end cuts short, ends
// the job.
int StrictNumber(const std::string& text, std::size_t pos) {
    constexpr std::size_t kWidth = 3;
    if (pos + kWidth > text.size())
        throw JobError(
            "R\xC3\xA1me\xC4\x8D"
            "ek ESC f: \xC5\x99\xC3\xA1"
            "dek kon\xC4\x8D\xC3\xAD uprost\xC5\x99"
            "ed jeho \xC4\x8D\xC3\xADsel.");
    const std::string field = Field(text, pos, kWidth);
    long long value = 0;
    if (!TryParseInt(field, value))
        throw JobError(
            "R\xC3\xA1me\xC4\x8D"
            "ek ESC f: \"" +
            Cp1250ToUtf8(field) + "\" nen\xC3\xAD cel\xC3\xA9 \xC4\x8D\xC3\xADslo.");
    return static_cast<int>(value);
}

// ESC "W": a new number of columns; 0 or a non-number would leave no grid and is ignored.
void SetCharsPerLine(RenderContext& ctx, const std::string& text) {
    const long long chars = ParseIntOr(Field(text, 2, 3), 0);
    if (chars <= 0) return;
    ctx.job.CharsPerLine = static_cast<std::uint16_t>(chars);
    ComputePageMetrics(ctx);
}

// The codes both editions carry out.
bool RunCommon(RenderContext& ctx, const TiskData& s, const TiskData* next) {
    const std::string& t = s.Text;
    const std::uint8_t code = Byte(t, 1);
    const bool flagOn = Byte(t, 2) == '1';
    switch (code) {
        case 'V':
            SelectPrintFont(ctx, FontVariant::Large, flagOn);
            return true;
        case 'B':
            SelectPrintFont(ctx, FontVariant::Bold, flagOn);
            return true;
        case 'C':
            SetPrintMode(ctx, PrintMode::Condensed, flagOn);
            return true;
        case 'M':
            SetPrintMode(ctx, PrintMode::Mini, flagOn);
            return true;
        case 'S':
            SetPrintMode(ctx, PrintMode::Special, flagOn);
            return true;
        case 'K':
            SetItalic(ctx, flagOn);
            return true;
        case 'F':
            SetCustomFont(ctx, Byte(t, 2), TrimBlanks(Field(t, 3, 45)));
            return true;
        case 'k':
            SetFixedPitch(ctx, Number(t, 2, 2));
            return true;
        case 'W':
            SetCharsPerLine(ctx, t);
            return true;
        case 'I':
            DrawShadingBand(ctx, s, Number(t, 2, 3), next);
            return true;
        case 'U':
            if (flagOn) {
                StartUnderline(ctx, s);
            } else {
                DrawDottedUnderline(ctx, s);
            }
            return true;
        case 19:
            DrawSingleRule(ctx, s, Byte(t, 2));
            return true;
        case 12:
            DrawDoubleRule(ctx, s, Byte(t, 2));
            return true;
        case 'E':
            DrawEan13(ctx, s, Byte(t, 2), Byte(t, 3), TrimBlanks(Field(t, 4, 13)));
            return true;
        case 'G':
            PlaceGraphicElement(ctx, s, static_cast<char>(Byte(t, 2)), TrimBlanks(Field(t, 3, 30)));
            return true;
        case 'R':
            ShiftOrigin(ctx, TrimmedNumber(t, 2), TrimmedNumber(t, 5));
            return true;
        default:
            if (code >= '0' && code <= '9') {
                SetFontSize(ctx, Number(t, 1, 2));
                return true;
            }
            return false;
    }
}

// The codes only the full edition knows.
void RunFull(RenderContext& ctx, const TiskData& s) {
    const std::string& t = s.Text;
    switch (Byte(t, 1)) {
        case 't':
            SetBoldStyle(ctx, Byte(t, 2) == '1');
            break;
        case 'D':
            DrawBarcode(ctx, s, Byte(t, 3), Byte(t, 4), Field(t, 6, Byte(t, 2)));
            break;
        case 'm':
            PlaceBanner(ctx, s, TrimBlanks(Field(t, 4, 30)));
            break;
        case 'w':
            if (ctx.pdf) {
                const std::string url = TrimBlanks(Field(t, 2, 158));
                if (!url.empty()) AddLinkArea(ctx, url);
            }
            break;
        case 'f': {
            const int left = StrictNumber(t, 2);
            const int top = StrictNumber(t, 5);
            const int right = StrictNumber(t, 8);
            const int bottom = StrictNumber(t, 11);
            DrawLabelledBox(ctx, left, top, right, bottom, TrimBlanks(Field(t, 15, 30)));
            break;
        }
        default:
            break;
    }
}

}  // namespace

void RenderSegment(RenderContext& ctx, const TiskData& segment, const TiskData* next) {
    const std::string& t = segment.Text;
    std::size_t n = t.size();
    if (n > 0 && t[n - 1] == ' ') --n;
    if (n == 0) return;
    if (t[0] != 27) {
        DrawTextSegment(ctx, segment, next);
        return;
    }
    if (!RunCommon(ctx, segment, next) && ctx.edition == Edition::Full) RunFull(ctx, segment);
    ctx.state.PrevSegment = segment;
}

}  // namespace tisk
