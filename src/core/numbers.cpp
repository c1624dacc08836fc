/*
 * Rounds and scales numbers and parses integers from text. Both parsers share ReadNumber, which
 * reports the digit count and the position where it stopped; the strict one demands that the whole
 * text was used, the lenient one takes whatever came first.
 */
#include "core/numbers.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tisk {

long long RoundHalfEven(double value) {
    if (!std::isfinite(value)) return 0;
    const double r = std::nearbyint(value);  // default rounding mode: to nearest, ties to even
    // Converting a double outside the range of long long is undefined, so values are clamped a
    // little before 2^63.
    if (r >= 9.2e18) return INT64_MAX;
    if (r <= -9.2e18) return INT64_MIN;
    return static_cast<long long>(r);
}

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    // The product of two ints fits in 64 bits, so only the final quotient needs a range check.
    const long long p = static_cast<long long>(a) * b;
    long long q = p / c;
    const long long rem = p % c;
    // Division truncates toward zero, so a remainder of at least half the divisor moves the
    // quotient one step outward: 7 × 1 / 2 goes from 3 to 4. The direction comes from the
    // operands, because the quotient may be 0.
    if (2 * std::llabs(rem) >= std::llabs(static_cast<long long>(c)))
        q += ((p < 0) != (c < 0)) ? -1 : 1;
    if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min()) return -1;
    return static_cast<int>(q);
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads blanks, sign, and digits from `pos`; returns how many digits were read.
int ReadNumber(std::string_view text, std::size_t& pos, long long& value) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    int base = 10;
    if (pos < text.size() && text[pos] == '$') {
        base = 16;
        ++pos;
    } else if (pos + 1 < text.size() && text[pos] == '0' &&
               (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    unsigned long long v = 0;
    int digits = 0;
    while (pos < text.size()) {
        const int d = base == 16 ? HexDigit(text[pos])
                                 : (text[pos] >= '0' && text[pos] <= '9' ? text[pos] - '0' : -1);
        if (d < 0) break;
        v = v * base + d;  // wraps on overflow; callers keep the low bits
        ++digits;
        ++pos;
    }
    value = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    return digits;
}

}  // namespace

bool TryParseInt(std::string_view text, long long& value) {
    std::size_t pos = 0;
    long long v = 0;
    // The digit count rejects "", "-" and "$"; the position rejects "12 " and "12a".
    if (ReadNumber(text, pos, v) == 0 || pos != text.size()) return false;
    value = v;
    return true;
}

long long ParseIntOr(std::string_view text, long long fallback) {
    long long v = 0;
    return TryParseInt(text, v) ? v : fallback;
}

std::uint32_t ParseLeadingNumber(std::string_view text) {
    std::size_t pos = 0;
    long long v = 0;
    // The count is not needed, as no digits leave 0. "12ab" gives 12 and "-1" gives 0xFFFFFFFF.
    ReadNumber(text, pos, v);
    return static_cast<std::uint32_t>(v);
}

}  // namespace tisk
