#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tisk {

// Where TrimSet removes characters of its set.
enum class TrimMode { Right = 0, Left = 1, Both = 2, All = 3 };

std::string TrimSet(std::string_view text, std::string_view set, TrimMode mode);
std::string TrimBlanks(std::string_view text, TrimMode mode = TrimMode::Right);

// Length-prefixed string of a binary record: one length byte and `capacity` bytes.
// A length byte above the capacity is read as the capacity.
std::string ReadPString(const std::uint8_t* field, std::size_t capacity);
// Writes at most `capacity` bytes of `text`; the unused bytes become zero.
void WritePString(std::uint8_t* field, std::size_t capacity, std::string_view text);

}  // namespace tisk
