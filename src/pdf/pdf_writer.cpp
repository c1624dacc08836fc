#include "pdf/pdf_writer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <map>
#include <numbers>
#include <numeric>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "canvas/held_shapes.h"
#include "core/cp1250.h"
#include "core/files.h"
#include "core/numbers.h"
#include "fonts/sized_font.h"
#include "pdf/pdf_file.h"

namespace tisk {
namespace {

constexpr const char* kProducer = "tisk";
// How far a glyph may sit from the device unit asked for before its position is mended, in
// device units; readers round positions back to the unit.
constexpr double kTolerance = 0.1;
// Glyph ink boxes kept per text object, to know where an opaque box may go before it.
constexpr std::size_t kInkPerBlock = 256;
constexpr double kKappa = 0.5522847498307936;  // Bézier handle of a quarter ellipse
// The gap between two letters of a word, in ems, beyond which readers may cut the word there
// (they cut at a tenth of an em and more, a shade less with the spacing rounded).
constexpr double kLooseGap = 0.09;

// One face of a font file in the document, with the characters shown. A character's CID is its
// code point, so that text shown and the text a letter-spaced word carries for readers are
// written alike; CIDToGIDMap takes it to the glyph.
struct EmbeddedFont {
    std::shared_ptr<const FontProgram> program;
    std::string baseName;  // subset tag and PostScript name
    int descriptor = 0, file = 0, toUnicode = 0, cidToGid = 0;
    struct Shown {
        unsigned glyph;
        char32_t character;
    };
    std::map<unsigned, Shown> used;  // by CID
};

// The CID of a code page 1250 byte: its code point; an undefined byte its own value.
unsigned CidOf(unsigned char byte) {
    const char32_t u = Cp1250ToUnicode(byte);
    return u == 0xFFFD ? byte : static_cast<unsigned>(u);
}

// One size and horizontal scale of an embedded face, with its own W widths: the advances the
// canvas gives the glyphs at this size, so text at its natural spacing needs no adjustments.
struct FontResource {
    EmbeddedFont* font = nullptr;
    std::string name;  // resource name, "F1"
    int type0 = 0, cid = 0;
    int em = 1;
    double th = 1.0;         // horizontal scale
    int adjustDecimals = 0;  // of TJ adjustments
    // W widths by code page 1250 byte (a byte's CID is the same in every resource): thousandths
    // of the em, as written, for the bytes shown.
    std::array<double, 256> w{};
    std::array<bool, 256> shown{};
    double Unit() const { return em * th / 1000.0; }
};

struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

std::string ColorOperator(Color color, bool stroke) {
    const auto rgb = static_cast<std::uint32_t>(ResolveColor(color));
    const int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    std::string out;
    if (r == g && g == b) {
        AppendNumber(out, r / 255.0);
        out += stroke ? " G" : " g";
    } else {
        AppendNumber(out, r / 255.0);
        out += ' ';
        AppendNumber(out, g / 255.0);
        out += ' ';
        AppendNumber(out, b / 255.0);
        out += stroke ? " RG" : " rg";
    }
    return out;
}

// The side of the square blocks of one colour that make up the whole picture, or 1. A row
// inside a block is most often the block's first row byte for byte, which is quick to see.
int BlockSize(const Picture& p) {
    const auto w = static_cast<std::size_t>(p.width);
    const auto pixel = [&p, w](std::size_t x, std::size_t y) {
        return p.argb[y * w + x] & 0xFFFFFF;
    };
    int block = std::gcd(p.width, p.height);
    for (int x = 1; x < p.width && block > 1; ++x)
        if (pixel(x, 0) != pixel(x - 1, 0)) block = std::gcd(block, x);
    for (int y = 1; y < p.height && block > 1; ++y)
        if (pixel(0, y) != pixel(0, y - 1)) block = std::gcd(block, y);
    if (block <= 1) return 1;
    const auto b = static_cast<std::size_t>(block);
    for (std::size_t y = 0; y < static_cast<std::size_t>(p.height); ++y) {
        const std::size_t first = y - y % b;  // the block's first row
        if (first != y && std::equal(p.argb.begin() + y * w, p.argb.begin() + (y + 1) * w,
                                     p.argb.begin() + first * w))
            continue;
        for (std::size_t x = 0, start = 0; x < w; ++x) {
            if (x == start + b) start = x;
            if (pixel(x, y) != pixel(start, first)) return 1;
        }
    }
    return block;
}

// Whether every pixel is black or white, of a picture made of square blocks of one colour:
// one pixel of each block tells.
bool BlackAndWhite(const Picture& p, int block) {
    for (int y = 0; y < p.height; y += block)
        for (int x = 0; x < p.width; x += block) {
            const std::uint32_t rgb = p.argb[static_cast<std::size_t>(y) * p.width + x] & 0xFFFFFF;
            if (rgb != 0 && rgb != 0xFFFFFF) return false;
        }
    return true;
}

// The side of the square blocks of one colour that make up a picture all black and white, as
// a symbol's picture gives it or as found; nullopt for a picture of other colours or with
// transparency.
std::optional<int> BilevelBlock(const Picture& p) {
    if (p.hasAlpha || p.transparent) return std::nullopt;
    if (p.moduleSize > 0 && p.width % p.moduleSize == 0 && p.height % p.moduleSize == 0)
        return p.moduleSize;
    const int block = BlockSize(p);
    if (!BlackAndWhite(p, block)) return std::nullopt;
    return block;
}

// What a PDF reader needs to know of a JPEG file stored as it is: its size and colour space,
// from its frame header. Only the Huffman-coded 8-bit greyscale and colour files that every
// reader decodes; nullopt for others.
struct JpegFrame {
    int width = 0, height = 0, components = 0;
};
std::optional<JpegFrame> ReadJpegFrame(std::string_view data) {
    const auto byte = [&data](std::size_t i) { return static_cast<unsigned char>(data[i]); };
    if (data.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return std::nullopt;
    std::size_t at = 2;
    while (at + 4 <= data.size()) {
        if (byte(at) != 0xFF) return std::nullopt;
        const unsigned marker = byte(at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const std::size_t length = (static_cast<std::size_t>(byte(at + 2)) << 8) | byte(at + 3);
        if (length < 2 || at + 2 + length > data.size()) return std::nullopt;
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            if (length < 8 || byte(at + 4) != 8) return std::nullopt;
            JpegFrame f;
            f.height = (byte(at + 5) << 8) | byte(at + 6);
            f.width = (byte(at + 7) << 8) | byte(at + 8);
            f.components = byte(at + 9);
            if (f.components != 1 && f.components != 3) return std::nullopt;
            return f;
        }
        // Any other frame type, or the image data reached without a frame.
        if ((marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
             marker != 0xCC) ||
            marker == 0xDA)
            return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

// What has been drawn on a page so far, as boxes in the cells of a grid over the sheet: fills
// of one colour, and boxes that anything else may touch. A fill over what shows its own colour
// (the paper, or a fill of that colour with nothing drawn over it since) changes no pixel. Only
// the sheet's pixels show: boxes are cut to it, and what lies off it is left out, so a page
// costs what it shows.
class Coverage {
  public:
    // The sheet in page units (it may reach beyond the area drawn on, into its margins), in
    // cells at least `cell` units high, a power of two, and eight times as wide.
    void Reset(const Rect& sheet, int cell) {
        sheet_ = sheet;
        rowShift_ = 0;
        while ((1 << rowShift_) < cell && rowShift_ < 20) ++rowShift_;
        columnShift_ = rowShift_ + 3;
        const long long width = std::max(1LL, static_cast<long long>(sheet.right) - sheet.left);
        const long long height = std::max(1LL, static_cast<long long>(sheet.bottom) - sheet.top);
        rows_ = static_cast<std::size_t>(((height - 1) >> rowShift_) + 1);
        columns_ = static_cast<std::size_t>(((width - 1) >> columnShift_) + 1);
        // The cells keep their room from page to page.
        cells_.resize(rows_ * columns_);
        for (std::vector<std::uint32_t>& c : cells_) c.clear();
        marks_.clear();
    }
    // Something of unknown pixels may touch the box.
    void Mark(const Rect& r) { Add(r, false, kWhite); }
    // A fill of one colour covers the box (edges anywhere between device units).
    void Fill(double left, double top, double right, double bottom, Color color) {
        Add({static_cast<int>(std::ceil(left)), static_cast<int>(std::ceil(top)),
             static_cast<int>(std::floor(right)), static_cast<int>(std::floor(bottom))},
            true, ResolveColor(color));
    }
    // Whether a fill of `color` over the box would change no pixel of the sheet.
    bool Shows(const Rect& box, Color color) const {
        color = ResolveColor(color);
        const Rect r = OnSheet(box);
        if (r.right <= r.left || r.bottom <= r.top || cells_.empty()) return true;
        // The latest fill of the colour that holds the whole box, and the latest of all else
        // that meets it. In each cell only the latest mark meeting the box counts: whatever
        // came before it there is older than what it stands for.
        long long holding = -1, other = -1;
        ForCells(r, [&](const std::vector<std::uint32_t>& cell) {
            for (auto it = cell.rbegin(); it != cell.rend(); ++it) {
                const long long i = *it;
                if (i <= std::max(holding, other)) break;
                const Entry& e = marks_[*it];
                if (!Meets(e.box, r)) continue;
                const bool holds = e.fill && e.color == color && e.box.left <= r.left &&
                                   e.box.top <= r.top && r.right <= e.box.right &&
                                   r.bottom <= e.box.bottom;
                (holds ? holding : other) = i;
                break;
            }
        });
        if (holding >= 0) return holding > other;
        return other < 0 && color == kWhite;  // the paper
    }

  private:
    struct Entry {
        Rect box;
        bool fill;
        Color color;
    };
    static bool Meets(const Rect& a, const Rect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    }
    Rect OnSheet(const Rect& r) const {
        return {std::max(r.left, sheet_.left), std::max(r.top, sheet_.top),
                std::min(r.right, sheet_.right), std::min(r.bottom, sheet_.bottom)};
    }
    // The cell of a coordinate on the sheet.
    static std::size_t IndexOf(long long v, int origin, int shift) {
        return static_cast<std::size_t>((v - origin) >> shift);
    }
    // The cells a box on the sheet meets: columns c0 to c1, rows k0 to k1.
    struct CellRange {
        std::size_t c0, c1, k0, k1;
    };
    CellRange CellsOf(const Rect& r) const {
        return {IndexOf(r.left, sheet_.left, columnShift_),
                IndexOf(r.right - 1LL, sheet_.left, columnShift_),
                IndexOf(r.top, sheet_.top, rowShift_),
                IndexOf(r.bottom - 1LL, sheet_.top, rowShift_)};
    }
    template <typename Visit>
    void ForCells(const Rect& r, Visit visit) const {
        const CellRange n = CellsOf(r);
        for (std::size_t k = n.k0; k <= n.k1; ++k)
            for (std::size_t c = n.c0; c <= n.c1; ++c) visit(cells_[k * columns_ + c]);
    }
    void Add(const Rect& box, bool fill, Color color) {
        const Rect r = OnSheet(box);
        if (r.right <= r.left || r.bottom <= r.top || cells_.empty()) return;
        const auto index = static_cast<std::uint32_t>(marks_.size());
        marks_.push_back({r, fill, color});
        const CellRange n = CellsOf(r);
        for (std::size_t k = n.k0; k <= n.k1; ++k)
            for (std::size_t c = n.c0; c <= n.c1; ++c) cells_[k * columns_ + c].push_back(index);
    }

    Rect sheet_;
    int rowShift_ = 0, columnShift_ = 3;
    std::size_t rows_ = 0, columns_ = 0;
    std::vector<std::vector<std::uint32_t>> cells_;  // the marks meeting each cell, in order
    std::vector<Entry> marks_;
};

// Four hex digits of a UTF-16 code unit.
void AppendUnit(std::string& out, unsigned unit) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const char hex[4] = {kDigits[(unit >> 12) & 15], kDigits[(unit >> 8) & 15],
                         kDigits[(unit >> 4) & 15], kDigits[unit & 15]};
    out.append(hex, 4);
}

// Code page 1250 text as a UTF-16 text string in hex.
void AppendUtf16Hex(std::string& out, std::string_view text) {
    out += "<FEFF";
    for (char byte : text) AppendUnit(out, Cp1250ToUnicode(static_cast<unsigned char>(byte)));
    out += '>';
}

std::string MediaBox(double widthPt, double heightPt) {
    std::string box = "[0 0 ";
    AppendNumber(box, widthPt);
    box += ' ';
    AppendNumber(box, heightPt);
    return box + "]";
}

std::string PdfDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "D:%Y%m%d%H%M%S", &local);
    const long offset = local.tm_gmtoff / 60;
    char zone[32];
    if (offset == 0)
        std::snprintf(zone, sizeof zone, "Z");
    else
        std::snprintf(zone, sizeof zone, "%c%02ld'%02ld'", offset < 0 ? '-' : '+',
                      std::labs(offset) / 60, std::labs(offset) % 60);
    return std::string(buffer) + zone;
}

}  // namespace

// What the document holds across pages: the file, fonts, pictures and groups.
struct PdfWriter::Impl {
    FontResolver& resolver;
    PdfSettings settings;
    PdfFile file;
    bool printing = false;
    int pagesObject = 0, resourcesObject = 0;
    std::vector<int> pages;
    double pageWidthPt = 595, pageHeightPt = 842;
    PdfPageArea area{0, 0, 595, 842};  // of the current page
    double firstWidthPt = 595, firstHeightPt = 842;
    std::unique_ptr<PdfCanvas> canvas;
    bool pageOpen = false;
    // The content of the page before: the next one is made room for at once, as pages of a
    // job are much alike.
    std::size_t lastPageBytes = 0;

    std::map<std::pair<std::string, int>, std::unique_ptr<EmbeddedFont>> embedded;
    std::map<std::tuple<const FontProgram*, int, double>, std::unique_ptr<FontResource>>
        fontResources;
    struct ImageEntry {
        std::weak_ptr<const Picture> owner;
        std::string name;
        bool bitmap = false;
    };
    std::unordered_map<std::uint64_t, ImageEntry> images;
    std::vector<std::pair<std::string, int>> xobjects;  // resource name, object
    // Groups by key: the form's resource name and the box of what it draws.
    struct Group {
        std::string name;
        Rect bounds;
        bool drawn = false;
    };
    std::map<std::string, Group, std::less<>> groups;

    explicit Impl(FontResolver& r) : resolver(r) {}

    double UnitsPerPoint() const { return settings.resolution / 72.0; }

    EmbeddedFont& Embed(const std::shared_ptr<const FontProgram>& program) {
        auto& slot = embedded[{program->File(), program->Index()}];
        if (!slot) {
            slot = std::make_unique<EmbeddedFont>();
            slot->program = program;
            // A subset tag of six capitals, different for every face of the document.
            std::string tag;
            for (std::size_t n = embedded.size() - 1, i = 0; i < 6; ++i, n /= 26)
                tag += static_cast<char>('A' + n % 26);
            slot->baseName = tag + "+" + program->PostScriptName();
            slot->descriptor = file.Reserve();
            slot->file = file.Reserve();
            slot->toUnicode = file.Reserve();
            slot->cidToGid = file.Reserve();
        }
        return *slot;
    }

    FontResource& Resource(const std::shared_ptr<const FontProgram>& program, int em, double th) {
        auto& slot = fontResources[{program.get(), em, th}];
        if (!slot) {
            slot = std::make_unique<FontResource>();
            slot->font = &Embed(program);
            slot->name = "F" + std::to_string(fontResources.size());
            slot->type0 = file.Reserve();
            slot->cid = file.Reserve();
            slot->em = em;
            slot->th = th;
            slot->adjustDecimals =
                std::max(0, static_cast<int>(std::ceil(std::log10(em * th / 200.0))));
        }
        return *slot;
    }

    // The picture as an image object, once per document while the picture lives.
    std::optional<ImageEntry> Image(const PicturePtr& picture);

    void WriteFonts();
    void EndPage();
};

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
    void Anchor(double x, double y) {
        const double nx = std::round((x - originX) * 2) / 2, ny = std::round((y - originY) * 2) / 2;
        if (nx == ax && ny == ay) return;
        out += "1 0 0 1 ";
        AppendNumber(out, nx - ax);
        out += ' ';
        AppendNumber(out, ny - ay);
        out += " cm\n";
        ax = nx;
        ay = ny;
    }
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
    // from wherever it is placed.
    double tz = 100;
    int renderMode = 0;
    // Character spacing in text space, as written; unknown (NaN) in a form. And the spacing
    // that followed the last glyph shown since the line was set.
    double tc = 0;
    double trailingTc = 0;
    bool lineUpright = false;  // the line matrix is unrotated, so Td reaches the next line
    double lineX = 0, lineY = 0;
    double along = 0;  // pen position from the line's start, as a reader computes it
    bool inArray = false, inHex = false;

    // The graphics state each clip's "q" saved, which its "Q" brings back.
    struct Saved {
        double ax, ay;
        std::optional<Color> fill, stroke;
        std::optional<double> lineWidth;
        std::optional<int> cap, join, dash;
        FontResource* font;
        double tz, tc;
        int renderMode;
    };
    std::vector<Saved> clips;

    void Op(std::string_view text) {
        CloseArray();
        out += text;
        out += '\n';
    }
    void CloseArray() {
        if (inHex) out += '>';
        if (inArray) {
            out += "]TJ\n";
            trailingTc = tc;
        }
        inHex = inArray = false;
    }
    void BeginText() {
        if (inText) return;
        blockStart = out.size();
        out += "BT\n";
        inText = true;
        before = std::make_unique<Content>();
        before->originX = originX;
        before->originY = originY;
        before->ax = ax;
        before->ay = ay;
        before->fill = fill;
        before->stroke = stroke;
        before->lineWidth = lineWidth;
        before->cap = cap;
        before->join = join;
        before->dash = dash;
    }
    void EndText() {
        if (!inText) return;
        CloseArray();
        out += "ET\n";
        inText = false;
        ink.clear();
        inkBounds = {};
        if (!before->out.empty()) out.insert(blockStart, "q\n" + before->out + "Q\n");
        before.reset();
        // Font, scale and rendering mode are graphics state and stay; the line does not.
        lineUpright = false;
    }
    void AddInk(const FontProgram::Box& g) {
        inkBounds = ink.empty()
                        ? g
                        : FontProgram::Box{
                              std::min(inkBounds.xMin, g.xMin), std::min(inkBounds.yMin, g.yMin),
                              std::max(inkBounds.xMax, g.xMax), std::max(inkBounds.yMax, g.yMax)};
        ink.push_back(g);
    }
    // Whether a box meets the glyphs of the open text object.
    bool MeetsText(const Rect& r) const {
        const auto meets = [&r](const FontProgram::Box& g) {
            return g.xMin < r.right && r.left < g.xMax && g.yMin < r.bottom && r.top < g.yMax;
        };
        return !ink.empty() && meets(inkBounds) && std::any_of(ink.begin(), ink.end(), meets);
    }
    void Fill(Color c) {
        c = ResolveColor(c);
        if (fill == c) return;
        Op(ColorOperator(c, false));
        fill = c;
    }
    void Stroke(Color c) {
        c = ResolveColor(c);
        if (stroke == c) return;
        Op(ColorOperator(c, true));
        stroke = c;
    }
    void LineWidth(double w) {
        if (lineWidth == w) return;
        Op(PdfNumber(w) + " w");
        lineWidth = w;
    }
    // The pen as the platform draws it: width 0 is one unit, flat ends and mitred corners at
    // one unit, round ones wider; dotted only at one unit, a quarter millimetre on and off.
    void StrokeStyle(const Pen& pen, int resolution) {
        const int width = std::max(1, pen.width);
        Stroke(pen.color);
        LineWidth(width);
        const int style = width == 1 ? 0 : 1;
        if (cap != style) {
            Op(style ? "1 J" : "0 J");
            cap = style;
        }
        if (join != style) {
            Op(style ? "1 j" : "0 j");
            join = style;
        }
        const int dot =
            pen.style == PenStyle::Dot && width == 1 ? std::max(1, resolution / 100) : 0;
        if (dash != dot) {
            Op(dot ? "[" + std::to_string(dot) + "]0 d" : "[]0 d");
            dash = dot;
        }
    }
    // Paths to a hundredth of a device unit, finer than any device draws.
    void Point(double x, double y, const char* op) {
        CloseArray();
        AppendNumber(out, X(x), 2);
        out += ' ';
        AppendNumber(out, Y(y), 2);
        out += op;
    }
    void Curve(double x1, double y1, double x2, double y2, double x3, double y3) {
        for (double v : {X(x1), Y(y1), X(x2), Y(y2), X(x3), Y(y3)}) {
            AppendNumber(out, v, 2);
            out += ' ';
        }
        out += "c\n";
    }
    void Box(double x, double y, double w, double h) {
        for (double v : {X(x), Y(y), w, h}) {
            AppendNumber(out, v);
            out += ' ';
        }
        out += "re\n";
    }
    // A path of a rounded rectangle or an ellipse (rx, ry at least half the sides).
    void RoundedBox(const BoxF& b, double rx, double ry) {
        if (rx <= 0 || ry <= 0) {
            Anchor(b.x, b.y);
            Box(b.x, b.y, b.w, b.h);
            return;
        }
        const double l = b.x, t = b.y, r = b.x + b.w, btm = b.y + b.h;
        const double kx = rx * kKappa, ky = ry * kKappa;
        Anchor(l, t);
        Point(l + rx, t, " m\n");
        if (r - rx > l + rx) Point(r - rx, t, " l\n");
        Curve(r - rx + kx, t, r, t + ry - ky, r, t + ry);
        if (btm - ry > t + ry) Point(r, btm - ry, " l\n");
        Curve(r, btm - ry + ky, r - rx + kx, btm, r - rx, btm);
        if (r - rx > l + rx) Point(l + rx, btm, " l\n");
        Curve(l + rx - kx, btm, l, btm - ry + ky, l, btm - ry);
        if (btm - ry > t + ry) Point(l, t + ry, " l\n");
        Curve(l, t + ry - ky, l + rx - kx, t, l + rx, t);
        out += "h\n";
    }
};

struct PdfCanvas::Impl {
    PdfWriter::Impl& doc;
    int resolution;
    Content page;
    std::optional<Content> group;
    std::string groupKey;
    Content* current = &page;
    // A sized font and the resource each of its bytes is shown with, found on first use.
    struct CanvasFont {
        std::unique_ptr<SizedFont> sized;
        std::array<FontResource*, 256> resources{};
    };
    std::map<std::tuple<std::string, int, std::uint8_t, int, int>, CanvasFont> fonts;
    struct Link {
        double left, top, right, bottom;
        std::string url;  // UTF-8
    };
    std::vector<Link> links;
    HeldShapes held;
    std::vector<int> positions;  // of the glyphs of a text-out

    Impl(PdfWriter::Impl& d, int res)
        : doc(d),
          resolution(res),
          held([this](const HeldShapes::HeldLine& l) { DrawHeldLine(l); },
               [this](const HeldShapes::HeldBox& b) {
                   DrawRectangle(b.pen, b.brush, b.r.left, b.r.top, b.r.right, b.r.bottom);
               }) {}

    std::optional<Font> lastFont;
    CanvasFont* last = nullptr;

    // The canvas font of `f`; its `sized` is null when no font file was found.
    CanvasFont& FontFor(const Font& f) {
        if (lastFont && lastFont->height == f.height && lastFont->style == f.style &&
            lastFont->escapement == f.escapement && lastFont->averageWidth == f.averageWidth &&
            lastFont->name == f.name)
            return *last;
        lastFont = f;
        auto key = std::make_tuple(f.name, f.height, f.style, f.escapement, f.averageWidth);
        auto it = fonts.find(key);
        if (it == fonts.end())
            it = fonts.emplace(key, CanvasFont{SizeFont(f, resolution, doc.resolver), {}}).first;
        last = &it->second;
        return *last;
    }

    // Where on the page anything has been drawn: paper still blank under an opaque white
    // background needs none.
    Coverage coverage;
    // The box of what a group being recorded draws, and of each group recorded.
    Rect groupBounds;
    bool groupDrawn = false;

    // A box of canvas units in page units: moved by the window origin, held within int (a box
    // at the far end of the canvas moved off it stays at its end).
    Rect OnPage(const Rect& r) const {
        const auto x = [this](int v) {
            return ClampToInt(static_cast<long long>(v) - page.originX);
        };
        const auto y = [this](int v) {
            return ClampToInt(static_cast<long long>(v) - page.originY);
        };
        return {x(r.left), y(r.top), x(r.right), y(r.bottom)};
    }
    // Marks a box (canvas units) as drawn on the page or in the group being recorded.
    void Mark(const Rect& r) {
        if (group) {
            groupBounds = groupDrawn ? Rect{std::min(groupBounds.left, r.left),
                                            std::min(groupBounds.top, r.top),
                                            std::max(groupBounds.right, r.right),
                                            std::max(groupBounds.bottom, r.bottom)}
                                     : r;
            groupDrawn = true;
        } else {
            coverage.Mark(OnPage(r));
        }
    }
    // A fill of one colour over a box (canvas units) on the page; the pixels at edges between
    // device units are only partly filled.
    void MarkFill(double left, double top, double right, double bottom, Color color) {
        const int l = static_cast<int>(std::floor(left)), t = static_cast<int>(std::floor(top));
        const int r = static_cast<int>(std::ceil(right)), b = static_cast<int>(std::ceil(bottom));
        // A clip may leave part of the fill out.
        if (group || !current->clips.empty()) {
            Mark({l, t, r, b});
            return;
        }
        if (left != l) Mark({l, t, l + 1, b});
        if (right != r) Mark({r - 1, t, r, b});
        if (top != t) Mark({l, t, r, t + 1});
        if (bottom != b) Mark({l, b - 1, r, b});
        coverage.Fill(left - page.originX, top - page.originY, right - page.originX,
                      bottom - page.originY, color);
    }
    // Whether a fill of `color` over the box would leave the page as it is.
    bool Shows(const Rect& r, Color color) const {
        return !group && coverage.Shows(OnPage(r), color);
    }

    // The content a shape reaching over `reach` goes into: before the open text object when it
    // is clear of its glyphs (the order of the two does not change a pixel then), else after
    // the text object, which ends.
    // `mark`: the shape's pixels are unknown; false for a fill the caller marks itself.
    Content& ShapeTarget(const Rect* reach, std::size_t n, bool mark = true) {
        if (mark)
            for (std::size_t i = 0; i < n; ++i) Mark(reach[i]);
        Content& c = *current;
        if (c.inText) {
            if (std::none_of(reach, reach + n, [&c](const Rect& r) { return c.MeetsText(r); }))
                return *c.before;
            c.EndText();
        }
        return c;
    }
    Content& ShapeTarget(const Rect& reach) { return ShapeTarget(&reach, 1); }

    // The box a pen's shape may touch: the shape's box and half the pen around it, with a
    // margin for smoothing.
    static Rect Reach(const Pen& pen, int x1, int y1, int x2, int y2) {
        const int e = pen.style == PenStyle::Clear ? 1 : std::max(1, pen.width) / 2 + 2;
        return {std::min(x1, x2) - e, std::min(y1, y2) - e, std::max(x1, x2) + e,
                std::max(y1, y2) + e};
    }

    void DrawLine(const Pen& pen, int x1, int y1, int x2, int y2) {
        FlushBoxes();
        Content& c = ShapeTarget(Reach(pen, x1, y1, x2, y2));
        c.StrokeStyle(pen, resolution);
        const double o = PenCentre(pen);
        c.Anchor(x1 + o, y1 + o);
        // A horizontal or vertical line covers the pixels from its start up to, not including,
        // its end.
        if (y1 == y2) {
            c.Point(x1, y1 + o, " m ");
            c.Point(x2, y2 + o, " l S\n");
        } else if (x1 == x2) {
            c.Point(x1 + o, y1, " m ");
            c.Point(x2 + o, y2, " l S\n");
        } else {
            c.Point(x1 + o, y1 + o, " m ");
            c.Point(x2 + o, y2 + o, " l S\n");
        }
    }

    void DrawHeldLine(const HeldShapes::HeldLine& l) {
        if (l.horizontal)
            DrawLine(l.pen, l.lo, l.at, l.hi, l.at);
        else
            DrawLine(l.pen, l.at, l.lo, l.at, l.hi);
    }

    void DrawRectangle(const Pen& pen, const Brush& brush, int x1, int y1, int x2, int y2) {
        const bool solidBrush = brush.style == BrushStyle::Solid;
        const BoxF box = ShapeBox(x1, y1, x2, y2, pen);
        if (pen.style == PenStyle::Clear) {
            if (solidBrush && box.w > 0 && box.h > 0)
                AddBox(box, brush.color, Reach(pen, x1, y1, x2, y2));
            return;
        }
        const double half = std::max(1, pen.width) / 2.0;
        const BoxF outer{box.x - half, box.y - half, box.w + 2 * half, box.h + 2 * half};
        if (HeldShapes::SolidPen(pen) && solidBrush &&
            ResolveColor(brush.color) == ResolveColor(pen.color)) {
            // A solid outline is filled as a frame, so its corners and edges cover whole
            // pixels; in the brush's own colour frame and inside are one box.
            AddBox(outer, pen.color, Reach(pen, x1, y1, x2, y2));
            return;
        }
        FlushBoxes();
        Content& c = ShapeTarget(Reach(pen, x1, y1, x2, y2));
        c.Anchor(outer.x, outer.y);
        if (!HeldShapes::SolidPen(pen)) {
            c.StrokeStyle(pen, resolution);
            if (solidBrush) c.Fill(brush.color);
            c.Box(box.x, box.y, box.w, box.h);
            c.out += solidBrush ? "B\n" : "S\n";
            return;
        }
        // The frame filled, and the inside in the brush's colour.
        const BoxF inner{box.x + half, box.y + half, box.w - 2 * half, box.h - 2 * half};
        const bool innerValid = inner.w > 0 && inner.h > 0;
        if (solidBrush && innerValid) {
            c.Fill(brush.color);
            c.Box(inner.x, inner.y, inner.w, inner.h);
            c.out += "f\n";
            MarkFill(inner.x, inner.y, inner.x + inner.w, inner.y + inner.h, brush.color);
        }
        c.Fill(pen.color);
        c.Box(outer.x, outer.y, outer.w, outer.h);
        if (innerValid) c.Box(inner.x, inner.y, inner.w, inner.h);
        c.out += "f*\n";
    }

    // The content for a closed path of the given box, with the pen and brush set up.
    // `ring`: the shape is an outline that keeps within that distance of its box's edges (a
    // rounded frame), so what it may touch is the ring along them.
    Content& SetUpPaint(const Pen& pen, const Brush& brush, int x1, int y1, int x2, int y2,
                        int ring = 0) {
        const Rect reach = Reach(pen, x1, y1, x2, y2);
        ClearFor(reach);
        const int d = ring + (reach.right - std::max(x1, x2));  // with half the pen
        const bool hollow = ring > 0 && brush.style != BrushStyle::Solid &&
                            2 * d < reach.right - reach.left && 2 * d < reach.bottom - reach.top;
        if (hollow) {
            const Rect sides[] = {{reach.left, reach.top, reach.right, reach.top + d},
                                  {reach.left, reach.bottom - d, reach.right, reach.bottom},
                                  {reach.left, reach.top, reach.left + d, reach.bottom},
                                  {reach.right - d, reach.top, reach.right, reach.bottom}};
            for (const Rect& side : sides) Mark(side);
        }
        Content& c = ShapeTarget(&reach, 1, !hollow);
        if (pen.style != PenStyle::Clear) c.StrokeStyle(pen, resolution);
        if (brush.style == BrushStyle::Solid) c.Fill(brush.color);
        return c;
    }

    // Fill and outline of a closed path just written.
    static void Paint(Content& c, const Pen& pen, const Brush& brush) {
        const bool stroke = pen.style != PenStyle::Clear;
        const bool fill = brush.style == BrushStyle::Solid;
        c.out += stroke && fill ? "B\n" : stroke ? "S\n" : fill ? "f\n" : "n\n";
    }

    // Before what cannot go before an open text object (pictures, groups, a new origin).
    void BeginShapes() {
        FlushHeld();
        current->EndText();
    }

    // Shapes held back, and boxes of one colour drawn one after another (the bars of a bar
    // code): one path for them all.
    void FlushHeld() {
        FlushBoxes();
        held.Flush();
        FlushBoxes();
    }
    // Before a shape reaching over `reach`: what is held goes first where the shape would
    // meet it; clear of the shape it may stay held, to be joined by more of its kind.
    void ClearFor(const Rect& reach) {
        FlushBoxes();
        if (!held.Meets(reach)) return;
        held.Flush();
        FlushBoxes();
    }
    std::vector<BoxF> boxes;
    Color boxColor = kBlack;
    Content* boxTarget = nullptr;
    void FlushBoxes() {
        if (boxes.empty()) return;
        Content& c = *boxTarget;
        c.Fill(boxColor);
        c.Anchor(boxes.front().x, boxes.front().y);
        for (const BoxF& b : boxes) c.Box(b.x, b.y, b.w, b.h);
        c.out += "f\n";
        boxes.clear();
    }
    // A box filled without an outline, joining the boxes held when it may go where they go.
    void AddBox(const BoxF& box, Color color, const Rect& reach) {
        Content& c = *current;
        Content* target = c.inText && !c.MeetsText(reach) ? c.before.get() : &c;
        if (!boxes.empty() && (target != boxTarget || ResolveColor(color) != boxColor))
            FlushBoxes();
        boxTarget = &ShapeTarget(&reach, 1, false);
        boxColor = ResolveColor(color);
        boxes.push_back(box);
        MarkFill(box.x, box.y, box.x + box.w, box.y + box.h, color);
    }

    // ---- text

    void SetFont(Content& c, FontResource& r) {
        if (c.font == &r) return;
        c.CloseArray();
        c.out += "/" + r.name + " " + std::to_string(r.em) + " Tf\n";
        c.font = &r;
        const double tz = r.th * 100;
        if (std::abs(tz - c.tz) > 1e-9) {
            c.out += PdfNumber(tz, 4) + " Tz\n";
            c.tz = tz;
        }
    }

    // Puts the line start at (x, y) with the matrix m (text space to device, y flipped).
    void MoveLine(Content& c, double x, double y, const Affine* m) {
        c.CloseArray();
        if (!m && c.lineUpright) {
            AppendNumber(c.out, x - c.lineX);
            c.out += ' ';
            AppendNumber(c.out, -(y - c.lineY));
            c.out += " Td\n";
        } else {
            const Affine flat{1, 0, 0, -1, 0, 0};
            const Affine& a = m ? *m : flat;
            for (double v : {a.a, a.b, a.c, a.d}) {
                AppendNumber(c.out, v, 6);
                c.out += ' ';
            }
            AppendNumber(c.out, c.X(x));
            c.out += ' ';
            AppendNumber(c.out, c.Y(y));
            c.out += " Tm\n";
        }
        c.lineUpright = m == nullptr;
        c.lineX = x;
        c.lineY = y;
        c.along = 0;
        c.trailingTc = 0;
    }

    // Shows a glyph at `target` along the line from its start.
    void ShowGlyph(Content& c, FontResource& r, unsigned char byte, double target) {
        double delta = target - c.along;
        if (!c.inArray) {
            // Some readers leave the character spacing after an array's last glyph out, and
            // give an array's first glyph the spacing in force when an adjustment comes
            // before it. Where that would move the glyph, the array starts on its place,
            // moved to by the line.
            const bool adjusted = std::abs(delta) > kTolerance;
            if (c.lineUpright && (adjusted ? c.tc != c.trailingTc : c.trailingTc != 0)) {
                MoveLine(c, c.lineX + target, c.lineY, nullptr);
                delta = 0;
            }
            c.out += '[';
            c.inArray = true;
        }
        if (std::abs(delta) > kTolerance) {
            const double scale = PowerOfTen(r.adjustDecimals);
            const double n = std::round(-delta / r.Unit() * scale) / scale;
            if (c.inHex) {
                c.out += '>';
                c.inHex = false;
            }
            AppendNumber(c.out, n, r.adjustDecimals);
            c.along -= n * r.Unit();
        }
        if (!c.inHex) {
            c.out += '<';
            c.inHex = true;
        }
        AppendUnit(c.out, CidOf(byte));
        c.along += r.w[byte] * r.Unit() + c.tc * r.th;
    }

    // A word spread over its cells has the same gap after most glyphs: the character spacing
    // carries it, and only the glyphs off it need adjustments.
    void SetSpacing(Content& c, const SizedFont& f, std::string_view text, const int* xs,
                    std::size_t n) {
        if (n < 2) return;
        std::array<int, 256> gaps;
        const std::size_t count = std::min<std::size_t>(n - 1, gaps.size());
        for (std::size_t i = 0; i < count; ++i)
            gaps[i] = xs[i + 1] - xs[i] - f.advance[static_cast<unsigned char>(text[i])];
        std::nth_element(gaps.begin(), gaps.begin() + count / 2, gaps.begin() + count);
        const double tc = std::round(gaps[count / 2] / f.stretch * 1e4) / 1e4;
        if (tc == c.tc) return;
        c.CloseArray();
        AppendNumber(c.out, tc, 4);
        c.out += " Tc\n";
        c.tc = tc;
    }

    FontResource& ResourceFor(CanvasFont& font, unsigned char byte) {
        FontResource*& slot = font.resources[byte];
        if (slot) return *slot;
        const SizedFont& f = *font.sized;
        const bool fallback = f.inFallback[byte];
        FontResource& r = doc.Resource(fallback ? f.fallback : f.program, f.em, f.stretch);
        if (!r.shown[byte]) {
            // The advance the canvas gives the glyph, in thousandths of the scaled em.
            r.w[byte] = std::round(f.advance[byte] / r.Unit() * 1000.0) / 1000.0;
            r.shown[byte] = true;
            r.font->used.emplace(CidOf(byte),
                                 EmbeddedFont::Shown{f.glyph[byte], Cp1250ToUnicode(byte)});
        }
        slot = &r;
        return r;
    }

    // A word of glyphs on the top line y; glyph i of `text` at xs[i].
    void DrawGlyphs(CanvasFont& canvasFont, const Font& font, const Brush& brush, int y,
                    std::string_view text, const int* xs, std::size_t n) {
        if (n == 0) return;
        // No word this far off the page can show, and the sums below would overflow on it.
        constexpr int kFar = 1 << 28;
        const auto far = [](int v) { return v < -kFar || v > kFar; };
        if (far(y) || std::any_of(xs, xs + n, far)) return;
        const SizedFont& f = *canvasFont.sized;
        const bool turned = f.angle != 0.0;
        const bool transformed = turned || f.face.syntheticItalic;
        const bool opaque = brush.style == BrushStyle::Solid;
        const int height = f.ascent + f.descent;

        // The word's ink, unturned, with a margin for smoothing (and the slant of a made
        // italic).
        FontProgram::Box ink{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                             std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
        const int slant = f.face.syntheticItalic ? f.ascent / 5 + 1 : 0;
        for (std::size_t i = 0; i < n; ++i) {
            const FontProgram::Box& g = f.ink[static_cast<unsigned char>(text[i])];
            if (g.Empty()) continue;
            ink.xMin = std::min(ink.xMin, xs[i] + g.xMin - 2 - slant);
            ink.xMax = std::max(ink.xMax, xs[i] + g.xMax + 2 + slant);
            ink.yMin = std::min(ink.yMin, y + f.ascent + g.yMin - 2);
            ink.yMax = std::max(ink.yMax, y + f.ascent + g.yMax + 2);
        }
        const std::vector<SizedFont::Span> cells =
            opaque ? f.Cells(text, xs, n) : std::vector<SizedFont::Span>{};
        // All the word may touch: turned, as far around its corner as it reaches.
        Rect reach =
            ink.Empty() ? Rect{xs[0], y, xs[0], y} : Rect{ink.xMin, ink.yMin, ink.xMax, ink.yMax};
        for (const SizedFont::Span& cell : cells)
            reach = {std::min(reach.left, cell.left), std::min(reach.top, y),
                     std::max(reach.right, cell.right), std::max(reach.bottom, y + height)};
        if (turned) {
            const long long r =
                std::max<long long>({std::abs(static_cast<long long>(reach.left) - xs[0]),
                                     std::abs(static_cast<long long>(reach.right) - xs[0])}) +
                std::max(std::abs(reach.top - y), std::abs(reach.bottom - y)) + 2;
            reach = {ClampToInt(xs[0] - r), ClampToInt(y - r), ClampToInt(xs[0] + r),
                     ClampToInt(y + r)};
        }
        // Held rules go first only when the word would cover or meet them.
        ClearFor(reach);
        Content& c = *current;

        // Turned text turns around its first glyph's top-left corner; what is drawn with it
        // (backgrounds, underlines) goes through the same turn, from that corner.
        std::string turn;
        if (turned) {
            const double t = f.angle * std::numbers::pi / 180.0;
            for (double v : {std::cos(t), -std::sin(t), std::sin(t), std::cos(t)}) {
                AppendNumber(turn, v, 6);
                turn += ' ';
            }
            AppendNumber(turn, c.X(xs[0]));
            turn += ' ';
            AppendNumber(turn, c.Y(y));
            turn += " cm ";
        }
        // Where boxes of the word go, with the origin or the turn applied.
        const double shiftX = turned ? -xs[0] : c.X(0);
        const double shiftY = turned ? -y : c.Y(0);

        if (opaque) {
            // The background covers the glyphs' cells, not the gaps between them; a white one
            // over paper still blank changes nothing and is left out.
            std::vector<Rect> cellBoxes;
            for (const SizedFont::Span& cell : cells) {
                const Rect box{cell.left, y, cell.right, y + height};
                if (turned || !Shows(box, brush.color)) cellBoxes.push_back(box);
            }
            if (turned && !cellBoxes.empty()) {
                c.EndText();
                Mark(reach);
                std::string fill = "q " + ColorOperator(brush.color, false) + " " + turn;
                for (const Rect& box : cellBoxes) {
                    for (double v :
                         {box.left + shiftX, box.top + shiftY,
                          static_cast<double>(box.right - box.left), static_cast<double>(height)}) {
                        AppendNumber(fill, v);
                        fill += ' ';
                    }
                    fill += "re ";
                }
                c.Op(fill + "f Q");
            } else if (!cellBoxes.empty()) {
                Content& target = ShapeTarget(cellBoxes.data(), cellBoxes.size(), false);
                target.Fill(brush.color);
                target.Anchor(cellBoxes.front().left, cellBoxes.front().top);
                for (const Rect& box : cellBoxes) {
                    target.Box(box.left, box.top, box.right - box.left, height);
                    MarkFill(box.left, box.top, box.right, box.bottom, brush.color);
                }
                target.out += "f\n";
            }
        }
        if (c.inText && c.ink.size() >= kInkPerBlock) c.EndText();
        c.BeginText();
        if (!ink.Empty()) c.AddInk(ink);
        Mark(turned ? reach : Rect{ink.xMin, ink.yMin, ink.xMax, ink.yMax});

        if (ResolveColor(font.color) != c.fill) c.Fill(font.color);
        const int mode = f.face.syntheticBold ? 2 : 0;
        if (mode != c.renderMode) {
            c.Op(std::to_string(mode) + " Tr");
            c.renderMode = mode;
        }
        if (mode == 2) {
            c.Stroke(font.color);
            const double w = std::round(f.em / 24.0 * 100) / 100;
            if (c.lineWidth != w) {
                c.Op(PdfNumber(w, 2) + " w");
                c.lineWidth = w;
            }
        }

        // The line: its start on the first glyph's reference point.
        const double baseline = y + f.ascent;
        if (transformed) {
            const double t = f.angle * std::numbers::pi / 180.0;
            const double cs = std::cos(t), sn = std::sin(t);
            const double k = f.face.syntheticItalic ? 0.2 : 0.0;
            // Text space to device: shear, then the turn, with y flipped.
            const Affine m{cs, -sn, k * cs - sn, -k * sn - cs, 0, 0};
            MoveLine(c, xs[0] + f.ascent * sn, y + f.ascent * cs, &m);
        } else if (!c.lineUpright || baseline != c.lineY || !c.inText) {
            MoveLine(c, xs[0], baseline, nullptr);
        }

        SetSpacing(c, f, text, xs, n);
        // Glyphs of words spaced far enough for readers to cut them carry their text, so
        // readers give the words back whole: the whole run in one span.
        bool spaced = false;
        for (std::size_t k = 0; k + 1 < n && !spaced; ++k) {
            const auto b = static_cast<unsigned char>(text[k]);
            spaced = text[k] != ' ' && text[k + 1] != ' ' &&
                     xs[k + 1] - xs[k] - f.advance[b] > std::max(1.0, f.em * kLooseGap);
        }
        if (spaced) {
            c.CloseArray();
            c.out += "/Span<</ActualText";
            AppendUtf16Hex(c.out, text.substr(0, n));
            c.out += ">>BDC\n";
        }
        for (std::size_t k = 0; k < n; ++k) {
            const auto b = static_cast<unsigned char>(text[k]);
            FontResource& r = ResourceFor(canvasFont, b);
            SetFont(c, r);
            const double along = transformed ? xs[k] - xs[0] : xs[k] - c.lineX;
            ShowGlyph(c, r, b, along);
        }
        if (spaced) c.Op("EMC");

        if (f.underline || f.strikeOut) {
            const int right = ClampToInt(static_cast<long long>(xs[n - 1]) +
                                         f.advance[static_cast<unsigned char>(text[n - 1])]);
            const double thickness = f.lineThickness;
            c.EndText();
            c.Fill(font.color);
            std::string bands = turned ? "q " + turn : std::string();
            for (const auto& [drawn, centre] : {std::pair{f.underline, f.underlineCentre},
                                                std::pair{f.strikeOut, f.strikeOutCentre}}) {
                if (!drawn) continue;
                for (double v : {xs[0] + shiftX, baseline + centre - thickness / 2 + shiftY,
                                 static_cast<double>(right - xs[0]), thickness}) {
                    AppendNumber(bands, v);
                    bands += ' ';
                }
                bands += "re ";
            }
            c.Op(bands + (turned ? "f Q" : "f"));
            Mark(turned ? reach
                        : Rect{xs[0], static_cast<int>(baseline - f.ascent), right,
                               static_cast<int>(baseline + f.descent + thickness + 1)});
        }
        if (transformed) c.EndText();
    }

    // ---- paths and clips

    // The figures of a path, each point moved by `offset` (the pen's centre).
    static void WritePath(Content& c, const Path& path, double offset) {
        const std::vector<Point>& p = path.Points();
        if (p.empty()) return;
        c.Anchor(p[0].x + offset, p[0].y + offset);
        std::size_t i = 0;
        for (Path::Verb verb : path.Verbs()) {
            switch (verb) {
                case Path::Verb::Move:
                    c.Point(p[i].x + offset, p[i].y + offset, " m\n");
                    ++i;
                    break;
                case Path::Verb::Line:
                    c.Point(p[i].x + offset, p[i].y + offset, " l\n");
                    ++i;
                    break;
                case Path::Verb::Bezier:
                    c.Curve(p[i].x + offset, p[i].y + offset, p[i + 1].x + offset,
                            p[i + 1].y + offset, p[i + 2].x + offset, p[i + 2].y + offset);
                    i += 3;
                    break;
                case Path::Verb::Close:
                    c.out += "h\n";
                    break;
            }
        }
    }

    // Ends the clips the content still has open, as its page or form ends.
    static void EndClips(Content& c) {
        while (!c.clips.empty()) {
            c.out += "Q\n";
            c.clips.pop_back();
        }
    }

    void PlaceGroup(const PdfWriter::Impl::Group& g) {
        if (!g.drawn) return;
        ClearFor(g.bounds);
        Content& c = ShapeTarget(g.bounds);
        if (c.X(0) != 0 || c.Y(0) != 0)
            c.Op("q 1 0 0 1 " + PdfNumber(c.X(0)) + " " + PdfNumber(c.Y(0)) + " cm/" + g.name +
                 " Do Q");
        else
            c.Op("/" + g.name + " Do");
    }
};

std::optional<PdfWriter::Impl::ImageEntry> PdfWriter::Impl::Image(const PicturePtr& picture) {
    const Picture& p = *picture;
    if (p.width <= 0 || p.height <= 0 ||
        p.argb.size() < static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height))
        return std::nullopt;
    if (p.id != 0) {
        auto it = images.find(p.id);
        if (it != images.end() && it->second.owner.lock() == picture) return it->second;
    }
    ImageEntry entry;
    entry.owner = picture;
    entry.name = "I" + std::to_string(xobjects.size() + 1);
    const int object = file.Reserve();
    const bool alpha = p.hasAlpha || p.transparent;
    const std::uint32_t key = p.transparentColor & 0xFFFFFF;
    std::string dict = "/Type/XObject/Subtype/Image";
    std::string data;
    std::string filter;  // the one the data is in already
    const std::optional<JpegFrame> jpeg = alpha ? std::nullopt : ReadJpegFrame(p.jpeg);
    if (jpeg && jpeg->width == p.width && jpeg->height == p.height) {
        // A JPEG file goes in as it is: smaller than its pixels and without a second loss.
        dict += "/Width " + std::to_string(p.width) + "/Height " + std::to_string(p.height) +
                "/ColorSpace/" + (jpeg->components == 1 ? "DeviceGray" : "DeviceRGB") +
                "/BitsPerComponent 8/Interpolate true";
        data = p.jpeg;
        filter = "/DCTDecode";
    } else if (const std::optional<int> bilevel = BilevelBlock(p)) {
        // A QR symbol: exact modules, one pixel a block, one bit a pixel, drawn unsmoothed.
        const int block = *bilevel;
        const int w = p.width / block, h = p.height / block;
        const int stride = (w + 7) / 8;
        data.assign(static_cast<std::size_t>(stride) * h, '\0');
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (p.argb[static_cast<std::size_t>(y * block) * p.width + x * block] & 0xFFFFFF)
                    data[static_cast<std::size_t>(y) * stride + x / 8] |=
                        static_cast<char>(0x80 >> (x % 8));
        dict += "/Width " + std::to_string(w) + "/Height " + std::to_string(h) +
                "/ColorSpace/DeviceGray/BitsPerComponent 1";
        entry.bitmap = true;
    } else {
        data.reserve(static_cast<std::size_t>(p.width) * p.height * 3);
        std::string mask;
        for (std::uint32_t px : p.argb) {
            data += static_cast<char>((px >> 16) & 0xFF);
            data += static_cast<char>((px >> 8) & 0xFF);
            data += static_cast<char>(px & 0xFF);
            if (p.hasAlpha) {
                const bool keyed = p.transparent && (px & 0xFFFFFF) == key;
                mask += static_cast<char>(keyed ? 0 : (px >> 24) & 0xFF);
            }
        }
        dict += "/Width " + std::to_string(p.width) + "/Height " + std::to_string(p.height) +
                "/ColorSpace/DeviceRGB/BitsPerComponent 8/Interpolate true";
        if (p.hasAlpha) {
            const int smask = file.Reserve();
            file.AddStream(smask,
                           "/Type/XObject/Subtype/Image/Width " + std::to_string(p.width) +
                               "/Height " + std::to_string(p.height) +
                               "/ColorSpace/DeviceGray/BitsPerComponent 8/Interpolate true",
                           std::move(mask));
            dict += "/SMask " + std::to_string(smask) + " 0 R";
        } else if (p.transparent) {
            const int r = (key >> 16) & 0xFF, g = (key >> 8) & 0xFF, b = key & 0xFF;
            dict += "/Mask[" + std::to_string(r) + " " + std::to_string(r) + " " +
                    std::to_string(g) + " " + std::to_string(g) + " " + std::to_string(b) + " " +
                    std::to_string(b) + "]";
        }
    }
    file.AddStream(object, dict, std::move(data),
                   filter.empty() ? PdfFile::Flate::Fast : PdfFile::Flate::None, filter);
    xobjects.emplace_back(entry.name, object);
    if (p.id != 0) {
        std::erase_if(images, [](const auto& e) { return e.second.owner.expired(); });
        images[p.id] = entry;
    }
    return entry;
}

void PdfWriter::Impl::EndPage() {
    if (!pageOpen) return;
    PdfCanvas::Impl& c = *canvas->impl_;
    if (c.group) c.current = &c.page;  // a group left open ends with its page
    c.FlushHeld();
    c.page.EndText();
    c.EndClips(c.page);
    const int content = file.Reserve();
    const int page = file.Reserve();
    std::string annots;
    for (const auto& link : c.links) {
        const int annot = file.Reserve();
        std::string a = "<</Type/Annot/Subtype/Link/Rect[";
        for (double v : {area.left + link.left, pageHeightPt - area.top - link.bottom,
                         area.left + link.right, pageHeightPt - area.top - link.top}) {
            AppendNumber(a, v);
            a += ' ';
        }
        a += "]/Border[0 0 0]/A<</S/URI/URI" + PdfByteString(link.url) + ">>/P " +
             std::to_string(page) + " 0 R>>";
        file.AddObject(annot, std::move(a));
        annots += std::to_string(annot) + " 0 R ";
    }
    c.links.clear();
    lastPageBytes = c.page.out.size();
    file.AddStream(content, "", std::move(c.page.out), PdfFile::Flate::Strong);
    // The size of the first page and the one resource dictionary stand in the page tree, which
    // every page inherits from.
    if (pages.empty()) {
        firstWidthPt = pageWidthPt;
        firstHeightPt = pageHeightPt;
    }
    std::string dict = "<</Type/Page/Parent " + std::to_string(pagesObject) + " 0 R";
    if (pageWidthPt != firstWidthPt || pageHeightPt != firstHeightPt)
        dict += "/MediaBox" + MediaBox(pageWidthPt, pageHeightPt);
    dict += "/Contents " + std::to_string(content) + " 0 R";
    if (!annots.empty()) dict += "/Annots[" + annots + "]";
    dict += ">>";
    file.AddObject(page, std::move(dict));
    pages.push_back(page);
    c.page = Content{};
    c.group.reset();
    pageOpen = false;
}

void PdfWriter::Impl::WriteFonts() {
    for (auto& [key, font] : embedded) {
        const FontProgram& p = *font->program;
        std::vector<unsigned> glyphs;
        for (const auto& [cid, shown] : font->used) glyphs.push_back(shown.glyph);
        std::string subset = p.Subset(glyphs);
        // Two bytes a CID up to the last one shown: its glyph.
        std::string map(font->used.empty() ? 0 : 2 * (font->used.rbegin()->first + 1), '\0');
        for (const auto& [cid, shown] : font->used) {
            map[2 * cid] = static_cast<char>(shown.glyph >> 8);
            map[2 * cid + 1] = static_cast<char>(shown.glyph & 0xFF);
        }
        file.AddStream(font->cidToGid, "", std::move(map));
        if (subset.empty()) subset = ReadFileBytes(p.File()).value_or("");
        const double s = 1000.0 / p.UnitsPerEm();
        // The length is read before the subset moves into the call.
        std::string fileDict = "/Length1 " + std::to_string(subset.size());
        file.AddStream(font->file, std::move(fileDict), std::move(subset));
        const FontProgram::Box bb = p.FontBox();
        std::string d = "<</Type/FontDescriptor/FontName/" + font->baseName + "/Flags 4/FontBBox[";
        for (int v : {bb.xMin, bb.yMin, bb.xMax, bb.yMax}) {
            AppendNumber(d, v * s, 0);
            d += ' ';
        }
        d += "]/ItalicAngle ";
        AppendNumber(d, p.ItalicAngle(), 2);
        d += "/Ascent ";
        AppendNumber(d, p.Ascent() * s, 0);
        d += "/Descent ";
        AppendNumber(d, -p.Descent() * s, 0);
        d += "/CapHeight ";
        AppendNumber(d, p.CapHeight() * s, 0);
        d += "/StemV 80/FontFile2 " + std::to_string(font->file) + " 0 R>>";
        file.AddObject(font->descriptor, std::move(d));

        std::string cmap =
            "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
            "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
            "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
        std::vector<std::pair<unsigned, char32_t>> pairs;
        for (const auto& [cid, shown] : font->used) pairs.emplace_back(cid, shown.character);
        for (std::size_t i = 0; i < pairs.size(); i += 100) {
            const std::size_t end = std::min(pairs.size(), i + 100);
            cmap += std::to_string(end - i) + " beginbfchar\n";
            // Characters of code page 1250, all in the basic plane: one code unit each.
            for (std::size_t k = i; k < end; ++k) {
                cmap += '<';
                AppendUnit(cmap, pairs[k].first & 0xFFFF);
                cmap += "><";
                AppendUnit(cmap, static_cast<unsigned>(pairs[k].second));
                cmap += ">\n";
            }
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
        file.AddStream(font->toUnicode, "", std::move(cmap));
    }
    for (auto& [key, r] : fontResources) {
        std::vector<std::pair<unsigned, double>> widths;  // by CID
        for (unsigned byte = 0; byte < 256; ++byte)
            if (r->shown[byte])
                widths.emplace_back(CidOf(static_cast<unsigned char>(byte)), r->w[byte]);
        std::sort(widths.begin(), widths.end());
        std::string w;
        for (auto it = widths.begin(); it != widths.end();) {
            // One list for each run of consecutive CIDs.
            w += std::to_string(it->first) + "[";
            unsigned nextGlyph = it->first;
            while (it != widths.end() && it->first == nextGlyph) {
                AppendNumber(w, it->second);
                w += ' ';
                ++it;
                ++nextGlyph;
            }
            w.back() = ']';
        }
        file.AddObject(r->cid, "<</Type/Font/Subtype/CIDFontType2/BaseFont/" + r->font->baseName +
                                   "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)"
                                   "/Supplement 0>>/FontDescriptor " +
                                   std::to_string(r->font->descriptor) + " 0 R/CIDToGIDMap " +
                                   std::to_string(r->font->cidToGid) + " 0 R/DW 0/W[" + w + "]>>");
        file.AddObject(r->type0, "<</Type/Font/Subtype/Type0/BaseFont/" + r->font->baseName +
                                     "/Encoding/Identity-H/DescendantFonts[" +
                                     std::to_string(r->cid) + " 0 R]/ToUnicode " +
                                     std::to_string(r->font->toUnicode) + " 0 R>>");
    }
}

// ---- PdfCanvas

PdfCanvas::PdfCanvas(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    const int points = font.Size();
    font.pixelsPerInch = impl_->resolution;
    font.SetSize(points);
}

PdfCanvas::~PdfCanvas() = default;

void PdfCanvas::Line(int x1, int y1, int x2, int y2) {
    if (pen.style == PenStyle::Clear || impl_->held.HoldLine(pen, x1, y1, x2, y2)) return;
    impl_->ClearFor(Impl::Reach(pen, x1, y1, x2, y2));
    impl_->DrawLine(pen, x1, y1, x2, y2);
}

void PdfCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (impl_->held.HoldBox(pen, brush, x1, y1, x2, y2)) return;
    impl_->ClearFor(Impl::Reach(pen, x1, y1, x2, y2));
    impl_->DrawRectangle(pen, brush, x1, y1, x2, y2);
}

void PdfCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
    Content& c =
        impl_->SetUpPaint(pen, brush, x1, y1, x2, y2, std::max(std::abs(w), std::abs(h)) / 2 + 2);
    const BoxF box = ShapeBox(x1, y1, x2, y2, pen);
    const double rx = std::min(std::abs(w) / 2.0, box.w / 2);
    const double ry = std::min(std::abs(h) / 2.0, box.h / 2);
    c.RoundedBox(box, rx, ry);
    Impl::Paint(c, pen, brush);
    if (brush.style == BrushStyle::Solid) {
        // The inside clear of the corners and of the outline.
        const double e = pen.style == PenStyle::Clear ? 0 : std::max(1, pen.width) / 2.0 + 1;
        const double l = box.x + e, t = box.y + e, r = box.x + box.w - e, b = box.y + box.h - e;
        // The full height last: what lies between the corners and goes from top to bottom
        // (text on a band) is within it.
        impl_->MarkFill(l, t + ry, r, b - ry, brush.color);
        impl_->MarkFill(l + rx, t, r - rx, b, brush.color);
    }
}

void PdfCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    Content& c = impl_->SetUpPaint(pen, brush, x1, y1, x2, y2);
    const BoxF box = ShapeBox(x1, y1, x2, y2, pen);
    c.RoundedBox(box, box.w / 2, box.h / 2);
    Impl::Paint(c, pen, brush);
}

void PdfCanvas::Arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye) {
    if (pen.style == PenStyle::Clear) return;
    Content& c = impl_->SetUpPaint(pen, Brush{kWhite, BrushStyle::Clear}, x1, y1, x2, y2);
    const BoxF box = ShapeBox(x1, y1, x2, y2, pen);
    const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
    const double a = std::max(box.w / 2, 1e-9), b = std::max(box.h / 2, 1e-9);
    const double ex = box.x + box.w / 2, ey = box.y + box.h / 2;
    // The radial through a point meets the ellipse at this parameter angle, counted
    // counter-clockwise as seen on the page (device y grows downwards).
    auto param = [&](int px, int py) { return std::atan2(-(py - cy) / b, (px - cx) / a); };
    const double start = param(xs, ys);
    double sweep = param(xe, ye) - start;
    while (sweep <= 1e-9) sweep += 2 * std::numbers::pi;
    while (sweep > 2 * std::numbers::pi) sweep -= 2 * std::numbers::pi;
    const int segments = static_cast<int>(std::ceil(sweep / (std::numbers::pi / 2) - 1e-9));
    const double step = sweep / segments;
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    auto at = [&](double t) { return std::pair{ex + a * std::cos(t), ey - b * std::sin(t)}; };
    auto [px, py] = at(start);
    c.Anchor(px, py);
    c.Point(px, py, " m\n");
    for (int i = 0; i < segments; ++i) {
        const double t0 = start + i * step, t1 = t0 + step;
        const auto [x0, y0] = at(t0);
        const auto [x3, y3] = at(t1);
        c.Curve(x0 - k * a * std::sin(t0), y0 - k * b * std::cos(t0), x3 + k * a * std::sin(t1),
                y3 + k * b * std::cos(t1), x3, y3);
    }
    c.out += "S\n";
}

void PdfCanvas::TextOut(int x, int y, std::string_view text) {
    if (text.empty()) return;
    Impl::CanvasFont& canvasFont = impl_->FontFor(font);
    const SizedFont* f = canvasFont.sized.get();
    if (!f) return;
    std::vector<int>& xs = impl_->positions;
    f->PlaceGlyphs(x, text, xs);
    impl_->DrawGlyphs(canvasFont, font, brush, y, text, xs.data(), xs.size());
}

void PdfCanvas::TextOutGlyphs(int y, std::string_view text, const std::vector<int>& xs) {
    const std::size_t n = std::min(text.size(), xs.size());
    Impl::CanvasFont& canvasFont = impl_->FontFor(font);
    if (n == 0 || !canvasFont.sized) return;
    impl_->DrawGlyphs(canvasFont, font, brush, y, text, xs.data(), n);
}

int PdfCanvas::TextWidth(std::string_view text) {
    const SizedFont* f = impl_->FontFor(font).sized.get();
    return f ? f->TextWidth(text) : 0;
}

int PdfCanvas::TextHeight(std::string_view) {
    const SizedFont* f = impl_->FontFor(font).sized.get();
    return f ? f->TextHeight() : 0;
}

int PdfCanvas::TextAscent() {
    const SizedFont* f = impl_->FontFor(font).sized.get();
    return f ? f->ascent : 0;
}

void PdfCanvas::DrawPath(const Path& path, FillRule rule) {
    const bool stroke = pen.style != PenStyle::Clear;
    const bool fill = brush.style == BrushStyle::Solid;
    if (path.Empty() || (!stroke && !fill)) return;
    const Rect b = path.Bounds();
    // The box's right and bottom edges hold points too.
    Content& c = impl_->SetUpPaint(pen, brush, b.left, b.top, b.right + 1, b.bottom + 1);
    Impl::WritePath(c, path, stroke ? PenCentre(pen) : 0.0);
    const bool evenOdd = rule == FillRule::Alternate;
    c.out += stroke && fill ? (evenOdd ? "B*\n" : "B\n")
             : stroke       ? "S\n"
             : evenOdd      ? "f*\n"
                            : "f\n";
}

void PdfCanvas::PushClip(const Path& path, FillRule rule) {
    Impl& d = *impl_;
    d.BeginShapes();
    Content& c = *d.current;
    c.clips.push_back({c.ax, c.ay, c.fill, c.stroke, c.lineWidth, c.cap, c.join, c.dash, c.font,
                       c.tz, c.tc, c.renderMode});
    c.out += "q\n";
    if (path.Empty()) {
        c.out += "0 0 0 0 re W n\n";  // nothing shows
        return;
    }
    Impl::WritePath(c, path, 0.0);
    c.out += rule == FillRule::Alternate ? "W* n\n" : "W n\n";
}

void PdfCanvas::PopClip() {
    Impl& d = *impl_;
    Content& c = *d.current;
    if (c.clips.empty()) return;
    d.BeginShapes();
    c.out += "Q\n";
    const Content::Saved& s = c.clips.back();
    c.ax = s.ax;
    c.ay = s.ay;
    c.fill = s.fill;
    c.stroke = s.stroke;
    c.lineWidth = s.lineWidth;
    c.cap = s.cap;
    c.join = s.join;
    c.dash = s.dash;
    c.font = s.font;
    c.tz = s.tz;
    c.tc = s.tc;
    c.renderMode = s.renderMode;
    c.clips.pop_back();
}

void PdfCanvas::DrawPicture(const Rect& target, const PicturePtr& picture) {
    if (!picture) return;
    const int left = std::min(target.left, target.right), top = std::min(target.top, target.bottom);
    const int w = std::abs(target.right - target.left), h = std::abs(target.bottom - target.top);
    if (w == 0 || h == 0) return;
    const auto image = impl_->doc.Image(picture);
    if (!image) return;
    const Rect reach{left - 1, top - 1, left + w + 1, top + h + 1};
    impl_->ClearFor(reach);
    Content& c = impl_->ShapeTarget(reach);
    std::string op = "q " + std::to_string(w) + " 0 0 " + std::to_string(-h) + " ";
    AppendNumber(op, c.X(left));
    op += ' ';
    AppendNumber(op, c.Y(top + h));
    op += " cm/" + image->name + " Do Q";
    c.Op(op);
}

void PdfCanvas::SetWindowOrigin(int x, int y) {
    impl_->BeginShapes();
    if (impl_->current == &impl_->page) {
        impl_->page.originX = x;
        impl_->page.originY = y;
    }
}

void PdfCanvas::AddLink(double left, double top, double right, double bottom,
                        std::string_view url) {
    impl_->links.push_back({left, top, right, bottom, Cp1250ToUtf8(url)});
}

bool PdfCanvas::BeginGroup(std::string_view key) {
    Impl& d = *impl_;
    if (d.group) return false;
    auto it = d.doc.groups.find(key);
    if (it != d.doc.groups.end()) {
        d.PlaceGroup(it->second);
        return true;
    }
    d.BeginShapes();
    d.groupDrawn = false;
    d.group.emplace();
    d.group->tz = -1;
    d.group->tc = std::numeric_limits<double>::quiet_NaN();
    d.group->renderMode = -1;
    d.groupKey = std::string(key);
    d.current = &*d.group;
    return false;
}

void PdfCanvas::EndGroup() {
    Impl& d = *impl_;
    if (!d.group) return;
    d.FlushHeld();
    d.group->EndText();
    d.EndClips(*d.group);
    const int object = d.doc.file.Reserve();
    const std::string name = "X" + std::to_string(d.doc.xobjects.size() + 1);
    // Its box: the page and as much again around it, for drawing moved by an origin.
    const double w = d.doc.pageWidthPt * d.doc.UnitsPerPoint();
    const double h = d.doc.pageHeightPt * d.doc.UnitsPerPoint();
    std::string dict = "/Type/XObject/Subtype/Form/BBox[";
    for (double v : {-w, -h, 2 * w, 2 * h}) {
        AppendNumber(dict, v, 0);
        dict += ' ';
    }
    dict += "]/Resources " + std::to_string(d.doc.resourcesObject) + " 0 R";
    d.doc.file.AddStream(object, dict, std::move(d.group->out));
    d.doc.xobjects.emplace_back(name, object);
    const PdfWriter::Impl::Group& group =
        d.doc.groups.emplace(d.groupKey, PdfWriter::Impl::Group{name, d.groupBounds, d.groupDrawn})
            .first->second;
    d.group.reset();
    d.current = &d.page;
    d.PlaceGroup(group);
}

// ---- PdfWriter

PdfWriter::PdfWriter(FontResolver& resolver) : impl_(std::make_unique<Impl>(resolver)) {}

PdfWriter::~PdfWriter() {
    Abort();
}

bool PdfWriter::Begin(const PdfSettings& settings, std::string* error) {
    Abort();
    FontResolver& resolver = impl_->resolver;
    impl_ = std::make_unique<Impl>(resolver);
    Impl& d = *impl_;
    d.settings = settings;
    d.settings.resolution = std::max(1, settings.resolution);
    if (!d.file.Open({settings.path, settings.compress, settings.protect, settings.ownerPassword},
                     error))
        return false;
    d.pagesObject = d.file.Reserve();
    d.resourcesObject = d.file.Reserve();
    d.canvas.reset(new PdfCanvas(std::make_unique<PdfCanvas::Impl>(d, d.settings.resolution)));
    d.printing = true;
    return true;
}

PdfCanvas* PdfWriter::NewPage(double widthPoints, double heightPoints, const PdfPageArea& area) {
    Impl& d = *impl_;
    if (!d.printing) return nullptr;
    d.EndPage();
    d.pageWidthPt = widthPoints;
    d.pageHeightPt = heightPoints;
    d.area =
        area.width > 0 && area.height > 0 ? area : PdfPageArea{0, 0, widthPoints, heightPoints};
    // The sheet in page units, from the area's top-left corner; cells about a millimetre high.
    const double u = d.UnitsPerPoint();
    const Rect sheet{static_cast<int>(std::floor(-d.area.left * u)),
                     static_cast<int>(std::floor(-d.area.top * u)),
                     static_cast<int>(std::ceil((widthPoints - d.area.left) * u)),
                     static_cast<int>(std::ceil((heightPoints - d.area.top) * u))};
    d.canvas->impl_->coverage.Reset(sheet, d.settings.resolution / 20);
    Content& page = d.canvas->impl_->page;
    // Device units with the origin at the top-left corner of the area.
    const double s = 72.0 / d.settings.resolution;
    page.out = PdfNumber(s, 10) + " 0 0 " + PdfNumber(-s, 10) + " " + PdfNumber(d.area.left, 4) +
               " " + PdfNumber(heightPoints - d.area.top, 4) + " cm\n";
    page.out.reserve(d.lastPageBytes + d.lastPageBytes / 8);
    d.pageOpen = true;
    return d.canvas.get();
}

bool PdfWriter::End(std::string* error) {
    return Finish(error) && Commit(error);
}

bool PdfWriter::Finish(std::string* error) {
    Impl& d = *impl_;
    if (!d.printing) {
        *error = "Dokument PDF nebyl zah\xC3\xA1jen.";
        return false;
    }
    if (d.pages.empty() && !d.pageOpen) NewPage(d.pageWidthPt, d.pageHeightPt, d.area);
    d.EndPage();
    d.WriteFonts();

    std::string resources = "<<";
    if (!d.fontResources.empty()) {
        resources += "/Font<<";
        for (const auto& [key, r] : d.fontResources)
            resources += "/" + r->name + " " + std::to_string(r->type0) + " 0 R";
        resources += ">>";
    }
    if (!d.xobjects.empty()) {
        resources += "/XObject<<";
        for (const auto& [name, object] : d.xobjects)
            resources += "/" + name + " " + std::to_string(object) + " 0 R";
        resources += ">>";
    }
    d.file.AddObject(d.resourcesObject, resources + ">>");
    std::string kids;
    for (int page : d.pages) kids += std::to_string(page) + " 0 R ";
    d.file.AddObject(d.pagesObject, "<</Type/Pages/Count " + std::to_string(d.pages.size()) +
                                        "/MediaBox" + MediaBox(d.firstWidthPt, d.firstHeightPt) +
                                        "/Resources " + std::to_string(d.resourcesObject) +
                                        " 0 R/Kids[" + kids + "]>>");
    const int info = d.file.Reserve();
    const std::string date = PdfByteString(PdfDate());
    d.file.AddObject(info, "<</Title" + PdfTextString(d.settings.title) + "/Author" +
                               PdfTextString(d.settings.author) + "/Creator(" + kProducer +
                               ")/Producer(" + kProducer + ")/CreationDate" + date + "/ModDate" +
                               date + ">>");
    const int root = d.file.Reserve();
    d.file.AddObject(root, "<</Type/Catalog/Pages " + std::to_string(d.pagesObject) +
                               " 0 R/ViewerPreferences<</FitWindow true>>/PageLayout/OneColumn>>");
    const bool ok = d.file.Finish(root, info, error);
    d.printing = false;
    d.canvas.reset();
    return ok;
}

bool PdfWriter::Commit(std::string* error) {
    return impl_->file.Commit(error);
}

void PdfWriter::Abort() {
    impl_->file.Abort();
    impl_->printing = false;
    impl_->pageOpen = false;
    impl_->canvas.reset();
}

bool PdfWriter::Printing() const {
    return impl_->printing;
}

int PdfWriter::PageWidth() const {
    return Round(impl_->area.width * impl_->UnitsPerPoint());
}

int PdfWriter::PageHeight() const {
    return Round(impl_->area.height * impl_->UnitsPerPoint());
}

double PdfWriter::UnitsPerPoint() const {
    return impl_->UnitsPerPoint();
}

}  // namespace tisk
