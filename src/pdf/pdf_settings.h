#pragma once

#include <optional>
#include <string>

#include "core/orientation.h"

namespace tisk {

// A printer's sheet and the margins it cannot print on, in millimetres, the sheet upright.
struct PaperSheet {
    double width = 210, height = 297;
    double left = 0, top = 0, right = 0, bottom = 0;
};

// Document settings of one PDF job. Strings are UTF-8.
struct PdfSettings {
    std::string path;  // target file
    std::string title;
    std::string author;
    bool protect = false;
    std::string ownerPassword;  // never logged
    bool compress = true;
    Orientation orientation = Orientation::Portrait;
    int resolution = 600;  // device units per inch of the page canvas (the reference printer's)
    // Pages of a printer document: the whole sheet, drawn from the top-left of its printable
    // area. Unset for a PDF job: A4 pages drawn from their corner.
    std::optional<PaperSheet> sheet;
    // The PDF/A-2b form, for keeping: XMP metadata, an sRGB output intent, widths as the font
    // programs have them; never protected.
    bool pdfa = false;
    // The file readable by its owner alone, not with a new file's mode.
    bool privateFile = false;
    // Whether pages are drawn on a thread of their own; unset: where the process has the CPUs.
    std::optional<bool> drawingThread;
};

}  // namespace tisk
