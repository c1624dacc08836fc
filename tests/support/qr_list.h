#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/text.h"

namespace tisk::test {

// One QR code of a job's QR list, with the fields the tests vary.
struct QrEntry {
    int column = 10, line = 20, lines = 8, placement = 1, page = 1;
    std::string caption = "Platba QR";
    int style = 1;
    std::string text = "SPD*1.0*ACC:CZ6508000000192000145399*AM:480.50";
};

// One 551-byte record of a QR list file.
inline std::string RecordBytes(const QrEntry& e) {
    std::string r(551, '\0');
    auto u16 = [&](std::size_t at, int v) {
        r[at] = static_cast<char>(v & 0xFF);
        r[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    u16(0, e.column);
    u16(2, e.line);
    r[4] = static_cast<char>(e.lines);
    r[5] = static_cast<char>(e.placement);
    u16(6, e.page);
    WritePString(reinterpret_cast<std::uint8_t*>(r.data() + 8), 40, e.caption);
    r[49] = static_cast<char>(e.style);
    r.replace(50, std::min<std::size_t>(e.text.size(), 501), e.text.substr(0, 501));
    return r;
}

}  // namespace tisk::test
