#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tisk {

// The 44 Czech and Slovak accented letters in four encodings, one row each.
inline constexpr int kAccentLetterCount = 44;
enum AccentRow : int { kPlainRow = 0, kKamenickyRow = 1, kCp852Row = 2, kCp1250Row = 3 };
using AccentRows = std::array<std::array<unsigned char, kAccentLetterCount>, 4>;

// The letters as Unicode, in the order of the table's columns.
const std::array<char32_t, kAccentLetterCount>& AccentLetters();
const AccentRows& AccentTable();

// Every byte of `text` found in row `from` (its first occurrence there) becomes the byte in the
// same column of row `to`; other bytes stay. Equal rows, or a row outside 0..3, change nothing.
std::string RecodeText(std::string_view text, int from, int to);

}  // namespace tisk
