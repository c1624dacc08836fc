#pragma once

#include <string>

namespace tisk {

// Makes a definition file at `newPath` from an earlier header or footer option file (object
// records without a size record): a size record of width 0 and `heightCm`, then the old file's
// records. The new file is written whether or not the old one exists; the old one is deleted once
// the new one is complete.
void ConvertOptionFile(const std::string& oldPath, const std::string& newPath, double heightCm);

}  // namespace tisk
