/*
 * Checks how a font's height in device units and its size in points convert into each other at a
 * given resolution, including rounding, overflow and assignment between two resolutions.
 */
#include "canvas/canvas.h"

#include <gtest/gtest.h>

#include <climits>

namespace tisk {
namespace {

TEST(Font, PointSizesAtEveryResolution) {
    struct Row {
        const char* name;
        int pixelsPerInch, points, height, size;
    } rows[] = {
        {"screen", 96, 10, -13, 10},
        {"printer", 600, 12, -100, 12},
        {"half a unit rounds away from zero", 300, 9, -38, 9},
        {"a huge size keeps its height", 96, 1234567890, -1646090520, 1234567890},
        {"a size whose height overflows: height 1, as the platform gives", 600, 2000000000, 1, 0},
        {"and the same below zero", 600, -2000000000, 1, 0},
    };
    // The height is -(points * pixelsPerInch / 72), rounded: 9 * 300 / 72 = 37.5 gives -38. Size()
    // goes back the same way, so -13 at 96 is 9.75 and reads as 10.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Font f;
        f.pixelsPerInch = row.pixelsPerInch;
        f.SetSize(row.points);
        EXPECT_EQ(f.height, row.height);
        EXPECT_EQ(f.Size(), row.size);
    }
}

TEST(Font, HeightsBeyondAnyPointSizeStayFinite) {
    Font f;
    f.pixelsPerInch = 72;
    f.height = INT_MIN;
    EXPECT_EQ(f.Size(), INT_MAX);  // the one int without a negative
    f.pixelsPerInch = 1;
    f.height = INT_MIN / 2;
    EXPECT_EQ(f.Size(), 1);  // beyond an int: -1, as the platform's MulDiv gives
}

TEST(Font, AssignKeepsThePointSizeAcrossResolutions) {
    Font screen;
    screen.name = "Arial";
    screen.pixelsPerInch = 96;
    screen.SetSize(12);
    Font printer;
    printer.pixelsPerInch = 600;
    // Assign carries the point size over, not the height: 12 points are -16 at 96 but -100 at 600,
    // where a copied -16 would read as 2 points.
    printer.Assign(screen);
    EXPECT_EQ(printer.name, "Arial");
    EXPECT_EQ(printer.Size(), 12);
    EXPECT_EQ(printer.height, -100);
}

}  // namespace
}  // namespace tisk
