#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "archive/archive.h"
#include "canvas/canvas.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_page_device.h"
#include "pdf/pdf_settings.h"

namespace tisk {

// The archived copy of a job being printed: the same pages drawn into a PDF/A file of the
// archive, unprotected, private to its user, placed beside the others when the job has printed.
// Whatever goes wrong with the copy is kept as its reason and never stops the job.
class ArchiveCopy {
  public:
    // `job` is UTF-8; `when` names the copy.
    ArchiveCopy(Archive& archive, std::string job, std::time_t when);
    // Begins the copy with the settings of the job's own document.
    void Begin(const PdfSettings& job);
    // The copy's canvas for the next page; null once the copy cannot go on.
    Canvas* NewPage();
    // The job has printed: the copy finished and placed, its file (relative to the archive)
    // and hash in the entry; or why there is none in the entry's error.
    void Keep(JournalEntry& entry);
    // The job failed: nothing of the copy stays.
    void Drop();

  private:
    void Fail(const std::string& why);

    Archive& archive_;
    std::string job_;
    std::time_t when_;
    std::string path_;  // where the copy is meant to stand
    PdfDocument document_;
    std::optional<PdfPageDevice> pages_;
    std::string error_;  // why there is no copy; empty while it goes well
};

}  // namespace tisk
