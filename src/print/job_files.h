#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>

#include "core/edition.h"

namespace tisk {

// The path of a job file (<job><extension>, `job` in code page 1250) in the working directory,
// matched as the host's system matches names; empty when the name would leave the directory.
std::string JobFilePath(const std::string& workDir, const std::string& job, const char* extension);

// One of a job's files, opened once when its run begins: the run reads only through it, so the
// job is what the file was then, and removes the path only while it still names that file as it
// was. Files the host puts there meanwhile belong to a job of their own.
class JobFile {
  public:
    JobFile() = default;
    // Opens `path` when it is a regular file (a link to one counts); never blocks.
    explicit JobFile(std::string path);
    ~JobFile();
    JobFile(JobFile&& other) noexcept;
    JobFile& operator=(JobFile&& other) noexcept;

    bool IsOpen() const { return fd_ >= 0; }
    // Why the file could not be opened: ENOENT when there is none, EISDIR, ENXIO ... for a
    // directory, FIFO or device of that name, else the system's error.
    int OpenError() const { return error_; }
    const std::string& Path() const { return path_; }

    // The file from its start, at most `limit` bytes; nullopt when it is not open or cannot be
    // read.
    std::optional<std::string> Read(std::size_t limit) const;
    // A stream over the file from its start, independent of other streams of it. It reads
    // nothing more once `interrupted` says so.
    std::unique_ptr<std::istream> Stream(std::function<bool()> interrupted = {}) const;
    // True when the file's size or modification time is no longer what it was at the open.
    bool Changed() const;
    // Removes the path while it names the opened file, unchanged; true when it did.
    bool RemoveIfUnchanged();

  private:
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    off_t size_ = 0;
    std::int64_t modified_ = 0;
};

}  // namespace tisk
