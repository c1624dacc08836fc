#pragma once

#include <string>

#include "core/orientation.h"

namespace tisk {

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
};

}  // namespace tisk
