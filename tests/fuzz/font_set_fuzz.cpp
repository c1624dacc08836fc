// A font-set file (.FON) as the driver loads it, and its twelve fonts put to work: selected as
// print fonts, carried to another resolution, measured and drawn with.
#include <string>

#include "config/font_set.h"
#include "fuzz_support.h"
#include "render/text.h"
#include "render_setup.h"

// The whole input is the font file; no byte picks an option. Loading comes first, then the context
// is pointed at the loaded fonts, and only then are modes and variants selected, because selecting
// and measuring read them through the context. No result is compared here, so a run fails only by
// a crash or an abort.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tisk;
    fuzz::WriteScratchFile("F.FON", fuzz::Bytes(data, size));
    FontSetState state;
    LoadFontSet(state, fuzz::ScratchDir(), "F");

    test::RenderSetup r;
    r.Grid({.PageWidth = 4958,
            .PageHeight = 7017,
            .CellWidth = 52,
            .LineHeight = 100,
            .HalfCell = 26,
            .HalfLine = 49,
            .DoubleGap = 13,
            .FitMargin = 6,
            .TextNudge = 5,
            .RulePen = 5,
            .DotsPerMmX = 23.6,
            .DotsPerMmY = 23.6})
        .Header(200);
    // The context holds a pointer, not a copy. `state` is declared before `r`, so the fonts
    // outlive it.
    r.ctx.fonts = &state.fonts;
    r.canvas.font.pixelsPerInch = 600;
    int line = 0;
    for (PrintMode mode :
         {PrintMode::NonCondensed, PrintMode::Condensed, PrintMode::Mini, PrintMode::Special}) {
        SetPrintMode(r.ctx, mode, true);
        for (FontVariant variant : {FontVariant::Normal, FontVariant::Bold, FontVariant::Large}) {
            SelectPrintFont(r.ctx, variant, true);
            (void)BaseTextHeight(r.ctx);
            TiskData plain = test::Segment("Faktura 2024", 2, ++line);
            DrawTextSegment(r.ctx, plain, nullptr);
            TiskData aligned = test::Segment("Celkem", 40, ++line);
            aligned.InBlock = true;
            aligned.AlignKind = SegmentAlign::CellsRight;
            DrawTextSegment(r.ctx, aligned, nullptr);
            Font other;
            other.Assign(state.fonts.Get(mode, variant));
            (void)other.Size();
        }
        SetPrintMode(r.ctx, mode, false);
    }
    // Saving gets a copy and a second name, so the loaded buffer stays as it was.
    FontSet saved = state.buffer;
    (void)SaveFontSet(saved, fuzz::ScratchDir(), "G");
    return 0;
}
