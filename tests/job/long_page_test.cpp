// Pages of more lines than they can show: the lines below the view are drawn ahead of the page
// end and dropped, and what comes out is what the page end would draw with every line kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "definition_files.h"
#include "job/job_error.h"
#include "job/job_renderer.h"
#include "random_lines.h"
#include "recording_device.h"
#include "render_setup.h"
#include "stream/tokenizer.h"

namespace tisk {
namespace {

using Op = RecordingCanvas::Op;
const std::string E = "\x1b";
const std::string kPageEnd = E + "P1";

// A drawing call that lands on the page, with the window origin it was drawn under.
struct Shown {
    Op op;
    std::vector<int> args;
    std::string text;
    Pen pen;
    Brush brush;
    Font font;
    int originX, originY;
    std::vector<double> link;
    bool operator==(const Shown&) const = default;
};

std::string Describe(const Shown& s) {
    std::ostringstream out;
    out << "op " << static_cast<int>(s.op) << " at";
    for (int a : s.args) out << ' ' << a;
    out << " origin " << s.originX << ',' << s.originY << " text '" << s.text << "' font "
        << s.font.name << ' ' << s.font.height << " pen " << s.pen.width << ' ' << s.pen.color
        << " brush " << s.brush.color;
    return out.str();
}

// The calls of a page that meet the page itself, judged by their coordinates alone: what a
// filter in front of the page must never lose.
std::vector<Shown> ShownOn(const RecordingCanvas& page, const PageGeometry& g) {
    std::vector<Shown> shown;
    int ox = 0, oy = 0;
    const auto meets = [&](long long l, long long t, long long r, long long b) {
        return std::min(l, r) - ox < g.width && std::max(l, r) - ox >= 0 &&
               std::min(t, b) - oy < g.height && std::max(t, b) - oy >= 0;
    };
    for (const RecordingCanvas::Call& c : page.calls) {
        bool on = false;
        switch (c.op) {
            case Op::Origin:
                ox = c.args[0];
                oy = c.args[1];
                continue;
            case Op::Text:
                on = meets(c.args[0], c.args[1], c.args[0], c.args[1]);
                break;
            case Op::Glyphs: {
                const auto [low, high] = std::minmax_element(c.args.begin() + 1, c.args.end());
                on = meets(*low, c.args[0], *high, c.args[0]);
                break;
            }
            case Op::Link:
                on =
                    c.link[0] * g.unitsPerPoint < g.width && c.link[1] * g.unitsPerPoint < g.height;
                break;
            default:
                on = meets(c.args[0], c.args[1], c.args[2], c.args[3]);
                break;
        }
        if (on) shown.push_back({c.op, c.args, c.text, c.pen, c.brush, c.font, ox, oy, c.link});
    }
    return shown;
}

// One job on a recording device, 80 columns of 60 lines on 2400 by 3400 units: cells of 30,
// lines of 55; lines from 147 on cannot come into view.
struct Job {
    Job(Edition edition, const PageBound& bound) : r(edition) {
        r.ctx.job.CharsPerLine = 80;
        r.ctx.job.LinesPerPage = 60;
        r.ctx.job.TextWidth = 80;
        r.ctx.pdf = true;
        r.ctx.bound = bound;
        // A face named "Zero" measures nothing, as a font missing from the system does.
        r.ctx.state.FontCheckPending = true;
        device.glyphWidth = [](unsigned char, const Font& font) {
            return font.name == "Zero" ? 0 : std::abs(font.height) / 2;
        };
    }
    // Feeds the lines; a job a strict field ends says so in `error`.
    void Print(const std::vector<std::string>& lines) {
        JobRenderer job(r.ctx, device);
        try {
            for (const std::string& line : lines) job.FeedLine(line);
        } catch (const JobError& e) {
            error = e.what();
        }
    }

    test::RenderSetup r;
    test::RecordingDevice device;
    std::string error;
};

const PageBound kUnbounded{.viewLines = INT_MAX};

// Whether two jobs drew the same on every page and left the same state.
void ExpectSameOutput(const Job& kept, const Job& bounded) {
    EXPECT_EQ(bounded.error, kept.error);
    EXPECT_EQ(bounded.r.notifier.shown, kept.r.notifier.shown);
    ASSERT_EQ(bounded.device.pages.size(), kept.device.pages.size());
    for (std::size_t p = 0; p < kept.device.pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const auto want = ShownOn(*kept.device.pages[p], kept.device.geometry);
        const auto got = ShownOn(*bounded.device.pages[p], bounded.device.geometry);
        const auto [w, g] = std::mismatch(want.begin(), want.end(), got.begin(), got.end());
        if (w != want.end() || g != got.end()) {
            ADD_FAILURE() << "call " << (w - want.begin()) << " of " << want.size() << " / "
                          << got.size() << ": want "
                          << (w != want.end() ? Describe(*w) : std::string("none")) << ", got "
                          << (g != got.end() ? Describe(*g) : std::string("none"));
        }
    }
    EXPECT_TRUE(bounded.r.ctx.state == kept.r.ctx.state);
    EXPECT_TRUE(bounded.r.ctx.metrics == kept.r.ctx.metrics);
    EXPECT_EQ(bounded.r.ctx.job.CharsPerLine, kept.r.ctx.job.CharsPerLine);
    const RecordingCanvas& a = *kept.device.pages.back();
    const RecordingCanvas& b = *bounded.device.pages.back();
    EXPECT_EQ(b.pen, a.pen);
    EXPECT_EQ(b.brush, a.brush);
    EXPECT_EQ(b.font, a.font);
    EXPECT_EQ(b.originX, a.originX);
    EXPECT_EQ(b.originY, a.originY);
}

// Prints the lines once with every line kept and once within `bound`, each job set up by
// `setUp`; expects both to come out the same and gives back the bounded one.
std::unique_ptr<Job> PrintBothWays(Edition edition, const PageBound& bound,
                                   const std::vector<std::string>& lines,
                                   const std::function<void(Job&)>& setUp = {}) {
    Job kept(edition, kUnbounded);
    auto bounded = std::make_unique<Job>(edition, bound);
    for (Job* job : {&kept, bounded.get()}) {
        if (setUp) setUp(*job);
        job->Print(lines);
    }
    ExpectSameOutput(kept, *bounded);
    return bounded;
}

struct Bound {
    const char* name;
    PageBound bound;
};

// Below a view of 12 lines, every line drawn ahead at once, or in batches; below the view the
// grid gives, drawn at the page end.
const Bound kBounds[] = {
    {"EveryLineAhead", {.viewLines = 12, .keptBelowView = 0}},
    {"BatchesAhead", {.viewLines = 12, .keptBelowView = 3000}},
    {"GridViewAtThePageEnd", {}},
};

class LongPage : public ::testing::TestWithParam<std::tuple<Edition, Bound>> {
  protected:
    Edition edition() const { return std::get<0>(GetParam()); }
    PageBound bound() const { return std::get<1>(GetParam()).bound; }
};

// A box of ESC "f" whose fields are not all digits ends the job, where the bounded job does it
// some lines earlier than the page end; such a box becomes a sequence that draws nothing.
void DropFailingBoxes(std::string& line) {
    for (std::size_t at = 0; (at = line.find(E + "f", at)) != std::string::npos; ++at) {
        const std::string fields = line.substr(at + 2, 12);
        if (fields.size() < 12 || fields.find_first_not_of("0123456789") != std::string::npos)
            line[at + 1] = 'Z';
    }
}

// The visible width of a line cut on its own.
int VisibleWidth(const std::string& line, Edition edition) {
    PageBuffer page;
    SegmentLine(page, line, edition);
    return page.widestLine;
}

// Pages of random lines of every kind, the widest line first on each page (a wider one later
// would move the closing block after the lines ahead had been drawn with it where it was).
TEST_P(LongPage, RandomLinesComeOutAsWithEveryLineKept) {
    test::LineGenerator gen;
    std::vector<std::string> lines;
    for (int page = 0; page < 4; ++page) {
        std::vector<std::string> pageLines;
        for (int i = 0; i < 320; ++i) {
            std::string line = gen.Line();
            for (std::size_t at; (at = line.find(kPageEnd)) != std::string::npos;)
                line[at + 1] = 'Q';
            DropFailingBoxes(line);
            pageLines.push_back(std::move(line));
        }
        const auto widest =
            std::max_element(pageLines.begin(), pageLines.end(), [&](auto& a, auto& b) {
                return VisibleWidth(a, edition()) < VisibleWidth(b, edition());
            });
        std::rotate(pageLines.begin(), widest, widest + 1);
        lines.insert(lines.end(), pageLines.begin(), pageLines.end());
        lines.push_back(kPageEnd);
    }
    lines.push_back("text after the last page end");

    PrintBothWays(edition(), bound(), lines);
}

// What lines below the view change: a box drawn up into the view, an origin shift, a graphic
// element, modes, fonts and the grid carried to the next page (with its header), the shading
// set in the closing block in view, a font that measures nothing (warned of once).
TEST_P(LongPage, WhatLinesBelowTheViewChangeReachesThePageAndTheNext) {
    TestDir dir;
    ASSERT_TRUE(WriteFileBytes(
        dir.path() + "H.HL2",
        test::SizeRecord(0, 1.0) + test::ObjectRecord(test::Obj{kRectangleObject, 0, 0, 50, 5})));
    ASSERT_TRUE(WriteFileBytes(dir.path() + "Razitko.GP2",
                               test::SizeRecord(3.0, 2.0) +
                                   test::ObjectRecord(test::Obj{kRectangleObject, 0, 0, 30, 20})));
    const std::string noName(45, ' ');
    std::vector<std::string> lines = {"Faktura " + E + "V1Celkem" + E + "V0 " + E + "I0101 234,00",
                                      "Datum" + std::string(65, '.')};
    for (int i = 2; i < 400; ++i) {
        std::string line = "Polozka " + std::to_string(i);
        if (i == 20) line = E + "R000" + "-99" + line;  // later lines move up into view
        if (i == 40) line += E + "GC" + "Razitko" + std::string(23, ' ');
        if (i == 200) line = E + "C1" + line;
        if (i == 250) line += E + "f" + "002003030006" + "1" + "Poznamka" + std::string(22, ' ');
        if (i == 260) line = E + "F\x0A" + "Zero" + noName.substr(4) + line + E + "F\x0A" + noName;
        if (i == 300) line = E + "W100" + line;
        if (i == 350) line = E + "F\x0C" + "Courier" + std::string(38, ' ') + line;
        if (i == 399) line = E + "R000000" + line;
        lines.push_back(line);
    }
    lines.push_back(kPageEnd);
    lines.push_back("Dalsi strana");
    lines.push_back(kPageEnd);

    const auto bounded = PrintBothWays(edition(), bound(), lines, [&](Job& job) {
        job.r.Directories(dir.path(), dir.path());
        job.r.ctx.job.PrintHeader = true;
        job.r.ctx.job.HeaderName = "H";
    });

    EXPECT_EQ(bounded->r.notifier.shown.size(), edition() == Edition::Full ? 1u : 0u);
    const std::string firstPage = bounded->device.pages.at(0)->AllText();
    EXPECT_EQ(firstPage.find("Poznamka") == std::string::npos, edition() == Edition::Classic);
    RecordingCanvas& second = *bounded->device.pages.at(1);
    EXPECT_TRUE(bounded->r.ctx.state.CondensedOn);
    EXPECT_EQ(bounded->r.ctx.metrics.CellWidth, 24);
    ASSERT_FALSE(second.Glyphs().empty());
    EXPECT_EQ(second.Glyphs().front().font.name, "Courier");
}

// The closing block in view ends one column before the widest line of the page, here one below
// the view, read after the lines before it were drawn ahead. A font in view that measures
// nothing is warned of once.
TEST_P(LongPage, TheClosingBlockEndsBeforeTheWidestLineEvenBelowTheView) {
    std::vector<std::string> lines = {"Faktura " + E + "V1Celkem" + E + "V0 1 234,00",
                                      E + "F\x0A" + "Zero" + std::string(41, ' ') + "x"};
    for (int i = 2; i < 400; ++i)
        lines.push_back("Polozka " + std::to_string(i) + (i == 300 ? std::string(59, 'x') : ""));
    lines.push_back(kPageEnd);
    const auto bounded = PrintBothWays(edition(), bound(), lines);
    EXPECT_EQ(bounded->r.notifier.shown.size(), edition() == Edition::Full ? 1u : 0u);

    const RecordingCanvas& page = *bounded->device.pages.at(0);
    const auto amount = std::find_if(page.calls.begin(), page.calls.end(),
                                     [](const auto& c) { return c.text == "234,00"; });
    ASSERT_NE(amount, page.calls.end());
    EXPECT_NEAR(amount->args.at(1), (70 - 6 - 1) * 30, 30);
}

// A page whose first closed block lies far below the view aligns it there too: the shading it
// starts moves with it.
TEST_P(LongPage, AClosingBlockBelowTheViewIsAlignedThere) {
    std::vector<std::string> lines(399, "Polozka" + std::string(13, '.'));  // 20 columns
    lines.push_back(E + "V1Celkem" + E + "V0 " + E + "I010" + "9,00");      // both at column 7
    lines.push_back(kPageEnd);
    const auto bounded = PrintBothWays(edition(), bound(), lines);
    const int amount = 20 - 4 - 1, shift = amount - 7 + 2;
    EXPECT_EQ(bounded->r.ctx.state.ShadeLastColumn, 7 + shift + 10);
}

// A box whose field is not a number ends the job when its line is drawn ahead as it does at
// the page end.
TEST_P(LongPage, AFieldThatEndsTheJobEndsItBelowTheViewToo) {
    std::vector<std::string> lines;
    for (int i = 0; i < 400; ++i)
        lines.push_back(i == 300 ? E + "f" + "0010a2040010" + "1" + std::string(30, ' ') : "x");
    lines.push_back(kPageEnd);
    Job kept(edition(), kUnbounded);
    kept.Print(lines);
    Job bounded(edition(), bound());
    bounded.Print(lines);
    EXPECT_EQ(bounded.error, kept.error);
    EXPECT_EQ(bounded.error.empty(), edition() == Edition::Classic);
}

std::string BoundName(const ::testing::TestParamInfo<std::tuple<Edition, Bound>>& param) {
    return std::string(std::get<0>(param.param) == Edition::Full ? "Full" : "Classic") +
           std::get<1>(param.param).name;
}

INSTANTIATE_TEST_SUITE_P(Bounds, LongPage,
                         ::testing::Combine(::testing::Values(Edition::Full, Edition::Classic),
                                            ::testing::ValuesIn(kBounds)),
                         BoundName);

}  // namespace
}  // namespace tisk
