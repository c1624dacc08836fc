#include "job/job_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tisk {
namespace {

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

}  // namespace
}  // namespace tisk
