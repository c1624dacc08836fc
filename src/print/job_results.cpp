#include "print/job_results.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/cp1250.h"
#include "core/files.h"
#include "print/job_files.h"

namespace tisk {

void ReportJob(const std::string& job, const std::string& outcome) {
    // One write, so lines of the event loop and of the job service never interleave.
    const std::string line = "tisk: job " + Cp1250ToUtf8(job) + ": " + outcome + "\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
}

void RecordJobFailure(const std::string& workDir, const std::string& job,
                      const std::string& error) {
    ReportJob(job, "error: " + error);
    const std::string path = JobFilePath(workDir, job, ".ERR");
    if (path.empty()) return;
    // One line for the host, in its code page; a line end inside the error would split it.
    std::string line = Utf8ToCp1250(error);
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    if (const Status written = ReplaceFile(path, line + "\r\n"); !written) {
        const std::string note = "tisk: error: " + written.message() + "\n";
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, note.data(), note.size());
    }
}

void ClearJobResult(const std::string& workDir, const std::string& job) {
    const std::string path = JobFilePath(workDir, job, ".ERR");
    struct stat st {};
    // Never anything but a file or a link of that name.
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return;
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) RemoveFile(path);
}

}  // namespace tisk
