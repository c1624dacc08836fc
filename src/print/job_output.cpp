#include "print/job_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "core/cp1250.h"
#include "core/files.h"
#include "pdf/title.h"

namespace tisk {

Status DocumentPages::BeginDocument(const PdfSettings& settings) {
    settings_ = settings;
    Result<Canvas*> first = document_.Begin(settings);
    if (!first) return first.status();
    device_.emplace(document_, *first, settings.orientation);
    if (copy_) copy_->Begin(settings);
    return {};
}

PageGeometry DocumentPages::Geometry() const {
    return device_->Geometry();
}

Canvas* DocumentPages::NewPage() {
    Canvas* page = device_->NewPage();
    if (!page) return nullptr;
    ++pages_;
    Canvas* copy = copy_ ? copy_->NewPage() : nullptr;
    if (!copy) {
        // The copy has ended: the job goes on alone.
        copy_ = nullptr;
        both_.reset();
        return page;
    }
    // Each document draws every page on one canvas of its own.
    if (!both_) both_.emplace(*page, *copy);
    return &*both_;
}

Status PdfJobOutput::Begin(const PdfSettings& settings) {
    return BeginDocument(settings);
}

Status PdfJobOutput::End(bool titleFile, Edition edition) {
    if (Status finished = document_.Finish(); !finished) return finished;
    if (!titleFile) return document_.Commit();
    const std::string titlePath = TitleFilePath(settings_.path, edition);
    const std::string titleBytes = TitleFileBytes(settings_.title);
    // What stood there before: a file that says this title already (a document printed again)
    // is left as it is, else it is put back when the PDF cannot follow its title.
    const std::optional<std::string> previous =
        ReadFileBytes(titlePath, std::max<std::size_t>(4096, titleBytes.size() + 1));
    std::error_code ec;
    if (previous == titleBytes && std::filesystem::symlink_status(titlePath, ec).type() ==
                                      std::filesystem::file_type::regular)
        return document_.Commit();
    Result<StagedFile> title = StagedFile::Write(titlePath, titleBytes);
    const auto titleFailed = [&](const Status& why) {
        document_.Abort();
        return Status::Error("Soubor " + titlePath + " nelze zapsat: " + why.message());
    };
    if (!title) return titleFailed(title.status());
    if (Status placed = title->Commit(); !placed) return titleFailed(placed);
    if (Status committed = document_.Commit(); !committed) {
        if (previous)
            (void)ReplaceFile(titlePath, *previous);
        else
            RemoveFile(titlePath);
        return committed;
    }
    return {};
}

void PdfJobOutput::Abort() {
    document_.Abort();
}

PrinterJobOutput::PrinterJobOutput(PrintingSystem& printers, std::string spoolDir)
    : printers_(printers), spoolPath_(std::move(spoolDir)) {}

PrinterJobOutput::~PrinterJobOutput() {
    Abort();
}

Status PrinterJobOutput::Begin(const std::string& title) {
    if (printers_.CurrentIndex() < 0)
        return Status::Error(
            "Nen\xC3\xAD nainstalov\xC3\xA1na \xC5\xBE\xC3\xA1"
            "dn\xC3\xA1 tisk\xC3\xA1rna.");
    if (spoolPath_.empty())
        return Status::Error(
            "Tisk na tisk\xC3\xA1rn\xC4\x9B nelze zah\xC3\xA1jit: nen\xC3\xAD kam ulo\xC5\xBEit "
            "tiskov\xC3\xA1 data.");
    // One document at a time in a process: the process tag makes the name its own.
    spoolPath_ += "/print" + ProcessTag() + ".pdf";
    target_ = printers_.CurrentTarget();
    title_ = Cp1250ToUtf8(title);
    PdfSettings settings;
    settings.title = title_;
    settings.path = spoolPath_;
    settings.compress = true;
    settings.orientation = target_.orientation;
    settings.resolution = target_.resolution;
    settings.sheet = target_.sheet;
    if (Status begun = BeginDocument(settings); !begun)
        return Status::Error("Tisk na tisk\xC3\xA1rn\xC4\x9B nelze zah\xC3\xA1jit: " +
                             begun.message());
    return {};
}

Result<std::string> PrinterJobOutput::End() {
    if (Status ended = document_.End(); !ended) return ended;
    Result<int> job = printers_.Submit(target_, spoolPath_, title_);
    RemoveFile(spoolPath_);
    if (!job) return job.status();
    jobId_ = *job;
    return target_.queue + " job " + std::to_string(*job);
}

void PrinterJobOutput::Abort() {
    document_.Abort();
    if (!spoolPath_.empty() && spoolPath_.ends_with(".pdf")) RemoveFile(spoolPath_);
}

namespace {

// A folder of this user's alone: made with mode 0700, or one that exists as a directory of
// the user's that nobody else may enter.
bool PrivateFolder(const std::string& path) {
    ::mkdir(path.c_str(), 0700);
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

std::string FindSpoolDirectory() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        const std::string dir = std::string(runtime) + "/tisk";
        if (PrivateFolder(dir)) return dir;
    }
    std::error_code ec;
    const std::string temp = std::filesystem::temp_directory_path(ec).string();
    if (ec) return {};
    const std::string dir = temp + "/tisk-" + std::to_string(::geteuid());
    return PrivateFolder(dir) ? dir : std::string();
}

}  // namespace

std::string SpoolDirectory() {
    static const std::string dir = [] {
        std::string found = FindSpoolDirectory();
        if (!found.empty()) RemoveLeftovers(found + "/");
        return found;
    }();
    return dir;
}

}  // namespace tisk
