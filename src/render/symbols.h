#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace tisk {

// A Code 128 symbol: module widths alternating bar, space, bar ... from the left, quiet zones
// excluded, and the human-readable text.
struct LinearSymbol {
    std::vector<int> widths;
    int modules = 0;  // sum of widths
    std::string_view::size_type textLength = 0;
};

// Code 128 of code page 1250 data; nullopt when the data cannot be encoded.
std::optional<LinearSymbol> EncodeCode128(std::string_view data);

// A QR symbol as a square module matrix, row by row, true for dark modules; no quiet zone.
struct QrMatrix {
    int size = 0;
    std::vector<bool> dark;
};

// QR of code page 1250 text at error correction level 1 = M (0 L, 2 Q, 3 H); nullopt when the
// text cannot be encoded.
std::optional<QrMatrix> EncodeQr(std::string_view text, int level);

}  // namespace tisk
