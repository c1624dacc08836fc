// The text of a job as a plain-text converter is given it: every text segment at its column on
// its line, escape sequences left out, box characters as the converter can show them, pages
// separated by form feeds (none after the last, so no empty page follows).
//
//   tisk-plain JOB.TXT [--ascii]   (UTF-8 on stdout; --ascii: box characters as + - | =)
#include <array>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "core/cp1250.h"
#include "job/job_text.h"
#include "stream/tokenizer.h"

namespace {

// What a box code of the stream looks like in a character cell: as a box-drawing character,
// and in ASCII.
struct BoxShape {
    char32_t unicode;
    char ascii;
};
constexpr std::array<BoxShape, 24> kBoxes = {{
    {U' ', ' '},      {U'\u2502', '|'}, {U'\u2524', '+'}, {U'\u2561', '+'}, {U'\u2510', '+'},
    {U'\u2514', '+'}, {U'\u2534', '+'}, {U'\u252C', '+'}, {U'\u251C', '+'}, {U' ', ' '},
    {U' ', ' '},      {U'\u255E', '+'}, {U'\u2550', '='}, {U' ', ' '},      {U'\u2567', '+'},
    {U'\u2564', '+'}, {U'\u256A', '+'}, {U'\u2518', '+'}, {U'\u250C', '+'}, {U'\u2500', '-'},
    {U'\u253C', '+'}, {U' ', ' '},      {U'\u25A0', '#'}, {U'\u2022', 'o'},
}};

// The characters of one line of the page, a cell each.
using Line = std::u32string;

void Put(std::vector<Line>& page, int line, int column, unsigned char byte, bool ascii) {
    if (line < 0 || column < 0) return;
    if (page.size() <= static_cast<std::size_t>(line)) page.resize(line + 1);
    Line& cells = page[line];
    if (cells.size() <= static_cast<std::size_t>(column)) cells.resize(column + 1, U' ');
    char32_t& cell = cells[column];
    if (byte < kBoxes.size())
        cell = ascii ? static_cast<char32_t>(kBoxes[byte].ascii) : kBoxes[byte].unicode;
    else if (byte == 255)
        cell = U' ';
    else
        cell = tisk::Cp1250ToUnicode(byte);
}

void WriteUtf8(char32_t u) {
    if (u < 0x80) {
        std::cout.put(static_cast<char>(u));
    } else if (u < 0x800) {
        std::cout.put(static_cast<char>(0xC0 | (u >> 6)));
        std::cout.put(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        std::cout.put(static_cast<char>(0xE0 | (u >> 12)));
        std::cout.put(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        std::cout.put(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

void WritePage(const std::vector<Line>& page) {
    for (const Line& cells : page) {
        std::size_t end = cells.size();
        while (end > 0 && cells[end - 1] == U' ') --end;
        for (std::size_t i = 0; i < end; ++i) WriteUtf8(cells[i]);
        std::cout.put('\n');
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: tisk-plain JOB.TXT [--ascii]\n";
        return 2;
    }
    const bool ascii = argc > 2 && std::strcmp(argv[2], "--ascii") == 0;
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "tisk-plain: cannot read " << argv[1] << '\n';
        return 1;
    }
    tisk::PageBuffer buffer;
    tisk::ResetPageBuffer(buffer);
    std::string line;
    bool first = true;
    while (tisk::ReadJobLine(in, line)) {
        tisk::SegmentLine(buffer, line, tisk::Edition::Full);
        if (line.find("\x1BP1") != std::string::npos) {
            std::vector<Line> page;
            for (const tisk::TiskData& s : buffer.segments) {
                if (!s.Text.empty() && s.Text[0] == '\x1B') continue;
                for (std::size_t i = 0; i < s.Text.size(); ++i)
                    Put(page, s.Line, s.Column + static_cast<int>(i),
                        static_cast<unsigned char>(s.Text[i]), ascii);
            }
            if (!first) std::cout << '\f';
            first = false;
            WritePage(page);
            tisk::ResetPageBuffer(buffer);
        }
        ++buffer.pageLineIndex;
    }
    return 0;
}
