#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tisk {

// Little-endian fields of a picture file read at offsets within its bytes; a field beyond the
// end reads as 0 and marks the reader as overrun, so decoders check once after reading.
class ByteReader {
  public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    bool overrun() const { return overrun_; }
    // Whether `length` bytes from `offset` lie within the bytes.
    bool Holds(std::size_t offset, std::size_t length) const {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }

    std::uint8_t U8(std::size_t at) { return Fits(at, 1) ? Byte(at) : 0; }
    std::uint16_t U16(std::size_t at) {
        return Fits(at, 2) ? static_cast<std::uint16_t>(Byte(at) | Byte(at + 1) << 8) : 0;
    }
    std::int16_t I16(std::size_t at) { return static_cast<std::int16_t>(U16(at)); }
    std::uint32_t U32(std::size_t at) {
        if (!Fits(at, 4)) return 0;
        return std::uint32_t{Byte(at)} | std::uint32_t{Byte(at + 1)} << 8 |
               std::uint32_t{Byte(at + 2)} << 16 | std::uint32_t{Byte(at + 3)} << 24;
    }
    std::int32_t I32(std::size_t at) { return static_cast<std::int32_t>(U32(at)); }
    float F32(std::size_t at) { return std::bit_cast<float>(U32(at)); }
    // `length` bytes from `offset`, or empty (and overrun) when they are not all there.
    std::string_view Bytes(std::size_t at, std::size_t length) {
        return Fits(at, length) ? bytes_.substr(at, length) : std::string_view();
    }

  private:
    bool Fits(std::size_t at, std::size_t length) {
        if (Holds(at, length)) return true;
        overrun_ = true;
        return false;
    }
    std::uint8_t Byte(std::size_t at) const { return static_cast<std::uint8_t>(bytes_[at]); }

    std::string_view bytes_;
    bool overrun_ = false;
};

}  // namespace tisk
