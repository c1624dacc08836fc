/*
 * Runs the start-up step PrepareFiles against temporary directories and checks what it leaves on
 * disk, which fonts it registers and which messages it shows. The fixture keeps the parameters,
 * font buffer and notifier between calls, so a test can run start-up, change a file or parameter
 * and run it again. Font sets and the printer list are compared byte by byte, because their record
 * offsets are part of the format. Later tests lock the printer list or plant links in its place,
 * to check that old contents survive and which directory is used instead.
 */
#include "config/prepare_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "config/printer_list.h"
#include "core/cp1250.h"
#include "core/files.h"
#include "core/real48.h"
#include "test_dir.h"

namespace tisk {
namespace {

namespace fs = std::filesystem;

// Show and Warn append to one list in call order, so an empty list proves that neither was called.
// Questions aren't recorded; they are answered Yes.
struct RecordingNotifier : Notifier {
    std::vector<std::pair<Kind, std::string>> shown;
    void Show(Kind kind, const std::string& text) override { shown.emplace_back(kind, text); }
    Answer Ask(const std::string&, bool) override { return Answer::Yes; }
    void Warn(const std::string& text) override { shown.emplace_back(Kind::Warning, text); }
};

std::string Bytes(const FontSet& set) {
    return std::string(reinterpret_cast<const char*>(set.bytes.data()), FontSet::kSize);
}

// Copies four bytes in the machine's own byte order. The offsets used, such as 51 + 41, aren't
// aligned for an int, hence memcpy. The caller must keep at + 4 within the string.
std::int32_t I32At(const std::string& b, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Everything in a directory tree: relative path to contents.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    // Only regular files are recorded, so a directory that comes or goes doesn't change the
    // snapshot.
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        files[fs::relative(e.path(), dir).string()] =
            ReadFileBytes(e.path().string()).value_or("?");
    }
    return files;
}

class PrepareFilesTest : public testing::Test {
  protected:
    // The work directory is only named here; creating it is left to PrepareFiles. Its parent is
    // root, where the Classic edition puts its printer list first.
    void SetUp() override {
        params.workDir = root.path() + "MOLIT.PRN/";
        params.programDir = program.path();
    }
    // The path is stored before the id is computed, so the first font gets 101, the next 102. The
    // list isn't cleared between runs, and ids go on counting.
    PreparedFiles Run() {
        return PrepareFiles(params, buffer, notifier, [this](const std::string& path) {
            registered.push_back(path);
            return static_cast<int>(registered.size()) + 100;
        });
    }
    // Names are written in code page 1250 in these tests and converted to UTF-8 for the file
    // system.
    std::string Prog(const char* cp1250Name) const {
        return program.path() + Cp1250ToUtf8(cp1250Name);
    }

    TestDir root, program;
    StartupParams params;
    FontSet buffer;
    RecordingNotifier notifier;
    std::vector<std::string> registered;
};

// One font record of 51 bytes: a length byte, 40 bytes for the name, the size at 41, another int
// at 45, the style at 49 and the character set at 50.
struct Row {
    std::size_t offset;
    const char* name;
    int size, style, charset;
};

TEST_F(PrepareFilesTest, FirstStartWritesTheFourDefaultSets) {
    Run();
    EXPECT_TRUE(fs::is_directory(params.workDir));
    EXPECT_TRUE(notifier.shown.empty());
    struct SetCase {
        const char* file;
        const char* face;
        int a, b, c, d, k;
    };
    // Sizes a and b belong to the records at 0 and 51, c and d to those at 153 and 204. k is the
    // character set of these four; the other eight records are the same in every set.
    const SetCase sets[] = {
        {"Sada p\xEDsem - Alfa.FON", "Molit Font - Alfa", 10, 10, 8, 8, 238},
        {"Sada p\xEDsem - Sigma.FON", "Molit Font - Sigma", 11, 11, 8, 8, 238},
        {"Sada p\xEDsem - Omega.FON", "Molit Font - Omega", 12, 12, 9, 9, 238},
        {"Sada p\xEDsem - NewsGothic.FON", "News Gothic CnCE", 10, 11, 8, 9, 2},
    };
    for (const SetCase& s : sets) {
        SCOPED_TRACE(s.face);
        const auto file = ReadFileBytes(Prog(s.file));
        ASSERT_TRUE(file);
        ASSERT_EQ(file->size(), 1471u);
        // Nine records run from 0 in steps of 51 and end at 459. Two six-byte heights fill 459 to
        // 471, then three more records follow and end at 624.
        const Row rows[] = {
            {0, s.face, s.a, 0, s.k},          {51, s.face, s.b, 1, s.k},
            {102, "Tahoma", 13, 1, 238},       {153, s.face, s.c, 0, s.k},
            {204, s.face, s.d, 1, s.k},        {255, "Tahoma", 12, 1, 238},
            {306, "MS Sans Serif", 7, 0, 238}, {357, "MS Sans Serif", 7, 1, 238},
            {408, "Tahoma", 11, 1, 238},       {471, "MS Sans Serif", 7, 0, 238},
            {522, "MS Sans Serif", 7, 1, 238}, {573, "Tahoma", 13, 1, 238},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.offset);
            const std::size_t len = std::strlen(r.name);
            // Only the name's own length is compared; the bytes after it, up to offset 41, are
            // left unchecked.
            EXPECT_EQ(static_cast<unsigned char>((*file)[r.offset]), len);
            EXPECT_EQ(file->substr(r.offset + 1, len), r.name);
            EXPECT_EQ(I32At(*file, r.offset + 41), r.size);
            EXPECT_EQ(I32At(*file, r.offset + 45), 0);
            EXPECT_EQ((*file)[r.offset + 49], r.style);
            EXPECT_EQ(static_cast<unsigned char>((*file)[r.offset + 50]), r.charset);
        }
        // Heights, both conversion flags and the reserved area are zero on a first start.
        EXPECT_EQ(file->substr(459, 12), std::string(12, '\0'));
        EXPECT_EQ(file->substr(624), std::string(1471 - 624, '\0'));
    }
    // Without earlier option files no definition is made.
    EXPECT_FALSE(fs::exists(Prog("Standardn\xED hlavi\xE8ka.HL2")));
    EXPECT_FALSE(fs::exists(Prog("Standardn\xED pati\xE8ka.PA2")));
}

TEST_F(PrepareFilesTest, ExistingDefaultSetsAreNotTouched) {
    Run();
    // Six bytes are no valid set, yet the file stays: its presence counts, not its contents. The
    // removed one is written again on its own.
    ASSERT_TRUE(WriteFileBytes(Prog("Sada p\xEDsem - Sigma.FON"), "edited"));
    fs::remove(Prog("Sada p\xEDsem - Omega.FON"));
    Run();
    EXPECT_EQ(ReadFileBytes(Prog("Sada p\xEDsem - Sigma.FON")), "edited");
    FontSet omega;
    // Index 2 is the third set in the order Alfa, Sigma, Omega, News Gothic.
    FillDefaultFontSet(omega, 2);
    EXPECT_EQ(ReadFileBytes(Prog("Sada p\xEDsem - Omega.FON")), Bytes(omega));
}

TEST_F(PrepareFilesTest, MigratesTheThreeOptionFilesOnce) {
    FontSet old;
    FillDefaultFonts(old, "Arial", 10, 10, 8, 8, 238);
    // The two heights lie between the ninth and tenth font records, six bytes each.
    WriteReal48(2.5, old.bytes.data() + 459);
    WriteReal48(1.8, old.bytes.data() + 465);
    old.bytes[700] = 0x5A;  // an earlier version's bytes are carried over as they are
    // The file is longer than a set. The migrated copy must equal the set alone, so the extra
    // bytes are dropped.
    ASSERT_TRUE(WriteFileBytes(program.path() + "TISK.OPT", Bytes(old) + "trailing"));
    // An empty file is enough to have the header made, and it is removed like the full one.
    ASSERT_TRUE(WriteFileBytes(program.path() + "TISK-H.OPT", ""));
    Run();

    EXPECT_FALSE(fs::exists(program.path() + "TISK.OPT"));
    EXPECT_FALSE(fs::exists(program.path() + "TISK-H.OPT"));
    EXPECT_EQ(ReadFileBytes(Prog("P\xF9vodn\xED u\x9Eivatelsk\xE1 sada p\xEDsem.FON")), Bytes(old));
    // The header is converted from its file, the footer made from the height alone.
    EXPECT_TRUE(fs::exists(Prog("Standardn\xED hlavi\xE8ka.HL2")));
    EXPECT_TRUE(fs::exists(Prog("Standardn\xED pati\xE8ka.PA2")));
    // The default sets are written from the same buffer: they carry the old heights.
    const auto alfa = ReadFileBytes(Prog("Sada p\xEDsem - Alfa.FON"));
    ASSERT_TRUE(alfa);
    EXPECT_EQ(alfa->substr(459, 12), Bytes(old).substr(459, 12));

    // A new buffer imitates the next program start, where nothing of the old set is in memory. The
    // second run must change no file, since the option files that set off the migration are gone.
    const auto before = Snapshot(program.path());
    FontSet fresh;
    buffer = fresh;
    Run();
    EXPECT_EQ(Snapshot(program.path()), before);
}

TEST_F(PrepareFilesTest, ReadOnlyOldFontFileStays) {
    FontSet old;
    FillDefaultFonts(old, "Arial", 10, 10, 8, 8, 238);
    const std::string path = program.path() + "TISK.OPT";
    ASSERT_TRUE(WriteFileBytes(path, Bytes(old)));
    // No write permission is left on the file. It is then neither converted nor deleted, so the
    // old set isn't lost.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    Run();
    EXPECT_EQ(ReadFileBytes(path), Bytes(old));
    EXPECT_FALSE(fs::exists(Prog("P\xF9vodn\xED u\x9Eivatelsk\xE1 sada p\xEDsem.FON")));
}

TEST_F(PrepareFilesTest, RegistersTheFontFilesInOrderAndReleasesTheFirst) {
    // Created in another order and in mixed letter case. Registration follows the program's own
    // order, and the paths carry the case found on disk.
    for (const char* name : {"SWZINSRN.TTF", "m-sigma.ttf", "MOL-C.TTF"})
        ASSERT_TRUE(WriteFileBytes(program.path() + name, "font"));
    fs::create_directory(program.path() + "M-ALFA.TTF");  // not a file
    const PreparedFiles files = Run();
    EXPECT_EQ(registered, (std::vector<std::string>{program.path() + "MOL-C.TTF",
                                                    program.path() + "m-sigma.ttf",
                                                    program.path() + "SWZINSRN.TTF"}));
    std::vector<int> released;
    ReleaseFonts(files, [&](int id) { released.push_back(id); });
    // Three fonts received 101, 102 and 103, but only the id of MOL-C.TTF is given back.
    EXPECT_EQ(released, std::vector<int>{101});
}

TEST_F(PrepareFilesTest, NoFirstFontFileReleasesNothing) {
    ASSERT_TRUE(WriteFileBytes(program.path() + "M-OMEGA.TTF", "font"));
    const PreparedFiles files = Run();
    // This font gets id 101 too, yet it isn't released: what counts is which file it came from,
    // not that it was registered first.
    EXPECT_EQ(registered.size(), 1u);
    bool released = false;
    ReleaseFonts(files, [&](int) { released = true; });
    EXPECT_FALSE(released);
}

TEST_F(PrepareFilesTest, CleanUpModeDeletesLeftoverJobFiles) {
    struct Case {
        const char* name;
        bool deleted;
    };
    // A name must begin with TISK in any letter case, and what follows is free, even without a
    // dot. A leading blank counts as a character, so " TISK.TXT" is kept.
    const Case cases[] = {
        {"TISK.TXT", true},     {"tisk01.cfg", true}, {"Tisk", true},       {"TISKARNA", true},
        {"TISK.A.B", true},     {"tisk-x.QR", true},  {"XTISK.TXT", false}, {"TIS.TXT", false},
        {"FAKTURA.TXT", false}, {" TISK.TXT", false},
    };
    fs::create_directories(params.workDir + "TISKDIR");
    for (const Case& c : cases) ASSERT_TRUE(WriteFileBytes(params.workDir + c.name, "x"));
    Run();  // not in clean-up mode
    for (const Case& c : cases) EXPECT_TRUE(fs::exists(params.workDir + c.name)) << c.name;

    params.deleteOldJobFiles = true;
    Run();
    // A file must exist exactly when it isn't marked as deleted, hence the test for inequality.
    for (const Case& c : cases) EXPECT_NE(fs::exists(params.workDir + c.name), c.deleted) << c.name;
    // The directory's name fits the pattern too, but only files are deleted.
    EXPECT_TRUE(fs::is_directory(params.workDir + "TISKDIR"));
    EXPECT_TRUE(fs::exists(params.workDir + "MOL-WIN.OPT"));
}

TEST(Wildcard, WindowsRules) {
    // The closing ".*" also accepts a name without a dot, so this pattern covers "tisk". An
    // extension that is spelled out, as in the last case, has to be there.
    EXPECT_TRUE(MatchesWildcard("TISK*.*", "tisk"));
    // The star has to take "a.b", past the first dot; stopping at the first dot would fail here.
    EXPECT_TRUE(MatchesWildcard("*.TXT", "a.b.txt"));
    EXPECT_FALSE(MatchesWildcard("*.TXT", "a.txt.b"));
    EXPECT_TRUE(MatchesWildcard("A?C", "abc"));
    EXPECT_FALSE(MatchesWildcard("A?C", "ac"));
    EXPECT_FALSE(MatchesWildcard("TISK*.TXT", "TISK"));
}

// A record has 62 bytes: a length byte, 60 bytes of name and a mark for the current printer at 61.
// Printers with "on PUB:" in their names are left out, but the search covers only the 60 bytes
// that are kept.
TEST(PrinterList, Records) {
    const std::string long70(70, 'L');
    // 58 letters and seven more characters make 65. Cut to 60, the name ends in "on", so the
    // printer stays in the list.
    const std::string pubLate = std::string(58, 'p') + "on PUB:";  // cut before "on PUB:" ends
    const std::vector<std::string> printers = {"Laser", "Fax on PUB:Ne01", long70, pubLate,
                                               "Tisk\xE1rna"};
    // Index 2 counts the printers passed in. The second of them is left out, so the current one
    // becomes record 1.
    const std::string out = EncodePrinterList(printers, 2);
    ASSERT_EQ(out.size(), 4u * 62);
    auto name = [&](int i) {
        return out.substr(i * 62 + 1, static_cast<unsigned char>(out[i * 62]));
    };
    EXPECT_EQ(name(0), "Laser");
    EXPECT_EQ(name(1), std::string(60, 'L'));
    EXPECT_EQ(name(2), pubLate.substr(0, 60));
    EXPECT_EQ(name(3), "Tisk\xE1rna");
    // The marks are at 61, 123, 185 and 247, that is i * 62 + 61, and only record 1 has its mark
    // set. The explicit length 4 keeps the string from ending at its first zero byte.
    EXPECT_EQ(std::string({out[61], out[123], out[185], out[247]}), std::string("\0\1\0\0", 4));
    EXPECT_EQ(EncodePrinterList({}, -1), "");
    // The current printer may be one of those left out: then no record is marked.
    EXPECT_EQ(EncodePrinterList({"A on PUB:", "B"}, 0).substr(61, 1), std::string(1, '\0'));
}

TEST_F(PrepareFilesTest, PublishesThePrinterList) {
    params.printers = {"PDF", "Laser"};
    params.currentPrinter = 1;
    Run();
    EXPECT_EQ(ReadFileBytes(params.workDir + "MOL-WIN.OPT"), EncodePrinterList(params.printers, 1));
    // The current printer stays 1 although the list is now empty. The file must be emptied, not
    // left with the old printers.
    params.printers.clear();
    Run();
    EXPECT_EQ(ReadFileBytes(params.workDir + "MOL-WIN.OPT"), "");
}

TEST_F(PrepareFilesTest, LockedPrinterListShowsTheError) {
    for (Edition edition : {Edition::Full, Edition::Classic}) {
        fs::create_directories(params.workDir);
        ASSERT_TRUE(WriteFileBytes(params.workDir + "MOL-WIN.OPT", "old contents"));
        // Classic tries the directory above first, so both places need a file that can be locked.
        ASSERT_TRUE(WriteFileBytes(root.path() + "MOL-WIN.OPT", ""));
        const int a = ::open((params.workDir + "MOL-WIN.OPT").c_str(), O_RDONLY);
        const int b = ::open((root.path() + "MOL-WIN.OPT").c_str(), O_RDONLY);
        // A flock lock belongs to the open file, not to the process, so it also blocks a separate
        // open made by PrepareFiles in this same process.
        ASSERT_EQ(::flock(a, LOCK_EX), 0);
        ASSERT_EQ(::flock(b, LOCK_EX), 0);
        params.printers = {"Laser"};
        params.edition = edition;
        // The notifier outlives each round; without this the second edition would find two
        // messages.
        notifier.shown.clear();
        Run();
        ::close(a);
        ::close(b);
        ASSERT_EQ(notifier.shown.size(), 1u);
        EXPECT_EQ(notifier.shown[0].first, Notifier::Kind::Error);
        // The message names the fixed Windows path, not the real directory. The editions differ in
        // a carriage return before the path and a blank before the exclamation mark.
        EXPECT_EQ(notifier.shown[0].second,
                  edition == Edition::Full
                      ? "Nelze zalo\x9Eit konfigura\xE8n\xED soubor C:\\MOLIT.PRN\\MOL-WIN.OPT!"
                      : "Nelze zalo\x9Eit konfigura\xE8n\xED soubor\rC:\\MOLIT.PRN\\MOL-WIN.OPT !");
        // A host reading the list under its lock still sees the old one whole.
        EXPECT_EQ(ReadFileBytes(params.workDir + "MOL-WIN.OPT"), "old contents");
        // Start-up goes on after the message.
        EXPECT_TRUE(fs::exists(Prog("Sada p\xEDsem - Alfa.FON")));
    }
}

TEST_F(PrepareFilesTest, APrinterListThatIsALinkOrAnotherUsersFileIsNotWritten) {
    params.printers = {"Laser"};
    params.currentPrinter = 0;
    const std::string target = root.path() + "target";
    // plant puts the obstacle at the path where the row's edition writes first. Classic has a
    // second place to go to, Full has none.
    struct ListRow {
        const char* name;
        Edition edition;
        std::function<void(const std::string& list)> plant;
        bool classicFallsBack;  // the working directory's list is written instead
    } listRows[] = {
        {"link in the working directory", Edition::Full,
         [&](const std::string& list) { fs::create_symlink(target, list); }, false},
        {"hard link in the working directory", Edition::Full,
         [&](const std::string& list) { fs::create_hard_link(target, list); }, false},
        {"hard link above the working directory", Edition::Classic,
         [&](const std::string& list) { fs::create_hard_link(target, list); }, true},
        {"link above the working directory", Edition::Classic,
         [&](const std::string& list) { fs::create_symlink(target, list); }, true},
        {"another user's file above the working directory", Edition::Classic,
         [&](const std::string& list) {
             ASSERT_TRUE(WriteFileBytes(list, "theirs"));
             // Giving a file to another user takes root privileges on Linux, so this row needs the
             // tests to run as root.
             ASSERT_EQ(::chown(list.c_str(), 12345, 12345), 0);
         },
         true},
    };
    for (const ListRow& row : listRows) {
        SCOPED_TRACE(row.name);
        // The last row's links go before the target is rewritten. remove() deletes a link itself
        // and leaves the file it points to.
        fs::remove_all(params.workDir);
        fs::remove(root.path() + "MOL-WIN.OPT");
        fs::create_directories(params.workDir);
        ASSERT_TRUE(WriteFileBytes(target, "precious"));
        const std::string planted =
            (row.edition == Edition::Classic ? root.path() : params.workDir) + "MOL-WIN.OPT";
        row.plant(planted);
        params.edition = row.edition;
        notifier.shown.clear();
        Run();
        // Writing through either kind of link would have replaced this text.
        EXPECT_EQ(ReadFileBytes(target), "precious");
        if (row.classicFallsBack) {
            EXPECT_TRUE(notifier.shown.empty());
            EXPECT_EQ(ReadFileBytes(params.workDir + "MOL-WIN.OPT"),
                      EncodePrinterList({"Laser"}, 0));
        } else {
            EXPECT_EQ(notifier.shown.size(), 1u);
        }
    }
    // The loop clears this file only at the start of a round, so the one from the last row, owned
    // by another user, is still there and must be unchanged.
    EXPECT_EQ(ReadFileBytes(root.path() + "MOL-WIN.OPT"), "theirs");
}

TEST_F(PrepareFilesTest, ClassicWritesTheListAboveTheWorkingDirectoryFirst) {
    params.edition = Edition::Classic;
    params.printers = {"Laser"};
    params.currentPrinter = 0;
    Run();
    EXPECT_EQ(ReadFileBytes(root.path() + "MOL-WIN.OPT"), EncodePrinterList({"Laser"}, 0));
    // One successful write is enough: the list isn't written to both places.
    EXPECT_FALSE(fs::exists(params.workDir + "MOL-WIN.OPT"));

    // With the upper file locked it falls back on the working directory without a message.
    const int fd = ::open((root.path() + "MOL-WIN.OPT").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    Run();
    ::close(fd);
    EXPECT_TRUE(notifier.shown.empty());
    EXPECT_EQ(ReadFileBytes(params.workDir + "MOL-WIN.OPT"), EncodePrinterList({"Laser"}, 0));
}

}  // namespace
}  // namespace tisk
