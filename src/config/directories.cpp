/*
 * Works out the working and program directories from environment variables, the installation and
 * the user's home, and fills a per-user program directory with links to the installed defaults.
 * LocateProgramDirectory only chooses the paths; PrepareProgramDirectory takes its result and
 * changes the disk, doing nothing unless the per-user directory was chosen.
 */
#include "config/directories.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/files.h"
#include "core/install_paths.h"

namespace tisk {
namespace {

namespace fs = std::filesystem;

std::string WithSlash(std::string dir) {
    // An empty path stays empty; adding a slash would turn it into the root directory.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// $XDG_DATA_HOME when it is an absolute path (the base directory rules ignore a relative one),
// else $HOME/.local/share.
std::string UserDataHome() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return data;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share";
}

Status Failed(const std::string& what, const std::error_code& ec) {
    return Status::Error(what + ": " + ec.message());
}

}  // namespace

std::string WorkDirectory() {
    if (const char* dir = std::getenv("TISK_WORK_DIR"); dir && *dir) return WithSlash(dir);
    const char* home = std::getenv("HOME");
    return WithSlash(std::string(home && *home ? home : ".") + "/MOLIT.PRN");
}

std::string RequestSocketPath(const std::string& workDir) {
    return workDir + "TMolForm.sock";
}

ProgramDirectory LocateProgramDirectory() {
    if (const char* dir = std::getenv("TISK_PROGRAM_DIR"); dir && *dir) return {WithSlash(dir), {}};
    const std::string installed = InstalledDataDirectory();
    const std::string exeDir = ExecutableDirectory();
    // Without installed data, a writable executable directory serves as the program directory
    // itself.
    if (installed.empty() && !exeDir.empty() && ::access(exeDir.c_str(), W_OK) == 0)
        return {exeDir, {}};
    // The defaults path may be empty here, and preparation then ends once the directory exists.
    return {WithSlash(UserDataHome()) + "tisk/", installed, true};
}

Status PrepareProgramDirectory(const ProgramDirectory& dir) {
    if (!dir.userDataHome) return {};
    std::error_code ec;
    if (!fs::is_directory(dir.path, ec)) {
        fs::create_directories(dir.path, ec);
        if (ec) return Failed(dir.path, ec);
        // The user's own files, as the base directory rules ask for new directories.
        ::chmod(dir.path.c_str(), 0700);
    }
    if (dir.defaults.empty()) return {};

    // Clears links into the defaults whose target is gone; files and links leading elsewhere stay.
    // A failed step ends the loop with the error in ec, hence the check after it.
    for (fs::directory_iterator it(dir.path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entry;
        if (!it->is_symlink(entry)) continue;
        const fs::path target = fs::read_symlink(it->path(), entry);
        if (!entry && target.string().starts_with(dir.defaults) && !fs::exists(target, entry))
            fs::remove(it->path(), entry);
    }
    if (ec) return Failed(dir.path, ec);
    for (fs::directory_iterator it(dir.defaults, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entry;
        if (!it->is_regular_file(entry)) continue;
        const std::string name = it->path().filename().string();
        struct stat st {};
        // lstat looks at the link itself, so any existing entry, even a dangling link, keeps its
        // name and the user's own file is never replaced.
        if (::lstat(ResolveInDir(dir.path, name).c_str(), &st) == 0) continue;
        fs::create_symlink(it->path(), dir.path + name, entry);
        if (entry) return Failed(dir.path + name, entry);
    }
    if (ec) return Failed(dir.defaults, ec);
    return {};
}

}  // namespace tisk
