/*
 * Checks how the work and program directories are found, and how a user's own program directory is
 * laid over a directory of installed defaults. The first tests override environment variables
 * through scoped EnvVar objects and compare the resulting paths. The fixture then builds a small
 * tree of defaults under a temporary root but leaves the user's directory uncreated, so its tests
 * call PrepareProgramDirectory before they read, save or remove files there.
 */
#include "config/directories.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "config/font_set.h"
#include "config/prepare_files.h"
#include "core/files.h"
#include "core/install_paths.h"
#include "env_var.h"
#include "test_dir.h"

namespace tisk {
namespace {

namespace fs = std::filesystem;

TEST(Directories, WorkDirectoryComesFromTheEnvironmentOrHome) {
    {
        // The block ends this override before the same variable is set again below. The path is
        // given without a closing slash and comes back with one, so callers can append a file name
        // directly.
        EnvVar work("TISK_WORK_DIR", "/srv/jobs");
        EXPECT_EQ(WorkDirectory(), "/srv/jobs/");
    }
    EnvVar work("TISK_WORK_DIR", nullptr);
    EnvVar home("HOME", "/home/ucetni");
    EXPECT_EQ(WorkDirectory(), "/home/ucetni/MOLIT.PRN/");
}

TEST(Directories, ProgramDirectoryFromTheEnvironmentWinsAndHasNoDefaults) {
    EnvVar program("TISK_PROGRAM_DIR", "/opt/molit");
    const ProgramDirectory dir = LocateProgramDirectory();
    EXPECT_EQ(dir.path, "/opt/molit/");
    EXPECT_EQ(dir.defaults, "");
    EXPECT_FALSE(dir.userDataHome);
}

// The test runs from a build tree: a writable directory with no installed data beside it.
TEST(Directories, BuildTreeKeepsTheExecutablesDirectory) {
    EnvVar program("TISK_PROGRAM_DIR", nullptr);
    // A precondition rather than a result: with installed data beside the executable, the lookup
    // below could give another directory.
    ASSERT_EQ(InstalledDataDirectory(), "");
    const ProgramDirectory dir = LocateProgramDirectory();
    EXPECT_EQ(dir.path, ExecutableDirectory());
    EXPECT_FALSE(dir.userDataHome);
}

class UserProgramDirectory : public ::testing::Test {
  protected:
    // Two default files and one subdirectory: the files must show up in the user's directory, the
    // subdirectory must not.
    void SetUp() override {
        fs::create_directories(defaults);
        ASSERT_TRUE(WriteFileBytes(defaults + "Firma hlavi\xC4\x8Dka.HL2", "installed header"));
        ASSERT_TRUE(WriteFileBytes(defaults + "Sada p\xC3\xADsem - Firma.FON", "installed set"));
        fs::create_directories(defaults + "fontconfig");
    }
    // Opens the file through any link, so it gives the same answer for a linked default and for a
    // file of the user's own.
    std::string Read(const std::string& name) {
        return ReadFileBytes(dir.path + name).value_or("(missing)");
    }

    // The order matters: members are initialised as declared, and both paths below are built from
    // root.
    TestDir root;
    std::string defaults = root.path() + "share/tisk/";
    ProgramDirectory dir{root.path() + "data/tisk/", defaults, true};
};

TEST_F(UserProgramDirectory, FirstStartMakesAPrivateDirectoryThatReadsTheDefaults) {
    ASSERT_TRUE(PrepareProgramDirectory(dir));
    struct stat st {};
    ASSERT_EQ(::stat(dir.path.c_str(), &st), 0);
    // st_mode also holds the file type, so the mask leaves the permission bits alone: 0700 is full
    // access for the owner and none for others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(Read("Firma hlavi\xC4\x8Dka.HL2"), "installed header");
    EXPECT_EQ(Read("Sada p\xC3\xADsem - Firma.FON"), "installed set");
    EXPECT_FALSE(fs::exists(dir.path + "fontconfig")) << "only files are defaults";
}

TEST_F(UserProgramDirectory, OwnFilesWinInAnyLetterCase) {
    fs::create_directories(dir.path);
    // The two spellings differ outside ASCII as well: C4 8C is the capital of C4 8D in UTF-8, so
    // folding only A to Z would miss the match.
    ASSERT_TRUE(WriteFileBytes(dir.path + "FIRMA HLAVI\xC4\x8CKA.hl2", "own header"));
    ASSERT_TRUE(PrepareProgramDirectory(dir));
    EXPECT_EQ(Read("FIRMA HLAVI\xC4\x8CKA.hl2"), "own header");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path + "Firma hlavi\xC4\x8Dka.HL2")));
}

TEST_F(UserProgramDirectory, SavingASetReplacesTheDefaultForThisUserOnly) {
    ASSERT_TRUE(PrepareProgramDirectory(dir));
    FontSet set;
    // The set's name is passed in code page 1250 (ED), while the file on disk has the UTF-8 name
    // (C3 AD).
    ASSERT_TRUE(SaveFontSet(set, dir.path, "Sada p\xEDsem - Firma"));
    EXPECT_FALSE(fs::is_symlink(dir.path + "Sada p\xC3\xADsem - Firma.FON"));
    EXPECT_EQ(Read("Sada p\xC3\xADsem - Firma.FON").size(), FontSet::kSize);
    // Had the save written through a link, the shared default would have changed here.
    EXPECT_EQ(ReadFileBytes(defaults + "Sada p\xC3\xADsem - Firma.FON"), "installed set");
}

TEST_F(UserProgramDirectory, DefaultsThatAreGoneAreNoLongerListed) {
    ASSERT_TRUE(PrepareProgramDirectory(dir));
    fs::remove(defaults + "Firma hlavi\xC4\x8Dka.HL2");
    ASSERT_TRUE(PrepareProgramDirectory(dir));
    // symlink_status looks at the link itself. A plain exists() follows it and would report false
    // even for a dangling link left in the directory.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path + "Firma hlavi\xC4\x8Dka.HL2")));
    EXPECT_EQ(Read("Sada p\xC3\xADsem - Firma.FON"), "installed set");
}

TEST_F(UserProgramDirectory, StartUpWritesTheDefaultFontSetsIntoIt) {
    ASSERT_TRUE(PrepareProgramDirectory(dir));
    StartupParams params;
    params.workDir = root.path() + "MOLIT.PRN/";
    params.programDir = dir.path;
    FontSet buffer;
    // Drops messages and answers Yes, so start-up can't stop on a question.
    struct Quiet : Notifier {
        void Show(Kind, const std::string&) override {}
        Answer Ask(const std::string&, bool) override { return Answer::Yes; }
        void Warn(const std::string&) override {}
    } notifier;
    PrepareFiles(params, buffer, notifier, {});
    for (const char* name : kDefaultFontSetNames)
        EXPECT_TRUE(FileExists(FontSetPath(dir.path, name))) << name;
}

TEST(Directories, OtherProgramDirectoriesAreNotCreated) {
    TestDir root;
    const ProgramDirectory dir{root.path() + "program/", root.path(), false};
    ASSERT_TRUE(PrepareProgramDirectory(dir));
    EXPECT_FALSE(fs::exists(dir.path));
}

}  // namespace
}  // namespace tisk
