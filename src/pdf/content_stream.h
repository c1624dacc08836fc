#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/canvas.h"
#include "fonts/font_program.h"
#include "pdf/font_resources.h"

namespace tisk {

// A 2-D affine matrix as PDF writes it: a b c d e f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// The operator that sets the fill (or stroke) colour: grey when the three parts are equal.
std::string ColorOperator(Color color, bool stroke);

// The content of a page or a group with the drawing state written into it so far.
struct Content {
    std::string out;
    int originX = 0, originY = 0;
    // Where the coordinates written start from: the canvas origin, then a translation that
    // follows the shapes drawn, so that shapes repeated along a row or a column are written
    // alike (and compress to next to nothing).
    double ax = 0, ay = 0;
    double X(double x) const { return x - originX - ax; }
    double Y(double y) const { return y - originY - ay; }
    // Moves the translation to the half unit nearest to (x, y) in canvas units; outside a text
    // object only.
    void Anchor(double x, double y);
    std::optional<Color> fill, stroke;
    std::optional<double> lineWidth;
    std::optional<int> cap, join;
    std::optional<int> dash;  // the dot length, 0 for a solid line

    // Text object.
    bool inText = false;
    std::size_t blockStart = 0;         // where the text object starts
    std::vector<FontProgram::Box> ink;  // device boxes of the glyphs in the text object
    FontProgram::Box inkBounds;         // and the box around them all
    // What is drawn while the text object is open and clear of its glyphs goes before it, in
    // a state of its own from the one at the text object's start (and back to it after).
    std::unique_ptr<Content> before;
    FontResource* font = nullptr;
    // Horizontal scale and rendering mode in force; unknown (-1) in a form, which takes them
    // from wherever it is placed. The character spacing is never set: the spacing of a word
    // is in the widths of the font resource it is shown with.
    double tz = 100;
    int renderMode = 0;
    bool lineUpright = false;  // the line matrix is unrotated, so Td reaches the next line
    double lineX = 0, lineY = 0;
    double along = 0;  // pen position from the line's start, as a reader computes it
    bool inArray = false, inString = false;

    // The graphics state each clip's "q" saved, which its "Q" brings back.
    struct Saved {
        double ax, ay;
        std::optional<Color> fill, stroke;
        std::optional<double> lineWidth;
        std::optional<int> cap, join, dash;
        FontResource* font;
        double tz;
        int renderMode;
    };
    std::vector<Saved> clips;

    void Op(std::string_view text);
    void CloseArray();
    void BeginText();
    void EndText();
    void AddInk(const FontProgram::Box& g);
    // Whether a box meets the glyphs of the open text object.
    bool MeetsText(const Rect& r) const;
    void Fill(Color c);
    void Stroke(Color c);
    void LineWidth(double w);
    // The pen as the platform draws it: width 0 is one unit, flat ends and mitred corners at
    // one unit, round ones wider; dotted only at one unit, a quarter millimetre on and off.
    void StrokeStyle(const Pen& pen, int resolution);
    // Paths to a hundredth of a device unit, finer than any device draws.
    void Point(double x, double y, const char* op);
    void Curve(double x1, double y1, double x2, double y2, double x3, double y3);
    void Box(double x, double y, double w, double h);
    // A path of a rounded rectangle or an ellipse (rx, ry at least half the sides).
    void RoundedBox(const BoxF& b, double rx, double ry);

    // ---- text

    void SetFont(FontResource& r);

    // Puts the line start at (x, y) with the matrix m (text space to device, y flipped).
    void MoveLine(double x, double y, const Affine* m);

    // Shows a glyph at `target` along the line from its start.
    void ShowGlyph(FontResource& r, unsigned char byte, double target);
};

}  // namespace tisk
