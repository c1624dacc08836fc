#pragma once

// The one builder of render contexts for the render and job tests: a context wired to a
// recording canvas, twelve print fonts, a notifier that keeps its messages and a picture loader
// that finds nothing, with the grid, header and page size each test names.
#include <string>
#include <utility>
#include <vector>

#include "canvas/notifier.h"
#include "canvas/picture_loader.h"
#include "canvas/recording_canvas.h"
#include "config/font_set.h"
#include "render/render_context.h"

namespace tisk::test {

// Keeps every message it is shown (questions too, as Kind::Question) and every warning, and the
// order of boxes and calls to the front; answers questions from a list.
class KeptMessages : public Notifier {
  public:
    void Show(Kind kind, const std::string& text) override;
    Answer Ask(const std::string& text, bool withCancel) override;
    void BringToFront() override;
    void Warn(const std::string& text) override;

    std::vector<std::pair<Kind, std::string>> shown;
    std::vector<std::string> warnings;  // lines, not boxes
    std::vector<std::string> asked;     // the questions alone
    std::vector<Answer> answers;        // taken from the front; Yes when empty
    std::vector<std::string> events;    // "show" and "front", in order
};

// Finds no picture.
class NoPictures : public PictureLoader {
  public:
    PicturePtr Load(const std::string&) override { return nullptr; }
};

// Twelve print fonts named after their slot, "N0" to "S2" (mode N, C, M or S, then variant 0
// normal, 1 bold, 2 large), in charset 238; the bold ones bold, the large ones `largeHeight` high.
PrintFonts SlotFonts(int height, int largeHeight);

// A 210 mm by 297 mm page at 10 device units a millimetre: columns of 25 units, lines of 50.
inline constexpr PageMetrics kA4Grid{.PageWidth = 2100,
                                     .PageHeight = 2970,
                                     .CellWidth = 25,
                                     .LineHeight = 50,
                                     .HalfCell = 12,
                                     .HalfLine = 24,
                                     .DoubleGap = 6,
                                     .RulePen = 2,
                                     .DotsPerMmX = 10,
                                     .DotsPerMmY = 10};

// A render context and all it points at. The defaults: slot fonts of heights -40 and -60, the
// canvas font the normal one, directories that do not exist; grid, header and page size zero
// until set. Steps chain:
//     RenderSetup r;
//     r.Grid({.PageWidth = 1000, .CellWidth = 12, .LineHeight = 30}).Header(100);
class RenderSetup {
  public:
    explicit RenderSetup(Edition edition = Edition::Full);
    RenderSetup(const RenderSetup&) = delete;
    RenderSetup& operator=(const RenderSetup&) = delete;

    // The grid exactly as given; the output size becomes its page size.
    RenderSetup& Grid(const PageMetrics& metrics);
    // The output size alone, for code that computes the grid itself.
    RenderSetup& Output(int width, int height);
    RenderSetup& Header(int height);
    RenderSetup& Footer(int height);
    RenderSetup& PageMm(int width, int height);
    // Slot fonts of these heights; the canvas takes the normal one.
    RenderSetup& Fonts(int height, int largeHeight);
    RenderSetup& Pdf(bool pdf = true);
    // Directories (ending with '/') for QR lists and definitions.
    RenderSetup& Directories(const std::string& work, const std::string& program);

    RecordingCanvas canvas;
    PrintFonts fonts;
    KeptMessages notifier;
    NoPictures pictures;
    RenderContext ctx;
};

// A segment at a grid position.
TiskData Segment(const std::string& text, int column = 0, int line = 0);

}  // namespace tisk::test
