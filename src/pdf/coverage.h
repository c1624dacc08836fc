#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "canvas/canvas.h"

namespace tisk {

// What has been drawn on a page so far, as boxes in the cells of a grid over the sheet: fills
// of one colour, and boxes that anything else may touch. A fill over what shows its own colour
// (the paper, or a fill of that colour with nothing drawn over it since) changes no pixel. Only
// the sheet's pixels show: boxes are cut to it, and what lies off it is left out, so a page
// costs what it shows.
class Coverage {
  public:
    // The sheet in page units (it may reach beyond the area drawn on, into its margins), in
    // cells at least `cell` units high, a power of two, and eight times as wide.
    void Reset(const Rect& sheet, int cell);
    // Something of unknown pixels may touch the box.
    void Mark(const Rect& r) { Add(r, false, kWhite); }
    // A fill of one colour covers the box (edges anywhere between device units).
    void Fill(double left, double top, double right, double bottom, Color color);
    // Whether a fill of `color` over the box would change no pixel of the sheet.
    bool Shows(const Rect& box, Color color) const;

  private:
    struct Entry {
        Rect box;
        bool fill;
        Color color;
    };
    // The cells a box on the sheet meets: columns c0 to c1, rows k0 to k1.
    struct CellRange {
        std::size_t c0, c1, k0, k1;
    };
    Rect OnSheet(const Rect& r) const {
        return {std::max(r.left, sheet_.left), std::max(r.top, sheet_.top),
                std::min(r.right, sheet_.right), std::min(r.bottom, sheet_.bottom)};
    }
    CellRange CellsOf(const Rect& r) const;
    void Add(const Rect& box, bool fill, Color color);

    Rect sheet_;
    int rowShift_ = 0, columnShift_ = 3;
    std::size_t rows_ = 0, columns_ = 0;
    std::vector<std::vector<std::uint32_t>> cells_;  // the marks meeting each cell, in order
    std::vector<Entry> marks_;
};

}  // namespace tisk
