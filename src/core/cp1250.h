#pragma once

#include <string>
#include <string_view>

namespace tisk {

// Text stays code page 1250 bytes from file to canvas; these convert at the edges
// (file names on disk, the screen, PDF metadata).
char32_t Cp1250ToUnicode(unsigned char byte);
std::string Cp1250ToUtf8(std::string_view cp1250);
std::u32string Cp1250ToUtf32(std::string_view cp1250);
// Characters that code page 1250 cannot hold become '?'.
std::string Utf8ToCp1250(std::string_view utf8);
std::string Utf16ToCp1250(std::u16string_view utf16);
// A broken UTF-8 sequence becomes one kReplacement.
inline constexpr char32_t kReplacement = 0xFFFD;
std::u32string Utf8ToUtf32(std::string_view utf8);

}  // namespace tisk
