#pragma once

#include <istream>
#include <string>

namespace tisk {

// Reads the next line of a job text into `line`, without its end: CR LF, LF and CR each end a
// line, and a last line may have no end. False when nothing is left.
bool ReadJobLine(std::istream& in, std::string& line);

}  // namespace tisk
