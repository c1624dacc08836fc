#include "core/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/cp1250.h"

namespace tisk {

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

namespace {

// Upper case of a letter of code page 1250, so that "SADA PÍSEM" finds "Sada písem".
char32_t UpperCase(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    // Latin Extended-A pairs: the upper case letter comes first of each pair, and the pairs
    // start on even code points except in the runs 0x139..0x148 and 0x179..0x17E.
    const bool odd_start = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c >= 0x100 && c <= 0x17F && ((c & 1) != 0) != odd_start) return c - 1;
    return c;
}

}  // namespace

std::u32string FoldFileName(std::string_view utf8) {
    std::u32string s = Cp1250ToUtf32(Utf8ToCp1250(utf8));
    for (char32_t& c : s) c = UpperCase(c);
    return s;
}

std::string ResolveInDir(const std::string& dir, std::string_view name) {
    std::string exact = dir + std::string(name);
    struct stat st {};
    if (::stat(exact.c_str(), &st) == 0) return exact;
    std::error_code ec;
    const std::u32string wanted = FoldFileName(name);
    for (std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (FoldFileName(entry) == wanted) return dir + entry;
    }
    return exact;
}

std::optional<std::string> ReadFileBytes(const std::string& path, std::size_t limit) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string out;
    char buffer[65536];
    while (out.size() < limit) {
        const std::size_t want = std::min(sizeof buffer, limit - out.size());
        const std::size_t got = std::fread(buffer, 1, want, f);
        out.append(buffer, got);
        if (got < want) break;
    }
    std::fclose(f);
    return out;
}

Status WriteFileBytes(const std::string& path, std::string_view bytes) {
    auto failed = [&path] { return Status::Error(path + ": " + std::strerror(errno)); };
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return failed();
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !written) return failed();
    return {};
}

Status ReplaceFile(const std::string& path, std::string_view bytes) {
    const std::string temp = TemporaryPathBeside(path);
    Status written = WriteFileBytes(temp, bytes);
    if (written && std::rename(temp.c_str(), path.c_str()) != 0)
        written = Status::Error(path + ": " + std::strerror(errno));
    if (!written) RemoveFile(temp);
    return written;
}

std::vector<std::string> SplitRecords(std::string_view bytes, std::size_t size) {
    std::vector<std::string> records;
    if (size == 0) return records;
    for (std::size_t pos = 0; pos + size <= bytes.size(); pos += size)
        records.emplace_back(bytes.substr(pos, size));
    return records;
}

std::string TemporaryPathBeside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::string name = path.substr(start);
    // Without its dots the name holds no extension that a listing pattern could match.
    std::replace(name.begin(), name.end(), '.', '_');
    return path.substr(0, start) + ".~" + name + "-" + std::to_string(::getpid()) + ".tmp";
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RemoveFile(const std::string& path) {
    return std::remove(path.c_str()) == 0;
}

}  // namespace tisk
