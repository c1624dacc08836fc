#pragma once

#include <string>

#include "config/job_config.h"
#include "platform/pdf_document.h"

namespace tisk {

// PdfFolder followed by PdfFileName, cut to 82 characters, as a UTF-8 path.
std::string PdfFilePath(const JobConfig& job);

// The document title (code page 1250): the one the job text carries, else PdfFileName.
std::string PdfDocumentTitle(const JobConfig& job, const std::string& jobTextPath);

// The document settings of a PDF job. `title` is code page 1250; `current` is the orientation
// kept when the record names none; `resolution` that of the reference device.
PdfSettings MakePdfSettings(const JobConfig& job, const std::string& title, Orientation current,
                            int resolution);

}  // namespace tisk
