// A whole job through the job renderer, every page step included. Five bytes set the record
// (edition, output, layout flags, columns, lines, text width, rule width); the rest is the job
// text, read line by line as the driver reads it. Each line's segments must keep the tokenizer's
// promises; a job that a strict field ends is followed by the next on the same context.
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "job/job_error.h"
#include "job/job_renderer.h"
#include "job/job_text.h"
#include "recording_device.h"
#include "render_setup.h"
#include "stream/tokenizer.h"

namespace {

using namespace tisk;

// The segments of one line, cut on their own: not empty, within the capacity, on the line's
// index, at a column inside the line.
void CheckSegments(const std::string& line, Edition edition) {
    PageBuffer page;
    SegmentLine(page, line, edition);
    for (const TiskData& s : page.segments) {
        if (s.Text.empty() || s.Text.size() > SegmentCapacity(edition)) std::abort();
        if (s.Line != 0) std::abort();
        if (s.Column < 0 || static_cast<std::size_t>(s.Column) >= line.size()) std::abort();
    }
    if (page.closingFirst != 0 && page.closingLast > static_cast<int>(page.segments.size()))
        std::abort();
    AlignClosingBlock(ClosingRange(page, page.segments, 1), page.widestLine, edition);
    for (const TiskData& s : page.segments)
        if (s.Text.size() > SegmentCapacity(edition)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kHeader = 5;
    if (size < kHeader) return 0;
    const std::uint8_t flags = data[0];
    const Edition edition = (flags & 1) != 0 ? Edition::Classic : Edition::Full;
    test::RenderSetup r(edition);
    r.Pdf((flags & 2) != 0);
    JobConfig& job = r.ctx.job;
    job.RefinedLayout = (flags & 4) == 0;
    job.RoundCorners = (flags & 8) != 0;
    job.DottedRules = (flags & 16) != 0;
    job.DoubleRules = (flags & 32) != 0;
    job.BlackRules = (flags & 64) != 0;
    job.CentreMode = (flags & 128) != 0 ? 1 + data[4] % 2 : 0;
    job.CharsPerLine = data[1];
    job.LinesPerPage = data[2];
    job.TextWidth = data[3];
    job.RuleWidth = data[4] & 0x0F;
    r.ctx.state.FontCheckPending = true;

    test::RecordingDevice device({4958, 7017, 210, 297, 600.0 / 72});
    device.keepCalls = false;
    std::istringstream text(std::string(fuzz::Bytes(data + kHeader, size - kHeader)));
    auto renderer = std::make_unique<JobRenderer>(r.ctx, device);
    for (std::string line; ReadJobLine(text, line);) {
        CheckSegments(std::string(static_cast<std::size_t>(r.ctx.state.LeftIndent), ' ') + line,
                      edition);
        try {
            renderer->FeedLine(line);
        } catch (const JobError&) {
            renderer.reset();
            renderer = std::make_unique<JobRenderer>(r.ctx, device);
        }
    }
    return 0;
}
