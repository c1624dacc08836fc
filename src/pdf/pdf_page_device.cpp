/*
 * Passes page requests and measurements through to a document already begun.
 */
#include "pdf/pdf_page_device.h"

#include <utility>

namespace tisk {

PageGeometry PdfPageDevice::Geometry() const {
    return {document_.PageWidth(), document_.PageHeight(), document_.PageWidthMm(),
            document_.PageHeightMm(), document_.UnitsPerPoint()};
}

Canvas* PdfPageDevice::NewPage() {
    // The exchange clears first_, so the opening page is handed out once.
    if (Canvas* first = std::exchange(first_, nullptr)) return first;
    return document_.NewPage(orientation_);
}

}  // namespace tisk
