#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "canvas/canvas.h"
#include "core/edition.h"
#include "definitions/definition.h"

namespace tisk {

// Texts of the designer that depend on the kind of definition (code page 1250).
struct KindTexts {
    std::string caption;            // window caption, before the name
    std::string sizeHint;           // hint of the size button
    std::string sizeDialogCaption;  // caption of the size dialog
    std::string clearPhrase;        // completes "Chcete smazat cel" ... " ?"
};
KindTexts TextsOfKind(DefinitionKind kind);

// "Hlavička stránky  [name]"; the classic edition separates with one blank.
std::string DesignerCaption(DefinitionKind kind, const std::string& name, Edition edition);
// The confirmation asked before every object is deleted.
std::string ClearQuestion(DefinitionKind kind);
// The definition's height (and a graphic element's width) as the status bar shows them.
std::string DefinitionSizeText(const GraphicDefinition& definition);

// One digit after a decimal point, no blanks: 2.0, 12.5, -3.0.
std::string FormatOneDecimal(double value);
// Centimetres as the user types them: a decimal comma or point, blanks around; an empty entry
// is 0 and a negative one 0. nullopt when the entry is not a number.
std::optional<double> ParseCentimetres(std::string_view text);
// A whole number typed into the size field; an empty field is 0. nullopt when it is not one.
std::optional<long long> ParseSizeField(std::string_view text);
// The largest height a definition of the kind may be given, in centimetres.
double HeightLimitCm(DefinitionKind kind, Edition edition);

// How far outside its box an object still counts as hit: 1 + half the pen for lines and
// shapes, 1 for pictures and texts.
int SelectionMargin(const TPaintObj& obj);
// Whether (x, y) lies on the object's box widened by its margin, bounds included.
bool HitTest(const TPaintObj& obj, int x, int y);
// The selection frame around the object: its box, normalised and widened by the margin.
Rect SelectionFrame(const TPaintObj& obj);

// What the size field means for an object: picture scale, line width or text size.
struct SizeFieldRule {
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    std::string label;       // code page 1250
    bool placeLabel = true;  // the label is moved to sit before the field
};
// nullopt for objects of an unknown type.
std::optional<SizeFieldRule> SizeFieldOf(const TPaintObj& obj, Edition edition);
int SizeFieldValue(const TPaintObj& obj);

// The visible text with the mark of its alignment appended; the mark counts against the 200
// characters, so a full text loses its last character for it.
std::string TextWithMark(std::string_view visible, TextAlignment alignment);

// The definition as the designer edits it: the current object and every change the toolbar,
// the mouse and the keys make. Each change sets `Modified` of the definition.
class DefinitionEditor {
  public:
    DefinitionEditor(GraphicDefinition& definition, Edition edition);

    GraphicDefinition& definition;
    Edition edition;
    // Position of the current object in the list, from 1; 0 for none.
    std::size_t current = 0;

    std::size_t Count() const { return definition.objects.size(); }
    TPaintObj* Current() const;
    // The topmost object that `HitTest` finds at (x, y); 0 when none.
    std::size_t ObjectAt(int x, int y) const;

    // Appends a new object and makes it current.
    TPaintObj& Append(std::unique_ptr<TPaintObj> obj);
    // Deletes the current object; the one before it becomes current, after the first the last.
    bool DeleteCurrent();
    // Deletes every object.
    bool ClearAll();
    bool CanMoveForward() const { return current > 0 && current < Count(); }
    bool CanMoveBackward() const { return current > 1; }
    // One step up (drawn later) or down the stacking order; the current object moves along.
    bool MoveForward();
    bool MoveBackward();
    // Moves the current object by (dx, dy) units.
    bool MoveCurrentBy(int dx, int dy);
    // The position that the object arrows show before they step becomes current: above the
    // count wraps to the first, below 1 to the last. Returns the new current position.
    std::size_t SelectShown(long long shown);

    // The colour from the grid; pictures have none.
    bool SetColour(Color colour);
    // No colour: shapes are not filled.
    bool RemoveColour();
    // The size field's value, limited to its range; a right-aligned text keeps its right edge
    // (`measure` measures it in the new size).
    bool ApplySizeField(long long value, Canvas& measure);
    // The text dialog's result for the current text: `text` with its mark, `font` the dialog's
    // face, size, style and character set. An empty visible text deletes the object (returns
    // false); a right-aligned text keeps its right edge.
    bool ApplyTextEdit(const std::string& text, const Font& font, Canvas& measure);
    // Height and width from the size dialog, in centimetres, the height limited by kind; false
    // when both equal the present ones.
    bool SetDefinitionSize(double heightCm, double widthCm);

    // Status bar texts: the pointer position, the object count and the current object.
    std::string PositionText(int x, int y) const;
    std::string ObjectCountText() const;
    std::string ObjectInfo() const;

  private:
    void Touch() { definition.Modified = true; }
};

// Width of the object's visible text in its own font on `canvas` (whose font it sets).
int TextObjectWidth(Canvas& canvas, const TPaintObj& obj, Edition edition);

}  // namespace tisk
