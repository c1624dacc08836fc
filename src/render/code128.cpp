#include "render/code128.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace tisk {
namespace {

// The bars and spaces of each symbol value, in modules; the last is the stop pattern.
constexpr std::array<const char*, 107> kPatterns = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// Where two encodings are as short, the one found first in this order of the sets is taken.
enum Set : int { kB = 0, kA = 1, kC = 2 };
constexpr int kShift = 98, kCodeC = 99, kStop = 106;
constexpr int kStart[3] = {104, 103, 105};
// The value that changes to a set, in each set: A and B change to C by 99, to B by 100 (from A
// and C), to A by 101 (from B and C).
constexpr int kChangeTo[3] = {100, 101, kCodeC};
constexpr int kFnc4[2] = {100, 101};  // in B, in A

// The value of a character below 128 in set A or B; -1 when the set has none for it.
int ValueIn(int set, int c) {
    if (set == kA) return c < 32 ? c + 64 : c < 96 ? c - 32 : -1;
    return c >= 32 && c < 128 ? c - 32 : -1;
}

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// The shortest encoding, found over the states after each byte: the code set and whether the
// bytes from 128 on are latched.
struct Step {
    int cost = std::numeric_limits<int>::max();
    int fromPos = -1, fromState = -1;
    std::array<int, 3> values{};  // the symbol values this step writes
    int count = 0;
};

// The values of the shortest encoding of all, from the start character on.
std::vector<int> ShortestValues(std::string_view data) {
    const int n = static_cast<int>(data.size());
    auto at = [&data](int i) {
        return static_cast<unsigned char>(data[static_cast<std::size_t>(i)]);
    };
    // state = set * 2 + latched
    std::vector<std::array<Step, 6>> best(static_cast<std::size_t>(n) + 1);
    auto relax = [&best](int pos, int state, int cost, int fromPos, int fromState,
                         std::initializer_list<int> values) {
        Step& s = best[static_cast<std::size_t>(pos)][static_cast<std::size_t>(state)];
        if (cost >= s.cost) return false;
        s.cost = cost;
        s.fromPos = fromPos;
        s.fromState = fromState;
        s.count = 0;
        for (int v : values) s.values[static_cast<std::size_t>(s.count++)] = v;
        return true;
    };
    for (int set = kB; set <= kC; ++set) relax(0, set * 2, 1, -1, -1, {kStart[set]});
    for (int pos = 0; pos <= n; ++pos) {
        // Changes of set and of the latch cost without moving on: settled first, in as many
        // rounds as a change can lead to another.
        for (int round = 0; round < 3; ++round)
            for (int state = 0; state < 6; ++state) {
                const int cost =
                    best[static_cast<std::size_t>(pos)][static_cast<std::size_t>(state)].cost;
                if (cost == std::numeric_limits<int>::max()) continue;
                const int set = state / 2, latched = state % 2;
                for (int to = kB; to <= kC; ++to)
                    if (to != set)
                        relax(pos, to * 2 + latched, cost + 1, pos, state, {kChangeTo[to]});
                if (set != kC)
                    relax(pos, set * 2 + (1 - latched), cost + 2, pos, state,
                          {kFnc4[set], kFnc4[set]});
            }
        if (pos == n) break;
        for (int state = 0; state < 6; ++state) {
            const int cost =
                best[static_cast<std::size_t>(pos)][static_cast<std::size_t>(state)].cost;
            if (cost == std::numeric_limits<int>::max()) continue;
            const int set = state / 2, latched = state % 2;
            const int c = at(pos);
            if (set == kC) {
                if (pos + 1 < n && IsDigit(at(pos)) && IsDigit(at(pos + 1)))
                    relax(pos + 2, state, cost + 1, pos, state,
                          {(at(pos) - '0') * 10 + (at(pos + 1) - '0')});
                continue;
            }
            // A byte from 128 on is its value less 128 after FNC4, or as it stands while
            // latched; a byte below 128 then takes FNC4 before it.
            const bool high = c >= 128;
            const bool fnc4 = high != (latched == 1);
            for (int in : {set, 1 - set}) {
                const int v = ValueIn(in, high ? c - 128 : c);
                if (v < 0) continue;
                if (in == set) {
                    if (fnc4)
                        relax(pos + 1, state, cost + 2, pos, state, {kFnc4[set], v});
                    else
                        relax(pos + 1, state, cost + 1, pos, state, {v});
                } else if (!fnc4) {
                    // Shifted into the other set for this character alone.
                    relax(pos + 1, state, cost + 2, pos, state, {kShift, v});
                } else {
                    // FNC4 of this set, then the shift: the character's own value follows.
                    relax(pos + 1, state, cost + 3, pos, state, {kFnc4[set], kShift, v});
                }
            }
        }
    }
    int last = 0;
    for (int state = 1; state < 6; ++state)
        if (best[static_cast<std::size_t>(n)][static_cast<std::size_t>(state)].cost <
            best[static_cast<std::size_t>(n)][static_cast<std::size_t>(last)].cost)
            last = state;
    // The values from the start, read back along the steps taken.
    std::vector<int> values;
    for (int pos = n, state = last; pos >= 0 && state >= 0;) {
        const Step& s = best[static_cast<std::size_t>(pos)][static_cast<std::size_t>(state)];
        for (int k = s.count; k-- > 0;) values.push_back(s.values[static_cast<std::size_t>(k)]);
        pos = s.fromPos;
        state = s.fromState;
    }
    std::reverse(values.begin(), values.end());
    return values;
}

// The values the rules of the standard's annex give, from the start character on: set C for a
// data of two digits and for runs of four digits and more, the odd digit of a run left in the
// set before it (at the data's start, after it); set A for control characters, B for lower case
// letters, a shift where a single character of the other set comes before one of its own; FNC4
// before each byte from 128 on, which goes by its value less 128.
std::vector<int> AnnexValues(std::string_view data) {
    const std::size_t n = data.size();
    auto low = [&data](std::size_t i) { return static_cast<unsigned char>(data[i]) & 0x7F; };
    auto control = [&](std::size_t i) { return low(i) < 32; };
    auto lower = [&](std::size_t i) { return low(i) >= 96; };
    // Digits from i on (bytes from 128 on are no digits).
    auto digits = [&data, n](std::size_t i) {
        std::size_t k = i;
        while (k < n && IsDigit(static_cast<unsigned char>(data[k]))) ++k;
        return k - i;
    };
    // Set A when a control character comes before any lower case letter from i on.
    auto setFrom = [&](std::size_t i) {
        for (std::size_t k = i; k < n; ++k) {
            if (control(k)) return kA;
            if (lower(k)) return kB;
        }
        return kB;
    };
    std::vector<int> values;
    std::size_t i = 0;
    int set;
    const std::size_t lead = digits(0);
    if ((n == 2 && lead == 2) || lead >= 4) {
        set = kC;
        values.push_back(kStart[kC]);
    } else {
        set = setFrom(0);
        values.push_back(kStart[set]);
    }
    while (i < n) {
        const std::size_t run = digits(i);
        if (set == kC) {
            // The digits in pairs; an odd one left over at the start goes in the set after.
            if (run >= 2) {
                values.push_back((data[i] - '0') * 10 + (data[i + 1] - '0'));
                i += 2;
                continue;
            }
            set = setFrom(i);
            values.push_back(kChangeTo[set]);
            continue;
        }
        if (run >= 4) {
            if (run % 2) {  // the first digit stays in this set
                values.push_back(ValueIn(set, data[i]));
                ++i;
            }
            set = kC;
            values.push_back(kCodeC);
            continue;
        }
        const bool high = static_cast<unsigned char>(data[i]) >= 128;
        const int c = low(i);
        if (ValueIn(set, c) < 0) {
            // The other set: for this character alone when one of this set's comes next
            // before another of the other's.
            const int other = 1 - set;
            bool shift = false;
            for (std::size_t k = i + 1; k < n; ++k) {
                if (ValueIn(set, low(k)) >= 0 && ValueIn(other, low(k)) < 0) {
                    shift = true;
                    break;
                }
                if (ValueIn(other, low(k)) >= 0 && ValueIn(set, low(k)) < 0) break;
            }
            if (shift) {
                if (high) values.push_back(kFnc4[set]);
                values.push_back(kShift);
                values.push_back(ValueIn(other, c));
                ++i;
                continue;
            }
            set = other;
            values.push_back(kChangeTo[set]);
        }
        if (high) values.push_back(kFnc4[set]);
        values.push_back(ValueIn(set, c));
        ++i;
    }
    return values;
}

}  // namespace

std::optional<LinearSymbol> EncodeCode128(std::string_view data) {
    if (data.empty() || data.size() > kMaxCode128Data) return std::nullopt;
    // The annex's rules give the symbols readers and other printers know, and the fewest
    // characters but for some runs of bytes from 128 on, where the shortest of all is taken.
    std::vector<int> values = AnnexValues(data);
    std::vector<int> shortest = ShortestValues(data);
    if (shortest.size() < values.size()) values = std::move(shortest);
    long long check = values[0];
    for (std::size_t i = 1; i < values.size(); ++i) check += static_cast<long long>(i) * values[i];
    values.push_back(static_cast<int>(check % 103));
    values.push_back(kStop);

    LinearSymbol out;
    for (int v : values)
        for (const char* w = kPatterns[static_cast<std::size_t>(v)]; *w; ++w) {
            out.widths.push_back(*w - '0');
            out.modules += *w - '0';
        }
    out.textLength = data.size();
    return out;
}

}  // namespace tisk
