/*
 * Reads in-memory streams with ReadJobLine until it returns false and compares the lines
 * collected. One table covers how lines end, the other what remains of a line beyond the length
 * limit.
 */
#include "job/job_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tisk {
namespace {

// A CR takes a directly following LF with it, but an LF does not take a CR. In the mixed row the
// lone CR after CR LF therefore gives an empty line between "a" and "b".
TEST(ReadJobLine, EveryLineEndOfTheHost) {
    struct Row {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } rows[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR", "a\rb\r", {"a", "b"}},
        {"mixed", "a\r\n\rb\nc", {"a", "", "b", "c"}},
        {"last line without an end", "a\r\nlast", {"a", "last"}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
        {"empty lines", "\r\n\r\n", {"", ""}},
        {"nothing", "", {}},
        {"bytes of every value stay",
         std::string("\x1b\x00\xff", 3) + "\n",
         {std::string("\x1b\x00\xff", 3)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::istringstream in(row.text);
        std::vector<std::string> lines;
        for (std::string line; ReadJobLine(in, line);) lines.push_back(line);
        EXPECT_EQ(lines, row.lines);
    }
}

// With a limit of 6, a page end that is dropped or split by the cut is appended whole, so the
// result may reach 9 bytes. A split one leaves its ESC behind, hence two in a row. Losing it would
// run two pages together.
TEST(ReadJobLine, ALongLineKeepsItsStartAndItsPageEnd) {
    struct Row {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } rows[] = {
        {"short enough", "abcdef\nx", {"abcdef", "x"}},
        {"cut", "abcdefgh\r\nx", {"abcdef", "x"}},
        {"page end in the part dropped", "abcdefg\x1BP1h\nx", {"abcdef\x1BP1", "x"}},
        {"page end across the cut", "abcde\x1BP1gh\nx", {"abcde\x1B\x1BP1", "x"}},
        {"page end kept", "ab\x1BP1efgh\nx", {"ab\x1BP1e", "x"}},
        {"a start of the page end only", "abcdefg\x1BP2\x1B\nx", {"abcdef", "x"}},
        {"cut last line", "abcdefghij", {"abcdef"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::istringstream in(row.text);
        std::vector<std::string> lines;
        for (std::string line; ReadJobLine(in, line, 6);) lines.push_back(line);
        EXPECT_EQ(lines, row.lines);
    }
}

}  // namespace
}  // namespace tisk
