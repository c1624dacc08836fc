/*
 * Runs one table of numbers through both entry points of the number writer, PdfNumber, which
 * returns the text, and AppendNumber, which adds it to a string, and expects the same digits from
 * the two.
 */
#include "pdf/pdf_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tisk {
namespace {

struct NumberCase {
    const char* name;
    double value;
    // The most digits kept after the point, not a fixed count: 2.5 with 4 stays 2.5, while 99.999
    // with 2 carries into the whole part and gives 100.
    int decimals;
    const char* written;
};

// Every path of the number writer: whole values, halves, rounded fractions, carries into the
// whole part, values too large to count exactly, and what is no number at all.
TEST(PdfNumber, WritesTheShortestExactForm) {
    const NumberCase cases[] = {
        {"zero", 0, 3, "0"},
        {"negative zero", -0.0, 3, "0"},
        {"whole", 595, 3, "595"},
        {"negative whole", -1234, 2, "-1234"},
        {"whole beyond 32 bits", 9876543210, 0, "9876543210"},
        {"whole at no decimals", 42, 0, "42"},
        {"half", 0.5, 3, ".5"},
        {"negative half", -0.5, 2, "-.5"},
        {"whole and a half", 1916.5, 2, "1916.5"},
        {"negative whole and a half", -4125.5, 2, "-4125.5"},
        {"half at no decimals", 2.5, 0, "3"},
        {"fraction rounded", 1234.5678, 2, "1234.57"},
        {"half rounded away from zero", 1.25, 1, "1.3"},
        {"trailing zeros left out", 2.5, 4, "2.5"},
        {"rounds to whole", 99.999, 2, "100"},
        {"rounds to zero", 0.001, 2, "0"},
        {"negative rounds to zero", -0.004, 2, "0"},
        {"too large with fraction", 2e15 + 0.5, 1, "2000000000000000.5"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 3, "0"},
        {"infinite", std::numeric_limits<double>::infinity(), 3, "0"},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(PdfNumber(c.value, c.decimals), c.written) << c.name;
        // Starts with some text so that AppendNumber is seen to add after what the string already
        // holds, with no blank of its own.
        std::string appended = "x ";
        AppendNumber(appended, c.value, c.decimals);
        EXPECT_EQ(appended, std::string("x ") + c.written) << c.name;
    }
}

}  // namespace
}  // namespace tisk
