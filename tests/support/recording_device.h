#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "canvas/recording_canvas.h"
#include "job/job_renderer.h"

namespace tisk::test {

// A page device of recording canvases, one a page. A new page keeps the pen, brush and font of
// the page before, as the real devices do.
class RecordingDevice : public PageDevice {
  public:
    // An A4 page of 2400 by 3400 units by default.
    explicit RecordingDevice(PageGeometry geometry = {2400, 3400, 210, 297, 1.0});

    PageGeometry Geometry() const override { return geometry; }
    Canvas* NewPage() override;

    PageGeometry geometry;
    std::vector<std::unique_ptr<RecordingCanvas>> pages;
    // The page (1-based) whose NewPage fails; 0 for none.
    int failingPage = 0;
    // False: a page's calls are dropped when the next page begins, so long runs stay small.
    bool keepCalls = true;
    // Glyph widths for every page's canvas; unset, the recording canvas's own.
    std::function<int(unsigned char glyph, const Font& font)> glyphWidth;
};

}  // namespace tisk::test
