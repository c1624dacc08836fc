#pragma once

#include <gtest/gtest.h>

#include <string>

#include "render_setup.h"
#include "symbol_decoder.h"

namespace tisk::test {

// A 210 mm page at 10 device units a millimetre: 84 columns of 25 units, lines of 50 units
// (5 mm), a header of 100 units; the canvas font 10 points at 254 dots an inch.
class GraphicsTest : public ::testing::Test {
  protected:
    GraphicsTest();

    RenderSetup setup;
    RecordingCanvas& canvas = setup.canvas;
    RenderContext& ctx = setup.ctx;

    static TiskData Segment(int column, int line, std::string text = {}) {
        return test::Segment(text, column, line);
    }
};

// Pen, brush and font of a canvas, to compare before and after a call.
struct CanvasStyle {
    Pen pen;
    Brush brush;
    Font font;
    explicit CanvasStyle(const Canvas& c) : pen(c.pen), brush(c.brush), font(c.font) {}
    bool operator==(const CanvasStyle&) const = default;
};

}  // namespace tisk::test
