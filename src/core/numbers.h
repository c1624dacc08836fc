#pragma once

#include <cstdint>
#include <string_view>

namespace tisk {

// Nearest integer, halves to the even neighbour.
long long RoundHalfEven(double value);
inline int Round(double value) {
    return static_cast<int>(RoundHalfEven(value));
}

// The value, or the nearest end of the range of int.
inline int ClampToInt(long long value) {
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int>(value);
}

// The value, or the nearest end of the range of a 16-bit signed integer.
inline std::int16_t ClampToInt16(long long value) {
    return static_cast<std::int16_t>(value > INT16_MAX   ? INT16_MAX
                                     : value < INT16_MIN ? INT16_MIN
                                                         : value);
}

// Windows MulDiv: a × b / c rounded, halves away from zero; -1 when c is 0 or the result does
// not fit an int.
int MulDiv(int a, int b, int c);

// Whole decimal or hexadecimal number ("$1F", "0x1F"), optional blanks in front and a sign;
// false when anything else stands in the text.
bool TryParseInt(std::string_view text, long long& value);
// The number, or `fallback` when the text is not one.
long long ParseIntOr(std::string_view text, long long fallback = 0);

// The host window argument: leading blanks, a sign, decimal digits or hexadecimal after "$" or
// "0x"; reading stops at the first misfit, no digits give 0, and the low 32 bits are kept.
std::uint32_t ParseLeadingNumber(std::string_view text);

}  // namespace tisk
