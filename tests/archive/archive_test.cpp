// The archive's folder, copy names and journal, on real folders.
#include "archive/archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/files.h"
#include "env_var.h"
#include "test_dir.h"

namespace fs = std::filesystem;

namespace tisk {
namespace {

TEST(Archive, TheFolderComesFromTheEnvironmentElseTheConfigurationFile) {
    TestDir dir;
    fs::create_directories(dir.path() + "config/tisk");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is read. Its text has a comment, blanks around key and value, and a foreign key,
    // all of which the reader must get past.
    std::ofstream(dir.path() + "config/tisk/tisk.conf")
        << "# the bookkeeper's archive\n  TISK_ARCHIVE_DIR = /srv/archiv  \nOTHER=x\n";
    const std::string configDir = dir.path() + "config", nowhere = dir.path() + "nowhere";
    EnvVar config("XDG_CONFIG_HOME", configDir.c_str());
    {
        EnvVar unset("TISK_ARCHIVE_DIR", nullptr);
        EXPECT_EQ(ArchiveDirectory(), "/srv/archiv/");
    }
    {
        EnvVar set("TISK_ARCHIVE_DIR", "/tmp/a");
        // The variable wins although the configuration file is still within reach. The missing
        // slash is added to either source.
        EXPECT_EQ(ArchiveDirectory(), "/tmp/a/");
    }
    EnvVar unset("TISK_ARCHIVE_DIR", nullptr);
    EnvVar none("XDG_CONFIG_HOME", nowhere.c_str());
    // With neither source the result stays empty and gets no slash, so it can't be taken for the
    // root folder.
    EXPECT_EQ(ArchiveDirectory(), "");
}

TEST(Archive, JournalLinesRoundTripWhateverTheTextsHold) {
    JournalEntry e;
    e.time = "2027-01-01T15:04:05+01:00";
    e.job = "FAKTURA";
    // Quotes, a backslash, a two-byte UTF-8 letter, a tab and a control character: the things an
    // encoder must escape or pass through unharmed.
    e.title = "Faktura \"25\" \\ \xC4\x8D\t\x01 end";
    e.edition = "full";
    e.queue = "tisk-pdf/kopie";
    e.cupsJob = 17;
    e.pages = 3;
    e.file = "2027/01/FAKTURA-20270101-150405.pdf";
    e.sha256 = std::string(64, 'a');
    e.printed = true;
    const std::string line = EncodeJournalLine(e);
    // The journal holds one entry a line, so a raw line feed would split an entry in two.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find('\t'), std::string::npos);
    EXPECT_EQ(DecodeJournalLine(line), e);
    // The second round takes the opposite case: not printed, with an error text, an empty queue,
    // job number 0 and a PDF path.
    e.printed = false;
    e.error =
        "Tisk\xC3\xA1rna neodpov\xC3\xAD"
        "d\xC3\xA1";
    e.queue.clear();
    e.cupsJob = 0;
    e.pdf = "/doklady/F1.PDF";
    EXPECT_EQ(DecodeJournalLine(EncodeJournalLine(e)), e);
    // The last of these is well-formed JSON but has only one of the fields, which is not enough
    // for an entry.
    for (const char* bad : {"", "{", "{\"time\":", "not json", "{\"job\":\"x\"}"})
        EXPECT_EQ(DecodeJournalLine(bad), std::nullopt) << bad;
}

TEST(Archive, CopiesGetAFolderAMonthAndNeverReplaceOneAnother) {
    TestDir dir;
    const Archive archive(dir.path() + "archiv");
    const std::time_t when = 1798812245;  // 2027-01-01 in any time zone of Europe
    const Result<std::string> path = archive.CopyPath("FAKTURA", when);
    ASSERT_TRUE(path) << path.message();
    // The expected name is built with NameTime, so the test holds whatever the local time zone
    // makes of the hour.
    EXPECT_EQ(*path, dir.path() + "archiv/2027/01/FAKTURA-" + NameTime(when) + ".pdf");
    struct stat st {};
    // No copy has been placed yet, so it was CopyPath that made the year and month folders. The
    // mask drops the file type bits and leaves the permissions, here the owner's alone.
    ASSERT_EQ(::stat((dir.path() + "archiv/2027/01").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::vector<std::string> placed;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(WriteFileBytes(dir.path() + "copy.tmp", "copy " + std::to_string(i)));
        // The same target is asked for three times. Place returns the name really used: the plain
        // one first, then "-2" and "-3" before the extension.
        const Result<std::string> got = archive.Place(dir.path() + "copy.tmp", *path);
        ASSERT_TRUE(got) << got.message();
        placed.push_back(*got);
    }
    const std::string stem = path->substr(0, path->size() - 4);
    EXPECT_EQ(placed, (std::vector<std::string>{*path, stem + "-2.pdf", stem + "-3.pdf"}));
    // The first copy still has its own content after two more were placed under the same wish.
    EXPECT_EQ(ReadFileBytes(*path), "copy 0");
    EXPECT_EQ(ReadFileBytes(stem + "-3.pdf"), "copy 2");
    EXPECT_EQ(Sha256OfFile(*path),
              "15c279caa8aff93c001a43df7901e05fcfe9782ba8bb1a671a160e43cc90d4d9");
    // A file that can't be read gives an empty digest, not an error.
    EXPECT_EQ(Sha256OfFile(dir.path() + "none"), "");
}

TEST(Archive, TheJournalWaitsWhileItCannotBeWrittenAndMissesNoLine) {
    TestDir dir;
    const std::string folder = dir.path() + "archiv/";
    Archive archive(folder);
    JournalEntry e;
    e.time = JournalTime(0);
    e.edition = "full";
    e.job = "A";
    ASSERT_TRUE(archive.Record(e));
    // The folder is taken away and a file stands in its way: the lines wait.
    fs::remove_all(folder);
    ASSERT_TRUE(WriteFileBytes(dir.path() + "archiv", "in the way"));
    e.job = "B";
    // False means the line is not in the file yet, not that it is lost: B and C are kept in
    // memory, which makes the two waiting lines below.
    EXPECT_FALSE(archive.Record(e));
    e.job = "C";
    EXPECT_FALSE(archive.Record(e));
    EXPECT_EQ(archive.Waiting(), 2u);
    // Free again: the folder is made anew (mode 0700) and every waiting line goes, in order.
    fs::remove(dir.path() + "archiv");
    e.job = "D";
    // Recording D writes B and C first, so the order of the jobs is kept.
    ASSERT_TRUE(archive.Record(e));
    EXPECT_EQ(archive.Waiting(), 0u);
    std::vector<std::string> jobs;
    for (const JournalEntry& read : ReadJournal(folder)) jobs.push_back(read.job);
    // A is absent because it had reached the file that was deleted with the folder; only lines
    // still waiting are written again.
    EXPECT_EQ(jobs, (std::vector<std::string>{"B", "C", "D"}));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((folder + "journal.jsonl").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Archive, TemporaryCopiesOfAProcessThatIsGoneAreRemovedAndNothingElse) {
    TestDir dir;
    const std::string folder = dir.path() + "archiv/";
    Archive archive(folder);
    const Result<std::string> path = archive.CopyPath("FAKTURA", 0);
    ASSERT_TRUE(path);
    ASSERT_TRUE(WriteFileBytes(*path, "%PDF"));
    // A process dies while its copy has its temporary name; a link leads out of the archive
    // to a folder with a file of the same kind.
    const std::string outside = dir.path() + "jinde/";
    fs::create_directories(outside);
    // Temporary names tell whose process made them, so the leftovers must be named in a real
    // second process that then ends.
    const pid_t child = ::fork();
    if (child == 0) {
        // The child leaves through _exit, so it runs neither the rest of the test nor the exit
        // handlers it inherited. The exit status carries its result to the parent.
        const bool written = WriteFileBytes(TemporaryPathBeside(*path), "half") &&
                             WriteFileBytes(TemporaryPathBeside(outside + "X.pdf"), "other");
        ::_exit(written ? 0 : 1);
    }
    int status = 0;
    // The child has to be waited for before the cleanup, as an ended process keeps its id in use
    // until then.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(status, 0);
    // Named like a year folder of the archive, so a cleanup that followed links would go through
    // it and delete the file outside.
    fs::create_directory_symlink(outside, folder + "2000");
    // Belongs to this process, which is alive, so the cleanup must leave it.
    const std::string mine = TemporaryPathBeside(*path);
    ASSERT_TRUE(WriteFileBytes(mine, "mine"));

    archive.RemoveLeftovers();
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(fs::path(*path).parent_path()))
        left.push_back(e.path().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{mine, *path})) << "the copy and this process's own";
    // The dead process's file in the outside folder is still there, as the only entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace tisk
