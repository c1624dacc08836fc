/*
 * Builds a render context whose canvas, fonts, notifier and picture loader belong to the same
 * object, so the pointers in ctx hold as long as the RenderSetup lives. The chained setters write
 * into ctx or the members it points at, and a later call overwrites an earlier one. The notifier
 * logs messages and hands out queued answers.
 */
#include "render_setup.h"

namespace tisk::test {

void KeptMessages::Show(Kind kind, const std::string& text) {
    events.push_back("show");
    shown.emplace_back(kind, text);
}

Notifier::Answer KeptMessages::Ask(const std::string& text, bool) {
    // A question is logged as "show" like a plain message; its kind in shown and its entry in
    // asked tell it apart.
    events.push_back("show");
    shown.emplace_back(Kind::Question, text);
    asked.push_back(text);
    if (answers.empty()) return Answer::Yes;
    const Answer answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

void KeptMessages::BringToFront() {
    events.push_back("front");
}

void KeptMessages::Warn(const std::string& text) {
    warnings.push_back(text);
}

PrintFonts SlotFonts(int height, int largeHeight) {
    PrintFonts fonts;
    const char* modes = "NCMS";
    for (int m = 0; m < 4; ++m)
        for (int v = 0; v < 3; ++v) {
            // The casts need PrintMode in the order of modes and FontVariant as normal, bold,
            // large: m = 1, v = 2 gives "C2", largeHeight high and not bold.
            Font& f = fonts.Get(static_cast<PrintMode>(m), static_cast<FontVariant>(v));
            f.name = std::string(1, modes[m]) + std::to_string(v);
            f.height = v == 2 ? largeHeight : height;
            f.style = v == 1 ? kBold : 0;
            f.charset = 238;
        }
    return fonts;
}

RenderSetup::RenderSetup(Edition edition) {
    ctx.edition = edition;
    ctx.canvas = &canvas;
    ctx.fonts = &fonts;
    ctx.notifier = &notifier;
    ctx.pictures = &pictures;
    ctx.workDir = "/nonexistent-tisk-work/";
    ctx.programDir = "/nonexistent-tisk-program/";
    Fonts(-40, -60);
}

RenderSetup& RenderSetup::Grid(const PageMetrics& metrics) {
    ctx.metrics = metrics;
    // Replaces an earlier Output, so a differing output size must be set after the grid.
    ctx.outputWidth = metrics.PageWidth;
    ctx.outputHeight = metrics.PageHeight;
    return *this;
}

RenderSetup& RenderSetup::Output(int width, int height) {
    ctx.outputWidth = width;
    ctx.outputHeight = height;
    return *this;
}

RenderSetup& RenderSetup::Footer(int height) {
    ctx.FooterHeight = height;
    return *this;
}

RenderSetup& RenderSetup::Header(int height) {
    ctx.HeaderHeight = height;
    return *this;
}

RenderSetup& RenderSetup::PageMm(int width, int height) {
    ctx.PageWidthMm = static_cast<std::uint16_t>(width);
    ctx.PageHeightMm = static_cast<std::uint16_t>(height);
    return *this;
}

RenderSetup& RenderSetup::Fonts(int height, int largeHeight) {
    // ctx.fonts points at this member, so the context sees the new set without rewiring.
    fonts = SlotFonts(height, largeHeight);
    canvas.font = fonts.Get(PrintMode::NonCondensed, FontVariant::Normal);
    return *this;
}

RenderSetup& RenderSetup::Pdf(bool pdf) {
    ctx.pdf = pdf;
    return *this;
}

RenderSetup& RenderSetup::Directories(const std::string& work, const std::string& program) {
    ctx.workDir = work;
    ctx.programDir = program;
    return *this;
}

TiskData Segment(const std::string& text, int column, int line) {
    TiskData s;
    s.Text = text;
    s.Column = static_cast<std::int16_t>(column);
    s.Line = static_cast<std::int16_t>(line);
    return s;
}

}  // namespace tisk::test
