/*
 * Finds the archive directory, names and places PDF copies in year and month folders beneath it,
 * and keeps a journal of one JSON object a line. A copy goes through CopyPath, which makes the
 * folder and proposes a name, then Place, which moves the finished temporary file there under the
 * first free name. Record encodes an entry and appends it, holding back lines that could not be
 * written until its next call. ReadJournal takes the same lines back through DecodeJournalLine and
 * the small parser FlatObject, passing over lines that don't parse.
 */
#include "archive/archive.h"

#include <fcntl.h>
#include <nettle/sha2.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/files.h"

namespace tisk {
namespace {

// Serves both as the environment variable and as the key in the configuration file.
constexpr const char* kKey = "TISK_ARCHIVE_DIR";
constexpr const char* kJournal = "journal.jsonl";

// Empty stays empty: a slash added to it would turn "no directory" into the root.
std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// The value of `key` in a file of "KEY=value" lines; blanks around both are not part of them,
// lines starting with '#' are comments.
std::string ConfigValue(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    // The first line with the key wins; a file that can't be opened yields no lines and so an
    // empty value.
    for (std::string line; std::getline(in, line);) {
        const std::size_t eq = line.find('=');
        // A comment is a line whose first non-blank is its first '#': in "  # a=b" both are at 2,
        // so it is skipped, while in "a=b#c" they are at 0 and 3, so it is read and '#c' stays in
        // the value.
        if (eq == std::string::npos || line.find_first_not_of(" \t") == line.find('#')) continue;
        const auto trim = [](std::string s) {
            const std::size_t a = s.find_first_not_of(" \t\r");
            const std::size_t b = s.find_last_not_of(" \t\r");
            return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
        };
        if (trim(line.substr(0, eq)) == key) return trim(line.substr(eq + 1));
    }
    return {};
}

// A folder of the user's alone, made when missing; its parents are made as usual.
bool MakeFolder(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a folder counts as one.
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    // The search starts before a trailing slash, or the path would be its own parent: "/a/b/" has
    // 6 characters, the search runs back from index 4 and finds the slash at 2, giving "/a". The
    // recursion ends at the root or at a folder that exists.
    const std::size_t slash = path.find_last_of('/', path.size() >= 2 ? path.size() - 2 : 0);
    if (slash != std::string::npos && slash > 0 && !MakeFolder(path.substr(0, slash))) return false;
    // EEXIST is success: another process may have made the folder since the stat above.
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static const char* const kHex = "0123456789abcdef";
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

// A flat JSON object of strings, numbers and booleans, as the journal writes it.
class FlatObject {
  public:
    explicit FlatObject(std::string_view text) : text_(text) { ok_ = Parse(); }
    bool ok() const { return ok_; }
    std::string String(const std::string& key) const {
        const auto it = values_.find(key);
        return it == values_.end() ? std::string() : it->second;
    }
    // Gives 0 for a missing key or a value that doesn't start with a number, since from_chars then
    // leaves the value as it was.
    int Number(const std::string& key) const {
        int value = 0;
        const std::string s = String(key);
        std::from_chars(s.data(), s.data() + s.size(), value);
        return value;
    }

  private:
    void Blanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    }
    // Consumes the character only on a match; otherwise just blanks are passed, so the caller can
    // try another one.
    bool Take(char c) {
        Blanks();
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    bool ReadString(std::string& out) {
        if (!Take('"')) return false;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return false;
            const char e = text_[at_++];
            if (e == 'u') {
                if (at_ + 4 > text_.size()) return false;
                unsigned code = 0;
                // All four digits must be used up: from_chars alone would accept "00g0" as 0.
                if (std::from_chars(text_.data() + at_, text_.data() + at_ + 4, code, 16).ptr !=
                    text_.data() + at_ + 4)
                    return false;
                at_ += 4;
                // The journal escapes only control characters; others are kept as UTF-8.
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else if (code < 0x800) {
                    // U+010D, for instance, becomes the bytes C4 8D.
                    out += static_cast<char>(0xC0 | (code >> 6));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    out += static_cast<char>(0xE0 | (code >> 12));
                    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                }
            } else {
                // Parallel strings: 'n' is at index 5 of the first, the newline at index 5 of the
                // second. strchr also finds the terminating zero, hence the test for it below.
                const char* const kFrom = "\"\\/bfnrt";
                const char* const kTo = "\"\\/\b\f\n\r\t";
                const char* found = std::strchr(kFrom, e);
                if (!found || e == '\0') return false;
                out += kTo[found - kFrom];
            }
        }
        return false;
    }
    bool Parse() {
        if (!Take('{')) return false;
        if (Take('}')) return true;
        do {
            std::string key, value;
            if (!ReadString(key) || !Take(':')) return false;
            Blanks();
            if (at_ < text_.size() && text_[at_] == '"') {
                if (!ReadString(value)) return false;
            } else {
                // A bare number or boolean is kept as its text. One that runs to the end of the
                // line has lost its closing brace, so the line is rejected.
                const std::size_t end = text_.find_first_of(",} \t", at_);
                if (end == std::string_view::npos || end == at_) return false;
                value = std::string(text_.substr(at_, end - at_));
                at_ = end;
            }
            values_[key] = value;
        } while (Take(','));
        return Take('}');
    }

    std::string_view text_;
    std::size_t at_ = 0;
    bool ok_ = false;
    std::map<std::string, std::string> values_;
};

std::string FormatTime(std::time_t when, const char* format) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char text[64];
    // strftime returns 0 when the text doesn't fit, which gives an empty string.
    return std::string(text, std::strftime(text, sizeof text, format, &local));
}

}  // namespace

std::string ArchiveDirectory() {
    // A variable set to nothing counts as unset and leaves the choice to the configuration file.
    if (const char* dir = std::getenv(kKey); dir && *dir) return WithSlash(dir);
    std::string config;
    // A relative XDG_CONFIG_HOME is ignored in favour of HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = std::string(home) + "/.config";
    if (config.empty()) return {};
    return WithSlash(ConfigValue(config + "/tisk/tisk.conf", kKey));
}

std::string EncodeJournalLine(const JournalEntry& e) {
    std::string line = "{";
    const auto text = [&line](const char* key, const std::string& value) {
        if (line.size() > 1) line += ',';
        AppendJsonString(line, key);
        line += ':';
        AppendJsonString(line, value);
    };
    // Puts its comma without a test, so it can't write the first field; "time" is always there
    // before it.
    const auto number = [&line](const char* key, long long value) {
        line += ',';
        AppendJsonString(line, key);
        line += ':' + std::to_string(value);
    };
    text("time", e.time);
    text("job", e.job);
    text("title", e.title);
    text("edition", e.edition);
    if (!e.pdf.empty()) text("pdf", e.pdf);
    if (!e.queue.empty()) {
        text("queue", e.queue);
        number("cups_job", e.cupsJob);
    }
    number("pages", e.pages);
    text("file", e.file);
    text("sha256", e.sha256);
    text("result", e.printed ? "printed" : "failed");
    if (!e.error.empty()) text("error", e.error);
    return line + "}";
}

std::optional<JournalEntry> DecodeJournalLine(std::string_view line) {
    const FlatObject o(line);
    // The time is the one required field; others that are absent decode as empty or 0, as the
    // encoder leaves some out.
    if (!o.ok() || o.String("time").empty()) return std::nullopt;
    JournalEntry e;
    e.time = o.String("time");
    e.job = o.String("job");
    e.title = o.String("title");
    e.edition = o.String("edition");
    e.pdf = o.String("pdf");
    e.queue = o.String("queue");
    e.cupsJob = o.Number("cups_job");
    e.pages = o.Number("pages");
    e.file = o.String("file");
    e.sha256 = o.String("sha256");
    e.printed = o.String("result") == "printed";
    e.error = o.String("error");
    return e;
}

std::vector<JournalEntry> ReadJournal(const std::string& archiveDir) {
    std::vector<JournalEntry> entries;
    // The directory must end with '/', as the name is simply joined on. A missing journal reads as
    // no entries.
    std::ifstream in(archiveDir + kJournal);
    for (std::string line; std::getline(in, line);)
        if (std::optional<JournalEntry> e = DecodeJournalLine(line)) entries.push_back(*e);
    return entries;
}

std::string JournalTime(std::time_t when) {
    std::string t = FormatTime(when, "%Y-%m-%dT%H:%M:%S%z");
    // +0100 as +01:00.
    if (t.size() >= 5) t.insert(t.size() - 2, ":");
    return t;
}

std::string NameTime(std::time_t when) {
    return FormatTime(when, "%Y%m%d-%H%M%S");
}

std::string Sha256OfFile(const std::string& path) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) return {};
    sha256_ctx ctx;
    sha256_init(&ctx);
    char buffer[65536];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        sha256_update(&ctx, static_cast<std::size_t>(n), reinterpret_cast<std::uint8_t*>(buffer));
    ::close(fd);
    // A read error drops the hash of the part read, so a result that isn't empty covers the file
    // to its end.
    if (n < 0) return {};
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    static const char* const kHex = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t b : digest) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

Archive::Archive(std::string dir) : dir_(WithSlash(std::move(dir))) {}

// The name is only a proposal, such as 2024/03/A-20240305-101500.pdf for job "A"; whether it is
// free is settled in Place.
Result<std::string> Archive::CopyPath(const std::string& job, std::time_t when) const {
    const std::string folder = dir_ + FormatTime(when, "%Y/%m/");
    if (!MakeFolder(folder)) return Status::Error("archiv " + folder + ": " + std::strerror(errno));
    return folder + job + "-" + NameTime(when) + ".pdf";
}

Result<std::string> Archive::Place(const std::string& temp, const std::string& path) const {
    // Relies on the path ending in ".pdf", four characters. Later tries are numbered from -2 up to
    // -999.
    const std::string stem = path.substr(0, path.size() - 4);
    for (int n = 1; n < 1000; ++n) {
        const std::string target = n == 1 ? path : stem + "-" + std::to_string(n) + ".pdf";
        // Never over another copy.
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return target;
        if (errno != EEXIST) return Status::Error(target + ": " + std::strerror(errno));
    }
    return Status::Error(path + ": " + std::strerror(EEXIST));
}

void Archive::RemoveLeftovers() const {
    namespace fs = std::filesystem;
    // Folders only, never a link to one: nothing outside the archive is touched.
    const auto isFolder = [](const fs::directory_entry& e) {
        std::error_code ec;
        return e.symlink_status(ec).type() == fs::file_type::directory;
    };
    std::error_code ec;
    for (fs::directory_iterator year(dir_, ec), end; !ec && year != end; year.increment(ec)) {
        if (!isFolder(*year)) continue;
        // An error of its own, so that a year that can't be read doesn't end the loop over the
        // years.
        std::error_code inner;
        for (fs::directory_iterator month(year->path(), inner); !inner && month != end;
             month.increment(inner))
            if (isFolder(*month)) tisk::RemoveLeftovers(month->path().string() + "/");
    }
}

Status Archive::Record(const JournalEntry& entry) {
    // Queued before anything can fail: a line that isn't written now goes out first, in order, at
    // the next call.
    waiting_.push_back(EncodeJournalLine(entry) + "\n");
    if (!MakeFolder(dir_)) return Status::Error(dir_ + ": " + std::strerror(errno));
    const std::string path = dir_ + kJournal;
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Status::Error(path + ": " + std::strerror(errno));
    // One write a line: lines of several processes never mix.
    Status written;
    std::size_t done = 0;
    for (; done < waiting_.size(); ++done) {
        const std::string& line = waiting_[done];
        ssize_t n = ::write(fd, line.data(), line.size());
        if (n != static_cast<ssize_t>(line.size())) {
            // A line written in part is ended, so that the next one starts on a line of its own.
            if (n > 0 && ::write(fd, "\n", 1) != 1) n = -1;
            written = Status::Error(path + ": " + std::strerror(n < 0 ? errno : ENOSPC));
            break;
        }
    }
    // A write error already found is kept, as it came first.
    if (::fsync(fd) != 0 && written) written = Status::Error(path + ": " + std::strerror(errno));
    ::close(fd);
    // With three lines queued and the second failing, done is 1: the first leaves and two stay.
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(done));
    return written;
}

}  // namespace tisk
