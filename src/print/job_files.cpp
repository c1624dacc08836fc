#include "print/job_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <streambuf>
#include <utility>

#include "core/cp1250.h"
#include "core/files.h"

namespace tisk {
namespace {

std::int64_t ModifiedOf(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Reads a descriptor from an offset of its own with pread, so that several streams of one file
// do not move each other.
class DescriptorBuffer : public std::streambuf {
  public:
    DescriptorBuffer(int fd, std::function<bool()> interrupted)
        : fd_(fd), interrupted_(std::move(interrupted)) {}

  protected:
    int_type underflow() override {
        if (interrupted_ && interrupted_()) return traits_type::eof();
        for (;;) {
            const ssize_t n = ::pread(fd_, data_, sizeof data_, offset_);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return traits_type::eof();
            offset_ += n;
            setg(data_, data_, data_ + n);
            return traits_type::to_int_type(data_[0]);
        }
    }

  private:
    int fd_;
    std::function<bool()> interrupted_;
    off_t offset_ = 0;
    char data_[65536];
};

class DescriptorStream : public std::istream {
  public:
    DescriptorStream(int fd, std::function<bool()> interrupted)
        : std::istream(nullptr), buffer_(fd, std::move(interrupted)) {
        rdbuf(&buffer_);
    }

  private:
    DescriptorBuffer buffer_;
};

}  // namespace

std::string JobFilePath(const std::string& workDir, const std::string& job, const char* extension) {
    const std::string name = Cp1250ToUtf8(job) + extension;
    if (!IsPlainFileName(name)) return {};
    return ResolveInDir(workDir, name);
}

JobFile::JobFile(std::string path) : path_(std::move(path)) {
    if (path_.empty()) {
        error_ = ENOENT;
        return;
    }
    // O_NONBLOCK keeps a FIFO without a writer from blocking the open.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        error_ = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        ::close(fd_);
        fd_ = -1;
        return;
    }
    device_ = st.st_dev;
    inode_ = st.st_ino;
    size_ = st.st_size;
    modified_ = ModifiedOf(st);
}

JobFile::~JobFile() {
    if (fd_ >= 0) ::close(fd_);
}

JobFile::JobFile(JobFile&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      error_(other.error_),
      device_(other.device_),
      inode_(other.inode_),
      size_(other.size_),
      modified_(other.modified_) {}

JobFile& JobFile::operator=(JobFile&& other) noexcept {
    if (this == &other) return *this;
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
    device_ = other.device_;
    inode_ = other.inode_;
    size_ = other.size_;
    modified_ = other.modified_;
    return *this;
}

std::optional<std::string> JobFile::Read(std::size_t limit) const {
    if (fd_ < 0) return std::nullopt;
    std::string out;
    // Room for the file as it stands and a chunk more, read into in place, so a large one (a
    // QR list) is neither copied as it grows nor copied from a buffer.
    constexpr std::size_t kChunk = 65536;
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_size > 0)
        out.reserve(std::min(limit, static_cast<std::size_t>(st.st_size) + kChunk));
    std::size_t have = 0;
    while (have < limit) {
        const std::size_t want = std::min(kChunk, limit - have);
        if (out.size() < have + want) out.resize(have + want);
        const ssize_t got = ::pread(fd_, out.data() + have, want, static_cast<off_t>(have));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    out.resize(have);
    return out;
}

std::unique_ptr<std::istream> JobFile::Stream(std::function<bool()> interrupted) const {
    auto stream = std::make_unique<DescriptorStream>(fd_, std::move(interrupted));
    if (fd_ < 0) stream->setstate(std::ios::eofbit | std::ios::failbit);
    return stream;
}

bool JobFile::Changed() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
    return st.st_size != size_ || ModifiedOf(st) != modified_;
}

bool JobFile::RemoveIfUnchanged() {
    if (fd_ < 0 || Changed()) return false;
    struct stat st {};
    if (::lstat(path_.c_str(), &st) != 0) return false;
    // The name may be a link to the file: then the link goes, as the host's own name for it.
    if (S_ISLNK(st.st_mode) && ::stat(path_.c_str(), &st) != 0) return false;
    if (st.st_dev != device_ || st.st_ino != inode_) return false;
    return RemoveFile(path_);
}

}  // namespace tisk
