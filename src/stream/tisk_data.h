#pragma once

#include <cstdint>
#include <string>

namespace tisk {

// One segment of a job line: a piece of text or one escape sequence, with its grid position.
struct TiskData {
    bool InBlock = false;
    std::uint8_t AlignKind = 0;  // 0 plain .. 5 follow the previous text
    std::uint8_t FieldWidth = 0;
    std::int16_t Column = 0;
    std::int16_t Line = 0;
    std::string Text;  // code page 1250, at most 160 bytes (150 in the classic edition)
};

}  // namespace tisk
