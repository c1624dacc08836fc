#pragma once

#include "core/orientation.h"
#include "job/job_renderer.h"
#include "pdf/pdf_document.h"

namespace tisk {

// The pages of a begun PDF document as the job renderer asks for them: the page the document
// began with first, then a new page in the job's orientation for each later one.
class PdfPageDevice : public PageDevice {
  public:
    PdfPageDevice(PdfDocument& document, Canvas* firstPage, Orientation orientation)
        : document_(document), first_(firstPage), orientation_(orientation) {}

    PageGeometry Geometry() const override;
    Canvas* NewPage() override;

  private:
    PdfDocument& document_;
    Canvas* first_;
    Orientation orientation_;
};

}  // namespace tisk
