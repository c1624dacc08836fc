#pragma once

#include <string>

#include "core/edition.h"
#include "stream/page_buffer.h"

namespace tisk {

// Cuts one job line (LinePrefix already in front) into segments appended to the page, by the
// table of sequences (stream/sequences.h), and updates the page's counters.
void SegmentLine(PageBuffer& page, const std::string& line, Edition edition);

}  // namespace tisk
