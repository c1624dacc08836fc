#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "core/edition.h"
#include "core/status.h"

namespace tisk {

// The title a job text line carries: the text after its ESC "V1", or after its first ESC when a
// digit follows that ESC (a font-size sequence); one 3-byte sequence right behind is skipped.
// The title runs to the next ESC or the end of the line, loses one leading blank and has its
// accented letters replaced by plain ones. nullopt when the line has no title sequence.
std::optional<std::string> TitleOfLine(std::string_view line);

// The title of the first line of the job text file that carries one (code page 1250), which may
// be empty; nullopt when none does or the file cannot be read, and the caller keeps the record's
// PdfFileName.
std::optional<std::string> FindPdfTitle(const std::string& jobTextPath);
// The same, of a job text read from its start.
std::optional<std::string> FindPdfTitle(std::istream& jobText);

// The title file beside a PDF: its path without the last three characters, then "NM" ("nm" in the
// classic edition). Paths are UTF-8.
std::string TitleFilePath(std::string_view pdfPath, Edition edition);

// What the title file holds: the title (UTF-8, as in PdfSettings) in code page 1250 and CR LF.
std::string TitleFileBytes(std::string_view title);
// Writes the title file, replacing it whole.
Status WriteTitleFile(const std::string& pdfPath, std::string_view title, Edition edition);

}  // namespace tisk
