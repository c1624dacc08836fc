#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace tisk {

// A QR symbol as a square module matrix, row by row, true for dark modules; no quiet zone.
struct QrMatrix {
    int size = 0;
    std::vector<bool> dark;
};

// QR of code page 1250 text at error correction level 1 = M (0 L, 2 Q, 3 H); nullopt when the
// text cannot be encoded.
std::optional<QrMatrix> EncodeQr(std::string_view text, int level);

}  // namespace tisk
