/*
 * Makes a uniquely named directory on the first call, moves the process into it, and writes the
 * inputs there for targets whose readers want a path. Set-up and write failures abort, so they
 * cannot pass as a clean run.
 */
#include "fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/files.h"

namespace tisk::fuzz {
namespace {

void RemoveScratchDir() {
    // With an error code, a failed removal does not throw out of the exit handler.
    std::error_code ec;
    std::filesystem::remove_all(ScratchDir(), ec);
}

}  // namespace

const std::string& ScratchDir() {
    // Never destroyed: the exit handler that removes the directory still reads it.
    static const std::string* const dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tisk-fuzz-XXXXXX").string();
        // mkdtemp overwrites the X's in place; `pattern` then names the directory.
        if (!::mkdtemp(pattern.data())) std::abort();
        if (::chdir(pattern.c_str()) != 0) std::abort();
        const auto* made = new std::string(pattern + "/");
        std::atexit(RemoveScratchDir);
        return made;
    }();
    return *dir;
}

std::string WriteScratchFile(const std::string& name, std::string_view bytes) {
    const std::string path = ScratchDir() + name;
    if (!WriteFileBytes(path, bytes)) std::abort();
    return path;
}

}  // namespace tisk::fuzz
