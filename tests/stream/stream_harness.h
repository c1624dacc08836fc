#pragma once

#include <cstddef>
#include <string>

#include "canvas/notifier.h"
#include "canvas/picture_loader.h"
#include "canvas/recording_canvas.h"
#include "render/render_context.h"
#include "stream/page_buffer.h"

namespace tisk {

// A job fed line by line as the driver feeds it, drawn on a recording canvas with a sane grid.
class StreamHarness {
  public:
    explicit StreamHarness(Edition edition);

    // Cuts one line into the page; returns where its segments start.
    std::size_t Cut(const std::string& line);
    // The page end: closing block, every segment but the last drawn with its successor, reset.
    // A strict-number failure ends the page as it ends the job in the driver; it is counted.
    void EndPage();
    // Cut, then EndPage when the line holds ESC "P1".
    void FeedLine(const std::string& line);
    // Whether the segments from `from` on keep the tokenizer's promises: not empty, within the
    // capacity, on the current line index, at a column inside the line.
    bool SegmentsSound(std::size_t from, std::size_t lineLength) const;

    RecordingCanvas canvas;
    PrintFonts fonts;
    RenderContext ctx;
    PageBuffer page;
    int formatErrors = 0;

  private:
    class QuietNotifier : public Notifier {
      public:
        void Show(Kind, const std::string&) override {}
        Answer Ask(const std::string&, bool) override { return Answer::Yes; }
    };
    class NoPictures : public PictureLoader {
      public:
        PicturePtr Load(const std::string&) override { return nullptr; }
    };
    QuietNotifier notifier_;
    NoPictures pictures_;
};

}  // namespace tisk
