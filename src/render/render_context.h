#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "canvas/canvas.h"
#include "canvas/notifier.h"
#include "canvas/picture_loader.h"
#include "config/font_set.h"
#include "config/job_config.h"
#include "core/edition.h"
#include "render/qr_list.h"
#include "stream/tisk_data.h"

namespace tisk {

class DefinitionCache;

// The character grid of the current output in device units.
struct PageMetrics {
    int PageWidth = 0, PageHeight = 0;
    int CellWidth = 0, LineHeight = 0;
    int HalfCell = 0, HalfLine = 0;
    int DoubleGap = 0, FitMargin = 0, TextNudge = 0, RulePen = 0;
    double DotsPerMmX = 0, DotsPerMmY = 0;
    bool operator==(const PageMetrics&) const = default;
};

// Drawing state of the job being rendered. The driver resets the fields it names at job start;
// all others keep their values across pages and jobs.
struct RenderState {
    // print fonts and last text
    bool CondensedOn = false, MiniOn = false, SpecialOn = false;
    std::string CustomFontName;  // at most 45, code page 1250
    std::uint8_t CustomFontSize = 0;
    std::uint16_t FixedPitchMm = 0;
    std::int16_t TextOffsetY = 0;
    std::uint16_t TextHeightA = 0;
    std::int32_t LastTextX = 0, LastTextWidth = 0;
    bool LastTextAligned = false;
    SegmentAlign LastAlignKind = SegmentAlign::Left;
    std::optional<TiskData> PrevSegment;  // the last segment drawn on this page
    bool FontCheckPending = false;
    bool FirstTextPending = true;
    std::int32_t FirstTextLine = 0;
    // layout
    int LeftIndent = 0;
    // shading and underline
    std::uint16_t ShadeLastLine = 0, ShadeLastColumn = 0;
    std::int16_t ShadeRow = -100, ShadeLeftX = 0;
    std::uint16_t UnderlineStartColumn = 0;
    // table lines
    bool LastBoxStraight = false;
    std::int32_t TableTopY = -100, SeparatorY = -100, FirstSeparatorY = 0;
    // graphic definitions
    Rect LastDefinitionRect;
    bool operator==(const RenderState&) const = default;
};

// How much of a page waits for its end. A host may write far more lines on a page than it can
// show; the lines from `viewLines` on (0: from the first one that cannot come into view on the
// grid, even moved up by an origin shift) are drawn through a filter that passes on only what
// shows, and once more than `keptBelowView` bytes of their segments wait, they are drawn ahead
// of the page end and dropped: what they leave in the drawing state and what of them shows is
// all that is kept of them.
struct PageBound {
    int viewLines = 0;
    std::size_t keptBelowView = std::size_t{4} << 20;
};

// Everything the drawing code reads and writes while a job renders: the output, the job
// record, the fonts, the grid and the drawing state. The job driver owns it.
struct RenderContext {
    Edition edition = Edition::Full;
    bool pdf = false;             // PdfRequest: the output is a PDF document
    Canvas* canvas = nullptr;     // canvas of the page being drawn
    JobConfig job;                // the job record (ESC "W" changes CharsPerLine)
    PrintFonts* fonts = nullptr;  // the twelve fonts of the job's font set
    PageMetrics metrics;
    RenderState state;

    int outputWidth = 0, outputHeight = 0;  // page size of the output in device units
    std::uint16_t PageWidthMm = 0, PageHeightMm = 0;
    int HeaderHeight = 0, FooterHeight = 0;
    std::int64_t PageNumber = 1;    // 1-based; never wraps
    double pdfUnitsPerPoint = 1.0;  // device units of the PDF canvas per PDF point

    std::string workDir;     // ends with '/'
    std::string programDir;  // ends with '/'
    // The job's QR list as its file was when the job began; null: read at its first page.
    std::shared_ptr<QrList> qrList;
    Notifier* notifier = nullptr;
    PictureLoader* pictures = nullptr;
    // The job's definitions once read (the job renderer's); null: read at every drawing.
    DefinitionCache* definitions = nullptr;
    // True once the program is asked to end: the job renderer then stops within a page.
    std::function<bool()> interrupted;
    PageBound bound;
};

}  // namespace tisk
