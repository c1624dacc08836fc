/*
 * Checks the list of font families made from the fonts installed on the machine: its contents in
 * one test, its order in the other. Each test builds its own catalog, and the first needs DejaVu
 * Sans and Liberation Sans installed.
 */
#include "fonts/font_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/cp1250.h"
#include "core/files.h"

namespace tisk {
namespace {

// The result points into the given vector, so it must not outlive it; null means no such name.
const FontFamily* Find(const std::vector<FontFamily>& families, const std::string& name) {
    auto it = std::find_if(families.begin(), families.end(),
                           [&](const FontFamily& f) { return f.name == name; });
    return it == families.end() ? nullptr : &*it;
}

TEST(FontCatalog, ListsTheInstalledFacesOnceWithTheirCharacterSet) {
    const auto families = MakeSystemFontCatalog()->Families();
    const FontFamily* dejavu = Find(families, "DejaVu Sans");
    const FontFamily* liberation = Find(families, "Liberation Sans");
    ASSERT_NE(dejavu, nullptr);
    ASSERT_NE(liberation, nullptr);
    EXPECT_EQ(dejavu->charset, 238);
    EXPECT_EQ(liberation->charset, 238);
    // Find stops at the first match, so a duplicate shows only in a count.
    EXPECT_EQ(std::count_if(families.begin(), families.end(),
                            [](const FontFamily& f) { return f.name == "DejaVu Sans"; }),
              1);
}

TEST(FontCatalog, IsSortedWithLetterCaseIgnored) {
    const auto families = MakeSystemFontCatalog()->Families();
    ASSERT_FALSE(families.empty());
    // Names are converted from code page 1250 before folding. Names equal after folding may stand
    // in either order.
    EXPECT_TRUE(std::is_sorted(
        families.begin(), families.end(), [](const FontFamily& a, const FontFamily& b) {
            return FoldFileName(Cp1250ToUtf8(a.name)) < FoldFileName(Cp1250ToUtf8(b.name));
        }));
}

}  // namespace
}  // namespace tisk
