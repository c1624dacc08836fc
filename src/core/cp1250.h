#pragma once

#include <string>
#include <string_view>

namespace tisk {

// Text stays code page 1250 bytes from file to canvas; these convert at the edges
// (file names on disk, the screen, PDF metadata).
char32_t Cp1250ToUnicode(unsigned char byte);
// The character a byte of printed text shows: its code page 1250 character, but for the control
// codes, which print as the PC character set the host's printouts come from has them: the box
// codes 1 to 8, 11, 12, 14 to 20, 22 and 23 as their box-drawing characters (with "■" and "•"),
// 21 as "§", and the others (9, 10, 13, 0, 24 to 31 and 127) as a blank.
char32_t PrintedCharacter(unsigned char byte);
std::string Cp1250ToUtf8(std::string_view cp1250);
std::u32string Cp1250ToUtf32(std::string_view cp1250);
// Characters that code page 1250 cannot hold become '?'.
std::string Utf8ToCp1250(std::string_view utf8);
std::string Utf16ToCp1250(std::u16string_view utf16);
// A broken UTF-8 sequence becomes one kReplacement.
inline constexpr char32_t kReplacement = 0xFFFD;
std::u32string Utf8ToUtf32(std::string_view utf8);

}  // namespace tisk
