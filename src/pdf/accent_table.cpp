/*
 * Converts Czech and Slovak accented letters between four single-byte encodings. Parallel lists
 * give each letter a column, BuildTable derives the byte of that column in every encoding, and
 * RecodeText turns two rows into a byte-to-byte map. The table is built on first use and then
 * shared unchanged.
 */
#include "pdf/accent_table.h"

#include "core/cp1250.h"

namespace tisk {
namespace {

// The order is part of the data: the position gives the Kamenický byte and pairs each letter with
// its entry in kPlain. Moving one letter alone would break both.
constexpr std::array<char32_t, kAccentLetterCount> kLetters = {
    U'Č', U'ü', U'é', U'ď', U'ä', U'Ď', U'Ť', U'č', U'ě', U'Ě', U'Ĺ', U'Í', U'ľ', U'ĺ', U'Ä',
    U'Á', U'É', U'ž', U'Ž', U'ô', U'ö', U'Ó', U'ů', U'Ú', U'ý', U'Ö', U'Ü', U'Š', U'Ľ', U'Ý',
    U'Ř', U'ť', U'á', U'í', U'ó', U'ú', U'ň', U'Ň', U'Ů', U'Ô', U'š', U'ř', U'ŕ', U'Ŕ'};

constexpr char kPlain[] = "CuedaDTceELIllAAEzZooOuUyOUSLYRtaiounNUOsrrR";
// The extra one is the string's terminating zero.
static_assert(sizeof kPlain == kAccentLetterCount + 1);

// Bytes 0x80..0xFF of code page 852.
constexpr std::array<char16_t, 128> kCp852High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7, 0x0142, 0x00EB, 0x0150, 0x0151,
    0x00EE, 0x0179, 0x00C4, 0x0106, 0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x0104, 0x0105, 0x017D, 0x017E, 0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A, 0x015E, 0x2563, 0x2551, 0x2557,
    0x255D, 0x017B, 0x017C, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x0111, 0x0110, 0x010E, 0x00CB,
    0x010F, 0x0147, 0x00CD, 0x00CE, 0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161, 0x0154, 0x00DA, 0x0155, 0x0170,
    0x00FD, 0x00DD, 0x0163, 0x00B4, 0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0};

// The high byte whose character is `c` under `decode`; every letter of the table has one.
template <typename Decode>
unsigned char HighByteOf(char32_t c, Decode decode) {
    // The counter is an int because an unsigned char would wrap from 0xFF to 0 and the loop would
    // not end.
    for (int b = 0x80; b <= 0xFF; ++b)
        if (decode(static_cast<unsigned char>(b)) == c) return static_cast<unsigned char>(b);
    return '?';
}

// Column 0, the letter Č, becomes 'C' in the plain row, 0x80 in Kamenický, 0xAC in code page 852
// and 0xC8 in code page 1250.
AccentRows BuildTable() {
    AccentRows rows{};
    for (int i = 0; i < kAccentLetterCount; ++i) {
        rows[kPlainRow][i] = static_cast<unsigned char>(kPlain[i]);
        // The Kamenický code page holds exactly these letters at 128..171, in this order.
        rows[kKamenickyRow][i] = static_cast<unsigned char>(0x80 + i);
        rows[kCp852Row][i] = HighByteOf(kLetters[i], [](unsigned char b) {
            return static_cast<char32_t>(kCp852High[b - 0x80]);
        });
        rows[kCp1250Row][i] = HighByteOf(kLetters[i], Cp1250ToUnicode);
    }
    return rows;
}

}  // namespace

const std::array<char32_t, kAccentLetterCount>& AccentLetters() {
    return kLetters;
}

const AccentRows& AccentTable() {
    // A local static is initialised once, even when several threads make the first call together.
    static const AccentRows table = BuildTable();
    return table;
}

std::string RecodeText(std::string_view text, int from, int to) {
    if (from == to || from < 0 || from > 3 || to < 0 || to > 3) return std::string(text);
    const AccentRows& table = AccentTable();
    // The entries are ints so that -1 can mark bytes to leave alone. In the plain row 'e' stands
    // for é in column 2 and ě in column 8; column 2 is written last and wins, so from plain to
    // code page 1250 'e' becomes 0xE9.
    std::array<int, 256> map;
    map.fill(-1);
    // Backwards, so that a byte found twice in its row keeps its first column.
    for (int i = kAccentLetterCount - 1; i >= 0; --i) map[table[from][i]] = table[to][i];
    std::string out(text);
    // Each byte is looked up once, so a replaced byte is not converted again.
    for (char& c : out) {
        const int m = map[static_cast<unsigned char>(c)];
        if (m >= 0) c = static_cast<char>(m);
    }
    return out;
}

}  // namespace tisk
