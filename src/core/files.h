#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace tisk {

// A name taken from a job file or a request may only name a file inside its directory:
// no '/', no NUL, not "." or "..", not empty.
bool IsPlainFileName(std::string_view name);

// A UTF-8 name as Windows compares file names: letter case ignored (ASCII and the Czech letters).
std::u32string FoldFileName(std::string_view utf8);

// The path of `name` in `dir` (dir ends with '/'), matched as Windows matches file names:
// the exact name when it exists, else an existing entry that differs only in letter case
// (ASCII and the Czech letters), else the exact name. `name` is UTF-8.
std::string ResolveInDir(const std::string& dir, std::string_view name);

// What tells that a file changed since it was read: its device, inode, size, modification time
// (nanoseconds) and whether it is a regular file. A missing file has the stamp {} (size -1).
struct FileStamp {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = -1, modified = 0;
    bool regular = false;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path);

// Opens a file for reading only when it is a regular file (a symbolic link to one counts): a
// FIFO, a device, a socket or a directory of that name is a file that cannot be opened, and
// opening never blocks. The descriptor, or -1.
int OpenRegularFile(const std::string& path);

// A regular file (as OpenRegularFile) read through a stream.
class InputFile {
  public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    bool is_open() const { return fd_ >= 0; }
    // Reads nothing when the file is not open.
    std::istream& stream() { return stream_; }

  private:
    class Buffer;
    int fd_ = -1;
    std::unique_ptr<Buffer> buffer_;
    std::istream stream_;
};

// Whole file, or at most `limit` bytes of it; nullopt when it cannot be opened (as
// OpenRegularFile).
std::optional<std::string> ReadFileBytes(const std::string& path,
                                         std::size_t limit = static_cast<std::size_t>(-1));
// Creates or overwrites the file. A symbolic link, or anything but a regular file, of that name
// is not followed or written.
Status WriteFileBytes(const std::string& path, std::string_view bytes);
// A file written whole under its temporary name beside `path` (TemporaryPathBeside, created
// exclusively and never through a link), put in place by Commit; a file never committed leaves
// nothing behind. Lets several files appear in an order of the caller's choosing.
class StagedFile {
  public:
    static Result<StagedFile> Write(const std::string& path, std::string_view bytes);
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    ~StagedFile();
    // Renames the temporary file into place; on failure it is removed and the old file stays.
    Status Commit();

  private:
    StagedFile(std::string path, std::string temp);
    std::string path_, temp_;
};
// Writes the file through a staged file, so a reader sees the old file or the whole new one; on
// failure the old file stays as it was and no temporary file is left.
Status ReplaceFile(const std::string& path, std::string_view bytes);
// The file cut into whole records of `size` bytes; a trailing partial record is ignored.
std::vector<std::string> SplitRecords(std::string_view bytes, std::size_t size);

// The name in the directory of `path` under which this process writes that file whole before
// renaming it into place: ".~", the file name with its dots as '_', then the process tag and
// ".tmp". No listing of the program's files (*.FON, *.HL*, *.PA*, *.GP*, *.BAN) shows it.
std::string TemporaryPathBeside(const std::string& path);
// What names a file as this process's own: "@<host>.<process id>".
std::string ProcessTag();
// True when `name` ends with a process tag (then ".tmp" or ".pdf") of this host whose process
// no longer exists: a file that nobody will finish or remove.
bool LeftByGoneProcess(std::string_view name);
// Removes the files of `dir` that LeftByGoneProcess names, and nothing else.
void RemoveLeftovers(const std::string& dir);

bool FileExists(const std::string& path);
// Removes a file or a symbolic link, never a directory.
bool RemoveFile(const std::string& path);

}  // namespace tisk
