#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "canvas/recording_canvas.h"
#include "render/render_context.h"

namespace tisk::test {

// A 210 mm page at 10 device units a millimetre: 84 columns of 25 units, lines of 50 units
// (5 mm), a header of 100 units.
class GraphicsTest : public ::testing::Test {
  protected:
    GraphicsTest();

    RecordingCanvas canvas;
    RenderContext ctx;

    static TiskData Segment(int column, int line, std::string text = {});
};

// Pen, brush and font of a canvas, to compare before and after a call.
struct CanvasStyle {
    Pen pen;
    Brush brush;
    Font font;
    explicit CanvasStyle(const Canvas& c) : pen(c.pen), brush(c.brush), font(c.font) {}
    bool operator==(const CanvasStyle&) const = default;
};

// The filled rectangles and pictures of a recording, painted black on white into an 8-bit
// image with a white border, written as a PGM file; the decoder's raw output, or nullopt when
// it found no symbol.
std::optional<std::string> DecodeRecording(const RecordingCanvas& canvas, const std::string& name);
bool HaveZbar();

}  // namespace tisk::test
