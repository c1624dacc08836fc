#include "definitions/option_file.h"

#include <cstdio>

#include "core/files.h"
#include "definitions/definition.h"

namespace tisk {

void ConvertOptionFile(const std::string& oldPath, const std::string& newPath, double heightCm) {
    std::string bytes = EncodeSizeRecord(0, heightCm);
    const std::optional<std::string> old =
        FileExists(oldPath) ? ReadFileBytes(oldPath) : std::nullopt;
    if (old)
        for (const std::string& record : SplitRecords(*old, kDefinitionRecordSize)) bytes += record;

    if (!ReplaceFile(newPath, bytes)) return;
    // Only a file that was read into the new one is removed.
    if (old) RemoveFile(oldPath);
}

}  // namespace tisk
