#pragma once

#include <QWidget>

#include "canvas/canvas.h"

namespace tisk {

// The 16 standard colours in one row, or in two rows of 8; the marked cell shows the current
// object's colour.
class ColorGrid : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kColours = 16;

    explicit ColorGrid(QWidget* parent = nullptr);

    // The colour of cell `index`, 0 to 15, as a record colour code.
    static Color ColourAt(int index);
    void SetRows(int rows);
    int Rows() const { return rows_; }
    // Marks the cell of `colour`; a colour outside the grid marks none.
    void Mark(Color colour);
    void MarkNone();
    int Marked() const { return marked_; }
    QRect CellRect(int index) const;

  signals:
    void ColourChosen(tisk::Color colour);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    int rows_ = 1;
    int marked_ = -1;
};

}  // namespace tisk
