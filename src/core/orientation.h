#pragma once

namespace tisk {

// The orientation of a page on a printer or in a PDF document.
enum class Orientation { Portrait, Landscape };

}  // namespace tisk
