/*
 * Stores and loads integers least significant byte first. Working byte by byte makes the result
 * independent of the machine's byte order and of the pointer's alignment. Lengths are not checked:
 * the caller provides two or four accessible bytes.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tisk {

// Little-endian integers of the binary records and the request frame.
constexpr std::uint16_t ReadLeU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
constexpr std::uint32_t ReadLeU32(const std::uint8_t* p) {
    // Each byte is widened before the shift; promoted to int, a top byte of 0x80 or more would not
    // fit when shifted by 24.
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}
constexpr std::int32_t ReadLeI32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(ReadLeU32(p));
}
inline std::uint16_t ReadLeU16(const char* p) {
    return ReadLeU16(reinterpret_cast<const std::uint8_t*>(p));
}
inline std::uint32_t ReadLeU32(const char* p) {
    return ReadLeU32(reinterpret_cast<const std::uint8_t*>(p));
}

constexpr void WriteLeU16(std::uint8_t* p, std::uint16_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}
constexpr void WriteLeU32(std::uint8_t* p, std::uint32_t value) {
    // 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
constexpr void WriteLeI32(std::uint8_t* p, std::int32_t value) {
    WriteLeU32(p, static_cast<std::uint32_t>(value));
}
inline void AppendLeU32(std::string& out, std::uint32_t value) {
    std::uint8_t bytes[4];
    WriteLeU32(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

}  // namespace tisk
