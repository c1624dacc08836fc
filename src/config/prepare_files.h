#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/notifier.h"
#include "config/font_set.h"
#include "core/edition.h"

namespace tisk {

// What start-up needs to know about the process; both directories end with '/'.
struct StartupParams {
    std::string workDir;
    std::string programDir;
    std::vector<std::string> printers;  // code page 1250, in the system's order
    int currentPrinter = -1;
    Edition edition = Edition::Full;
    bool deleteOldJobFiles = false;  // clean-up mode ("4")
};

// Registers a font file with the application (path on disk); an id, negative on failure.
using AddFontFile = std::function<int(const std::string& path)>;
using RemoveFontFile = std::function<void(int id)>;

// The font files of the program directory, in the order they are registered.
inline constexpr const char* kProgramFontFiles[5] = {"MOL-C.TTF", "M-ALFA.TTF", "M-SIGMA.TTF",
                                                     "M-OMEGA.TTF", "SWZINSRN.TTF"};

struct PreparedFiles {
    int releaseFontId = -1;  // the id of the first font file, released at exit
};

// The start-up steps on both directories, in order: the working directory, the printer list,
// the font files, the three earlier option files, the missing default font sets and, in
// clean-up mode, the leftover job files. `buffer` is the process's font-set buffer.
PreparedFiles PrepareFiles(const StartupParams& params, FontSet& buffer, Notifier& notifier,
                           const AddFontFile& addFont);
// The program's font files of the program directory, registered in order; the id of the first
// one (released at exit), -1 when it is missing.
int RegisterProgramFonts(const std::string& programDir, const AddFontFile& addFont);
// Writes each default font set whose file is missing, filled from `buffer` with its defaults.
void WriteMissingDefaultFontSets(const std::string& programDir, FontSet& buffer);

// The exit step: releases the first font file.
void ReleaseFonts(const PreparedFiles& files, const RemoveFontFile& removeFont);

enum class OptionFileKind { FontSet, Definition };
// Converts one earlier option file of the program directory (names are code page 1250).
// A font set is moved into the new file whole; a definition is converted when the old file
// exists, or when `heightCm` > 0 and the new file does not exist yet.
void MigrateOptionFile(OptionFileKind kind, const std::string& programDir,
                       const std::string& oldName, const std::string& newName, double heightCm,
                       FontSet& buffer);

// Windows matching of a file name against a pattern with '*' and '?': letter case is ignored and
// a pattern ending in ".*" also matches a name without a dot.
bool MatchesWildcard(std::string_view pattern, std::string_view name);
// Deletes the plain files of `workDir` that match "TISK*.*"; failures are ignored.
void DeleteOldJobFiles(const std::string& workDir);

}  // namespace tisk
