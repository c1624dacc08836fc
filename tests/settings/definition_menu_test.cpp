/*
 * Checks how definition files become menu items: matching a name against a pattern, listing a
 * directory for one menu kind, and building the item texts. The listing tests work on real files
 * made with Touch. File names go in as UTF-8, while listed names and menu texts are expected in
 * code page 1250, so the byte escapes differ between input and expectation.
 */
#include "settings/definition_menu.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/files.h"
#include "test_dir.h"

namespace tisk {
namespace {

TEST(MatchesFilePattern, AsWindowsMatchesTheMenuPatterns) {
    struct Case {
        const char* row;
        const char* name;  // UTF-8
        const char* pattern;
        bool matches;
    };
    // The pattern has to cover the whole name: a star may stand for nothing or run across dots,
    // while a question mark takes exactly one character. That is why "Logo.GP" fits "*.GP*" but
    // "Sada.FONT" does not fit "*.FON".
    const Case cases[] = {
        {"current format", "Logo.GP2", "*.GP*", true},
        {"letter case ignored", "logo.gp2", "*.GP*", true},
        {"older format", "Logo.GPR", "*.GP*", true},
        {"nothing after the prefix", "Logo.GP", "*.GP*", true},
        {"no dot", "LogoGP2", "*.GP*", false},
        {"other kind", "Logo.HL2", "*.GP*", false},
        {"dot inside the name", "Firma s.r.o..HL2", "*.HL*", true},
        {"exact extension", "Sada.FON", "*.FON", true},
        {"longer extension", "Sada.FONT", "*.FON", false},
        {"extension in the middle", "Sada.FON.bak", "*.FON", false},
        {"Czech letters folded", "\xC5\xBDlut\xC3\xA1.ban", "*.BAN", true},
        {"question mark", "A.HL2", "?.HL?", true},
        {"question mark needs a character", ".HL2", "?.HL?", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesFilePattern(c.name, c.pattern), c.matches) << c.row;
}

class ListDefinitionFilesTest : public ::testing::Test {
  protected:
    void Touch(const std::string& name) const {
        // The path and name are joined without a separator, so the directory path must end in one.
        // A failed ASSERT here leaves Touch but does not stop the calling test.
        ASSERT_TRUE(WriteFileBytes(dir.path() + name, "x"));
    }
    // GoogleTest builds a new fixture object for each test, so every test gets its own TestDir.
    TestDir dir;
};

// A directory holding just another kind's file and a directory that does not exist both give an
// empty list, not an error.
TEST_F(ListDefinitionFilesTest, NoFilesNoItems) {
    Touch("Faktura.HL2");
    EXPECT_TRUE(ListDefinitionFiles(dir.path(), MenuKind::GraphicElement).empty());
    EXPECT_TRUE(ListDefinitionFiles(dir.path() + "missing/", MenuKind::Header).empty());
}

// Plain byte order would put "alfa" after "Zeta", since lower-case letters follow upper-case ones.
// Cutting four characters removes ".GP2" and ".GPR" alike.
TEST_F(ListDefinitionFilesTest, SortedByNameWithLetterCaseIgnoredAndFourCharactersCut) {
    for (const char* name : {"Zeta.GP2", "Logo.GP2", "\xC4\x8C\xC3\xA1ra.gp2", "alfa.GPR",
                             "Beta.GP2", "Logo2.GP2", "Faktura.HL2"})
        Touch(name);
    // A directory whose name fits the pattern must not be listed as a definition.
    std::filesystem::create_directory(dir.path() + "Slozka.GP2");
    // A name code page 1250 cannot hold could not be opened as a definition.
    Touch("\xE6\x97\xA5\xE6\x9C\xAC.GP2");
    // Windows orders by the upper-cased name: "LOGO.GP2" before "LOGO2.GP2", "Č" after "Z".
    EXPECT_EQ(ListDefinitionFiles(dir.path(), MenuKind::GraphicElement),
              (std::vector<std::string>{"alfa", "Beta", "Logo", "Logo2", "Zeta", "\xC8\xE1ra"}));
}

TEST_F(ListDefinitionFilesTest, TheTemporaryFileOfASaveIsNeverListed) {
    const struct {
        MenuKind kind;
        const char* file;
    } kinds[] = {{MenuKind::Header, "A.HL2"},
                 {MenuKind::Footer, "A.PA2"},
                 {MenuKind::GraphicElement, "A.GP2"},
                 {MenuKind::FontSet, "A.FON"},
                 {MenuKind::Banner, "A.BAN"}};
    // Files of earlier rounds stay in the directory, so each later round also shows that the other
    // kinds' files and temporaries are left out.
    for (const auto& k : kinds) {
        Touch(k.file);
        // Stands for a save that was interrupted. If the temporary name still fitted the kind's
        // pattern, a second item would appear beside "A".
        ASSERT_TRUE(WriteFileBytes(TemporaryPathBeside(dir.path() + k.file), "half"));
        EXPECT_EQ(ListDefinitionFiles(dir.path(), k.kind), std::vector<std::string>{"A"}) << k.file;
    }
}

TEST(MenuTexts, BothEditions) {
    struct Case {
        const char* row;
        std::string text;
        const char* expected;  // code page 1250
    };
    // Some literals are split after \x9E because a hex escape takes in every hex digit that
    // follows: joined to "en", the "e" would become part of the escape.
    const Case cases[] = {
        {"full header", CurrentNameItemText(MenuKind::Header, "Faktura", Edition::Full),
         "Aktu\xE1ln\xED hlavi\xE8ka :  Faktura"},
        {"full font set", CurrentNameItemText(MenuKind::FontSet, "Sada", Edition::Full),
         "Aktu\xE1ln\xED sada :  Sada"},
        {"classic footer", CurrentNameItemText(MenuKind::Footer, "Dodak", Edition::Classic),
         "Pati\xE8ka akt.tisk\xE1rny: Dodak"},
        {"classic font set", CurrentNameItemText(MenuKind::FontSet, "S", Edition::Classic),
         "Sada akt.tisk\xE1rny: S"},
        {"graphic element creation", CreationItemText(MenuKind::GraphicElement),
         "\xBBzalo\x9E"
         "en\xED nov\xE9ho graf.prvku\xAB"},
        {"font set creation", CreationItemText(MenuKind::FontSet),
         "\xBBzalo\x9E"
         "en\xED nov\xE9 sady p\xEDsem\xAB"},
        {"banner creation", CreationItemText(MenuKind::Banner),
         "\xBBzalo\x9E"
         "en\xED nov\xE9ho banneru\xAB"},
        {"full file item", FileItemText("Logo", Edition::Full), "\x95  Logo"},
        {"classic file item", FileItemText("Logo", Edition::Classic), "Logo"},
        {"full banner caption", NewNameCaption(MenuKind::Banner, Edition::Full),
         "Zadejte n\xE1zev nov\xE9ho reklamn\xEDho banneru"},
        {"classic graphic caption", NewNameCaption(MenuKind::GraphicElement, Edition::Classic),
         "N\xE1zev nov\xE9ho grafick\xE9ho prvku"},
    };
    // The text is a std::string, so this compares contents and not pointers; the row name tells
    // which case failed.
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.row;
    // These two kinds have no item for a current name, so the table has no CurrentNameItemText
    // case for them.
    EXPECT_FALSE(HasCurrentNameItem(MenuKind::GraphicElement));
    EXPECT_FALSE(HasCurrentNameItem(MenuKind::Banner));
}

}  // namespace
}  // namespace tisk
