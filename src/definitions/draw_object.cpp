/*
 * Draws a single object of a definition, both for the designer and for output. DrawObject resets
 * the brush and the pen style, then hands over by object type to the picture, line, shape or text
 * code. Pictures and texts may also write back to the object: a picture gets its box from its size
 * and scale, a text its box from the measured width. On output a text works the other way round,
 * with its font size fitted to the stored box. Edition, design mode and PDF output select between
 * variants of these rules.
 */
#include "definitions/draw_object.h"

#include <algorithm>
#include <cctype>

#include "core/cp1250.h"
#include "core/numbers.h"

namespace tisk {
namespace {

constexpr Color kGrey = 0x808080;
constexpr Color kGreyReplacement = 0x626262;
// Blue sits in the high byte of a colour and red in the low one, so this is navy and not maroon.
constexpr Color kNavy = 0x800000;
constexpr char kRegistered = '\xAE';

// Takes 64 bits so that a sum of coordinates is limited before it is narrowed; callers must widen
// an operand before adding.
int ClampUnits(long long value) {
    return static_cast<int>(std::clamp<long long>(value, -kUnitLimit, kUnitLimit));
}

std::uint16_t ClampU16(long long value) {
    return static_cast<std::uint16_t>(std::clamp<long long>(value, 0, 65535));
}

bool IsJpegPath(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return false;
    // Takes everything from the last dot on, in capitals, so "photo.Jpg" matches and a name
    // without a dot does not. The cast to unsigned char is needed because toupper is undefined for
    // the negative values that accented letters can have in a char.
    std::string ext(path.substr(dot));
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".JPG" || ext == ".JPEG";
}

// A size of 0 or below becomes 1 point, which also covers a fitted size that rounds to nothing.
void SetFontPoints(Canvas& canvas, long long points) {
    canvas.font.SetSize(static_cast<int>(std::clamp<long long>(points, 1, kMaxFontPoints)));
}

void DrawPictureObject(const DrawTarget& t, Canvas& canvas, TPaintObj& o, bool measure) {
    PicturePtr picture = t.pictures ? t.pictures->Load(Cp1250ToUtf8(o.Text)) : nullptr;
    // When the picture cannot be loaded, the stored natural size and scale stay as they are and
    // still determine the box below.
    if (measure && picture) {
        if (picture->vector) {
            // A metafile's natural size is in millimetres, at the canvas's resolution.
            o.NativeWidth = ClampU16(RoundHalfEven(picture->vector->WidthMm() * t.unitsPerMm));
            o.NativeHeight = ClampU16(RoundHalfEven(picture->vector->HeightMm() * t.unitsPerMm));
        } else {
            // A bitmap counts one pixel as one canvas unit.
            o.NativeWidth = ClampU16(picture->width);
            o.NativeHeight = ClampU16(picture->height);
        }
        // The classic edition scales by surface width over printer page width: 800 pixels against
        // 4000 units give 20 percent. With no printer width the stored scale stays, which also
        // avoids dividing by zero.
        if (t.edition == Edition::Classic) {
            if (t.printerPageWidth > 0)
                o.ScalePercent =
                    ClampU16(RoundHalfEven(100.0 * t.surfaceWidth / t.printerPageWidth));
        } else if (IsJpegPath(o.Text)) {
            // Otherwise a JPEG starts at full size, while other pictures keep the scale they came
            // with.
            o.ScalePercent = 100;
        }
    }
    // The far corner is derived anew at each drawing, replacing the stored X2 and Y2: a native
    // width of 400 at 50 percent ends 200 units right of X1.
    o.X2 = ClampUnits(o.X1 +
                      RoundHalfEven(static_cast<double>(o.NativeWidth) * o.ScalePercent / 100.0));
    o.Y2 = ClampUnits(o.Y1 +
                      RoundHalfEven(static_cast<double>(o.NativeHeight) * o.ScalePercent / 100.0));
    // A picture that cannot be decoded is left out; the rest of the definition still draws.
    // A metafile is played as the vectors it records.
    const Rect box{o.X1, o.Y1, o.X2, o.Y2};
    if (picture && picture->vector)
        picture->vector->Play(canvas, box);
    else if (picture)
        canvas.DrawPicture(box, picture);
}

void DrawShape(const DrawTarget& t, Canvas& canvas, const TPaintObj& o) {
    canvas.pen.width = o.PenWidth;
    canvas.pen.color = kBlack;
    // Colour is the fill, the outline being black. A negative colour means no fill and relies on
    // the clear brush that DrawObject has set.
    if (o.Colour >= 0) {
        canvas.brush.color = o.Colour;
        canvas.brush.style = BrushStyle::Solid;
    }
    switch (o.ObjType) {
        case kRectangleObject:
            canvas.Rectangle(o.X1, o.Y1, o.X2, o.Y2);
            break;
        case kRoundRectObject: {
            int corner;
            // Fixed corner sizes, except for full edition output, where the corner is 2 mm: 24
            // units at 11.81 units per millimetre.
            if (t.edition == Edition::Classic)
                corner = t.designMode ? 15 : 20;
            else
                corner = t.designMode ? 14 : ClampUnits(RoundHalfEven(t.unitsPerMm * 2));
            canvas.RoundRect(o.X1, o.Y1, o.X2, o.Y2, corner, corner);
            break;
        }
        // Only ellipses get here, as DrawObject sends three types and the other two are handled
        // above.
        default:
            canvas.Ellipse(o.X1, o.Y1, o.X2, o.Y2);
            break;
    }
}

// Sets the colour, face, size, style and character set, but leaves the font's resolution,
// escapement and average width to the caller; GroupKey includes those three for that reason. The
// order matters: the size is fitted first, then the text is aligned with its new width.
void DrawTextObject(const DrawTarget& t, Canvas& canvas, TPaintObj& o) {
    const bool full = t.edition == Edition::Full;
    canvas.font.color = o.Colour == kGrey ? kGreyReplacement : ResolveColor(o.Colour);
    canvas.font.name = o.FontName;
    const long long size = std::clamp<long long>(o.FontSize, 1, kMaxFontPoints);
    SetFontPoints(canvas, size);
    canvas.font.style = o.FontStyle;
    canvas.font.charset = o.Charset;

    // The full edition keeps an alignment mark in the text, which must not be measured; the
    // classic edition takes the text as it stands.
    const std::string shown = full ? VisibleText(o.Text) : o.Text;
    const int w = canvas.TextWidth(shown);
    // In the designer the box follows the text, so the stored width records how wide it looked
    // there.
    if (t.designMode) {
        o.X2 = ClampUnits(static_cast<long long>(o.X1) + w);
        o.Y2 = ClampUnits(static_cast<long long>(o.Y1) + canvas.TextHeight(shown));
    } else if (w > 0) {
        // The text fills the width its box had in the designer. A text that measures nothing
        // cannot be fitted and keeps its stored size.
        SetFontPoints(canvas, RoundHalfEven(static_cast<double>(size) *
                                            (static_cast<double>(o.X2) - o.X1) / w));
    }

    if (full) {
        // Measured again because the size may have changed, and whole points rarely fill the box
        // exactly.
        const int w2 = canvas.TextWidth(shown);
        switch (AlignmentOf(o.Text)) {
            case TextAlignment::Right:
                o.X1 = ClampUnits(static_cast<long long>(o.X2) - w2);
                break;
            case TextAlignment::Centre:
                // Centres on the page or designer window, not on the box, so a horizontal shift
                // made by DrawDefinition has no effect here. A text of 480 units on a width of
                // 2480 starts at 1000; one too wide starts at 1.
                o.X1 = w2 < t.centringWidth ? Round(t.centringWidth / 2.0 - w2 / 2.0) : 1;
                o.X2 = ClampUnits(static_cast<long long>(o.X1) + w2);
                break;
            case TextAlignment::Left:
                break;
        }
    }

    // Only the first sign is treated specially, and not when it opens the text, as there is no
    // word for it to follow.
    const std::size_t p = o.Text.find(kRegistered);
    if (p == std::string::npos || p == 0) {
        DrawTextWords(t, canvas, o.X1, o.Y1, o.Text);
        return;
    }
    // The sign is drawn small and raised, tucked against the word before it.
    std::string copy = o.Text;
    // A blank takes the place of the sign, so "AB®CD" is drawn as "AB CD"; at the very end it is
    // dropped instead.
    copy[p] = ' ';
    if (p + 1 == copy.size()) copy.erase(p);
    // Has to be measured before the font is made smaller, since it gives the place where the
    // full-size word ends.
    const int pw = canvas.TextWidth(std::string_view(o.Text).substr(0, p));
    DrawTextWords(t, canvas, o.X1, o.Y1, copy);
    // A 19 point text gets a 10 point sign, drawn without underline or strike-out.
    SetFontPoints(canvas, Round(canvas.font.Size() / 1.9));
    canvas.font.style &= static_cast<std::uint8_t>(~(kUnderline | kStrikeOut));
    if (o.Colour == kGrey && !t.pdf && !t.designMode) canvas.font.color = kBlack;
    const std::string_view sign(&kRegistered, 1);
    // The sign's own width is taken in the small font: at 10 units wide it moves 2 units left,
    // over the end of the word.
    canvas.TextOut(o.X1 + pw - Round(canvas.TextWidth(sign) / 5.0), o.Y1 + 2, sign);
}

}  // namespace

bool IsLinkWord(const DrawTarget& t, std::string_view word) {
    if (t.designMode || !t.pdf) return false;
    if (word.starts_with("http://") || word.starts_with("www.")) return true;
    const std::size_t at = word.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    const std::size_t n = word.size();
    // A mail address needs something before the @ and a dot third or fourth from the end: ".cz"
    // and ".com" pass, ".info" does not. The length tests keep the index from going below zero.
    return (n >= 3 && word[n - 3] == '.') || (n >= 4 && word[n - 4] == '.');
}

void DrawTextWords(const DrawTarget& t, Canvas& canvas, int x, int y, std::string_view text) {
    const std::string shown = t.edition == Edition::Full ? VisibleText(text) : std::string(text);
    std::size_t start = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // A word ends at a blank or at the last character and keeps its blank, so the next word
        // starts after it. Two blanks in a row give a word that is just a blank; an empty text
        // draws nothing.
        if (shown[i] != ' ' && i + 1 < shown.size()) continue;
        const std::string_view word = std::string_view(shown).substr(start, i + 1 - start);
        std::string_view bare = word;
        // The blank has to go before the link test, which counts characters from the end.
        if (bare.back() == ' ') bare.remove_suffix(1);
        const Color saved = canvas.font.color;
        if (IsLinkWord(t, bare)) canvas.font.color = kNavy;
        canvas.TextOut(x, y, word);
        // Restored for each word, so that the navy of a link does not carry over to the next one.
        canvas.font.color = saved;
        x = ClampUnits(static_cast<long long>(x) + canvas.TextWidth(word));
        start = i + 1;
    }
}

void DrawObject(const DrawTarget& t, Canvas& canvas, TPaintObj& obj, bool measure) {
    // Undoes what the object before may have left, such as a solid brush; DrawShape depends on
    // this for shapes without a fill.
    canvas.brush.color = kWhite;
    canvas.brush.style = BrushStyle::Clear;
    canvas.pen.style = PenStyle::Solid;
    switch (obj.ObjType) {
        case kPictureObject:
            DrawPictureObject(t, canvas, obj, measure);
            break;
        case kLineObject:
            canvas.pen.color = ResolveColor(obj.Colour);
            canvas.pen.width = obj.PenWidth;
            canvas.Line(obj.X1, obj.Y1, obj.X2, obj.Y2);
            break;
        case kRectangleObject:
        case kRoundRectObject:
        case kEllipseObject:
            DrawShape(t, canvas, obj);
            break;
        case kTextObject:
            DrawTextObject(t, canvas, obj);
            break;
        default:
            break;  // unknown types from damaged files draw nothing
    }
}

}  // namespace tisk
