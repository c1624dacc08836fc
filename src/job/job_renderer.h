#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "canvas/canvas.h"
#include "config/job_config.h"
#include "definitions/draw.h"
#include "render/render_context.h"
#include "stream/page_buffer.h"

namespace tisk {

class LinesAhead;

// The size of the pages a device hands out; the same for every page of a job.
struct PageGeometry {
    int width = 0, height = 0;      // device units
    int widthMm = 0, heightMm = 0;  // whole millimetres
    double unitsPerPoint = 1.0;     // device units per PDF point, for links on PDF pages
};

// Where the pages of a job are drawn: a printer document, a PDF document, a recording.
class PageDevice {
  public:
    virtual ~PageDevice() = default;
    virtual PageGeometry Geometry() const = 0;
    // The canvas of the next page; the first call gives the first page. A later page keeps the
    // pen, brush and font of the page before, with the origin back at (0, 0). Null when the
    // device cannot begin the page: the job then ends with JobError.
    virtual Canvas* NewPage() = 0;
};

// One job, fed its text line by line and drawn page by page: the one page loop that the driver,
// the tools, the tests and the fuzz targets share.
//
// `ctx` comes bound to its edition, directories, notifier, pictures and fonts, with the job
// record in ctx.job and the kind of output in ctx.pdf; its drawing state carries over from the
// jobs before, as the driver keeps it. The definitions the job draws are read once for the job.
// Construction takes the page size from the device and
// begins the first page: its header and footer (StartPage), the grid and the state every job
// starts with (ResetJobState). Each line then goes through FeedLine; the text after the last
// page end is never drawn. Errors that end the job are thrown as JobError.
//
// A page holds its lines until its end, except those below the lines that can come into view
// (ctx.bound): they are drawn ahead of the page end once too many of them wait (LinesAhead),
// so memory holds what a page shows however many lines it is given.
class JobRenderer {
  public:
    JobRenderer(RenderContext& ctx, PageDevice& device);
    ~JobRenderer();
    JobRenderer(const JobRenderer&) = delete;
    JobRenderer& operator=(const JobRenderer&) = delete;

    // One line of the job text without its line end, indented by LeftIndent blanks and cut into
    // the page. A line that holds ESC "P1" ends the page, which is drawn then: true.
    bool FeedLine(std::string line);
    // Pages drawn so far.
    int PagesDrawn() const { return pagesDrawn_; }

  private:
    // Notes the segments of a line below the view, from `lineStart` in the page's segments.
    void NoteBelowView(std::size_t lineStart);
    // Draws ahead the lines below the view that wait, all but the last one with segments.
    void DrawAhead();
    // Aligns the closing block when it lies among `segments`, numbered from `firstNumber`.
    void AlignClosing(std::span<TiskData> segments, int firstNumber);
    void DrawPage();
    void StartBound();

    RenderContext& ctx_;
    PageDevice& device_;
    DefinitionCache definitions_;
    PageBuffer page_;
    std::string indent_;
    int pagesDrawn_ = 0;
    // The page's lines from viewLines_ on lie below the view. Once one is read, their segments
    // in page_.segments begin at belowView_, the first of them with the segment number
    // belowNumber_, taking belowBytes_; lastLine_ is where the last line with segments begins.
    int viewLines_ = 0;
    Rect view_;
    std::size_t belowView_ = 0;
    int belowNumber_ = 1;
    std::size_t belowBytes_ = 0;
    std::size_t lastLine_ = 0;
    bool anyBelowView_ = false;
    std::unique_ptr<LinesAhead> ahead_;
};

// Columns added at the left of every line of a job.
int ComputeLeftIndent(const JobConfig& job, const PageMetrics& metrics, bool pdf);

}  // namespace tisk
