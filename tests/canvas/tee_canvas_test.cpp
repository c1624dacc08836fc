// One drawing on two canvases: both get every call with the tee's style; a group kept by one is
// placed there and drawn on the other.
#include "canvas/tee_canvas.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "canvas/recording_canvas.h"

namespace tisk {
namespace {

// A recording that keeps each group: the second time a key comes, it is placed.
class KeepingCanvas : public RecordingCanvas {
  public:
    bool BeginGroup(std::string_view key) override {
        if (kept.count(std::string(key))) {
            ++placed;
            return true;
        }
        kept.insert(std::string(key));
        return false;
    }
    void EndGroup() override { ++ended; }
    std::set<std::string> kept;
    int placed = 0, ended = 0;
};

TEST(TeeCanvas, BothCanvasesGetEveryCallInTheTeesStyle) {
    RecordingCanvas a, b;
    a.glyphWidth = [](unsigned char, const Font&) { return 7; };
    TeeCanvas tee(a, b);
    tee.pen.width = 3;
    tee.Line(1, 2, 3, 4);
    tee.font.height = -40;
    tee.TextOut(10, 20, "ab");
    Path path;
    path.MoveTo({0, 0});
    path.LineTo({5, 5});
    tee.PushClip(path, FillRule::Winding);
    tee.DrawPath(path, FillRule::Alternate);
    tee.PopClip();
    tee.SetWindowOrigin(-5, 9);
    EXPECT_EQ(tee.TextWidth("abc"), 21);  // measured on the first
    ASSERT_EQ(a.calls.size(), 6u);
    ASSERT_EQ(b.calls.size(), a.calls.size());
    for (std::size_t i = 0; i < a.calls.size(); ++i) {
        EXPECT_EQ(a.calls[i].op, b.calls[i].op) << i;
        EXPECT_EQ(a.calls[i].args, b.calls[i].args) << i;
        EXPECT_EQ(a.calls[i].pen, b.calls[i].pen) << i;
        EXPECT_EQ(a.calls[i].font, b.calls[i].font) << i;
    }
    EXPECT_EQ(a.calls[0].pen.width, 3);
    EXPECT_EQ(b.calls[1].font.height, -40);
    EXPECT_EQ(b.originX, -5);
}

TEST(TeeCanvas, AGroupKeptByOneIsPlacedThereAndDrawnOnTheOther) {
    KeepingCanvas keeps;
    RecordingCanvas draws;
    TeeCanvas tee(keeps, draws);
    for (int page = 0; page < 2; ++page) {
        ASSERT_FALSE(tee.BeginGroup("header"));
        tee.Rectangle(0, 0, 10, 10);
        tee.EndGroup();
    }
    EXPECT_EQ(keeps.placed, 1);
    EXPECT_EQ(keeps.ended, 1);  // only the group it drew
    EXPECT_EQ(keeps.calls.size(), 1u);
    EXPECT_EQ(draws.calls.size(), 2u);

    KeepingCanvas other;
    KeepingCanvas same;
    TeeCanvas both(other, same);
    EXPECT_FALSE(both.BeginGroup("logo"));
    both.EndGroup();
    // Both placed it: nothing to draw.
    EXPECT_TRUE(both.BeginGroup("logo"));
}

}  // namespace
}  // namespace tisk
