#pragma once

#include <string>

namespace tisk {

// The document title from the job text: the text after the first ESC "V1" (or a font-size
// sequence) of the first line that has one, accents replaced by plain letters; empty when none.
std::string FindPdfTitle(const std::string& jobTextPath);

}  // namespace tisk
