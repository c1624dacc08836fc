#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace tisk {

// A Code 128 symbol: module widths alternating bar, space, bar ... from the left, quiet zones
// excluded.
struct LinearSymbol {
    std::vector<int> widths;
    int modules = 0;  // sum of widths
    std::string_view::size_type textLength = 0;
};

// No more data than one length byte of the barcode sequence can count.
constexpr std::size_t kMaxCode128Data = 255;

// Code 128 of code page 1250 data in the fewest symbol characters: code sets A, B and C chosen
// and changed, or shifted for one character, wherever that is shorter, and bytes from 128 on
// through FNC4 (alone before one, or twice to latch). Where the rules of the standard's annex
// give as few characters, the symbol is theirs. nullopt for no data or more than
// kMaxCode128Data bytes.
std::optional<LinearSymbol> EncodeCode128(std::string_view data);

}  // namespace tisk
