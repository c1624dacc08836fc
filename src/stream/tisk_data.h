#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/edition.h"

namespace tisk {

// How a segment of an aligned block is placed.
enum class SegmentAlign : std::uint8_t {
    Left = 0,            // at its column, nudged (ESC "l", ESC "A" with another letter)
    PageCentre = 1,      // centred on the page (ESC "A" "C")
    PageRight = 2,       // flush with the page's right edge (ESC "A" "R")
    FieldCentre = 3,     // centred in a field of FieldWidth columns (ESC "c")
    CellsRight = 4,      // ending where its cells end (ESC "r")
    FollowPrevious = 5,  // closing up to the proportional text before it (ESC "b")
};

// One segment of a job line: a piece of text or one escape sequence, with its grid position.
struct TiskData {
    bool InBlock = false;
    SegmentAlign AlignKind = SegmentAlign::Left;
    std::uint8_t FieldWidth = 0;
    std::int16_t Column = 0;
    std::int16_t Line = 0;
    std::string Text;  // code page 1250, at most 160 bytes (150 in the classic edition)
    bool operator==(const TiskData&) const = default;
};

// Most bytes one segment holds: 160, 150 in the classic edition.
inline std::size_t SegmentCapacity(Edition edition) {
    return edition == Edition::Full ? 160 : 150;
}

}  // namespace tisk
