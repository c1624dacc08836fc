/*
 * Builds PDF settings in two steps: the title is found first, then handed back in with the current
 * orientation and the resolution; strings turn into UTF-8 only as the settings are filled.
 */
#include "pdf/pdf_setup.h"

#include "core/cp1250.h"
#include "pdf/title.h"

namespace tisk {

std::string PdfFilePath(const JobConfig& job) {
    // With a 70-byte folder 12 bytes remain for the name, and a longer one loses its end,
    // extension included.
    constexpr std::size_t kMaxPathLength = 82;
    // The record's strings are one byte a character; the cut happens before the conversion.
    return Cp1250ToUtf8((job.PdfFolder + job.PdfFileName).substr(0, kMaxPathLength));
}

std::string PdfDocumentTitle(const JobConfig& job, const std::string& jobTextPath) {
    std::string title = FindPdfTitle(jobTextPath);
    return title.empty() ? job.PdfFileName : title;
}

PdfSettings MakePdfSettings(const JobConfig& job, const std::string& title, Orientation current,
                            int resolution) {
    PdfSettings s;
    s.path = PdfFilePath(job);
    s.title = Cp1250ToUtf8(title);
    s.author = Cp1250ToUtf8(job.PdfAuthor);
    s.protect = job.PdfProtect;
    s.ownerPassword = Cp1250ToUtf8(job.PdfOwnerPassword);
    s.compress = job.PdfCompress;
    // Just 1 and 2 choose an orientation; 0 or 3 keeps `current`.
    s.orientation = job.Orientation == 1   ? Orientation::Portrait
                    : job.Orientation == 2 ? Orientation::Landscape
                                           : current;
    s.resolution = resolution;
    return s;
}

}  // namespace tisk
