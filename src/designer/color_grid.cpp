/*
 * Paints sixteen fixed colours as cells and turns a left click into a colour. One constant table
 * serves painting, marking and clicking, and the cell geometry comes from CellRect alone, so a
 * click lands on the cell painted there. Marking from outside only repaints, while a click also
 * emits ColourChosen.
 */
#include "designer/color_grid.h"

#include <QMouseEvent>
#include <QPainter>
#include <array>

namespace tisk {
namespace {

// Black, maroon, green, olive, navy, purple, teal, grey, silver, red, lime, yellow, blue,
// fuchsia, aqua, white.
constexpr std::array<Color, ColorGrid::kColours> kGrid = {
    Hex(0x000000), Hex(0x800000), Hex(0x008000), Hex(0x808000), Hex(0x000080), Hex(0x800080),
    Hex(0x008080), Hex(0x808080), Hex(0xC0C0C0), Hex(0xFF0000), Hex(0x00FF00), Hex(0xFFFF00),
    Hex(0x0000FF), Hex(0xFF00FF), Hex(0x00FFFF), Hex(0xFFFFFF)};

// A colour code keeps red in its lowest byte and blue in the third, so the code 0x0000FF is pure
// red.
QColor ToQColor(Color c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace

ColorGrid::ColorGrid(QWidget* parent) : QWidget(parent) {
    setObjectName("ColorGrid1");
    setCursor(Qt::PointingHandCursor);
}

Color ColorGrid::ColourAt(int index) {
    return kGrid[static_cast<std::size_t>(index)];
}

// CellRect divides by the row count, so it must be at least 1, and it must divide 16 evenly for
// the cells to fill the grid.
void ColorGrid::SetRows(int rows) {
    rows_ = rows;
    update();
}

void ColorGrid::Mark(Color colour) {
    marked_ = -1;
    for (int i = 0; i < kColours; ++i)
        if (kGrid[static_cast<std::size_t>(i)] == colour) marked_ = i;
    update();
}

void ColorGrid::MarkNone() {
    marked_ = -1;
    update();
}

QRect ColorGrid::CellRect(int index) const {
    const int columns = kColours / rows_;
    const int column = index % columns, row = index / columns;
    // Neighbouring cells compute their common edge by the same formula, so rounding leaves no gap:
    // at width 100 in 16 columns cell 0 spans 0 to 6 and cell 1 spans 6 to 12.
    const int x0 = width() * column / columns, x1 = width() * (column + 1) / columns;
    const int y0 = height() * row / rows_, y1 = height() * (row + 1) / rows_;
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

void ColorGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor edge = palette().color(QPalette::Dark);
    for (int i = 0; i < kColours; ++i) {
        const QRect cell = CellRect(i);
        p.fillRect(cell.adjusted(1, 1, -1, -1), ToQColor(kGrid[static_cast<std::size_t>(i)]));
        p.setPen(edge);
        p.drawRect(cell.adjusted(1, 1, -2, -2));
    }
    if (marked_ >= 0) {
        // Black and white rings, so the mark shows on every colour.
        const QRect cell = CellRect(marked_);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(cell.adjusted(1, 1, -2, -2));
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(cell.adjusted(2, 2, -3, -3));
    }
}

void ColorGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    for (int i = 0; i < kColours; ++i) {
        if (!CellRect(i).contains(event->position().toPoint())) continue;
        marked_ = i;
        update();
        emit ColourChosen(kGrid[static_cast<std::size_t>(i)]);
        return;
    }
}

}  // namespace tisk
