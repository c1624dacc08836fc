#pragma once

#include <istream>
#include <string>

#include "config/job_config.h"
#include "core/orientation.h"
#include "pdf/pdf_settings.h"

namespace tisk {

// PdfFolder followed by PdfFileName, cut to 82 characters, as a UTF-8 path.
std::string PdfFilePath(const JobConfig& job);

// The document settings of a PDF job from its record: the title found in the job text, empty
// when its mark has nothing behind it (PdfFileName when no line has the mark), the path, author,
// protection and compression; the record's orientation, or `current` when it names none. The
// resolution stays for the caller to set.
PdfSettings MakePdfSettings(const JobConfig& job, const std::string& jobTextPath,
                            Orientation current = Orientation::Portrait);
// The same, with the job text read from its start.
PdfSettings MakePdfSettings(const JobConfig& job, std::istream& jobText,
                            Orientation current = Orientation::Portrait);

}  // namespace tisk
