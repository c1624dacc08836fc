// libFuzzer target: the first byte picks the edition, the rest is a job text of lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "stream_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Empty input has no edition byte, and size - 1 below would wrap around.
    if (size == 0) return 0;
    tisk::StreamHarness h((data[0] & 1) != 0 ? tisk::Edition::Classic : tisk::Edition::Full);
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string line(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // The check must come before EndPage, which empties the page and makes `from` meaningless.
        const std::size_t from = h.Cut(line);
        if (!h.SegmentsSound(from, line.size())) std::abort();
        if (line.find("\x1bP1") != std::string::npos) h.EndPage();
        // Counted after a page end too, so the line following ESC P1 has index 1, as in FeedLine.
        ++h.page.pageLineIndex;
    }
    h.EndPage();
    return 0;
}
