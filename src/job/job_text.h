#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace tisk {

// The longest part of a job text line that is kept. A print line holds far less; what lies
// beyond is read and dropped, so memory does not grow with the length of a line.
inline constexpr std::size_t kMaxJobLine = 65536;

// Reads the next line of a job text into `line`, without its end: CR LF, LF and CR each end a
// line, and a last line may have no end. Of a longer line the first `limit` bytes are kept; when
// the part dropped holds the page end ESC "P1", the line kept ends with it, so the page still
// ends there. False when nothing is left.
bool ReadJobLine(std::istream& in, std::string& line, std::size_t limit = kMaxJobLine);

}  // namespace tisk
