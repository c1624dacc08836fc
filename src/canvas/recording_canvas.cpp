/*
 * Turns each drawing call into a Call appended to `calls`, so that a drawing can be examined
 * afterwards as data. Record takes the snapshot of pen, brush and font; methods with a path,
 * picture or link then complete the entry it has just appended. Measuring adds nothing to the list
 * and works from the current font. Of, Glyphs and AllText read the list back, and Glyphs measures
 * again with the recorded fonts.
 */
#include "canvas/recording_canvas.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace tisk {

void RecordingCanvas::Record(Op op, std::vector<int> args, std::string text) {
    calls.push_back(Call{op, std::move(args), std::move(text), pen, brush, font, nullptr, {}});
}

void RecordingCanvas::Line(int x1, int y1, int x2, int y2) {
    Record(Op::Line, {x1, y1, x2, y2});
}

void RecordingCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    Record(Op::Rectangle, {x1, y1, x2, y2});
}

void RecordingCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
    Record(Op::RoundRect, {x1, y1, x2, y2, w, h});
}

void RecordingCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    Record(Op::Ellipse, {x1, y1, x2, y2});
}

void RecordingCanvas::Arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye) {
    Record(Op::Arc, {x1, y1, x2, y2, xs, ys, xe, ye});
}

void RecordingCanvas::TextOut(int x, int y, std::string_view text) {
    Record(Op::Text, {x, y}, std::string(text));
}

void RecordingCanvas::TextOutGlyphs(int y, std::string_view text, const std::vector<int>& xs) {
    // y goes in front, so the x of glyph i is found at args[i + 1], which Glyphs relies on.
    std::vector<int> args{y};
    args.insert(args.end(), xs.begin(), xs.end());
    Record(Op::Glyphs, std::move(args), std::string(text));
}

int RecordingCanvas::GlyphWidth(unsigned char c) {
    // A width function set by the test wins; otherwise the half is rounded down, so a height of
    // -15 gives 7.
    if (glyphWidth) return glyphWidth(c, font);
    return std::abs(font.height) / 2;
}

int RecordingCanvas::TextWidth(std::string_view text) {
    long long w = 0;
    for (unsigned char c : text) w += GlyphWidth(c);
    // Widths of huge fonts end at the largest int rather than wrap round.
    return static_cast<int>(std::min<long long>(w, std::numeric_limits<int>::max()));
}

int RecordingCanvas::TextHeight(std::string_view) {
    return std::abs(font.height);
}

int RecordingCanvas::TextAscent() {
    // Multiplying before dividing keeps the precision: a height of -12 gives 48 / 5 = 9, while 12
    // / 5 * 4 would give 8.
    return std::abs(font.height) * 4 / 5;
}

void RecordingCanvas::DrawPath(const Path& path, FillRule rule) {
    const Rect b = path.Bounds();
    Record(Op::Path, {b.left, b.top, b.right, b.bottom});
    // Record has just appended this call, so back() is its entry; nothing may be recorded in
    // between.
    calls.back().path = path;
    calls.back().rule = rule;
}

void RecordingCanvas::PushClip(const Path& path, FillRule rule) {
    const Rect b = path.Bounds();
    Record(Op::Clip, {b.left, b.top, b.right, b.bottom});
    calls.back().path = path;
    calls.back().rule = rule;
}

void RecordingCanvas::PopClip() {
    Record(Op::Unclip, {});
}

void RecordingCanvas::DrawPicture(const Rect& r, const PicturePtr& picture) {
    Record(Op::Picture, {r.left, r.top, r.right, r.bottom});
    calls.back().picture = picture;
}

void RecordingCanvas::SetWindowOrigin(int x, int y) {
    // The origin is kept and recorded, but later calls are recorded with their coordinates as
    // given, not shifted by it.
    originX = x;
    originY = y;
    Record(Op::Origin, {x, y});
}

void RecordingCanvas::AddLink(double left, double top, double right, double bottom,
                              std::string_view url) {
    // The rectangle is made of doubles and goes into `link`; args, which holds ints, stays empty.
    Record(Op::Link, {}, std::string(url));
    calls.back().link = {left, top, right, bottom};
}

std::vector<RecordingCanvas::Call> RecordingCanvas::Of(Op op) const {
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.op == op) out.push_back(c);
    return out;
}

std::vector<RecordingCanvas::Glyph> RecordingCanvas::Glyphs() {
    std::vector<Glyph> out;
    for (const Call& c : calls) {
        if (c.op == Op::Text) {
            int x = c.args[0];
            // GlyphWidth measures with the member `font`, so the recorded font stands in for it
            // during this call and the current one is put back after. With a recorded height of 20
            // and the default widths, "ab" at x 10 gives glyphs at 10 and 20.
            const Font saved = font;
            font = c.font;
            for (unsigned char ch : c.text) {
                out.push_back({x, c.args[1], ch, c.font, c.brush});
                x += GlyphWidth(ch);
            }
            font = saved;
        } else if (c.op == Op::Glyphs) {
            // Stops at the shorter of the text and its positions: three characters with two xs
            // give two glyphs.
            for (std::size_t i = 0; i < c.text.size() && i + 1 < c.args.size(); ++i)
                out.push_back({c.args[i + 1], c.args[0], static_cast<unsigned char>(c.text[i]),
                               c.font, c.brush});
        }
    }
    return out;
}

std::string RecordingCanvas::AllText() const {
    std::string out;
    for (const Call& c : calls)
        if (c.op == Op::Text || c.op == Op::Glyphs) out += c.text;
    return out;
}

}  // namespace tisk
