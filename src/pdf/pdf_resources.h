#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "canvas/canvas.h"
#include "fonts/font_resolver.h"
#include "pdf/font_resources.h"
#include "pdf/pdf_file.h"
#include "pdf/pdf_pictures.h"

namespace tisk {

// What the pages of a document share: the file, the fonts, the pictures and the groups stored
// as forms, the one resource dictionary, and the size of the page being drawn.
struct PdfResources {
    explicit PdfResources(FontResolver& r) : resolver(r) {}

    FontResolver& resolver;
    PdfFile file;
    PdfFonts fonts;
    PdfPictures pictures;
    XObjects xobjects;  // pictures and forms
    // Groups by key: the form's resource name and the box of what it draws.
    struct Group {
        std::string name;
        Rect bounds;
        bool drawn = false;
    };
    std::map<std::string, Group, std::less<>> groups;
    int resourcesObject = 0;
    int resolution = 600;  // device units an inch
    // The PDF/A form: the W widths of the fonts as their programs have them, where the others
    // are the advances the canvas gives the glyphs at their size.
    bool pdfa = false;
    double pageWidthPt = 595, pageHeightPt = 842;
    // Whether the canvas draws on a thread of its own; unset: where the process has the CPUs.
    std::optional<bool> drawingThread;
};

}  // namespace tisk
