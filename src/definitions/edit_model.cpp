/*
 * Holds the editing rules for a definition: texts to show, parsing of typed sizes, limits, hit
 * testing and the changes to the object list. DefinitionEditor works on the caller's
 * GraphicDefinition by reference, so that object must outlive it. The selection, current, counts
 * from 1 with 0 for none, so the selected object sits at objects[current - 1]. Changes to the
 * definition call Touch() before they alter the data. Text widths come from a canvas passed in,
 * whose font is overwritten by the measuring.
 */
#include "definitions/edit_model.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "core/numbers.h"
#include "core/text.h"
#include "definitions/draw_object.h"

namespace tisk {
namespace {

bool IsShape(std::uint8_t type) {
    return type == kLineObject || type == kRectangleObject || type == kRoundRectObject ||
           type == kEllipseObject;
}

int ClampUnits(long long value) {
    return static_cast<int>(std::clamp<long long>(value, -kUnitLimit, kUnitLimit));
}

// Sets the canvas font to a text object's face, size, style and character set.
void UseObjectFont(Canvas& canvas, const TPaintObj& obj) {
    canvas.font.name = obj.FontName;
    // The same range as in drawing, so a measured width matches what the designer draws.
    canvas.font.SetSize(static_cast<int>(std::clamp<long long>(obj.FontSize, 1, kMaxFontPoints)));
    canvas.font.style = obj.FontStyle;
    canvas.font.charset = obj.Charset;
}

}  // namespace

// clearPhrase starts with the ending of the Czech adjective, which ClearQuestion joins to "cel" to
// agree with the noun's gender.
KindTexts TextsOfKind(DefinitionKind kind) {
    switch (kind) {
        case DefinitionKind::Header:
            return {"Hlavi\xE8ka str\xE1nky", "Zm\xECna velikosti hlavi\xE8ky",
                    "Velikost hlavi\xE8ky", "ou hlavi\xE8ku"};
        case DefinitionKind::Footer:
            return {"Pati\xE8ka str\xE1nky", "Zm\xECna velikosti pati\xE8ky", "Velikost pati\xE8ky",
                    "ou pati\xE8ku"};
        case DefinitionKind::GraphicElement:
            return {"Grafick\xFD prvek", "Zm\xECna velikosti graf.prvku", "Velikost graf.prvku",
                    "\xFD grafick\xFD prvek"};
        case DefinitionKind::Banner:
            return {"Reklamn\xED banner", "Zm\xECna velikosti banneru", "Velikost banneru",
                    "\xFD reklamn\xED banner"};
    }
    return TextsOfKind(DefinitionKind::Header);
}

std::string DesignerCaption(DefinitionKind kind, const std::string& name, Edition edition) {
    return TextsOfKind(kind).caption + (edition == Edition::Full ? "  [" : " [") + name + "]";
}

std::string ClearQuestion(DefinitionKind kind) {
    return "Chcete smazat cel" + TextsOfKind(kind).clearPhrase + " ?";
}

std::string DefinitionSizeText(const GraphicDefinition& d) {
    const std::string height = FormatOneDecimal(d.DefinitionHeight);
    // Width is shown for the graphic element alone; DrawDefinition lets the other kinds run to the
    // page's right edge.
    switch (d.kind) {
        case DefinitionKind::Header:
            return "V\xFD\x9Aka hlavi\xE8ky: " + height + " cm";
        case DefinitionKind::Footer:
            return "V\xFD\x9Aka pati\xE8ky: " + height + " cm";
        case DefinitionKind::GraphicElement:
            return "Velikost gr.prvku: " + FormatOneDecimal(d.DefinitionWidth) + "x" + height +
                   " cm";
        case DefinitionKind::Banner:
            return "V\xFD\x9Aka banneru: " + height + " cm";
    }
    return {};
}

std::string FormatOneDecimal(double value) {
    char buffer[64];
    // to_chars ignores the locale, so the separator is a point. A number too long for the buffer,
    // such as 1e100, fails and becomes 0.0.
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    if (ec != std::errc()) return "0.0";
    std::string text(buffer, end);
    // Small negative values round to a signed zero: -0.04 comes out as -0.0.
    if (text == "-0.0") text = "0.0";
    return text;
}

// Accepts a comma or a point, so "2,5" gives 2.5. Blank input means 0, a negative number is raised
// to 0 and malformed text gives nullopt.
std::optional<double> ParseCentimetres(std::string_view text) {
    std::string entry = TrimBlanks(text, TrimMode::Both);
    if (entry.empty()) return 0.0;
    std::replace(entry.begin(), entry.end(), ',', '.');
    // Plain decimal notation only: a sign, digits and at most one separator.
    std::size_t pos = entry[0] == '+' || entry[0] == '-' ? 1 : 0;
    // from_chars takes no leading plus, so the number is read from behind the sign and the minus
    // applied by hand.
    const std::size_t digitsFrom = pos;
    bool separator = false, digits = false;
    for (; pos < entry.size(); ++pos) {
        if (entry[pos] >= '0' && entry[pos] <= '9')
            digits = true;
        else if (entry[pos] == '.' && !separator)
            separator = true;
        else
            return std::nullopt;
    }
    if (!digits) return std::nullopt;
    double value = 0;
    const char* first = entry.data() + digitsFrom;
    const auto [end, ec] = std::from_chars(first, entry.data() + entry.size(), value);
    if (ec != std::errc() && ec != std::errc::result_out_of_range) return std::nullopt;
    (void)end;
    if (entry[0] == '-') value = -value;
    return std::max(value, 0.0);
}

// Blank input counts as 0, which ApplySizeField would raise to the field's minimum; text that is
// no integer gives nullopt.
std::optional<long long> ParseSizeField(std::string_view text) {
    const std::string entry = TrimBlanks(text, TrimMode::Both);
    if (entry.empty()) return 0;
    long long value = 0;
    if (!TryParseInt(entry, value)) return std::nullopt;
    return value;
}

double HeightLimitCm(DefinitionKind kind, Edition edition) {
    if (edition == Edition::Classic) return 12.0;
    return kind == DefinitionKind::Banner ? 6.0 : 10.0;
}

// Half of the pen lies outside a shape's coordinates: width 5 gives 1 + 5 / 2 = 3 units, and other
// types get 1.
int SelectionMargin(const TPaintObj& obj) {
    return IsShape(obj.ObjType) ? 1 + obj.PenWidth / 2 : 1;
}

// The whole frame counts, edges included, so the empty inside of a rectangle or the area around a
// sloping line is hit too.
bool HitTest(const TPaintObj& obj, int x, int y) {
    const Rect frame = SelectionFrame(obj);
    return x >= frame.left && x <= frame.right && y >= frame.top && y <= frame.bottom;
}

Rect SelectionFrame(const TPaintObj& obj) {
    const int e = SelectionMargin(obj);
    // Corners can be stored in either order, so min and max settle which side is left and which is
    // top.
    return Rect{std::min(obj.X1, obj.X2) - e, std::min(obj.Y1, obj.Y2) - e,
                std::max(obj.X1, obj.X2) + e, std::max(obj.Y1, obj.Y2) + e};
}

std::optional<SizeFieldRule> SizeFieldOf(const TPaintObj& obj, Edition edition) {
    if (obj.ObjType == kPictureObject) {
        if (edition == Edition::Classic) return SizeFieldRule{5, 500, 5, "Velikost ", false};
        return SizeFieldRule{5, 500, 5, "Velikost v %", true};
    }
    if (obj.ObjType == kTextObject) return SizeFieldRule{4, 60, 1, "Velikost", true};
    if (IsShape(obj.ObjType)) return SizeFieldRule{1, 20, 1, "Tlou\x9A\x9Dka", true};
    return std::nullopt;
}

int SizeFieldValue(const TPaintObj& obj) {
    if (obj.ObjType == kPictureObject) return obj.ScalePercent;
    if (obj.ObjType == kTextObject) return obj.FontSize;
    return obj.PenWidth;
}

std::string TextWithMark(std::string_view visible, TextAlignment alignment) {
    std::string text(visible.substr(0, kTextCapacity));
    if (alignment != TextAlignment::Left) {
        // The mark counts towards the 200 characters; a full text gives up its last character, as
        // otherwise ApplyTextEdit would cut the mark off.
        if (text.size() == kTextCapacity) text.pop_back();
        text += alignment == TextAlignment::Right ? kRightMark : kCentreMark;
    }
    return text;
}

int TextObjectWidth(Canvas& canvas, const TPaintObj& obj, Edition edition) {
    UseObjectFont(canvas, obj);
    return canvas.TextWidth(edition == Edition::Full ? VisibleText(obj.Text) : obj.Text);
}

DefinitionEditor::DefinitionEditor(GraphicDefinition& d, Edition e) : definition(d), edition(e) {}

TPaintObj* DefinitionEditor::Current() const {
    if (current == 0 || current > Count()) return nullptr;
    return definition.objects[current - 1].get();
}

std::size_t DefinitionEditor::ObjectAt(int x, int y) const {
    // From the last object back, because later ones are drawn on top and the topmost should be
    // picked.
    for (std::size_t i = Count(); i > 0; --i)
        if (HitTest(*definition.objects[i - 1], x, y)) return i;
    return 0;
}

TPaintObj& DefinitionEditor::Append(std::unique_ptr<TPaintObj> obj) {
    Touch();
    definition.objects.push_back(std::move(obj));
    current = Count();
    // The object lives on the heap, so the reference stays valid when the vector grows and ends
    // with the object's deletion.
    return *definition.objects.back();
}

bool DefinitionEditor::DeleteCurrent() {
    if (!Current()) return false;
    Touch();
    definition.objects.erase(definition.objects.begin() + static_cast<std::ptrdiff_t>(current - 1));
    // Selection falls to the object before. Deleting the first of 3 gives 0, which becomes 2, the
    // last one left.
    --current;
    if (current == 0 && Count() > 0) current = Count();
    return true;
}

bool DefinitionEditor::ClearAll() {
    if (Count() == 0) return false;
    Touch();
    definition.objects.clear();
    current = 0;
    return true;
}

bool DefinitionEditor::MoveForward() {
    if (!CanMoveForward()) return false;
    Touch();
    // Swapping changes the drawing order. objects[current] is the next object, so CanMoveForward()
    // must be false for the last one.
    std::swap(definition.objects[current - 1], definition.objects[current]);
    ++current;
    return true;
}

bool DefinitionEditor::MoveBackward() {
    if (!CanMoveBackward()) return false;
    Touch();
    // Needs current to be at least 2, as the index current - 2 would otherwise fall below the
    // first object.
    std::swap(definition.objects[current - 1], definition.objects[current - 2]);
    --current;
    return true;
}

bool DefinitionEditor::MoveCurrentBy(int dx, int dy) {
    TPaintObj* obj = Current();
    if (!obj || (dx == 0 && dy == 0)) return false;
    Touch();
    obj->X1 = ClampUnits(static_cast<long long>(obj->X1) + dx);
    obj->X2 = ClampUnits(static_cast<long long>(obj->X2) + dx);
    obj->Y1 = ClampUnits(static_cast<long long>(obj->Y1) + dy);
    obj->Y2 = ClampUnits(static_cast<long long>(obj->Y2) + dy);
    return true;
}

std::size_t DefinitionEditor::SelectShown(long long shown) {
    if (Count() == 0) return current;
    // The numbers wrap around: with 5 objects 6 selects 1 and 0 selects 5.
    if (shown > static_cast<long long>(Count())) shown = 1;
    if (shown < 1) shown = static_cast<long long>(Count());
    current = static_cast<std::size_t>(shown);
    return current;
}

bool DefinitionEditor::SetColour(Color colour) {
    TPaintObj* obj = Current();
    if (!obj || obj->ObjType == kPictureObject || obj->Colour == colour) return false;
    Touch();
    obj->Colour = colour;
    return true;
}

bool DefinitionEditor::RemoveColour() {
    return SetColour(kNoColor);
}

bool DefinitionEditor::ApplySizeField(long long value, Canvas& measure) {
    TPaintObj* obj = Current();
    if (!obj) return false;
    const std::optional<SizeFieldRule> rule = SizeFieldOf(*obj, edition);
    if (!rule) return false;
    const int v = static_cast<int>(std::clamp<long long>(value, rule->minimum, rule->maximum));
    // Compared after clamping, so asking 700 percent of a picture already at 500 changes nothing.
    if (v == SizeFieldValue(*obj)) return false;
    Touch();
    if (obj->ObjType == kPictureObject) {
        obj->ScalePercent = static_cast<std::uint16_t>(v);
    } else if (obj->ObjType == kTextObject) {
        obj->FontSize = v;
        // Right-aligned text hangs on X2: with X2 at 500 and a new width of 120, X1 becomes 380.
        // The new size has to be stored first, because the measuring reads it.
        if (edition == Edition::Full && AlignmentOf(obj->Text) == TextAlignment::Right)
            obj->X1 = ClampUnits(static_cast<long long>(obj->X2) -
                                 TextObjectWidth(measure, *obj, edition));
    } else {
        obj->PenWidth = static_cast<std::uint16_t>(v);
    }
    return true;
}

bool DefinitionEditor::ApplyTextEdit(const std::string& text, const Font& font, Canvas& measure) {
    TPaintObj* obj = Current();
    if (!obj) return false;
    const bool full = edition == Edition::Full;
    // In the Full edition a text of nothing but its mark is empty too. Empty text deletes the
    // object and still returns false, so a caller must not hold on to the pointer from Current().
    if ((full ? VisibleText(text) : text).empty()) {
        DeleteCurrent();
        return false;
    }
    Touch();
    obj->Text = text.substr(0, kTextCapacity);
    obj->FontName = font.name.substr(0, kFontNameCapacity);
    obj->FontSize = font.Size();
    obj->FontStyle = font.style;
    obj->Charset = font.charset;
    if (full && AlignmentOf(obj->Text) == TextAlignment::Right)
        obj->X1 =
            ClampUnits(static_cast<long long>(obj->X2) - TextObjectWidth(measure, *obj, edition));
    return true;
}

bool DefinitionEditor::SetDefinitionSize(double heightCm, double widthCm) {
    heightCm = std::clamp(heightCm, 0.0, HeightLimitCm(definition.kind, edition));
    widthCm = std::max(widthCm, 0.0);
    // Both values are compared after the limits: 15 cm for a Full edition header becomes 10, which
    // is no change if it is 10 already.
    if (heightCm == definition.DefinitionHeight && widthCm == definition.DefinitionWidth)
        return false;
    Touch();
    definition.DefinitionHeight = heightCm;
    definition.DefinitionWidth = widthCm;
    return true;
}

std::string DefinitionEditor::PositionText(int x, int y) const {
    return " " + FormatOneDecimal(definition.UnitsToMm(x)) + " : " +
           FormatOneDecimal(definition.UnitsToMm(y)) + " mm";
}

std::string DefinitionEditor::ObjectCountText() const {
    return "Objekt\xF9: " + std::to_string(current) + "/" + std::to_string(Count());
}

std::string DefinitionEditor::ObjectInfo() const {
    const TPaintObj* obj = Current();
    if (!obj) return {};
    auto mm = [this](int units) { return FormatOneDecimal(definition.UnitsToMm(units)); };
    const std::string corners =
        mm(obj->X1) + ":" + mm(obj->Y1) + ", " + mm(obj->X2) + ":" + mm(obj->Y2);
    switch (obj->ObjType) {
        case kPictureObject:
            return "Obr\xE1zek " + obj->Text + "  [" + mm(obj->X1) + ":" + mm(obj->Y1) + "] mm";
        case kTextObject: {
            std::string info = "Text [" + corners + "] mm";
            if (edition == Edition::Full) {
                if (AlignmentOf(obj->Text) == TextAlignment::Right) info += "  (zprava)";
                if (AlignmentOf(obj->Text) == TextAlignment::Centre) info += "  (centrovan\xEC)";
            }
            return info;
        }
        default:
            break;
    }
    std::string name;
    switch (obj->ObjType) {
        case kLineObject:
            name = "\xC8\xE1ra";
            break;
        case kRectangleObject:
        case kRoundRectObject:
            // Split because the hex escape would otherwise take in the following e, itself a hex
            // digit.
            name =
                "R\xE1me\xE8"
                "ek";
            break;
        case kEllipseObject:
            name = "Elipsa";
            break;
        default:
            return {};
    }
    // abs because the corners may be in either order: from 40 mm to 10 mm is a width of 30.
    return name + " [" + corners + ", \x9A\xED\xF8ka: " + mm(std::abs(obj->X2 - obj->X1)) +
           ", v\xFD\x9Aka: " + mm(std::abs(obj->Y2 - obj->Y1)) + "] mm";
}

}  // namespace tisk
