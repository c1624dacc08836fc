#pragma once

// One running tisk with its own working and program directories, driven over its request
// socket with tisk-send, as a host drives it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "config/job_config.h"
#include "core/files.h"
#include "shell.h"

namespace tisk::test {

class TiskProcess {
  public:
    explicit TiskProcess(const std::string& name, std::vector<std::string> args = {"host", "0"},
                         const char* exe = "tisk")
        : root_(std::filesystem::temp_directory_path() /
                ("tisk-app-" + name + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "program");
        std::filesystem::create_directories(root_ / "pdf");
        std::filesystem::create_directories(root_ / "tmp");
        std::filesystem::create_directories(root_ / "run");
        std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all);
        temp = (root_ / "tmp").string();
        runtime = (root_ / "run").string();
        spool = runtime + "/tisk/";
        work = (root_ / "work").string() + "/";
        program = (root_ / "program").string() + "/";
        pdf = (root_ / "pdf").string() + "/";
        exe_ = std::string(TISK_BINARY_DIR) + "/" + exe;
        args_ = std::move(args);
    }
    ~TiskProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::filesystem::remove_all(root_);
    }

    // Serves the working directory of `other` (with its program directory).
    void ShareWorkDirOf(const TiskProcess& other) {
        work = other.work;
        program = other.program;
    }

    void Start(bool waitForSocket = true) {
        pid_ = fork();
        if (pid_ == 0) {
            setenv("TISK_WORK_DIR", work.c_str(), 1);
            setenv("TISK_PROGRAM_DIR", program.c_str(), 1);
            setenv("TISK_UNATTENDED", "1", 1);
            setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
            // Temporary and spool files stay in the test's own folders.
            setenv("TMPDIR", temp.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            for (const auto& [name, value] : env) {
                if (value)
                    setenv(name.c_str(), value->c_str(), 1);
                else
                    unsetenv(name.c_str());
            }
            if (!ownDisk.empty() && !MountOwnDisk(ownDisk, ownDiskSize)) _exit(126);
            if (fileSizeLimit > 0) {
                const rlimit limit{fileSizeLimit, fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            const std::string log = (root_ / "stderr.log").string();
            freopen(log.c_str(), "w", stderr);
            std::vector<char*> argv{exe_.data()};
            for (auto& a : args_) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe_.c_str(), argv.data());
            _exit(127);
        }
        for (int i = 0;
             waitForSocket && i < 1200 && !std::filesystem::exists(work + "TMolForm.sock"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }

    // tisk-send CODE PAYLOAD --wait for this server.
    ShellOutput SendAndWait(int code, const std::string& payload, int timeout = 60) {
        return RunShell(std::string(TISK_BINARY_DIR) + "/tisk-send " + std::to_string(code) + " '" +
                        payload + "' --wait --timeout " + std::to_string(timeout) + " --socket '" +
                        work + "TMolForm.sock' 2>&1");
    }

    pid_t Pid() const { return pid_; }

    int Send(int code, const std::string& payload) {
        const std::string cmd = std::string(TISK_BINARY_DIR) + "/tisk-send " +
                                std::to_string(code) + " '" + payload + "' --socket '" + work +
                                "TMolForm.sock' 2>&1";
        return std::system(cmd.c_str());
    }

    // Waits for the end of the process; its exit code, or -1 when it did not end in time.
    int WaitExit(int seconds = 20) {
        for (int i = 0; i < seconds * 20; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    bool WaitGone(const std::string& path, int seconds = 30) {
        for (int i = 0; i < seconds * 20; ++i) {
            if (!std::filesystem::exists(path)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // True when the process holds a file open in `dir` (also one without a name yet).
    bool HoldsFileIn(const std::string& dir) const {
        std::error_code ec;
        const std::string fds = "/proc/" + std::to_string(pid_) + "/fd";
        for (std::filesystem::directory_iterator it(fds, ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string target = std::filesystem::read_symlink(it->path(), ec).string();
            if (!ec && target.starts_with(dir)) return true;
        }
        return false;
    }

    std::string Log() const { return ReadFileBytes((root_ / "stderr.log").string()).value_or(""); }

    // Lines that follow a job's result (the archive's, say) may come just after the host has it.
    bool WaitForLog(const std::string& text, int seconds = 30) const {
        for (int i = 0; i < seconds * 20; ++i) {
            if (Log().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void WriteJob(const std::string& name, const JobConfig& config, const std::string& text) {
        ASSERT_TRUE(WriteFileBytes(work + name + ".CFG", EncodeJobConfig(config, Edition::Full)));
        ASSERT_TRUE(WriteFileBytes(work + name + ".TXT", text));
    }

    std::string work, program, pdf, temp, runtime;
    std::string spool;  // where printer documents wait, under XDG_RUNTIME_DIR
    std::filesystem::path root_;
    std::string platform = "offscreen";  // "xcb" for a real X server
    // Set before Start: environment variables (nullopt removes one) and a file size limit.
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
    rlim_t fileSizeLimit = 0;
    // Set before Start: a fresh file system of ownDiskSize ("64k") at the folder ownDisk, which
    // only this process sees (its own mount namespace); the test reaches it through
    // /proc/<pid>/root. Where the machine allows no such namespace, OwnDiskPossible says so.
    std::string ownDisk, ownDiskSize;

    static bool OwnDiskPossible() {
        const std::string dir =
            std::filesystem::temp_directory_path() / ("tisk-own-disk-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        const pid_t child = fork();
        if (child == 0) _exit(MountOwnDisk(dir, "16k") ? 0 : 1);
        int status = 1;
        waitpid(child, &status, 0);
        std::filesystem::remove(dir);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

  private:
    // In a child before exec: a mount namespace of its own (and a user namespace that keeps its
    // ids where it has no right to one) with a tmpfs of `size` at `dir`.
    static bool MountOwnDisk(const std::string& dir, const std::string& size) {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWNS | (uid == 0 ? 0 : CLONE_NEWUSER)) != 0) return false;
        if (uid != 0) {
            const auto put = [](const char* file, const std::string& text) {
                const int fd = open(file, O_WRONLY | O_CLOEXEC);
                const bool ok = fd >= 0 && write(fd, text.data(), text.size()) ==
                                               static_cast<ssize_t>(text.size());
                if (fd >= 0) close(fd);
                return ok;
            };
            if (!put("/proc/self/setgroups", "deny") ||
                !put("/proc/self/uid_map",
                     std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
                !put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
                return false;
        }
        return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mount("tisk-test", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                     ("size=" + size + ",mode=0700").c_str()) == 0;
    }

    std::string exe_;
    std::vector<std::string> args_;
    pid_t pid_ = -1;
};

// A job of 80 characters by 60 lines that prints to the compressed PDF file `file` in `folder`.
inline JobConfig PdfJob(const std::string& folder, const std::string& file) {
    JobConfig c;
    c.CharsPerLine = 80;
    c.LinesPerPage = 60;
    c.PdfFolder = folder;
    c.PdfFileName = file;
    c.PdfCompress = true;
    return c;
}

// The pages pdfinfo counts in a PDF file; -1 when it reads none.
inline int PdfPages(const std::string& path) {
    const std::string info = Shell("pdfinfo '" + path + "' 2>/dev/null");
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

}  // namespace tisk::test
