#include "render/ean.h"

#include <algorithm>

#include "core/numbers.h"
#include "render/boxes.h"
#include "render/text.h"

namespace tisk {

namespace {

// Number set A (odd parity), 1 = bar. Set C is its complement and set B is set C mirrored.
constexpr const char* kSetA[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                   "0110001", "0101111", "0111011", "0110111", "0001011"};
// The sets of digits 2 to 7 of an EAN-13 code, chosen by its first digit.
constexpr const char* kParity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                     "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Bar (true) or space of module i (0..6) of a digit in set A, B or C.
bool ModuleIsBar(int digit, char set, int i) {
    switch (set) {
        case 'A':
            return kSetA[digit][i] == '1';
        case 'B':
            return kSetA[digit][6 - i] == '0';
        default:
            return kSetA[digit][i] == '0';
    }
}

class SymbolPainter {
  public:
    SymbolPainter(Canvas& canvas, int cursor, int y, int module, int barHeight, int extension)
        : cv_(canvas), cursor_(cursor), y_(y), m_(module), b_(barHeight), e_(extension) {}

    int cursor() const { return cursor_; }

    void Module(bool bar, bool extended) {
        if (bar) cv_.Rectangle(cursor_, y_, cursor_ + m_, y_ + b_ + (extended ? e_ : 0));
        cursor_ += m_;
    }
    // Guard modules alternate, beginning with `firstBar`; all are extended.
    void Guard(int modules, bool firstBar) {
        for (int i = 0; i < modules; ++i) Module(((i % 2) == 0) == firstBar, true);
    }
    void Label(int x, char ch) {
        cv_.brush = Brush{kWhite, BrushStyle::Solid};
        cv_.TextOut(x, y_ + b_ + 1, std::string_view(&ch, 1));
        cv_.brush = Brush{kBlack, BrushStyle::Solid};
    }
    // One digit: its label (unless `outside`), then its seven modules; a non-digit has none.
    void Digit(char ch, char set, bool outside) {
        if (!outside) Label(cursor_ + 1, ch);
        if (!IsDigit(ch)) return;
        for (int i = 0; i < 7; ++i) Module(ModuleIsBar(ch - '0', set, i), outside);
    }

  private:
    Canvas& cv_;
    int cursor_, y_, m_, b_, e_;
};

}  // namespace

void DrawEan13(RenderContext& ctx, const TiskData& segment, std::uint8_t w, std::uint8_t h,
               const std::string& data) {
    Canvas& cv = *ctx.canvas;
    const PageMetrics& pm = ctx.metrics;
    const TSavedFont saved = SaveFont(cv);
    cv.pen.style = PenStyle::Solid;
    cv.pen.color = kBlack;

    const int x = segment.Column * pm.CellWidth;
    const int y = LineTop(ctx, segment.Line);
    int d = pm.LineHeight;
    if (h == 1)
        d = pm.LineHeight / 3;
    else if (h == 2)
        d = pm.LineHeight / 2;
    else if (h == 3 || h == 4)
        d = Round(pm.LineHeight / 1.5);
    const int M = std::min(pm.CellWidth * w / 95, Round(pm.DotsPerMmX * 0.25));
    const int B = h * pm.LineHeight - d;
    const int E = d - 10;

    cv.font.color = kBlack;
    cv.font.name = "Arial";
    cv.font.height = d;
    cv.font.style = 0;
    cv.font.charset = 238;

    const std::size_t n = data.size();
    if (n != 8 && n != 12 && n != 13) {
        cv.font.height = pm.LineHeight - E;
        const int hA = cv.TextHeight("A");
        cv.TextOut(x, y + ctx.state.TextOffsetY + ctx.state.TextHeightA - hA, data);
    } else {
        cv.pen.width = 0;
        cv.brush = Brush{kBlack, BrushStyle::Solid};
        SymbolPainter sym(cv, x + cv.TextWidth(data.substr(0, 1)) + 5, y, M, B, E);
        if (n != 8) sym.Label(x + 1, data[0]);
        sym.Guard(3, true);

        // Left and right halves as [first, last) indices of `data`.
        const std::size_t leftBegin = n == 13 ? 1 : 0;
        const std::size_t half = n == 8 ? 4 : 6;
        const char* parity = kParity[IsDigit(data[0]) && n == 13 ? data[0] - '0' : 0];
        for (std::size_t i = leftBegin; i < leftBegin + half; ++i)
            sym.Digit(data[i], n == 13 ? parity[i - 1] : 'A', n == 12 && i == 0);
        sym.Guard(5, false);
        for (std::size_t i = leftBegin + half; i < n; ++i)
            sym.Digit(data[i], 'C', n == 12 && i == n - 1);
        sym.Guard(3, true);

        if (n == 12) sym.Label(sym.cursor() + 5 + 1, data[n - 1]);
        cv.pen.width = pm.RulePen;
        cv.brush.color = kWhite;
    }
    SetTablePen(ctx);
    RestoreFont(ctx, saved);
}

}  // namespace tisk
