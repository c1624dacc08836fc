/*
 * Builds pseudo-random job lines from a fixed seed, so a failing line comes up again when the test
 * is rerun. Line() joins up to 23 pieces, drawn from escape sequences, blanks, control bytes and
 * plain runs, and may then add a stray escape. The choices all draw on one engine through Pick, so
 * adding or dropping a draw changes the lines that follow.
 */
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace tisk::test {

// Deterministic job lines that mix escape codes, their parameters, control bytes and long runs.
class LineGenerator {
  public:
    std::string Line() {
        std::string line;
        const std::uint32_t pieces = Pick(24);
        for (std::uint32_t i = 0; i < pieces; ++i) {
            // Of twelve equal draws, three give a random sequence, five a run of 1 to 20 bytes,
            // and one each the other four kinds.
            switch (Pick(12)) {
                case 0:
                case 1:
                case 2:
                    line += Sequence();
                    break;
                case 3:
                    line += WellFormed();
                    break;
                case 4:
                    line.append(1 + Pick(3), ' ');
                    break;
                case 5:
                    line.push_back(static_cast<char>(kControls[Pick(sizeof kControls)]));
                    break;
                case 6:
                    // Adds nothing nineteen times in twenty, otherwise 200 to 9999 bytes, so very
                    // long lines occur but stay rare.
                    if (Pick(20) == 0) line += Run(200 + Pick(9800));
                    break;
                default:
                    line += Run(1 + Pick(20));
                    break;
            }
        }
        if (Pick(10) == 0) line.push_back('\x1b');
        // The position runs from 0 to the size inclusive, so this can land at either end or split
        // another sequence.
        if (Pick(12) == 0) line.insert(Pick(static_cast<std::uint32_t>(line.size()) + 1), "\x1bP1");
        return line;
    }

  private:
    static constexpr unsigned char kCodes[] = {
        'A', 'l', 'r', 'b', 'c', 'X', 'x', 'V', 'B', 'C', 'M', 'S', 't', 'K', '0', '1', '9', 'F',
        'k', 'W', 'I', 'U', 19,  12,  'E', 'D', 'G', 'm', 'w', 'f', 'R', 'P', 'Z', 0,   1,   255};
    static constexpr unsigned char kControls[] = {0, 1, 1, 255, 27, 9, 13, '|', '[', ']'};

    // A result from 0 to n - 1; the test for 0 avoids a division by zero and makes no draw.
    std::uint32_t Pick(std::uint32_t n) { return n == 0 ? 0 : rng_() % n; }

    char Byte() {
        switch (Pick(6)) {
            case 0:
                return static_cast<char>('0' + Pick(10));
            case 1:
                return ' ';
            case 2:
                return static_cast<char>(kControls[Pick(sizeof kControls)]);
            case 3:
                return static_cast<char>(Pick(256));
            default:
                return static_cast<char>('A' + Pick(26));
        }
    }

    std::string Run(std::uint32_t n) {
        std::string s;
        for (std::uint32_t i = 0; i < n; ++i) s.push_back(Byte());
        return s;
    }

    std::string Sequence() {
        std::string s = "\x1b";
        s.push_back(static_cast<char>(kCodes[Pick(sizeof kCodes)]));
        // One parameter run in four has up to 219 bytes, the others 0 to 5, whatever the code
        // before them.
        return s + Run(Pick(4) == 0 ? Pick(220) : Pick(6));
    }

    std::string Digits(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + Pick(10)));
        return s;
    }

    // The literals are split after "\x1b" because a hex escape takes in every hex digit that
    // follows: with f, D or E joined on, it would be read as one longer number.
    std::string WellFormed() {
        switch (Pick(6)) {
            case 0:
                return "\x1b"
                       "f" +
                       Digits(12) + "1" + Run(30);
            case 1: {
                // Serves as both the length byte and the length of the closing run, so the two
                // agree; at most 199, it fits one byte.
                const std::uint32_t n = Pick(200);
                return "\x1b"
                       "D" +
                       std::string(1, static_cast<char>(n)) +
                       "\x05\x02"
                       "A" +
                       Run(n);
            }
            case 2:
                return "\x1b"
                       "V1" +
                       Run(1 + Pick(10)) +
                       "\x1b"
                       "V0 [" +
                       Digits(4) + "/" + Digits(3) + "]";
            case 3:
                return "\x1b"
                       "m" +
                       Run(2 + 30 + 158);
            case 4:
                return "\x1b"
                       "W" +
                       Digits(3);
            default:
                return "\x1b"
                       "E" +
                       Run(2) + Digits(13);
        }
    }

    std::mt19937 rng_{20240611u};
};

}  // namespace tisk::test
