/*
 * Makes one recording canvas a page and hands the drawing state on from the page before.
 */
#include "recording_device.h"

namespace tisk::test {

RecordingDevice::RecordingDevice(PageGeometry g) : geometry(g) {}

Canvas* RecordingDevice::NewPage() {
    // With two pages made, a failingPage of 3 returns here before anything is added, so calling
    // again fails again.
    if (failingPage == static_cast<int>(pages.size()) + 1) return nullptr;
    auto page = std::make_unique<RecordingCanvas>();
    page->glyphWidth = glyphWidth;
    if (!pages.empty()) {
        RecordingCanvas& last = *pages.back();
        page->pen = last.pen;
        page->brush = last.brush;
        page->font = last.font;
        if (!keepCalls) last.calls.clear();
    }
    pages.push_back(std::move(page));
    return pages.back().get();
}

}  // namespace tisk::test
