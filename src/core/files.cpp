#include "core/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <streambuf>
#include <system_error>
#include <utility>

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

FileStamp StampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            S_ISREG(st.st_mode)};
}

int OpenRegularFile(const std::string& path) {
    // O_NONBLOCK keeps a FIFO without a writer from blocking the open; it means nothing to a
    // regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class InputFile::Buffer : public std::streambuf {
  public:
    explicit Buffer(int fd) : fd_(fd) {}

  protected:
    int_type underflow() override {
        if (fd_ < 0) return traits_type::eof();
        for (;;) {
            const ssize_t n = ::read(fd_, data_, sizeof data_);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return traits_type::eof();
            setg(data_, data_, data_ + n);
            return traits_type::to_int_type(data_[0]);
        }
    }

  private:
    int fd_;
    char data_[65536];
};

InputFile::InputFile(const std::string& path)
    : fd_(OpenRegularFile(path)), buffer_(std::make_unique<Buffer>(fd_)), stream_(buffer_.get()) {}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> ReadFileBytes(const std::string& path, std::size_t limit) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buffer[65536];
    while (out.size() < limit) {
        const std::size_t want = std::min(sizeof buffer, limit - out.size());
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        out.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return out;
}

namespace {

// Writes all of `bytes` and closes the descriptor; false (errno set) on any failure.
bool WriteAndClose(int fd, std::string_view bytes) {
    bool ok = true;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            ok = false;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    const int saved = errno;
    const bool closed = ::close(fd) == 0;
    if (!ok) errno = saved;
    return ok && closed;
}

}  // namespace

Status WriteFileBytes(const std::string& path, std::string_view bytes) {
    auto failed = [&path] { return Status::Error(path + ": " + std::strerror(errno)); };
    // Not truncated on open: a FIFO or a device of that name is refused before anything happens.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return failed();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
        const int saved = S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(fd);
        errno = saved;
        return failed();
    }
    if (!WriteAndClose(fd, bytes)) return failed();
    return {};
}

StagedFile::StagedFile(std::string path, std::string temp)
    : path_(std::move(path)), temp_(std::move(temp)) {}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::move(other.path_)), temp_(std::exchange(other.temp_, {})) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
    if (this != &other) {
        if (!temp_.empty()) ::unlink(temp_.c_str());
        path_ = std::move(other.path_);
        temp_ = std::exchange(other.temp_, {});
    }
    return *this;
}

StagedFile::~StagedFile() {
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

Result<StagedFile> StagedFile::Write(const std::string& path, std::string_view bytes) {
    const std::string temp = TemporaryPathBeside(path);
    auto create = [&temp] {
        return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    };
    int fd = create();
    // A file or link left there (by an earlier process of the same id, or planted) is removed,
    // never written through; anything else of that name stops the write.
    if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0) fd = create();
    if (fd < 0) return Status::Error(path + ": " + std::strerror(errno));
    if (!WriteAndClose(fd, bytes)) {
        const Status failed = Status::Error(path + ": " + std::strerror(errno));
        ::unlink(temp.c_str());
        return failed;
    }
    return StagedFile(path, temp);
}

Status StagedFile::Commit() {
    if (temp_.empty()) return Status::Error(path_ + ": " + std::strerror(ENOENT));
    if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
        const Status failed = Status::Error(path_ + ": " + std::strerror(errno));
        ::unlink(temp_.c_str());
        temp_.clear();
        return failed;
    }
    temp_.clear();
    return {};
}

Status ReplaceFile(const std::string& path, std::string_view bytes) {
    Result<StagedFile> staged = StagedFile::Write(path, bytes);
    if (!staged) return staged.status();
    return staged->Commit();
}

std::vector<std::string> SplitRecords(std::string_view bytes, std::size_t size) {
    std::vector<std::string> records;
    if (size == 0) return records;
    for (std::size_t pos = 0; pos + size <= bytes.size(); pos += size)
        records.emplace_back(bytes.substr(pos, size));
    return records;
}

namespace {

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !*name) return "localhost";
    return name;
}

}  // namespace

std::string ProcessTag() {
    return "@" + HostName() + "." + std::to_string(::getpid());
}

std::string TemporaryPathBeside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::string name = path.substr(start);
    // Without its dots the name holds no extension that a listing pattern could match.
    std::replace(name.begin(), name.end(), '.', '_');
    const std::string tail = ProcessTag() + ".tmp";
    // Cut, at a character's start, where the whole name would be longer than a file name can be.
    const std::size_t room = NAME_MAX > tail.size() + 2 ? NAME_MAX - tail.size() - 2 : 0;
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return path.substr(0, start) + ".~" + name + tail;
}

bool LeftByGoneProcess(std::string_view name) {
    if (!name.ends_with(".tmp") && !name.ends_with(".pdf")) return false;
    name.remove_suffix(4);
    const std::size_t at = name.rfind('@');
    const std::size_t dot = name.rfind('.');
    if (at == std::string_view::npos || dot == std::string_view::npos || dot < at) return false;
    const std::string_view host = name.substr(at + 1, dot - at - 1);
    const std::string_view digits = name.substr(dot + 1);
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
    // Another host's process cannot be asked; a process that exists may still finish its file.
    if (host != HostName() || pid <= 0 || pid == ::getpid()) return false;
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

void RemoveLeftovers(const std::string& dir) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!LeftByGoneProcess(name)) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            ::unlink(it->path().c_str());
    }
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

}  // namespace tisk
