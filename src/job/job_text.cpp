#include "job/job_text.h"

#include <string_view>

#include "stream/sequences.h"

namespace tisk {
namespace {

// The longest start of the page end that `kept` ends with.
std::size_t PartialPageEnd(std::string_view kept) {
    for (std::size_t n = kPageEnd.size() - 1; n > 0; --n)
        if (kept.ends_with(kPageEnd.substr(0, n))) return n;
    return 0;
}

}  // namespace

bool ReadJobLine(std::istream& in, std::string& line, std::size_t limit) {
    line.clear();
    bool any = false, cut = false, pageEndDropped = false;
    std::size_t matched = 0;  // bytes of the page end matched at the end of what was read
    auto finish = [&] {
        if (pageEndDropped) line += kPageEnd;
        return true;
    };
    std::streambuf* buffer = in.rdbuf();
    for (int c; (c = buffer->sbumpc()) != std::char_traits<char>::eof();) {
        any = true;
        if (c == '\n') return finish();
        if (c == '\r') {
            if (buffer->sgetc() == '\n') buffer->sbumpc();
            return finish();
        }
        if (line.size() < limit) {
            line += static_cast<char>(c);
            continue;
        }
        if (!cut) {
            cut = true;
            matched = PartialPageEnd(line);  // a sequence across the cut counts
        }
        if (pageEndDropped) continue;
        const char ch = static_cast<char>(c);
        if (ch == kPageEnd[matched])
            pageEndDropped = ++matched == kPageEnd.size();
        else
            matched = ch == kPageEnd[0] ? 1 : 0;
    }
    in.setstate(std::ios::eofbit);
    return any ? finish() : false;
}

}  // namespace tisk
