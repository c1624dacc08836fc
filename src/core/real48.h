#pragma once

#include <cstdint>

namespace tisk {

// The 6-byte real of the binary files: byte 0 exponent (bias 129, 0 means zero), bytes 1..5 the
// mantissa without its leading 1, least significant first, top bit of byte 5 the sign.
double ReadReal48(const std::uint8_t* bytes);
void WriteReal48(double value, std::uint8_t* bytes);

// The value as it comes back after a round trip through the 6-byte layout.
double RoundToReal48(double value);

}  // namespace tisk
