/*
 * Finds the program's directories from the /proc link to the running executable; the data
 * directory is a fixed relative path from there.
 */
#include "core/install_paths.h"

#include <filesystem>
#include <system_error>

#include "core/install_layout.h"

namespace tisk {

namespace fs = std::filesystem;

std::string ExecutableDirectory() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) return {};
    std::string dir = exe.parent_path().string();
    // An executable in the root directory already has "/" as its parent.
    if (dir.back() != '/') dir += '/';
    return dir;
}

std::string InstalledDataDirectory() {
    const std::string bin = ExecutableDirectory();
    if (bin.empty()) return {};
    std::error_code ec;
    const fs::path data = fs::weakly_canonical(fs::path(bin) / kDataDirFromBinDir, ec);
    // weakly_canonical accepts a path that does not exist, so this test decides.
    if (ec || !fs::is_directory(data, ec)) return {};
    std::string dir = data.string();
    if (dir.back() != '/') dir += '/';
    return dir;
}

}  // namespace tisk
