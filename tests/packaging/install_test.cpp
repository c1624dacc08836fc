// The installed tree as an administrator and a user meet it: `cmake --install` into a
// temporary root, then its programs run from there as a user who cannot write beside them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/version.h"
#include "cups_environment.h"
#include "run_tool.h"
#include "shell.h"
#include "test_dir.h"

namespace tisk {
namespace {

namespace fs = std::filesystem;
using test::CupsEnvironment;

// Registered while globals are initialised, so googletest sets it up before the first test runs.
// Googletest owns the object and deletes it; the constant only gives the call a place at namespace
// scope.
const auto* const kCups = ::testing::AddGlobalTestEnvironment(new CupsEnvironment);

// Both paths are macros set by the build: the tree that gets installed, and the sources that hold
// the script for making jobs.
const std::string kBuild = TISK_BINARY_DIR;
const std::string kSource = TISK_SOURCE_DIR;

// Every file an installation under /usr holds.
const std::set<std::string> kInstalled = {
    "usr/bin/tisk",
    "usr/bin/tisk-archive",
    "usr/bin/tisk-classic",
    "usr/bin/tisk-render",
    "usr/bin/tisk-send",
    "usr/lib/python3/dist-packages/tisk_host/__init__.py",
    "usr/lib/python3/dist-packages/tisk_host/__main__.py",
    "usr/lib/python3/dist-packages/tisk_host/client.py",
    "usr/lib/python3/dist-packages/tisk_host/records.py",
    "usr/lib/python3/dist-packages/tisk_host/stream.py",
    "usr/lib/systemd/user/tisk.service",
    "usr/share/doc/tisk/README.md",
    "usr/share/doc/tisk/changelog.gz",
    "usr/share/doc/tisk/copyright",
    "usr/share/doc/tisk/formats.md",
    "usr/share/doc/tisk/protocol.md",
    "usr/share/man/man1/tisk-archive.1.gz",
    "usr/share/man/man1/tisk-classic.1.gz",
    "usr/share/man/man1/tisk-render.1.gz",
    "usr/share/man/man1/tisk-send.1.gz",
    "usr/share/man/man1/tisk.1.gz",
    "usr/share/tisk/fontconfig/tisk-fonts.conf",
};

// The installation is made once and shared by the whole suite, so tests should only read from it.
// What a test needs to write goes into a User of its own.
class Installed : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        root_ = new TestDir;
        // A user who is not the owner must reach the tree, as under /usr.
        ::chmod(root_->path().c_str(), 0755);
        // DESTDIR is put in front of the prefix, so /usr/bin lands in usr/bin below the root while
        // the programs are still installed for /usr. The outcome is only stored here; SetUp checks
        // it, so each test fails with the installer's own output.
        installed_ = RunTool("DESTDIR=" + ShellQuoted(root_->path()) + " cmake --install " +
                             ShellQuoted(kBuild) + " --prefix /usr");
    }
    static void TearDownTestSuite() {
        delete root_;
        root_ = nullptr;
    }
    void SetUp() override { ASSERT_EQ(installed_.status, 0) << installed_.text; }

    static std::string Bin(const std::string& program) {
        return root_->path() + "usr/bin/" + program;
    }

    // A home of its own for a user who may write nowhere else: the owner's when the tests run
    // as a user, nobody's when they run as root.
    struct User {
        TestDir dir;
        // Built from dir, so it has to stay declared after it: members are initialised in the
        // order of their declaration.
        std::string home = dir.path() + "home/";
        User() {
            ::chmod(dir.path().c_str(), 0755);
            // The home is made before the chown, so that the recursive change of owner takes it
            // in. Without root there is nobody to change to, and the directory stays with the user
            // running the tests.
            fs::create_directories(home);
            if (::geteuid() == 0) test::Shell("chown -R nobody: " + ShellQuoted(dir.path()));
        }
        // A command line run as the user, in the home, with nothing of the build tree around.
        std::string Run(const std::string& command, const std::string& env = "") const {
            const std::string as =
                ::geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
            // Only builds the command line; the caller runs it. The cd comes first, so relative
            // paths such as MOLIT.PRN/JOB mean the user's home. The given variables follow the -u
            // options, so a test can set TISK_PROGRAM_DIR again after it was removed. They are
            // inserted as they are, so their values must come quoted, while the command is quoted
            // here and its redirections and pipes are handled by the user's own shell.
            return "cd " + ShellQuoted(home) + " && " + as + "env -u TISK_PROGRAM_DIR -u " +
                   "TISK_WORK_DIR -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME=" + ShellQuoted(home) +
                   " " + env + " sh -c " + ShellQuoted(command);
        }
    };

    // A one-page job in the user's working directory, named in a font set of the program's.
    static void WriteJob(const User& user, const std::string& text) {
        // The steps depend on their order: the folders first, then the settings as text, turned
        // into JOB.CFG by the script, then the job text. The change of owner comes last, since
        // files written by root after it would not belong to the user. A failed ASSERT leaves this
        // function only, not the test that called it.
        const std::string work = user.home + "MOLIT.PRN/";
        fs::create_directories(work + "pdf");
        const ToolOutput cfg = RunTool(
            "printf 'CharsPerLine = 80\\nLinesPerPage = 60\\nFontSetName = Sada p\xC3\xADsem - "
            "Omega\\nPdfFolder = MOLIT.PRN/pdf/\\nPdfFileName = JOB.PDF\\n' >" +
            ShellQuoted(work + "cfg.txt") + " && python3 " +
            ShellQuoted(kSource + "/scripts/make_job.py") + " cfg " +
            ShellQuoted(work + "cfg.txt") + " " + ShellQuoted(work + "JOB.CFG"));
        ASSERT_EQ(cfg.status, 0) << cfg.text;
        ASSERT_TRUE(WriteFileBytes(work + "JOB.TXT", text));
        if (::geteuid() == 0) test::Shell("chown -R nobody: " + ShellQuoted(user.home));
    }

    static inline TestDir* root_ = nullptr;
    static inline ToolOutput installed_;
};

TEST_F(Installed, HoldsTheProgramsAndTheirFiles) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root_->path()))
        if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root_->path()).string());
    // Comparing whole sets catches a file too many as well as one missing, so a newly installed
    // file has to be added to kInstalled.
    EXPECT_EQ(files, kInstalled);
    for (const char* program :
         {"tisk", "tisk-classic", "tisk-send", "tisk-render", "tisk-archive"}) {
        struct stat st {};
        ASSERT_EQ(::stat(Bin(program).c_str(), &st), 0) << program;
        // The mask drops the file type bits, leaving the permissions: writable for the owner,
        // readable and runnable for everyone.
        EXPECT_EQ(st.st_mode & 0777, 0755u) << program;
    }
}

TEST_F(Installed, EveryProgramTellsItsVersion) {
    for (const char* program :
         {"tisk", "tisk-classic", "tisk-send", "tisk-render", "tisk-archive"}) {
        const ToolOutput out = RunTool(ShellQuoted(Bin(program)) + " --version");
        EXPECT_EQ(out.status, 0) << program;
        // The match is exact, so tisk-classic has to give its own name and not that of tisk, with
        // nothing else printed.
        EXPECT_EQ(out.text, std::string(program) + " " + kVersion + "\n");
    }
}

TEST_F(Installed, ManPagesReadWithoutWarnings) {
    for (const char* page : {"tisk", "tisk-classic", "tisk-send", "tisk-render", "tisk-archive"}) {
        const std::string path = root_->path() + "usr/share/man/man1/" + page + ".1.gz";
        // The order of the redirections matters: errors go to the captured output first, and only
        // then is the page itself thrown away. The other way round the warnings would be lost with
        // it.
        const ToolOutput out = RunTool("MANWIDTH=80 man --warnings -l -Tutf8 " + ShellQuoted(path) +
                                       " 2>&1 >/dev/null");
        EXPECT_EQ(out.status, 0) << page;
        EXPECT_EQ(out.text, "") << page;
        EXPECT_NE(RunTool("zcat " + ShellQuoted(path)).text.find(kVersion), std::string::npos);
    }
}

// The source of an installed man page, its "\-" as "-".
std::string ManSource(const std::string& path) {
    std::string text = RunTool("zcat " + ShellQuoted(path)).text;
    // Each replacement shortens the text by one character and the search goes on from the same
    // place, so "\-\-work" becomes "--work" in two rounds.
    for (std::size_t at = 0; (at = text.find("\\-", at)) != std::string::npos;)
        text.replace(at, 2, "-");
    return text;
}

// The options a program's --help names ("-o", "--work"), each once.
std::set<std::string> OptionsOfHelp(const std::string& help) {
    std::set<std::string> options;
    // Goes from one run of dashes to the next. In "[-o FILE]" the run is one dash, the name ends
    // at the blank, and "-o" is kept. In "tisk-send" the dash follows a letter, so it starts no
    // option.
    for (std::size_t at = 0; (at = help.find('-', at)) != std::string::npos;) {
        std::size_t end = at;
        while (end < help.size() && help[end] == '-') ++end;
        const std::size_t dashes = end - at;
        // A dash belongs to the name once a letter has been read, which keeps "--work-dir" whole.
        // Capitals, digits, "=" and commas end it. The cast is needed because islower is undefined
        // for negative char values.
        while (end < help.size() && (std::islower(static_cast<unsigned char>(help[end])) ||
                                     (help[end] == '-' && end > at + dashes)))
            ++end;
        // An option begins the text or follows white space or an opening bracket. One dash takes
        // exactly one letter and two dashes take at least one, so a lone dash, a ruled line of
        // dashes and "-abc" are left out.
        const bool starts = at == 0 || std::isspace(static_cast<unsigned char>(help[at - 1])) ||
                            help[at - 1] == '[' || help[at - 1] == '(';
        if (starts && dashes <= 2 && end > at + dashes && (dashes == 2 || end == at + 2))
            options.insert(help.substr(at, end - at));
        // At least one dash was passed, so the search always moves on and the loop ends.
        at = end;
    }
    return options;
}

TEST_F(Installed, EveryManPageHasItsSectionsAndEveryOptionOfItsProgram) {
    static const char* const kSections[] = {"NAME",    "SYNOPSIS",    "DESCRIPTION",
                                            "OPTIONS", "EXIT STATUS", "ENVIRONMENT",
                                            "FILES",   "EXAMPLES",    "SEE ALSO"};
    for (const char* program :
         {"tisk", "tisk-classic", "tisk-send", "tisk-render", "tisk-archive"}) {
        const std::string page =
            ManSource(root_->path() + "usr/share/man/man1/" + program + ".1.gz");
        std::size_t last = 0;
        for (const char* section : kSections) {
            // The line breaks on both sides make the heading a whole line, so a section whose name
            // merely begins the same way is not taken for it.
            const std::size_t at = page.find(std::string("\n.SH ") + section + "\n");
            ASSERT_NE(at, std::string::npos) << program << ": no " << section;
            EXPECT_GT(at, last) << program << ": " << section << " out of order";
            last = at;
        }
        const std::size_t from = page.find("\n.SH OPTIONS\n");
        // Cuts out the text from this heading up to the next one, so an option mentioned only in
        // the synopsis or an example does not count as described.
        const std::string options = page.substr(from, page.find("\n.SH ", from + 1) - from);
        const ToolOutput help = RunTool(ShellQuoted(Bin(program)) + " --help");
        ASSERT_EQ(help.status, 0) << program;
        const std::set<std::string> named = OptionsOfHelp(help.text);
        // With no options found, the loop below would check nothing and pass.
        EXPECT_FALSE(named.empty()) << program << ":\n" << help.text;
        // A one-letter option is looked for with a blank behind it, since "-o" alone would also be
        // found inside "--output".
        for (const std::string& option : named)
            EXPECT_NE(options.find(option + (option.size() == 2 ? " " : "")), std::string::npos)
                << program << ": " << option << " not under OPTIONS";
    }
}

TEST_F(Installed, TheUserUnitRunsTheInstalledProgramUnattended) {
    // A missing unit reads as an empty text, which fails the checks below instead of stopping the
    // test run.
    const std::string unit =
        ReadFileBytes(root_->path() + "usr/lib/systemd/user/tisk.service").value_or("");
    // The path is the one the system will see, without the temporary root the file was installed
    // under.
    EXPECT_NE(unit.find("\nExecStart=/usr/bin/tisk tisk 0\n"), std::string::npos) << unit;
    EXPECT_NE(unit.find("TISK_UNATTENDED=1"), std::string::npos) << unit;
    EXPECT_NE(unit.find("\nWantedBy=default.target\n"), std::string::npos) << unit;
}

TEST_F(Installed, AUsersFirstRenderWritesTheFontSetsUnderTheDataHome) {
    User user;
    WriteJob(user, "\x1BV1Faktura\x1BV0\r\nText\r\n\x1BP1\r\n");
    // The 2>&1 stands inside the command handed to the user's shell, so messages on the error
    // stream reach the text that must be empty.
    const ToolOutput out = RunTool(user.Run(Bin("tisk-render") + " MOLIT.PRN/JOB -o job.pdf 2>&1"));
    EXPECT_EQ(out.status, 0) << out.text;
    EXPECT_EQ(out.text, "") << "no font-set message";
    EXPECT_TRUE(FileExists(user.home + "job.pdf"));
    // Run removes XDG_DATA_HOME, so the data home is its default place under the user's home.
    const std::string data = user.home + ".local/share/tisk/";
    struct stat st {};
    ASSERT_EQ(::stat(data.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // All four sets are expected, although the job names only Omega.
    for (const char* set : {"Alfa", "Sigma", "Omega", "NewsGothic"})
        EXPECT_TRUE(FileExists(data + "Sada p\xC3\xADsem - " + set + ".FON")) << set;
    // Nothing was written beside the installed files.
    EXPECT_FALSE(fs::exists(root_->path() + "usr/bin/Sada p\xC3\xADsem - Omega.FON"));
    EXPECT_FALSE(fs::exists(root_->path() + "usr/share/tisk/Sada p\xC3\xADsem - Omega.FON"));
}

TEST_F(Installed, AProgramDirectoryOfTheEnvironmentStillWins) {
    User user;
    WriteJob(user, "Text\r\n\x1BP1\r\n");
    fs::create_directories(user.home + "program");
    // The directory was made after WriteJob had changed the owners, so when root runs the tests it
    // must be given to the user separately, or the program could not write there.
    if (::geteuid() == 0) test::Shell("chown nobody: " + ShellQuoted(user.home + "program"));
    const ToolOutput out =
        RunTool(user.Run(Bin("tisk-render") + " MOLIT.PRN/JOB -o job.pdf 2>&1",
                         "TISK_PROGRAM_DIR=" + ShellQuoted(user.home + "program")));
    EXPECT_EQ(out.status, 0) << out.text;
    EXPECT_TRUE(FileExists(user.home + "program/Sada p\xC3\xADsem - Omega.FON"));
    // The directory under the data home must not even be created when the environment names
    // another.
    EXPECT_FALSE(fs::exists(user.home + ".local/share/tisk"));
}

TEST_F(Installed, FacesComeFromTheInstalledConfigurationAndAUsersAliasWins) {
    User user;
    // The literal is split because a hex escape takes every hex digit that follows: "\x1BF" would
    // be read as a single escape. The size is 0x0C, 12, and the name fills 45 characters, 6
    // letters and 39 blanks.
    WriteJob(user,
             "\x1B"
             "F\x0C"
             "Tahoma" +
                 std::string(39, ' ') + "Tahoma text\r\n\x1BP1\r\n");
    // Renders the same job anew at each call and lists the fonts of the resulting PDF, so the two
    // calls differ only in the user's configuration written between them.
    auto fonts = [&] {
        const ToolOutput out =
            RunTool(user.Run(Bin("tisk-render") + " MOLIT.PRN/JOB -o t.pdf 2>&1"));
        EXPECT_EQ(out.status, 0) << out.text;
        return test::Shell("pdffonts " + ShellQuoted(user.home + "t.pdf"));
    };
    // The program's substitution: the system's configuration alone has none for Tahoma.
    EXPECT_NE(fonts().find("RobotoCondensed-Regular "), std::string::npos);
    // With XDG_CONFIG_HOME removed, fontconfig looks for the user's own file here.
    fs::create_directories(user.home + ".config/fontconfig");
    ASSERT_TRUE(WriteFileBytes(user.home + ".config/fontconfig/fonts.conf", R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <alias binding="same"><family>Tahoma</family><prefer><family>DejaVu Serif</family></prefer></alias>
</fontconfig>
)"));
    if (::geteuid() == 0) test::Shell("chown -R nobody: " + ShellQuoted(user.home));
    // The blank after the name ends it, so a bold or italic face of the same family would not
    // match.
    EXPECT_NE(fonts().find("DejaVuSerif "), std::string::npos);
}

TEST_F(Installed, AUsersFirstStartPrintsAJobWithoutAFontSetMessage) {
    if (!CupsEnvironment::available) GTEST_SKIP() << CupsEnvironment::Unavailable();
    User user;
    WriteJob(user, "\x1BV1Faktura\x1BV0\r\nText\r\n\x1BP1\r\n");
    // The resident program as the user's print server runs it: no display, no host window.
    const std::string script =
        Bin("tisk") +
        " tisk 0 2>tisk.log & "
        "while [ ! -S MOLIT.PRN/TMolForm.sock ]; do sleep 0.1; done; " +
        Bin("tisk-send") +
        " 6 JOB && "
        "i=0; while [ -e MOLIT.PRN/JOB.TXT ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done; " +
        Bin("tisk-send") + " 3; wait; cat tisk.log";
    // The script waits for the socket before sending, as nothing listens until then. It then gives
    // the job up to 300 * 0.1 = 30 seconds for its text to disappear, sends 3 and waits for the
    // resident program to end, so the log is complete when printed. The status is that of the last
    // command, cat; how the program fared is read from the log.
    const ToolOutput out = RunTool(user.Run(script, "TISK_UNATTENDED=1 QT_QPA_PLATFORM=offscreen"));
    EXPECT_EQ(out.status, 0) << out.text;
    // No message of tisk's own (no missing font set, no error): only the line of the printed job.
    EXPECT_EQ(out.text.find("tisk: "), out.text.find("tisk: job JOB: ")) << out.text;
    // The search starts just past the first message, so a second one anywhere later fails the
    // test.
    EXPECT_EQ(out.text.find("tisk: ", out.text.find("tisk: ") + 1), std::string::npos) << out.text;
    EXPECT_EQ(out.text.find(": error: "), std::string::npos) << out.text;
    EXPECT_TRUE(FileExists(user.home + "MOLIT.PRN/pdf/JOB.PDF")) << out.text;
    EXPECT_TRUE(FileExists(user.home + ".local/share/tisk/Sada p\xC3\xADsem - Omega.FON"));
    EXPECT_TRUE(FileExists(user.home + "MOLIT.PRN/MOL-WIN.OPT"));
}

}  // namespace
}  // namespace tisk
