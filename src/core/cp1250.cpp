#include "core/cp1250.h"

#include <array>

namespace tisk {
namespace {

// Bytes 0x80..0xFF of code page 1250; 0 marks the five undefined bytes.
constexpr std::array<char16_t, 128> kHigh = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

// The size of the code point picks a length of one to four bytes. For example 0x20AC takes the
// three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char UnicodeToCp1250(char32_t c) {
    if (c < 0x80) return static_cast<char>(c);
    // The index found is the byte's offset from 0x80: 0x0160 stands at index 10, so it becomes
    // 0x8A.
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] != 0 && kHigh[i] == c) return static_cast<char>(0x80 + i);
    // kReplacement ends here too, so an undefined byte does not survive a round trip: 0x81 decodes
    // to 0xFFFD and comes back as '?'.
    return '?';
}

}  // namespace

char32_t Cp1250ToUnicode(unsigned char byte) {
    if (byte < 0x80) return byte;
    const char16_t c = kHigh[byte - 0x80];
    return c ? c : kReplacement;
}

char32_t PrintedCharacter(unsigned char byte) {
    static constexpr std::array<char16_t, 32> kControls = {
        0x0020, 0x2502, 0x2524, 0x2561, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x0020, 0x0020,
        0x255E, 0x2550, 0x0020, 0x2567, 0x2564, 0x256A, 0x2518, 0x250C, 0x2500, 0x253C, 0x00A7,
        0x25A0, 0x2022, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020};
    if (byte < kControls.size()) return kControls[byte];
    if (byte == 0x7F) return 0x20;
    return Cp1250ToUnicode(byte);
}

std::string Cp1250ToUtf8(std::string_view text) {
    std::string out;
    // Only an estimate, since a high byte takes two or three bytes in UTF-8; the string still
    // grows when it falls short.
    out.reserve(text.size() + text.size() / 4);
    for (unsigned char b : text) AppendUtf8(out, Cp1250ToUnicode(b));
    return out;
}

std::u32string Cp1250ToUtf32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    // One code point per byte, so positions in the result match positions in the input.
    for (unsigned char b : text) out += Cp1250ToUnicode(b);
    return out;
}

std::u32string Utf8ToUtf32(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // Must be unsigned: as a negative char, a byte from 0x80 up would pass the ASCII test
        // below.
        const auto b = static_cast<unsigned char>(utf8[i++]);
        char32_t c = 0;
        int extra = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            // Reached by a continuation byte with no lead byte, and by 0xF8 and above.
            out += kReplacement;
            continue;
        }
        // A sequence cut short stands for one replacement; the byte that cut it starts anew.
        for (; extra > 0; --extra, ++i) {
            if (i >= utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) break;
            // Six more bits per continuation byte: C4 8D starts with 4 and becomes 0x10D.
            c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        }
        // `extra` is 0 only when every expected continuation byte was read, so C3 41 gives one
        // replacement and then 'A'.
        out += extra > 0 ? kReplacement : c;
    }
    return out;
}

std::string Utf8ToCp1250(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char32_t c : Utf8ToUtf32(utf8)) out += UnicodeToCp1250(c);
    return out;
}

std::string Utf16ToCp1250(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t c = units[i];
        const bool high = c >= 0xD800 && c < 0xDC00;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            ++i;  // a character beyond the basic plane, which code page 1250 cannot hold
            out += '?';
        } else {
            out += UnicodeToCp1250(c >= 0xD800 && c < 0xE000 ? kReplacement : c);
        }
    }
    return out;
}

}  // namespace tisk
