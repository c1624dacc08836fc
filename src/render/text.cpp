/*
 * Draws text segments on the character grid of the page and keeps the print font that they use.
 * DrawTextSegment is the entry: it prepares the segment, tries DrawAligned for block text and
 * links, and falls back to DrawPlain, which places text by fixed pitch, by single cell or through
 * FitText. The font functions choose between a custom font and the font set of the active mode,
 * and leave the vertical offset that the drawing functions add. Position, width and content of the
 * last segment stay in the render state, because a following segment may be placed relative to
 * them; segments must therefore be drawn in order.
 */
#include "render/text.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <string_view>
#include <vector>

#include "core/numbers.h"
#include "core/text.h"
#include "render/boxes.h"
#include "render/inline_graphics.h"

namespace tisk {

namespace {

constexpr std::uint8_t kCentralEurope = 238;
constexpr std::uint8_t kSymbolCharset = 2;
constexpr std::size_t kMaxCustomName = 45;
constexpr std::size_t kMaxSavedName = 40;
constexpr Color kLinkColor = Hex(0x000080);

// The literal is split after some \xF8 escapes because the next letter, e, is also a hex digit:
// written together, \xF8e would be read as one escape.
const char* const kMissingFontsMessage =
    "DETEKOV\xC1NA CHYBA S FONTY VE WINDOWS !!\r\r"
    "TISKOV\xC9 FONTY NEJSOU NYN\xCD VE WINDOWS DOSTUPN\xC9 !!\r\r"
    "Tiskov\xE9 fonty nejsou dostupn\xE9 a proto z\xF8"
    "ejm\xEC tento tisk nebude obsahovat p\xF8\xEDslu\x9An\xE9 texty !!\r"
    "Pro odstran\xECn\xED t\xE9to chyby Windows, je pot\xF8"
    "eba Windows restartovat.";

bool HasCustomFont(const RenderState& state) {
    return !state.CustomFontName.empty();
}

// Codes below 24 and the bar stand for box characters.
bool IsBoxCode(unsigned char ch) {
    return ch < 24 || ch == '|';
}

// Whether the box code is drawn as a shape; the other codes are printed as glyphs.
bool DrawsAsShape(unsigned char ch) {
    return IsBoxCode(ch) && IsBoxShape(ch);
}

// Past the end it gives 0, so callers can look one character ahead without a length test. The
// unsigned result also keeps bytes above 127 positive, as needed for the comparison with 24 and
// for indexing the width table.
unsigned char At(std::string_view text, std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

// Widths of single bytes in the canvas font, each measured once while the font stays the same.
class GlyphWidths {
  public:
    explicit GlyphWidths(RenderContext& ctx) : ctx_(ctx) {}
    int Of(unsigned char ch) {
        if (!known_[ch]) {
            widths_[ch] = CharCellWidth(ctx_, ch);
            known_[ch] = true;
        }
        return widths_[ch];
    }

  private:
    RenderContext& ctx_;
    std::bitset<256> known_;
    // Left uninitialised on purpose: an entry is valid only once its bit in known_ is set.
    std::array<int, 256> widths_;
};

// Glyphs of the fitting loop collect here and go out in one call per run; a box shape in
// between flushes the run first, so that everything is drawn in text order. The glyphs of a run
// follow one another in the text.
class GlyphRun {
  public:
    // Keeps a reference to the canvas and a view of the text, so both must outlive the run.
    GlyphRun(Canvas& canvas, int y, std::string_view text) : canvas_(canvas), y_(y), text_(text) {
        xs_.reserve(text.size());
    }
    // Glyph i of the text at x.
    void Add(int x, std::size_t i) {
        // Only the first index is stored; Flush takes as many characters from there as there are
        // positions. A skipped character without a Flush in between would pair glyphs with the
        // wrong positions.
        if (xs_.empty()) first_ = i;
        xs_.push_back(x);
    }
    void Flush() {
        if (xs_.empty()) return;
        canvas_.TextOutGlyphs(y_, text_.substr(first_, xs_.size()), xs_);
        xs_.clear();
    }

  private:
    Canvas& canvas_;
    int y_;
    std::string_view text_;
    std::size_t first_ = 0;
    std::vector<int> xs_;
};

// Glyph positions beyond this lie far off any page; they are held there rather than wrap round.
constexpr long long kPositionLimit = 1LL << 30;

int Position(long long x) {
    return static_cast<int>(std::clamp(x, -kPositionLimit, kPositionLimit));
}

// The per-character placement that keeps a proportional word on its cells. The sums run in 64
// bits: a huge font's widths would overflow an int.
void FitText(RenderContext& ctx, const TiskData& s, std::string_view text, int y) {
    const PageMetrics& m = ctx.metrics;
    Canvas& canvas = *ctx.canvas;
    const int n = static_cast<int>(text.size());
    GlyphWidths widths(ctx);
    // total is the sum of the single glyph widths and cells the room on the grid; slack, their
    // difference, is spread between the characters and is negative when the text is too wide.
    long long total = 0;
    for (int i = 0; i < n; ++i) total += widths.Of(At(text, i));
    const long long cells = static_cast<long long>(n) * m.CellWidth;
    long long x = static_cast<long long>(s.Column) * m.CellWidth;
    long long slack = cells - total;
    // An overlap of up to two units a character is simply absorbed by the spreading; only tighter
    // text is allowed to leave its cells.
    if (slack < -2LL * n) {
        if (ctx.edition == Edition::Classic) {
            x -= m.FitMargin;
            slack += 2LL * m.FitMargin;
        } else {
            const long long whole = canvas.TextWidth(text);
            long long shift;
            // Take cells = 40, total = 50 and whole = 48. With a fit margin of 3, 46 < 48, so
            // slack rises from -10 to -4 and the text fills 46 units. With a margin of 6 it keeps
            // its 48 units: slack becomes -2 and the start moves left by 4, which leaves 4 units
            // of overhang on each side.
            if (cells + 2LL * m.FitMargin < whole) {
                // Squeezed to overhang one fit margin on each side.
                shift = m.FitMargin;
                slack += 2LL * m.FitMargin;
            } else {
                // Kept at its natural width and centred over its cells.
                const long long kerning = whole - total;
                shift = (kerning - slack) / 2;
                slack = kerning;
            }
            x -= shift;
            // Text pushed over the left edge starts at 0 instead, and slack takes up the
            // difference so that its right end stays where it was.
            if (x < 0) {
                slack += x;
                x = 0;
            }
        }
    }
    GlyphRun run(canvas, ClampToInt(static_cast<long long>(y) + ctx.state.TextOffsetY), text);
    for (int i = 0; i < n; ++i) {
        const unsigned char ch = At(text, i);
        if (DrawsAsShape(ch)) {
            // A shape is placed by its column on the grid, not by the running x, so that box lines
            // meet those of neighbouring lines whatever the widths of the letters.
            run.Flush();
            DrawBoxChar(ctx, s.Line, s.Column + i, ch, At(text, i + 1));
        } else {
            run.Add(Position(x), static_cast<std::size_t>(i));
        }
        if (i + 1 < n) {
            // The slack is spread as if a gap followed the last character too.
            const long long share = RoundHalfEven(static_cast<double>(slack) / (n - i));
            // Each share is taken from what is left, so rounding errors do not add up. Slack 10
            // over 4 characters gives 2, 3 and 2 (2.5 rounds to the even 2), and the last 3 units
            // remain behind the final character.
            x += widths.Of(ch) + share;
            slack -= share;
        }
    }
    run.Flush();
}

// Every character `FixedPitchMm` after the previous one; box codes are printed as glyphs.
void DrawFixedPitch(RenderContext& ctx, const TiskData& s, std::string_view text, int y) {
    // The pitch is rounded to device units once and then multiplied, which keeps the spacing even:
    // 3 mm at 8 dots a millimetre is 24 units for each character.
    const int step = Round(ctx.metrics.DotsPerMmX * ctx.state.FixedPitchMm);
    std::vector<int> xs(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        xs[i] = s.Column * ctx.metrics.CellWidth + static_cast<int>(i) * step;
    ctx.canvas->TextOutGlyphs(y + ctx.state.TextOffsetY, text, xs);
}

void WarnOfMissingFonts(RenderContext& ctx) {
    // A zero width for "W" is taken as the sign that the font is unavailable. The flag is cleared
    // only then, so the test is repeated for later segments until it fails once, and the message
    // is not shown again until the flag is set anew.
    if (!ctx.state.FontCheckPending || ctx.canvas->TextWidth("W") != 0) return;
    ctx.state.FontCheckPending = false;
    if (!ctx.notifier) return;
    ctx.notifier->BringToFront();
    ctx.notifier->Show(Notifier::Kind::Error, kMissingFontsMessage);
}

// Aligned text with a larger font than the mode's is lifted a little so that it does not sink
// below the line.
int LiftLargeText(RenderContext& ctx, int y) {
    const bool classic = ctx.edition == Edition::Classic;
    const long long e =
        static_cast<long long>(ctx.canvas->TextHeight(classic ? "a" : "W")) - BaseTextHeight(ctx);
    // For text 50 units taller than the base font the lift is 30 units in the Classic edition and
    // 5 otherwise. A lift that would reach the top of the page puts the text at 2 instead.
    const long long k = RoundHalfEven(static_cast<double>(e) * (classic ? 0.6 : 0.1));
    return k >= y ? 2 : ClampToInt(y - k);
}

// Aligned placement; false when the text falls back to plain placement (Left, FieldCentre and
// CellsRight text that does not fit its cells, and FollowPrevious, which has moved the segment's
// column).
bool DrawAligned(RenderContext& ctx, TiskData& s, std::string& text, int& y) {
    // The segment, text and y are the caller's own variables: after a false result the plain
    // placement goes on with the text trimmed or the column moved here.
    const PageMetrics& m = ctx.metrics;
    RenderState& st = ctx.state;
    Canvas& canvas = *ctx.canvas;
    const bool classic = ctx.edition == Edition::Classic;

    using A = SegmentAlign;
    // Trimmed before anything is measured, since both the character count and the width enter the
    // fit test and the position.
    if (!classic && s.AlignKind == A::CellsRight) text = TrimBlanks(text);
    int n = static_cast<int>(text.size());
    int w = canvas.TextWidth(text);
    const int lineTop = y;
    // A font larger than the base size skips the fit test below, so such text is aligned even when
    // it is wider than its cells.
    if (canvas.font.Size() > BasePrintFontSize(ctx)) {
        y = LiftLargeText(ctx, y);
    } else if (!classic && (s.AlignKind == A::Left || s.AlignKind == A::FieldCentre ||
                            s.AlignKind == A::CellsRight)) {
        // Box codes in the first two places need the grid and go to plain placement. So does text
        // that is too wide: 5 characters in cells of 10 with a nudge of 2 may take 54 units, and
        // at 55 it falls back.
        if ((n > 0 && At(text, 0) < 24) || (n > 1 && At(text, 1) < 24) ||
            n * m.CellWidth + 2 * m.TextNudge < w)
            return false;
    }

    int x;
    if (classic) {
        if (s.AlignKind == A::PageCentre)
            x = m.PageWidth / 2 - w / 2;
        else if (s.AlignKind == A::PageRight)
            x = m.PageWidth - w - 1;
        else
            x = s.Column * m.CellWidth;
    } else {
        st.LastAlignKind = s.AlignKind;
        switch (s.AlignKind) {
            case A::PageCentre:
                // Blanks would shift the visible text off the centre, so the width is measured
                // again after trimming.
                text = TrimBlanks(text);
                w = canvas.TextWidth(text);
                x = m.PageWidth / 2 - w / 2;
                break;
            case A::PageRight:
                x = m.PageWidth - w - 1;
                break;
            case A::FieldCentre:
                text = TrimBlanks(text, TrimMode::Both);
                n = static_cast<int>(text.size());
                w = canvas.TextWidth(text);
                // Half the field's spare cells lead back to the start of the field, and half its
                // width from there to its middle. Column 10, field 20, 6 characters, cells of 10
                // and width 44 give 100 - 70 + 100 - 22 = 108, so the text is centred on 130.
                x = s.Column * m.CellWidth - ((s.FieldWidth - n) * m.CellWidth) / 2 +
                    (s.FieldWidth * m.CellWidth) / 2 - w / 2;
                break;
            case A::CellsRight:
                x = (s.Column + n) * m.CellWidth - w + m.TextNudge;
                // Text that would reach the right edge of the page is pulled back to end one unit
                // before it.
                if (x + w >= m.PageWidth) x = m.PageWidth - w - 1;
                break;
            case A::FollowPrevious:
                // Closes the gap that the proportional previous text left before this one.
                if (st.PrevSegment && st.PrevSegment->Line == s.Line && m.CellWidth != 0) {
                    const TiskData& prev = *st.PrevSegment;
                    // With cells of 10, a previous text of 10 characters at column 5 has prevEnd
                    // 140; if it was really drawn only up to 110, k is 3 and this segment moves 3
                    // columns left. When the drawn end lies further right, k is negative and the
                    // segment moves right.
                    const int prevEnd =
                        (prev.Column + static_cast<int>(prev.Text.size()) - 1) * m.CellWidth;
                    const int k =
                        Round(static_cast<double>(prevEnd - (st.LastTextX + st.LastTextWidth)) /
                              m.CellWidth);
                    s.Column = static_cast<std::int16_t>(s.Column - k);
                }
                return false;
            default:
                x = s.Column * m.CellWidth + m.TextNudge;
                break;
        }
    }
    canvas.TextOut(x, y + st.TextOffsetY, text);
    // The measured extent is kept for a FollowPrevious segment, which needs the real end of this
    // text rather than its cells.
    if (!classic) {
        st.LastTextX = x;
        st.LastTextWidth = w;
        st.LastTextAligned = true;
    }
    y = lineTop;
    return true;
}

// Plain placement; false when the document number has taken the segment.
bool DrawPlain(RenderContext& ctx, const TiskData& s, std::string_view text, int n, int y) {
    RenderState& st = ctx.state;
    // n may be one less than the length of the text, as the caller leaves out a trailing blank.
    // The blank is not drawn here but still counts in the width recorded below.
    const std::string_view drawn = text.substr(0, static_cast<std::size_t>(n));
    if (st.FixedPitchMm != 0) {
        DrawFixedPitch(ctx, s, drawn, y);
    } else {
        if (DrawDocumentNumber(ctx, s)) return false;
        // A single character is centred in its cell; there is nothing to spread. The second byte
        // is passed only as the neighbour of a box character.
        if (n < 2)
            DrawCellChar(ctx, s.Line, s.Column, At(text, 0), At(text, 1));
        else
            FitText(ctx, s, drawn, y);
    }
    // Records the cells the text occupies on the grid, not its measured width, unlike DrawAligned.
    st.LastTextX = s.Column * ctx.metrics.CellWidth;
    st.LastTextWidth = static_cast<int>(text.size()) * ctx.metrics.CellWidth;
    st.LastTextAligned = false;
    return true;
}

}  // namespace

// The name is cut to 40 bytes, so a longer one comes back shortened from RestoreFont. The point
// size is saved too, but RestoreFont works from the height.
TSavedFont SaveFont(const Canvas& canvas) {
    TSavedFont saved;
    saved.name = canvas.font.name.substr(0, kMaxSavedName);
    saved.height = canvas.font.height;
    saved.size = canvas.font.Size();
    saved.style = canvas.font.style;
    saved.color = canvas.font.color;
    saved.charset = canvas.font.charset;
    return saved;
}

void RestoreFont(RenderContext& ctx, const TSavedFont& saved) {
    Canvas& canvas = *ctx.canvas;
    canvas.font.name = saved.name;
    // The exact height, so that a height not made from a point size survives too.
    canvas.font.height = saved.height;
    canvas.font.style = saved.style;
    canvas.font.color = saved.color;
    if (ctx.edition == Edition::Full) {
        // Setting the colour after the clear style leaves the brush solid white: later text is
        // drawn on an opaque white background.
        canvas.brush.style = BrushStyle::Solid;
        canvas.brush.color = kWhite;
    }
    canvas.font.charset = saved.charset;
}

// Several mode flags can be on at once, and the order here decides: Special before Mini before
// Condensed. Switching Special off thus returns to Mini if that is still on.
PrintMode ActiveMode(const RenderState& state) {
    if (state.SpecialOn) return PrintMode::Special;
    if (state.MiniOn) return PrintMode::Mini;
    if (state.CondensedOn) return PrintMode::Condensed;
    return PrintMode::NonCondensed;
}

void SelectPrintFont(RenderContext& ctx, FontVariant variant, bool on) {
    RenderState& st = ctx.state;
    Canvas& canvas = *ctx.canvas;
    const PrintMode mode = ActiveMode(st);
    // A custom font replaces the font set for each variant except Large, which still comes from
    // the set. With neither a custom font nor a font set the canvas font stays as it is.
    if (HasCustomFont(st) && (!on || variant != FontVariant::Large)) {
        ApplyCustomFont(ctx);
        // Bold has to follow ApplyCustomFont, which clears the style.
        if (on && variant == FontVariant::Bold) canvas.font.style = kBold;
    } else if (ctx.fonts) {
        canvas.font.Assign(ctx.fonts->Get(mode, on ? variant : FontVariant::Normal));
    }
    // Cleared first so that an offset from the previous font cannot remain. In the refined layout
    // a font lower than the line is centred in it: line height 50 and text height 40 give 5.
    st.TextOffsetY = 0;
    st.TextHeightA = static_cast<std::uint16_t>(canvas.TextHeight("A"));
    if (ctx.job.RefinedLayout && st.TextHeightA < ctx.metrics.LineHeight)
        st.TextOffsetY =
            static_cast<std::int16_t>(Round((ctx.metrics.LineHeight - st.TextHeightA) / 2.0));
}

void SetPrintMode(RenderContext& ctx, PrintMode mode, bool on) {
    RenderState& st = ctx.state;
    switch (mode) {
        case PrintMode::Condensed:
            st.CondensedOn = on;
            break;
        case PrintMode::Mini:
            st.MiniOn = on;
            break;
        case PrintMode::Special:
            st.SpecialOn = on;
            break;
        // NonCondensed has no flag of its own: it leaves the other modes as they are and merely
        // selects the font again.
        case PrintMode::NonCondensed:
            break;
    }
    SelectPrintFont(ctx, FontVariant::Normal, on);
}

void ApplyCustomFont(RenderContext& ctx) {
    Font& font = ctx.canvas->font;
    font.name = ctx.state.CustomFontName;
    font.style = 0;
    font.SetSize(ctx.state.CustomFontSize);
}

void SetCustomFont(RenderContext& ctx, std::uint8_t size, const std::string& nameField) {
    RenderState& st = ctx.state;
    // The name is cut before it is trimmed. A blank name removes the custom font, and the font of
    // the active mode is selected again.
    st.CustomFontName = TrimBlanks(nameField.substr(0, kMaxCustomName));
    st.CustomFontSize = size;
    if (st.CustomFontName.empty()) {
        SelectPrintFont(ctx, FontVariant::Normal, true);
        return;
    }
    ApplyCustomFont(ctx);
    Font& font = ctx.canvas->font;
    // Character set 238 is the Windows set for Central Europe, which matches text in code page
    // 1250.
    if (font.name == "Arial" || font.charset == kSymbolCharset) font.charset = kCentralEurope;
}

// Without a font set the current size is its own base, so DrawAligned never treats the text as
// enlarged.
int BasePrintFontSize(const RenderContext& ctx) {
    if (HasCustomFont(ctx.state)) return ctx.state.CustomFontSize;
    if (!ctx.fonts) return ctx.canvas->font.Size();
    return ctx.fonts->Get(ActiveMode(ctx.state), FontVariant::Normal).Size();
}

// Changes the canvas font for the measurement and puts back the exact height, because a height not
// made from a point size would not survive a return through SetSize. The probe letter must be the
// one LiftLargeText uses, or their difference would mean nothing.
int BaseTextHeight(RenderContext& ctx) {
    Font& font = ctx.canvas->font;
    const int height = font.height;
    font.SetSize(BasePrintFontSize(ctx));
    const int h = ctx.canvas->TextHeight(ctx.edition == Edition::Classic ? "a" : "W");
    font.height = height;
    return h;
}

void SetFontSize(RenderContext& ctx, int points) {
    ctx.canvas->font.SetSize(points);
}

// Replaces the whole style, so it clears italic in both directions; SetItalic touches only its own
// bit. To get both, bold has to be set first.
void SetBoldStyle(RenderContext& ctx, bool on) {
    ctx.canvas->font.style = on ? kBold : 0;
}

void SetItalic(RenderContext& ctx, bool on) {
    Font& font = ctx.canvas->font;
    font.style = on ? font.style | kItalic : font.style & ~kItalic;
}

void SetFixedPitch(RenderContext& ctx, int mm) {
    // Limited to what the 16-bit field holds: -5 becomes 0 and 70000 becomes 65535. Zero switches
    // the fixed pitch off.
    ctx.state.FixedPitchMm = static_cast<std::uint16_t>(mm < 0 ? 0 : mm > 0xFFFF ? 0xFFFF : mm);
}

int CharCellWidth(RenderContext& ctx, unsigned char ch) {
    // Box codes count as exactly one cell, so in FitText they add nothing to the slack.
    if (ch < 24) return ctx.metrics.CellWidth;
    const char c = static_cast<char>(ch);
    return ctx.canvas->TextWidth(std::string_view(&c, 1));
}

void DrawCellChar(RenderContext& ctx, int line, int column, unsigned char ch, unsigned char next) {
    if (DrawsAsShape(ch)) {
        DrawBoxChar(ctx, line, column, ch, next);
        return;
    }
    Canvas& canvas = *ctx.canvas;
    const char c = static_cast<char>(ch);
    const std::string_view glyph(&c, 1);
    const int cell = ctx.metrics.CellWidth;
    const int w = canvas.TextWidth(glyph);
    // A glyph of width 6 in a cell of 10 starts 2 units in; one wider than the cell starts at the
    // cell's left edge and runs over to the right.
    const int x = column * cell + (w < cell ? (cell - w) / 2 : 0);
    canvas.TextOut(x, LineTop(ctx, line) + ctx.state.TextOffsetY, glyph);
}

bool IsLinkText(const std::string& text, Edition edition) {
    if (edition == Edition::Classic) {
        if (text.starts_with("http://") || text.starts_with("www.")) return true;
    } else if (text.find("http://") != std::string::npos ||
               text.find("www.") != std::string::npos) {
        return true;
    }
    const std::size_t len = text.size();
    const bool dotNearEnd =
        (len >= 3 && text[len - 3] == '.') || (len >= 4 && text[len - 4] == '.');
    return text.find('@', 1) != std::string::npos && dotNearEnd;
}

void DrawTextSegment(RenderContext& ctx, TiskData s, const TiskData* next) {
    RenderState& st = ctx.state;
    Canvas& canvas = *ctx.canvas;
    const bool classic = ctx.edition == Edition::Classic;
    std::string text = s.Text;
    int n = static_cast<int>(text.size());
    // Only one trailing blank is left out of n, while text keeps it. A segment that is empty or a
    // single blank ends here and leaves the state untouched.
    if (n > 0 && text.back() == ' ') --n;
    if (n == 0) return;

    if (!classic && st.FirstTextPending && !TrimBlanks(text).empty()) {
        st.FirstTextPending = false;
        st.FirstTextLine = s.Line - 1;
    }
    // A segment below the last shaded line or right of the last shaded column gets a white
    // background again; otherwise the brush is left as the shading set it.
    if (st.ShadeLastLine < s.Line || st.ShadeLastColumn < s.Column) {
        canvas.brush.color = kWhite;
        canvas.brush.style = BrushStyle::Solid;
    }
    // A leading code 1 with more text behind it is drawn as a box character on its own, and the
    // segment then starts one column later. The shortened text goes back into s as well, because
    // later steps and PrevSegment read it from there.
    if (n > 1 && At(text, 0) == 1) {
        DrawBoxChar(ctx, s.Line, s.Column, 1, At(text, 1));
        s.Column = static_cast<std::int16_t>(s.Column + 1);
        text.erase(0, 1);
        s.Text = text;
        --n;
    }

    bool link = false;
    Color savedColor = canvas.font.color;
    if (ctx.pdf && ctx.job.RefinedLayout && IsLinkText(text, ctx.edition)) {
        // Text of 15 characters at column 10 counts as followed when the next segment starts at
        // column 26.
        link = true;
        // A link followed after one blank by more text is part of a sentence: left uncoloured.
        const bool followed = next && s.Column + static_cast<int>(text.size()) + 1 == next->Column;
        if (canvas.font.style == 0 && !followed) {
            canvas.font.color = kLinkColor;
            // Marking the link as block text sends it through DrawAligned, which draws it in one
            // call where it fits, instead of placing each character.
            s.InBlock = true;
        }
    }
    if (!classic) WarnOfMissingFonts(ctx);

    int y = LineTop(ctx, s.Line);
    bool drawn = false;
    if (s.InBlock) {
        if (!classic && DrawDocumentNumber(ctx, s)) {
            if (link) canvas.font.color = savedColor;
            return;
        }
        drawn = DrawAligned(ctx, s, text, y);
        // DrawAligned may have shortened the text, so the old count no longer holds. A trailing
        // blank that is still there is counted from here on.
        if (!drawn) n = static_cast<int>(text.size());
    }
    if (!drawn && !DrawPlain(ctx, s, text, n, y)) {
        if (link) canvas.font.color = savedColor;
        return;
    }
    if (link) canvas.font.color = savedColor;
    // Stores the segment with the column it ended up in, so the next FollowPrevious is worked out
    // from the moved position. Blanks that DrawAligned trimmed from its text are still in s.Text.
    // A segment taken by the document number returns earlier and is not stored.
    st.PrevSegment = s;
}

}  // namespace tisk
