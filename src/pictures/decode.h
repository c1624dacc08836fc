#pragma once

#include <cstdint>

namespace tisk {

// What every decoder of the module shares. Larger pictures are refused rather than decoded into
// gigabytes of memory.
constexpr long long kMaxPicturePixels = 64LL * 1024 * 1024;

// A fresh identity for a decoded picture (Picture::id).
std::uint64_t NextPictureId();

}  // namespace tisk
