/*
 * Builds the new file's bytes in memory, size record first, and touches the old file only after
 * the replacement has succeeded.
 */
#include "definitions/option_file.h"

#include <cstdint>
#include <cstdio>

#include "core/files.h"
#include "core/real48.h"
#include "definitions/definition.h"

namespace tisk {

void ConvertOptionFile(const std::string& oldPath, const std::string& newPath, double heightCm) {
    std::string bytes(kDefinitionRecordSize, '\0');
    // A Real48 takes six bytes, so the height fills bytes 6 to 11; the rest of the record stays
    // zero.
    WriteReal48(heightCm, reinterpret_cast<std::uint8_t*>(bytes.data()) + 6);
    const std::optional<std::string> old =
        FileExists(oldPath) ? ReadFileBytes(oldPath) : std::nullopt;
    if (old)
        for (const std::string& record : SplitRecords(*old, kDefinitionRecordSize)) bytes += record;

    if (!ReplaceFile(newPath, bytes)) return;
    // Only a file that was read into the new one is removed.
    if (old) RemoveFile(oldPath);
}

}  // namespace tisk
