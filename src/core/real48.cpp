/*
 * Converts between double and the 6-byte real by splitting values into exponent, fraction and
 * sign. RoundToReal48 chains the writer and the reader to show what precision the layout keeps.
 */
#include "core/real48.h"

#include <cmath>

namespace tisk {

double ReadReal48(const std::uint8_t* b) {
    const int exponent = b[0];
    if (exponent == 0) return 0.0;
    std::uint64_t mantissa = 0;
    // Starting at byte 5 puts the sign in bit 39 and the fraction in bits 0 to 38.
    for (int i = 5; i >= 1; --i) mantissa = (mantissa << 8) | b[i];
    const bool negative = (mantissa >> 39) & 1;
    mantissa &= (std::uint64_t{1} << 39) - 1;
    const double value =
        std::ldexp(1.0 + std::ldexp(static_cast<double>(mantissa), -39), exponent - 129);
    return negative ? -value : value;
}

void WriteReal48(double value, std::uint8_t* b) {
    // Every early return below leaves these zeros, which read back as 0.0; NaN and infinity end
    // that way too.
    for (int i = 0; i < 6; ++i) b[i] = 0;
    if (!std::isfinite(value) || value == 0.0) return;
    const bool negative = value < 0;
    int exp2 = 0;
    // frexp gives m in [0.5, 1); the layout wants 1.f × 2^(e − 129).
    double m = std::frexp(std::fabs(value), &exp2);
    m *= 2.0;
    exp2 -= 1;
    auto mantissa = static_cast<std::uint64_t>(std::nearbyint(std::ldexp(m - 1.0, 39)));
    if (mantissa >> 39) {  // rounding carried into the hidden bit
        mantissa = 0;
        exp2 += 1;
    }
    // 2.5 is 1.25 × 2^1: the exponent byte is 130 and byte 5 is 0x20, or 0xA0 for -2.5.
    int exponent = exp2 + 129;
    if (exponent <= 0) return;  // too small: zero
    if (exponent > 255) {       // too large: the largest value the layout holds
        exponent = 255;
        mantissa = (std::uint64_t{1} << 39) - 1;
    }
    b[0] = static_cast<std::uint8_t>(exponent);
    if (negative) mantissa |= std::uint64_t{1} << 39;
    for (int i = 1; i <= 5; ++i) {
        b[i] = static_cast<std::uint8_t>(mantissa & 0xFF);
        mantissa >>= 8;
    }
}

double RoundToReal48(double value) {
    std::uint8_t b[6];
    WriteReal48(value, b);
    return ReadReal48(b);
}

}  // namespace tisk
