/*
 * Brings the working and program directories into the state the program expects at start, and
 * releases the first registered font at exit. PrepareFiles runs the steps in a fixed order and
 * shares one font-set buffer among them: moving the old font set loads it, the old heights are
 * then read from it, and writing missing default sets overwrites its entries. The buffer is
 * therefore scratch space here, and a font set has to be loaded afterwards before it is used.
 */
#include "config/prepare_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "config/printer_list.h"
#include "core/cp1250.h"
#include "core/files.h"
#include "definitions/option_file.h"

namespace tisk {
namespace {

// Follows links, so a link whose target is gone counts as missing, while a directory counts as
// existing.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// An option file the user marked read-only stays where it is, even for root.
bool IsWritableFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    // Mode bits do not tell whether this process may write, so a real open decides; it neither
    // creates nor truncates the file.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Glob(std::string_view p, std::string_view n) {
    // Iterative matching with one backtrack point for the last '*'.
    std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || Lower(p[pi]) == Lower(n[ni]))) {
            ++pi, ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last '*' takes one more character and the rest is tried again.
            // "A*B" on "ABCB" first matches B at index 1, runs out of pattern at C, and succeeds
            // once the star covers "BC".
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    if (Glob(pattern, name)) return true;
    // "TISK*.*" on "TISK5" fails above for lack of a dot; cut to "TISK*" it matches.
    if (pattern.ends_with(".*") && name.find('.') == std::string_view::npos)
        return Glob(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

void DeleteOldJobFiles(const std::string& workDir) {
    std::error_code ec;
    // Names are gathered before anything is deleted, because changing a directory during iteration
    // leaves it unspecified which entries are seen.
    std::vector<std::string> doomed;
    for (std::filesystem::directory_iterator it(workDir, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!MatchesWildcard("TISK*.*", name)) continue;
        std::error_code sec;
        // The link itself is examined, not its target, so a link to a regular file stays.
        if (it->symlink_status(sec).type() == std::filesystem::file_type::regular)
            doomed.push_back(workDir + name);
    }
    for (const std::string& path : doomed) RemoveFile(path);
}

void MigrateOptionFile(OptionFileKind kind, const std::string& programDir,
                       const std::string& oldName, const std::string& newName, double heightCm,
                       FontSet& buffer) {
    const std::string oldPath = ResolveInDir(programDir, Cp1250ToUtf8(oldName));
    const std::string newPath = ResolveInDir(programDir, Cp1250ToUtf8(newName));
    if (kind == OptionFileKind::FontSet) {
        if (!IsWritableFile(oldPath)) return;
        const auto image = ReadFileBytes(oldPath, FontSet::kSize);
        if (!image) return;
        std::memcpy(buffer.bytes.data(), image->data(), image->size());
        // The old file goes only once its contents are safe in the new one.
        if (WriteFontSetFile(newPath, buffer)) RemoveFile(oldPath);
        return;
    }
    if (FileExists(oldPath) || (heightCm > 0 && !Exists(newPath)))
        ConvertOptionFile(oldPath, newPath, heightCm);
}

int RegisterProgramFonts(const std::string& programDir, const AddFontFile& addFont) {
    int releaseFontId = -1;
    for (const char* file : kProgramFontFiles) {
        const std::string path = ResolveInDir(programDir, file);
        if (!FileExists(path) || !addFont) continue;
        const int id = addFont(path);
        // Compares pointers, not text: `file` is a copy of the array element, so the first one is
        // recognised by its address.
        if (file == kProgramFontFiles[0]) releaseFontId = id;
    }
    return releaseFontId;
}

void WriteMissingDefaultFontSets(const std::string& programDir, FontSet& buffer) {
    for (int i = 0; i < 4; ++i) {
        const std::string path = FontSetPath(programDir, kDefaultFontSetNames[i]);
        if (Exists(path)) continue;
        // Only the entries are replaced; colours, old heights and flags go into the new file as
        // the buffer happens to hold them.
        FillDefaultFontSet(buffer, i);
        (void)WriteFontSetFile(path, buffer);
    }
}

PreparedFiles PrepareFiles(const StartupParams& params, FontSet& buffer, Notifier& notifier,
                           const AddFontFile& addFont) {
    PreparedFiles result;
    // The directory has to exist before the printer list is written into it. mkdir creates just
    // the last component, and its failure on an existing directory is ignored.
    std::string dir = params.workDir;
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    ::mkdir(dir.c_str(), 0777);

    PublishPrinterList(params.workDir, params.printers, params.currentPrinter, params.edition,
                       notifier);

    result.releaseFontId = RegisterProgramFonts(params.programDir, addFont);

    const std::string& prog = params.programDir;
    // Has to come first: it reads TISK.OPT into the buffer, and the two calls below take their
    // heights from there.
    MigrateOptionFile(OptionFileKind::FontSet, prog, "TISK.OPT",
                      "P\xF9vodn\xED u\x9Eivatelsk\xE1 sada p\xEDsem.FON", 0, buffer);
    MigrateOptionFile(OptionFileKind::Definition, prog, "TISK-H.OPT",
                      "Standardn\xED hlavi\xE8ka.HL2", buffer.OldHeaderHeight(), buffer);
    MigrateOptionFile(OptionFileKind::Definition, prog, "TISK-P.OPT",
                      "Standardn\xED pati\xE8ka.PA2", buffer.OldFooterHeight(), buffer);

    WriteMissingDefaultFontSets(prog, buffer);

    if (params.deleteOldJobFiles) DeleteOldJobFiles(params.workDir);
    return result;
}

void ReleaseFonts(const PreparedFiles& files, const RemoveFontFile& removeFont) {
    // A negative id covers both a missing first font file and a failed registration.
    if (files.releaseFontId >= 0 && removeFont) removeFont(files.releaseFontId);
}

}  // namespace tisk
