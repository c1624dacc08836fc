#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace tisk {

// A name taken from a job file or a request may only name a file inside its directory:
// no '/', no NUL, not "." or "..", not empty.
bool IsPlainFileName(std::string_view name);

// A UTF-8 name as Windows compares file names: letter case ignored (ASCII and the Czech letters).
std::u32string FoldFileName(std::string_view utf8);

// The path of `name` in `dir` (dir ends with '/'), matched as Windows matches file names:
// the exact name when it exists, else an existing entry that differs only in letter case
// (ASCII and the Czech letters), else the exact name. `name` is UTF-8.
std::string ResolveInDir(const std::string& dir, std::string_view name);

// Whole file, or at most `limit` bytes of it; nullopt when it cannot be opened.
std::optional<std::string> ReadFileBytes(const std::string& path,
                                         std::size_t limit = static_cast<std::size_t>(-1));
// Creates or overwrites the file.
Status WriteFileBytes(const std::string& path, std::string_view bytes);
// Writes the file through a temporary file beside it (TemporaryPathBeside) that is renamed
// into place, so a reader sees the old file or the whole new one; on failure the old
// file stays as it was and no temporary file is left.
Status ReplaceFile(const std::string& path, std::string_view bytes);
// The file cut into whole records of `size` bytes; a trailing partial record is ignored.
std::vector<std::string> SplitRecords(std::string_view bytes, std::size_t size);

// The name in the directory of `path` under which this process writes that file whole before
// renaming it into place: ".~", the file name with its dots as '_', '-', the process id, ".tmp".
// No listing of the program's files (*.FON, *.HL*, *.PA*, *.GP*, *.BAN) shows it.
std::string TemporaryPathBeside(const std::string& path);

bool FileExists(const std::string& path);
bool RemoveFile(const std::string& path);

}  // namespace tisk
