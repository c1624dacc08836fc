#include "pdf/pdf_output.h"

#include "core/cp1250.h"
#include "core/files.h"
#include "pdf/title.h"

namespace tisk {

// Nothing is put between folder and name, so PdfFolder must end with its own separator.
std::string PdfFilePath(const JobConfig& job) {
    constexpr std::size_t kMaxPathLength = 82;
    // The record's strings are one byte a character; the cut happens before the conversion.
    return Cp1250ToUtf8((job.PdfFolder + job.PdfFileName).substr(0, kMaxPathLength));
}

PdfSettings MakePdfSettings(const JobConfig& job, const std::string& jobTextPath,
                            Orientation current) {
    InputFile text(jobTextPath);
    return MakePdfSettings(job, text.stream(), current);
}

PdfSettings MakePdfSettings(const JobConfig& job, std::istream& jobText, Orientation current) {
    PdfSettings s;
    s.path = PdfFilePath(job);
    // A title mark with nothing behind it makes an empty title.
    s.title = Cp1250ToUtf8(FindPdfTitle(jobText).value_or(job.PdfFileName));
    s.author = Cp1250ToUtf8(job.PdfAuthor);
    s.protect = job.PdfProtect;
    s.ownerPassword = Cp1250ToUtf8(job.PdfOwnerPassword);
    s.compress = job.PdfCompress;
    s.orientation = RequestedOrientation(job).value_or(current);
    return s;
}

}  // namespace tisk
