// How well the faces that stand in for the font sets' faces fit the host's character grid: for
// each face the default font sets name, at the grids hosts print on and the sizes the sets give
// it, how far the words of a corpus of Czech invoices and reports must be spread or squeezed
// into their cells (as the text fitting does it), for the face the program's configuration
// gives and for the candidate faces of Debian's font packages; and how far the base lines of the
// normal and the bold print font of one mode lie apart.
//
//   face_fit CORPUS CONFIG
// CORPUS: UTF-8 text, its words taken between blanks; CONFIG: the program's fontconfig file.
// A candidate face that is not installed is left out.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "core/cp1250.h"
#include "core/numbers.h"
#include "fonts/font_resolver.h"
#include "fonts/sized_font.h"

namespace tisk {
namespace {

// A PDF page of A4 at 600 dots an inch, as the PDF canvas has it.
constexpr int kResolution = 600;
constexpr int kPortraitWidth = 4958, kLandscapeWidth = 7017, kPortraitHeight = 7017;

struct Grid {
    const char* name;
    int columns;
    int pageWidth;
};
constexpr Grid kGrids[] = {{"96 columns", 96, kPortraitWidth},
                           {"80 columns", 80, kPortraitWidth},
                           {"136 columns landscape", 136, kLandscapeWidth}};

// A face as the font sets name it, with its sizes on the grids above (0: not used there).
struct Role {
    const char* face;  // code page 1250
    bool bold;
    int sizes[3];
    std::vector<const char*> candidates;
};

const std::vector<const char*> kSans = {"DejaVu Sans",      "DejaVu Sans Condensed",
                                        "Liberation Sans",  "Liberation Sans Narrow",
                                        "Noto Sans",        "Carlito",
                                        "Open Sans",        "Roboto",
                                        "Roboto Condensed", "FreeSans"};

// The grid faces take the condensed mode's size at 96 and 136 columns, the non-condensed mode's
// at 80; so do their bold stand-in and the large faces of the same modes.
const std::vector<Role> kRoles = {
    {"Molit Font - Sigma", false, {8, 11, 8}, kSans},
    {"Molit Font - Alfa", false, {8, 10, 8}, kSans},
    {"Molit Font - Omega", false, {9, 12, 9}, kSans},
    {"SwitzerlandInserat", true, {8, 11, 8}, kSans},
    {"Tahoma", true, {12, 13, 12}, kSans},
    {"MS Sans Serif", false, {7, 0, 7}, kSans},
    {"Arial", false, {8, 10, 8}, kSans},
    {"News Gothic CnCE", false, {8, 10, 8}, kSans},
};

// A word spread by more than this part of a cell a character reads as letter-spaced.
constexpr double kSpread = 1.0 / 3;

struct Fit {
    double sumAbs = 0;  // of each word's spread per character, in cells
    double worstSpread = 0, worstSqueeze = 0;
    int words = 0, spread = 0, squeezed = 0, overlapping = 0;
    void Add(const Fit& o) {
        sumAbs += o.sumAbs;
        worstSpread = std::max(worstSpread, o.worstSpread);
        worstSqueeze = std::min(worstSqueeze, o.worstSqueeze);
        words += o.words;
        spread += o.spread;
        squeezed += o.squeezed;
        overlapping += o.overlapping;
    }
};

Font FontOf(const char* face, bool bold, int points) {
    Font f;
    f.name = face;
    f.pixelsPerInch = kResolution;
    f.SetSize(points);
    f.style = bold ? kBold : 0;
    f.charset = 238;
    return f;
}

// The words as the fitting gets them: more than one character, each in its cells.
Fit Measure(const SizedFont& f, const std::vector<std::string>& words, const Grid& grid) {
    const double exact = static_cast<double>(grid.pageWidth) / grid.columns;
    const int cell = Round(exact), margin = Round(exact / 8);
    Fit fit;
    for (const std::string& w : words) {
        const long long n = static_cast<long long>(w.size());
        if (n < 2) continue;
        long long total = 0;
        for (unsigned char c : w) total += c < 24 ? cell : f.advance[c];
        const long long cells = n * cell;
        const double perChar = static_cast<double>(cells - total) / n / cell;
        fit.sumAbs += std::abs(perChar);
        fit.worstSpread = std::max(fit.worstSpread, perChar);
        fit.worstSqueeze = std::min(fit.worstSqueeze, perChar);
        ++fit.words;
        if (perChar > kSpread) ++fit.spread;
        if (cells - total < -2 * n) ++fit.squeezed;
        if (cells + 2LL * margin < total) ++fit.overlapping;
    }
    return fit;
}

std::string Pct(double v) {
    char b[16];
    std::snprintf(b, sizeof b, "%+.1f %%", v * 100);
    return b;
}

void PrintFit(const std::string& face, const Fit& fit, bool configured) {
    std::printf("| %s%s | %.1f %% | %s | %s | %d | %d | %d |\n", face.c_str(),
                configured ? " (configured)" : "", fit.words ? fit.sumAbs / fit.words * 100 : 0,
                Pct(fit.worstSpread).c_str(), Pct(fit.worstSqueeze).c_str(), fit.spread,
                fit.squeezed, fit.overlapping);
}

Fit FitOver(FontResolver& resolver, const char* face, const Role& role,
            const std::vector<std::string>& words) {
    Fit all;
    for (std::size_t g = 0; g < std::size(kGrids); ++g) {
        if (role.sizes[g] == 0) continue;
        const auto sized = SizeFont(FontOf(face, role.bold, role.sizes[g]), kResolution, resolver);
        if (sized) all.Add(Measure(*sized, words, kGrids[g]));
    }
    return all;
}

// The line's top to the text's base line in the middle of a line of the demo's grid (62 lines a
// page, no header), as the refined layout centres a print font's "A" cell.
double BaselineMm(const SizedFont& f) {
    const double l0 = kPortraitHeight / 62.0;
    const int line = Round((kPortraitHeight - 2 * l0) / 62);
    const int offset = f.TextHeight() < line ? Round((line - f.TextHeight()) / 2.0) : 0;
    return (offset + f.ascent) * 25.4 / kResolution;
}

}  // namespace
}  // namespace tisk

int main(int argc, char** argv) {
    using namespace tisk;
    if (argc != 3) {
        std::fputs("usage: face_fit CORPUS CONFIG\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text = Utf8ToCp1250(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    std::vector<std::string> words;
    std::istringstream split(text);
    for (std::string w; split >> w;) words.push_back(w);

    FontResolver configured(argv[2], [](const std::string&) {});
    FontResolver system("", [](const std::string&) {});
    std::printf(
        "Words of more than one character spread (+) or squeezed (-) into their cells, per "
        "character in cells, over the grids of 96 and 80 columns portrait and 136 landscape at "
        "600 dpi (%zu words of the corpus a grid): the mean and the worst; the words spread by "
        "more than a third of a cell a character (letter-spaced), squeezed (by more than two "
        "device units a character), and squeezed beyond their fit margin (overlapping).\n",
        words.size());
    for (const Role& role : kRoles) {
        const FaceFile chosen = configured.Resolve(role.face, role.bold, false);
        std::printf("\n%s%s, %d/%d/%d pt: configured %s%s\n\n", Cp1250ToUtf8(role.face).c_str(),
                    role.bold ? " bold" : "", role.sizes[0], role.sizes[1], role.sizes[2],
                    chosen.family.c_str(), chosen.boldFace || role.bold ? " Bold" : "");
        std::printf(
            "| face | mean | worst spread | worst squeeze | letter-spaced | squeezed | "
            "overlapping |\n");
        std::printf("|---|---|---|---|---|---|---|\n");
        PrintFit(Cp1250ToUtf8(role.face) + " as configured",
                 FitOver(configured, role.face, role, words), true);
        for (const char* candidate : role.candidates) {
            // A face that is not installed would be measured as what fontconfig puts for it.
            if (system.Resolve(candidate, false, false).family != candidate) continue;
            PrintFit(candidate, FitOver(system, candidate, role, words), false);
        }
    }
    // The normal and the bold print font of the non-condensed and the condensed mode.
    std::printf("\nBase lines of one line's normal and bold print font, from the line's top:\n\n");
    std::printf("| mode | normal | bold | apart |\n|---|---|---|---|\n");
    for (const auto& [mode, points] : {std::pair{"N, 11 pt", 11}, std::pair{"C, 8 pt", 8}}) {
        const auto normal =
            SizeFont(FontOf("Molit Font - Sigma", false, points), kResolution, configured);
        const auto bold =
            SizeFont(FontOf("SwitzerlandInserat", false, points), kResolution, configured);
        if (!normal || !bold) continue;
        std::printf("| %s | %.2f mm (%s) | %.2f mm (%s) | %.2f mm |\n", mode, BaselineMm(*normal),
                    normal->face.family.c_str(), BaselineMm(*bold), bold->face.family.c_str(),
                    std::abs(BaselineMm(*bold) - BaselineMm(*normal)));
    }
    return 0;
}
