#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "core/edition.h"
#include "stream/tisk_data.h"

namespace tisk {

// The page being assembled: its segments and the tokenizer's page counters. Segments are
// numbered from 1 in the order they are made; the job renderer may take some out of `segments`
// before the page ends, so the numbers count every segment made on the page.
struct PageBuffer {
    std::vector<TiskData> segments;         // PageSegments
    int segmentCount = 0;                   // segments made on the page
    int pageLineIndex = 0;                  // PageLineIndex: the line index the next line gets
    int widestLine = 0;                     // WidestLine
    bool keepSpaces = false;                // KeepSpaces
    int fieldWidth = 0;                     // current FieldWidth, never reset
    int closingFirst = 0, closingLast = 0;  // closing range by segment number; 0 = none
};

// The closing range among `segments`: the page's segments from number `firstNumber` on (1 for
// all of a page). Empty when the page has none or it does not lie among them; a range is cut on
// one line, so it lies among the segments of whole lines or not at all.
std::span<TiskData> ClosingRange(const PageBuffer& page, std::span<TiskData> segments,
                                 int firstNumber);
// Moves the segments of a closing range so that its last one ends one column before the page's
// widest line, and unbrackets document numbers (for RefinedLayout).
void AlignClosingBlock(std::span<TiskData> range, int widestLine, Edition edition);
// Empties the page and its counters.
void ResetPageBuffer(PageBuffer& page);

}  // namespace tisk
