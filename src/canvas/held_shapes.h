#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "canvas/canvas.h"

namespace tisk {

// Table rules come cell by cell and bar codes module by module; drawn one by one, each would be
// a shape of its own. Horizontal and vertical lines are held back here, a line that continues a
// held one with the same pen is joined to it, and a filled box continued by the next box on the
// same rows likewise. A few lines are held at once, for double rules drawn cell by cell and the
// rules of table rows; a line joins an earlier one only clear of every line of another colour
// held after it. Only runs whose union has
// exactly the pixels of the parts are joined, with the pens as devices draw them: width 0 is one
// unit, wider pens have round caps, dotted pens are dotted only at one unit. The device draws
// what is held when anything else is drawn (Flush), so the stacking order stays.
class HeldShapes {
  public:
    struct HeldLine {
        Pen pen;
        bool horizontal;
        int at;      // y of a horizontal line, x of a vertical one
        int lo, hi;  // extent along the line, lo < hi
    };
    struct HeldBox {
        Pen pen;
        Brush brush;
        Rect r;  // normalised
    };

    HeldShapes(std::function<void(const HeldLine&)> drawLine,
               std::function<void(const HeldBox&)> drawBox);

    // Holds a line; false when it is to be drawn as it is (after Flush()).
    bool HoldLine(const Pen& pen, int x1, int y1, int x2, int y2);
    // Holds a filled box; false when it is to be drawn as it is (after Flush()).
    bool HoldBox(const Pen& pen, const Brush& brush, int x1, int y1, int x2, int y2);
    // Draws what is held, lines first.
    void Flush();
    // Whether anything held may touch a pixel of the box (right and bottom excluded): drawing
    // clear of all that is held does not need it drawn first.
    bool Meets(const Rect& r) const;
    bool Empty() const { return lines_.empty() && !box_; }

    // Whether the pen draws a solid outline (not clear, not dotted at one unit).
    static bool SolidPen(const Pen& pen);

  private:
    static constexpr std::size_t kHeldLines = 12;
    std::function<void(const HeldLine&)> drawLine_;
    std::function<void(const HeldBox&)> drawBox_;
    std::vector<HeldLine> lines_;  // in drawing order
    std::optional<HeldBox> box_;
};

}  // namespace tisk
