/*
 * Trims characters from text and handles the length-prefixed strings of binary records. Both work
 * on single bytes, so a set character is one byte.
 */
#include "core/text.h"

#include <algorithm>
#include <cstring>

namespace tisk {

std::string TrimSet(std::string_view text, std::string_view set, TrimMode mode) {
    auto in_set = [&](char c) { return set.find(c) != std::string_view::npos; };
    if (mode == TrimMode::All) {
        std::string out;
        for (char c : text)
            if (!in_set(c)) out += c;
        return out;
    }
    // Text made up only of set characters ends with begin equal to end and gives an empty string.
    std::size_t begin = 0, end = text.size();
    if (mode == TrimMode::Left || mode == TrimMode::Both)
        while (begin < end && in_set(text[begin])) ++begin;
    if (mode == TrimMode::Right || mode == TrimMode::Both)
        while (end > begin && in_set(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

std::string TrimBlanks(std::string_view text, TrimMode mode) {
    return TrimSet(text, " ", mode);
}

std::string ReadPString(const std::uint8_t* field, std::size_t capacity) {
    const std::size_t length = std::min<std::size_t>(field[0], capacity);
    return std::string(reinterpret_cast<const char*>(field + 1), length);
}

void WritePString(std::uint8_t* field, std::size_t capacity, std::string_view text) {
    const std::size_t length = std::min(text.size(), capacity);
    // Clears old contents behind a shorter text. The field must have capacity + 1 bytes, and the
    // capacity must not exceed 255 for the length byte to hold it.
    std::memset(field, 0, capacity + 1);
    field[0] = static_cast<std::uint8_t>(length);
    std::memcpy(field + 1, text.data(), length);
}

}  // namespace tisk
