#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/edition.h"
#include "stream/tisk_data.h"

namespace tisk {

// The page being assembled: its segments and the tokenizer's page counters.
struct PageBuffer {
    std::vector<TiskData> segments;         // PageSegments
    int pageLineIndex = 0;                  // PageLineIndex: the line index the next line gets
    int widestLine = 0;                     // WidestLine
    bool keepSpaces = false;                // KeepSpaces
    int fieldWidth = 0;                     // current FieldWidth, never reset
    int closingFirst = 0, closingLast = 0;  // closing range, 1-based; 0 = none
};

// Most bytes one segment holds: 160, 150 in the classic edition.
std::size_t SegmentCapacity(Edition edition);
// Cuts one job line (LinePrefix already in front) into segments appended to the page.
void SegmentLine(PageBuffer& page, const std::string& line, Edition edition);
// Moves the closing block of the page (when RefinedLayout is on) and unbrackets document numbers.
void AlignClosingBlock(PageBuffer& page, bool refinedLayout, Edition edition);
// Empties the page and its counters.
void ResetPageBuffer(PageBuffer& page);

}  // namespace tisk
