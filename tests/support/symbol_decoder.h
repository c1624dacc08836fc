#pragma once

#include <optional>
#include <string>

#include "canvas/recording_canvas.h"

namespace tisk::test {

// The filled rectangles and pictures of a recording painted into an 8-bit image, `scale`
// pixels a device unit, with a white border of `border` device units; what zbarimg reads in
// it (its raw output), or nullopt when it finds no symbol.
std::optional<std::string> DecodeRecording(const RecordingCanvas& canvas, const std::string& name,
                                           int scale = 1, int border = 60);
bool HaveZbar();

}  // namespace tisk::test
