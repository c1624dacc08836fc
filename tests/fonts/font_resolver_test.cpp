/*
 * Checks which font file a requested face name ends up with, using real fontconfig and the fonts
 * installed on the machine. The expected answers come from two sides: a fixed table of families
 * and files, and fc-match run with the same configuration file and user directory as the resolver
 * in the test. The fixture points XDG_CONFIG_HOME at a temporary directory before a resolver is
 * made, and an alias has to be written there before that too. Face names go to the resolver in
 * code page 1250 but to fc-match in UTF-8, so a name with accents is spelled twice.
 */
#include "fonts/font_resolver.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "core/files.h"
#include "core/install_paths.h"
#include "run_tool.h"
#include "test_dir.h"

namespace tisk {
namespace {

const std::string kConfig = TISK_BINARY_DIR "/fontconfig/tisk-fonts.conf";

// A user configuration directory of its own for every resolver a test makes, so the machine's
// user aliases play no part unless the test writes one.
class FontResolverTest : public ::testing::Test {
  protected:
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }
    // Replaces the whole fonts.conf, so a second call in one test would drop the first alias.
    void WriteUserAlias(const std::string& face, const std::string& family) {
        std::filesystem::create_directories(home_.path() + "fontconfig");
        ASSERT_TRUE(WriteFileBytes(home_.path() + "fontconfig/fonts.conf",
                                   "<?xml version=\"1.0\"?>\n<fontconfig><alias><family>" + face +
                                       "</family><prefer><family>" + family +
                                       "</family></prefer></alias></fontconfig>\n"));
    }
    // What fc-match says with the program's configuration.
    std::string FcMatch(const std::string& pattern) {
        // The variables are set for this one command, so fc-match sees the same configuration as
        // the resolver. The format prints the bare path with no newline, which lets callers
        // compare the text directly with FaceFile::file. The pattern is limited to TrueType fonts.
        return RunTool("XDG_CONFIG_HOME=" + ShellQuoted(home_.path()) +
                       " FONTCONFIG_FILE=" + ShellQuoted(kConfig) + " fc-match -f '%{file}' " +
                       ShellQuoted(pattern + ":fontformat=TrueType"))
            .text;
    }
    // GoogleTest builds a new fixture object for each test, so an alias written by one test is not
    // seen by the next.
    TestDir home_;
};

struct Row {
    const char* face;  // code page 1250
    // The style asked for, not that of the file found: SwitzerlandInserat is asked for as regular
    // and gets a bold file.
    bool bold, italic;
    const char* family;
    const char* file;  // name of the file chosen
    // True where the file found lacks the cut asked for and the style has to be made from it.
    bool syntheticBold, syntheticItalic;
};

constexpr Row kRows[] = {
    {"Arial", false, false, "Liberation Sans", "LiberationSans-Regular.ttf", false, false},
    {"arial", true, true, "Liberation Sans", "LiberationSans-BoldItalic.ttf", false, false},
    {"Helvetica", false, false, "Liberation Sans", "LiberationSans-Regular.ttf", false, false},
    {"Times New Roman", false, true, "Liberation Serif", "LiberationSerif-Italic.ttf", false,
     false},
    {"Courier New", false, false, "Liberation Mono", "LiberationMono-Regular.ttf", false, false},
    {"Verdana", false, false, "DejaVu Sans", "DejaVuSans.ttf", false, false},
    {"Tahoma", false, false, "Roboto Condensed", "RobotoCondensed-Regular.ttf", false, false},
    {"Tahoma", true, false, "Roboto Condensed", "RobotoCondensed-Bold.ttf", false, false},
    {"MS Sans Serif", false, false, "DejaVu Sans", "DejaVuSans.ttf", false, false},
    {"Molit Font - Alfa", false, false, "DejaVu Sans", "DejaVuSans.ttf", false, false},
    {"Molit Font - Sigma", false, false, "DejaVu Sans Condensed", "DejaVuSansCondensed.ttf", false,
     false},
    {"Molit Font - Omega", false, false, "Carlito", "Carlito-Regular.ttf", false, false},
    // The heavy display face is the bold cut of its stand-in.
    {"SwitzerlandInserat", false, false, "Roboto", "Roboto-Bold.ttf", false, false},
    {"News Gothic CnCE", false, false, "DejaVu Sans", "DejaVuSans.ttf", false, false},
    {"  Arial Narrow ", false, false, "Liberation Sans Narrow", "LiberationSansNarrow-Regular.ttf",
     false, false},
    // Installed faces are taken as they are; a face with one cut only has the others made.
    {"DejaVu Serif", false, false, "DejaVu Serif", "DejaVuSerif.ttf", false, false},
    {"DejaVu Math TeX Gyre", true, true, "DejaVu Math TeX Gyre", "DejaVuMathTeXGyre.ttf", true,
     true},
};

TEST_F(FontResolverTest, FacesResolveAsFcMatchExplainsThem) {
    std::vector<std::string> warnings;
    FontResolver resolver(kConfig, [&](const std::string& w) { warnings.push_back(w); });
    // One resolver serves all the rows, so an answer it keeps for one face must not leak into
    // another, such as regular Tahoma into the bold one.
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.face);
        const FaceFile f = resolver.Resolve(row.face, row.bold, row.italic);
        EXPECT_EQ(f.family, row.family);
        EXPECT_EQ(std::filesystem::path(f.file).filename(), row.file);
        EXPECT_EQ(f.syntheticBold, row.syntheticBold);
        EXPECT_EQ(f.syntheticItalic, row.syntheticItalic);
        // Builds by hand the pattern the resolver should be equal to: the outer spaces go, so "
        // Arial Narrow " becomes "Arial Narrow", and hyphens are escaped. Each inserted backslash
        // moves its hyphen one place on, so the search resumes two further: in "Molit Font - Alfa"
        // the hyphen at 11 moves to 12 and the search goes on from 13.
        std::string pattern = std::string(row.face);
        pattern = pattern.substr(pattern.find_first_not_of(' '));
        pattern = pattern.substr(0, pattern.find_last_not_of(' ') + 1);
        // A '-' in fc-match's pattern would start the size.
        for (std::size_t at = pattern.find('-'); at != std::string::npos;
             at = pattern.find('-', at + 2))
            pattern.insert(at, "\\");
        if (row.bold) pattern += ":bold";
        if (row.italic) pattern += ":italic";
        // Leaves out the row whose bold is made: there the resolver stays with the regular file of
        // the face, and the table alone says what is right. The other rows must agree with
        // fc-match to the full path.
        if (std::string(row.face) == "SwitzerlandInserat" || !row.syntheticBold) {
            EXPECT_EQ(FcMatch(pattern), f.file);
        }
    }
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(FontResolverTest, UserAliasForTheSameFaceWins) {
    // Has to come before the resolver is made, so that the configuration it works with already
    // holds the alias.
    WriteUserAlias("Tahoma", "DejaVu Serif");
    FontResolver resolver(kConfig);
    EXPECT_EQ(resolver.Resolve("Tahoma", false, false).family, "DejaVu Serif");
    EXPECT_EQ(std::filesystem::path(FcMatch("Tahoma")).filename(), "DejaVuSerif.ttf");
    // The other faces keep the program's substitutes.
    EXPECT_EQ(resolver.Resolve("Arial", false, false).family, "Liberation Sans");
}

TEST_F(FontResolverTest, UnknownFaceIsFontconfigsChoiceWithOneWarning) {
    std::vector<std::string> warnings;
    FontResolver resolver(kConfig, [&](const std::string& w) { warnings.push_back(w); });
    // The same name is given in UTF-8 to fc-match below; the two spellings have to be kept in
    // step.
    const std::string unknown = "Nezn\xE1m\xE9 p\xEDsmo";  // Neznámé písmo
    const FaceFile f = resolver.Resolve(unknown, false, false);
    EXPECT_FALSE(f.file.empty());
    EXPECT_EQ(f.file, FcMatch("Nezn\xC3\xA1m\xC3\xA9 p\xC3\xADsmo"));
    resolver.Resolve(unknown, true, false);
    resolver.Resolve(unknown, false, false);
    resolver.Resolve("Jin\xE9 p\xEDsmo", false, false);
    // Four requests give two warnings: the first name is asked for three times, once in bold, and
    // counts once, and the second name adds its own. The warning therefore goes by the face and
    // not by the style.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].rfind("tisk: warning: ", 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find("Nezn\xC3\xA1m\xC3\xA9 p\xC3\xADsmo"), std::string::npos);
    EXPECT_NE(warnings[0].find(f.family), std::string::npos) << warnings[0];
    // The message has no line break of its own; whoever receives it has to end the line.
    EXPECT_EQ(warnings[0].find('\n'), std::string::npos);
    // No name and generic names are no faces to warn of.
    resolver.Resolve("", false, false);
    // The total staying at 2 shows that neither the empty name nor the generic one added a
    // warning.
    resolver.Resolve("sans-serif", false, false);
    EXPECT_EQ(warnings.size(), 2u);
}

TEST_F(FontResolverTest, AddsReadableFontFilesOnly) {
    FontResolver resolver(kConfig);
    EXPECT_FALSE(resolver.AddFontFile(home_.path() + "missing.ttf"));
    const std::string copy = home_.path() + "M-SIGMA.TTF";
    // The copy holds the same family as the installed font, so the lookup below shows that the
    // name still resolves with both present. The name in capitals shows that the extension's case
    // does not matter.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", copy);
    EXPECT_TRUE(resolver.AddFontFile(copy));
    EXPECT_EQ(resolver.Resolve("DejaVu Serif", false, false).family, "DejaVu Serif");
}

TEST(ProgramFontConfig, FoundBesideTheExecutablesOfTheBuildTree) {
    // Each test binary has the configuration beside it, as the programs have.
    EXPECT_EQ(ProgramFontConfigFile(), ExecutableDirectory() + "fontconfig/tisk-fonts.conf");
    // Compares the contents, since the file beside the test binary and the one in the build
    // directory may be separate copies.
    EXPECT_EQ(ReadFileBytes(ProgramFontConfigFile()), ReadFileBytes(kConfig));
}

}  // namespace
}  // namespace tisk
