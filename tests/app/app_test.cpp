// The program as a host meets it: started as a process, driven over its request socket.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/font_set.h"
#include "config/job_config.h"
#include "core/cp1250.h"
#include "core/files.h"
#include "core/version.h"
#include "cups_environment.h"
#include "run_tool.h"
#include "tisk_process.h"
#include "xvfb.h"

namespace fs = std::filesystem;

namespace tisk {
namespace {

using test::CupsEnvironment;
using test::PdfJob;
using test::PdfPages;
using test::Shell;
using test::TiskProcess;

// Waits up to a minute for a file that a job is still finishing.
void WaitExists(const std::string& path) {
    // Gives up without failing: after 1200 rounds of 50 ms it returns whether or not the file is
    // there, so the caller's next expectation has to report a missing file.
    for (int i = 0; i < 1200 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Registered while the globals are initialised, because the environment must be known before the
// tests run; googletest takes ownership of the pointer and deletes it.
const auto* const kCups = ::testing::AddGlobalTestEnvironment(new CupsEnvironment);

// Each page is one text line followed by a line that holds the page end. The last page is closed
// too, so three page ends make exactly three pages.
const std::string kThreePages =
    "first page\r\n\x1BP1\r\nsecond page\r\n\x1BP1\r\nthird page\r\n\x1BP1\r\n";

// The command lines that end at once: a sole -h, --help or --version is an option, any other
// start with fewer than two arguments says how the host starts the program. None touches a file.
struct StartRow {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits and
    // underscores only; googletest refuses other names.
    const char* name;
    const char* exe;
    std::vector<std::string> args;
    std::string out;  // stdout from its start
    std::string err;  // all of stderr
};

const std::string kNotByAHost =
    "tisk: not started by a host, which starts it as 'tisk IGNORED HOST-WINDOW [4]' ('tisk "
    "--help' tells more)\n";
const std::string kHelpStart = "Usage: tisk IGNORED HOST-WINDOW [4]\n";

// The rows copy kNotByAHost and kHelpStart during initialisation, so both strings must stay above
// the table in this file.
const StartRow kStartRows[] = {
    {"no_argument", "tisk", {}, "", kNotByAHost},
    {"one_argument", "tisk", {"only-one"}, "", kNotByAHost},
    {"unknown_option", "tisk", {"--bogus"}, "", kNotByAHost},
    {"an_option_of_Qt", "tisk", {"-reverse"}, "", kNotByAHost},
    {"help", "tisk", {"--help"}, kHelpStart, ""},
    {"help_by_its_letter", "tisk", {"-h"}, kHelpStart, ""},
    {"version", "tisk", {"--version"}, std::string("tisk ") + kVersion + "\n", ""},
    {"classic_edition_with_no_argument",
     "tisk-classic",
     {},
     "",
     "tisk-classic: not started by a host, which starts it as 'tisk-classic IGNORED HOST-WINDOW "
     "[4]' ('tisk-classic --help' tells more)\n"},
    {"classic_edition_help",
     "tisk-classic",
     {"-h"},
     "Usage: tisk-classic IGNORED HOST-WINDOW [4]\n",
     ""},
    {"classic_edition_version",
     "tisk-classic",
     {"--version"},
     std::string("tisk-classic ") + kVersion + "\n",
     ""},
};

// Googletest finds this overload by argument-dependent lookup, so it must stay in StartRow's
// namespace. Without it a failing row would be printed as raw bytes.
void PrintTo(const StartRow& row, std::ostream* os) {
    *os << row.name;
}

class StartThatEndsAtOnce : public ::testing::TestWithParam<StartRow> {};

TEST_P(StartThatEndsAtOnce, ExitsWithZeroSaysItAndTouchesNoFile) {
    // TiskProcess lends only its directories here. Start is not called, since it is the bare
    // command line, with its own arguments and exit code, that is under test.
    const StartRow& row = GetParam();
    TiskProcess tisk(row.name);
    std::string command = "env TISK_WORK_DIR=" + ShellQuoted(tisk.work) +
                          " TISK_PROGRAM_DIR=" + ShellQuoted(tisk.program) + " " +
                          ShellQuoted(std::string(TISK_BINARY_DIR) + "/" + row.exe);
    for (const std::string& arg : row.args) command += " " + ShellQuoted(arg);
    // Standard input is /dev/null, so a program that tried to read it would meet its end at once
    // instead of holding up the test.
    const SplitToolOutput run = RunToolSplit(command + " </dev/null");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // An empty expectation needs its own comparison: the prefix test below would cut the output to
    // zero characters and pass whatever the program printed.
    if (row.out.empty())
        EXPECT_EQ(run.out, "");
    else
        EXPECT_EQ(run.out.substr(0, row.out.size()), row.out) << run.out;
    EXPECT_EQ(run.err, row.err);
    // The working directory must not even be created. The program directory has to exist already,
    // because fs::is_empty throws on a missing path, and must still be empty.
    EXPECT_FALSE(fs::exists(tisk.work));
    EXPECT_TRUE(fs::is_empty(tisk.program));
}

INSTANTIATE_TEST_SUITE_P(Rows, StartThatEndsAtOnce, ::testing::ValuesIn(kStartRows),
                         [](const ::testing::TestParamInfo<StartRow>& row) {
                             return std::string(row.param.name);
                         });

TEST(App, PdfRequestWritesOnePdfPageAtEachPageEndAndRemovesTheJob) {
    if (!CupsEnvironment::available) GTEST_SKIP() << CupsEnvironment::Unavailable();
    TiskProcess tisk("pdf");
    fs::create_directories(tisk.work);
    tisk.WriteJob("JOB3", PdfJob(tisk.pdf, "JOB3.PDF"), kThreePages);
    tisk.Start();
    EXPECT_EQ(tisk.Send(6, "JOB3"), 0);
    // The job's text file disappearing is the sign that the job was handled. Without it the checks
    // below have nothing to look at, hence a fatal assertion.
    ASSERT_TRUE(tisk.WaitGone(tisk.work + "JOB3.TXT")) << tisk.Log();
    WaitExists(tisk.pdf + "JOB3.PDF");
    EXPECT_EQ(PdfPages(tisk.pdf + "JOB3.PDF"), 3) << tisk.Log();
    EXPECT_FALSE(fs::exists(tisk.work + "JOB3.CFG"));
    EXPECT_TRUE(fs::exists(tisk.pdf + "JOB3.NM"));
    const std::string size = Shell("pdfinfo '" + tisk.pdf + "JOB3.PDF'");
    // A4 in points: 210 mm / 25.4 * 72 is about 595 and 297 mm / 25.4 * 72 about 842.
    EXPECT_NE(size.find("595 x 842"), std::string::npos) << size;
    // Request 3 ends the process. WaitExit then checks that it left by itself with code 0, which
    // also shows that the job before it did not bring it down.
    EXPECT_EQ(tisk.Send(3, ""), 0);
    EXPECT_EQ(tisk.WaitExit(), 0);
}

TEST(App, JobNamesThatLeaveTheWorkingDirectoryAreRefused) {
    if (!CupsEnvironment::available) GTEST_SKIP() << CupsEnvironment::Unavailable();
    TiskProcess tisk("names");
    fs::create_directories(tisk.work);
    fs::create_directories(tisk.root_ / "outside");
    const std::string outside = (tisk.root_ / "outside" / "X.TXT").string();
    ASSERT_TRUE(WriteFileBytes(outside, kThreePages));
    tisk.Start();
    // Send gives 0 for a refused name as well: it tells that the request was delivered, not that
    // the job was printed. The refusal is looked for in the log.
    EXPECT_EQ(tisk.Send(5, "../outside/X"), 0);
    EXPECT_EQ(tisk.Send(5, ".."), 0);
    // Nothing observable marks a job that is not run, so the test allows a fixed time in which a
    // wrongly accepted one could consume the outside file.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_NE(tisk.Log().find("tisk: error:"), std::string::npos) << tisk.Log();
    tisk.Send(3, "");
    EXPECT_EQ(tisk.WaitExit(), 0);
}

TEST(App, PrintRequestBecomesACupsJobTitledWithTheJobName) {
    if (!CupsEnvironment::available) GTEST_SKIP() << CupsEnvironment::Unavailable();
    TiskProcess tisk("cups");
    fs::create_directories(tisk.work);
    JobConfig c = PdfJob("", "");
    c.PrinterName = "tisk-second";  // not the default printer
    tisk.WriteJob("TISKJOB", c, kThreePages);
    tisk.Start();
    // The request carries a trailing '*', while the file it consumes is plain TISKJOB.TXT.
    EXPECT_EQ(tisk.Send(5, "TISKJOB*"), 0);
    ASSERT_TRUE(tisk.WaitGone(tisk.work + "TISKJOB.TXT")) << tisk.Log();
    // The scheduler's page log: one line for the job, with its title and page count.
    std::string logged;
    // TISK_CUPS_DIR must be set by now, since a std::string cannot be built from a null pointer.
    const std::string pageLog = std::string(std::getenv("TISK_CUPS_DIR")) + "/log/page_log";
    // The scheduler writes its log in its own time, so the file is opened afresh in each round,
    // for up to 200 * 50 ms = 10 seconds. If several lines match, the last one is kept.
    for (int i = 0; i < 200 && logged.empty(); ++i) {
        std::ifstream log(pageLog);
        for (std::string line; std::getline(log, line);)
            if (line.find("Molit - TISKJOB") != std::string::npos) logged = line;
        if (logged.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A page log line begins with the printer's name. The blank after it keeps a longer name with
    // the same start from matching.
    EXPECT_TRUE(logged.starts_with("tisk-second ")) << logged;
    EXPECT_NE(logged.find("total 3"), std::string::npos) << logged;
    tisk.Send(3, "");
    EXPECT_EQ(tisk.WaitExit(), 0);
}

TEST(App, AJobPrintsWithItsNamedFontSetAndFallsBackWhenTheSetIsMissing) {
    if (!CupsEnvironment::available) GTEST_SKIP() << CupsEnvironment::Unavailable();
    TiskProcess tisk("fonts");
    fs::create_directories(tisk.work);
    FontSet set;
    // The set asks for Courier New but the PDF is later expected to hold LiberationMono, so the
    // machine running the test must substitute one for the other.
    FillDefaultFonts(set, "Courier New", 10, 10, 8, 8, 238);
    ASSERT_TRUE(SaveFontSet(set, tisk.program, "Psac\xED stroj"));
    JobConfig named = PdfJob(tisk.pdf, "NAMED.PDF");
    named.FontSetName = "Psac\xED stroj";
    tisk.WriteJob("NAMED", named, "Text psac\xEDm strojem\r\n\x1BP1\r\n");
    JobConfig missing = PdfJob(tisk.pdf, "MISSING.PDF");
    // The literal is in two parts because a hexadecimal escape takes every hexadecimal digit after
    // it: "\xEDc" would be read as one escape, as 'c' is such a digit.
    missing.FontSetName =
        "Neexistuj\xED"
        "c\xED sada";
    tisk.WriteJob("MISSING", missing, "Text\r\n\x1BP1\r\n");
    tisk.Start();
    // A first start writes the default font sets.
    EXPECT_TRUE(fs::exists(tisk.program + "Sada písem - Sigma.FON"));
    EXPECT_TRUE(fs::exists(tisk.program + "Sada písem - NewsGothic.FON"));
    // One job at a time: the second request goes out only once the first job's text file is gone.
    // Non-fatal checks let the second job run even when the first fails.
    for (const char* job : {"NAMED", "MISSING"}) {
        EXPECT_EQ(tisk.Send(6, job), 0);
        EXPECT_TRUE(tisk.WaitGone(tisk.work + job + ".TXT")) << tisk.Log();
    }
    WaitExists(tisk.pdf + "MISSING.PDF");
    EXPECT_NE(Shell("pdffonts '" + tisk.pdf + "NAMED.PDF'").find("LiberationMono"),
              std::string::npos);
    // The configuration holds the set's name in code page 1250, while the log is compared in
    // UTF-8, so this also checks the conversion of the name.
    EXPECT_NE(
        tisk.Log().find("tisk: error: Nastavená sada písem \"Neexistující sada\" nebyla nalezena. "
                        "Pro tisk bude použito standardní písmo."),
        std::string::npos)
        << tisk.Log();
    // The missing set is reported as an error, yet the job is not lost: its page is still printed.
    EXPECT_EQ(PdfPages(tisk.pdf + "MISSING.PDF"), 1);
    tisk.Send(3, "");
    EXPECT_EQ(tisk.WaitExit(), 0);
}

TEST(App, AJobWithoutItsTextFilePrintsNothingAndSaysWhy) {
    if (!CupsEnvironment::available) GTEST_SKIP() << CupsEnvironment::Unavailable();
    TiskProcess tisk("notext");
    fs::create_directories(tisk.work);
    ASSERT_TRUE(WriteFileBytes(tisk.work + "EMPTY.CFG",
                               EncodeJobConfig(PdfJob(tisk.pdf, "EMPTY.PDF"), Edition::Full)));
    // A default configuration is enough here, because the missing text file is to stop the job
    // before anything is printed.
    ASSERT_TRUE(WriteFileBytes(tisk.work + "PRINTER.CFG", EncodeJobConfig({}, Edition::Full)));
    tisk.Start();
    // Both ways of output are tried: request 6 for a PDF and request 5 for a printer.
    for (const auto& [code, job] : {std::pair{6, "EMPTY"}, std::pair{5, "PRINTER"}}) {
        SCOPED_TRACE(job);
        // Unlike Send, SendAndWait reports how the job itself ended, here with status 1 and the
        // message. The same message must be found in the job's .ERR file.
        const test::ShellOutput waited = tisk.SendAndWait(code, job, 30);
        EXPECT_EQ(waited.status, 1) << waited.text << tisk.Log();
        EXPECT_NE(waited.text.find(std::string(job) + ".TXT\" neexistuje."), std::string::npos)
            << waited.text;
        const std::string error = ReadFileBytes(tisk.work + job + ".ERR").value_or("");
        EXPECT_NE(error.find(std::string(job) + ".TXT\" neexistuje."), std::string::npos) << error;
        // A failed job keeps its configuration, whereas a finished one has it removed, as the test
        // of JOB3.CFG shows.
        EXPECT_TRUE(fs::exists(tisk.work + job + ".CFG"));
    }
    // No sheet reached the scheduler, no PDF and no title file were made.
    EXPECT_FALSE(fs::exists(tisk.pdf + "EMPTY.PDF"));
    EXPECT_FALSE(fs::exists(tisk.pdf + "EMPTY.NM"));
    // Finished jobs are counted too, so this needs a scheduler that holds no job of another test.
    // grep exits with 1 when it counts zero lines; "|| true" hides that status and leaves the
    // printed 0.
    EXPECT_EQ(Shell("lpstat -W all -o | grep -c . || true"), "0\n");
    tisk.Send(3, "");
    EXPECT_EQ(tisk.WaitExit(), 0);
}

TEST(App, RandomStreamsPrintIntoAPdfWithoutHarm) {
    if (!CupsEnvironment::available) GTEST_SKIP() << CupsEnvironment::Unavailable();
    TiskProcess tisk("random");
    fs::create_directories(tisk.work);
    // Lines built from sequence starts, parameters of every kind, box codes and text; the one
    // sequence with strict number fields (ESC "f") is left out, so the job must print.
    std::mt19937 random(20261221);
    // The code bytes of the sequences to begin on purpose. Their parameters are not built:
    // whatever random characters come next serve as such.
    const std::string codes = "AlrbcXxVBCMSTtKFkWIUEDGmRP0123456789\x13\x0C";
    std::string text;
    for (int line = 0; line < 600; ++line) {
        const int length = static_cast<int>(random() % 120);
        for (int i = 0; i < length; ++i) {
            // Out of ten turns, on average one starts a sequence, two add any byte, two add a byte
            // from 1 to 23 and five add a character from 'A' to 'r'. The seed is fixed and plain
            // remainders are taken, so the stream is the same on every run and platform.
            const unsigned r = random() % 10;
            if (r == 0) {
                text += '\x1B';
                text += codes[random() % codes.size()];
            } else if (r < 3) {
                // This range includes ESC itself, so a sequence whose code is not in `codes`, ESC
                // "f" among them, can still arise from two neighbouring characters. The end of the
                // test therefore accepts a failed job as well.
                text += static_cast<char>(random() % 256);
            } else if (r < 5) {
                text += static_cast<char>(1 + random() % 23);
            } else {
                text += static_cast<char>('A' + random() % 50);
            }
        }
        // Each turn added one or two characters, so at least `length` of them are there and the
        // start of the range lies inside the text even for the first line.
        text.erase(std::remove_if(text.end() - length, text.end(),
                                  [](char c) { return c == '\r' || c == '\n'; }),
                   text.end());
        text += line % 12 == 11 ? "\r\n\x1BP1\r\n" : "\r\n";
    }
    JobConfig c = PdfJob(tisk.pdf, "RANDOM.PDF");
    c.RoundCorners = c.DoubleRules = true;
    tisk.WriteJob("RANDOM", c, text);
    tisk.Start();
    EXPECT_EQ(tisk.Send(6, "RANDOM"), 0);
    ASSERT_TRUE(tisk.WaitGone(tisk.work + "RANDOM.TXT", 120)) << tisk.Log();
    // For a job that failed, this wait runs its full minute before the other branch looks for the
    // error in the log. The page count is not checked, because random bytes can form page ends of
    // their own.
    WaitExists(tisk.pdf + "RANDOM.PDF");
    // A strict field that is not a number fails the job; otherwise every page end is a page.
    if (fs::exists(tisk.pdf + "RANDOM.PDF"))
        EXPECT_EQ(Shell("qpdf --check '" + tisk.pdf + "RANDOM.PDF' >/dev/null 2>&1; echo $?"),
                  "0\n");
    else
        EXPECT_NE(tisk.Log().find("tisk: error:"), std::string::npos) << tisk.Log();
    EXPECT_EQ(tisk.Send(3, ""), 0);
    EXPECT_EQ(tisk.WaitExit(), 0);
}

TEST(App, BothEditionsStartAndEndOnRequest) {
    // No scheduler is asked for, as no job is printed. Two arguments are the fewest that make the
    // program run as a host's server instead of printing its note and ending.
    for (const char* exe : {"tisk", "tisk-classic"}) {
        TiskProcess tisk(std::string("edition-") + exe, {"host", "0x10"}, exe);
        tisk.Start();
        // The classic edition publishes its printer list in the root of the working directory.
        const bool classic = std::string(exe) == "tisk-classic";
        // Looked for without waiting, so the list has to be written by the time Start returns.
        EXPECT_TRUE(
            fs::exists(classic ? (tisk.root_ / "MOL-WIN.OPT").string() : tisk.work + "MOL-WIN.OPT"))
            << exe;
        EXPECT_EQ(tisk.Send(3, ""), 0) << exe;
        EXPECT_EQ(tisk.WaitExit(), 0) << exe;
    }
}

// The bundled samples, printed as the demo prints them, read back by independent tools.
class Samples : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!CupsEnvironment::available) GTEST_SKIP() << CupsEnvironment::Unavailable();
        tisk_ = std::make_unique<TiskProcess>("samples");
        fs::create_directories(tisk_->work);
        // The script takes the working, program and PDF directories in this order. It runs before
        // Start so that the process finds the samples in place from its beginning.
        const std::string prepare = std::string(TISK_SOURCE_DIR) + "/scripts/prepare_samples.sh '" +
                                    tisk_->work + "' '" + tisk_->program + "' '" + tisk_->pdf + "'";
        ASSERT_EQ(std::system(prepare.c_str()), 0);
        tisk_->Start();
    }
    void TearDown() override {
        // Googletest calls TearDown after a skipped SetUp too, and then no process was made.
        if (!tisk_) return;
        tisk_->Send(3, "");
        EXPECT_EQ(tisk_->WaitExit(), 0);
    }
    // Prints one job into a PDF and waits until it is there.
    std::string Print(const std::string& job, const std::string& pdfName) {
        // Only non-fatal checks are possible here: the fatal ones return without a value, which a
        // function returning a string does not allow.
        EXPECT_EQ(tisk_->Send(6, job), 0);
        EXPECT_TRUE(tisk_->WaitGone(tisk_->work + job + ".TXT", 60)) << tisk_->Log();
        const std::string path = tisk_->pdf + pdfName;
        WaitExists(path);
        return path;
    }
    // Every symbol zbar finds on the pages rendered at 300 dpi as a printer rasterizes them
    // (no anti-aliasing of vector edges).
    static std::string Symbols(const std::string& pdf) {
        // pdftoppm appends "-", the page number and ".png" to this prefix. The '*' below stands
        // outside the quotes so that the shell expands it to all the pages.
        const std::string prefix = pdf + "-page";
        Shell("pdftoppm -r 300 -aa no -aaVector no -png '" + pdf + "' '" + prefix + "'");
        return Shell("zbarimg --quiet '" + prefix + "'-*.png 2>/dev/null");
    }
    std::unique_ptr<TiskProcess> tisk_;
};

TEST_F(Samples, InvoiceHasItsTitleTextLinksAndDecodableSymbols) {
    const std::string pdf = Print("FAKTURA", "F2026142.PDF");
    EXPECT_EQ(PdfPages(pdf), 2) << tisk_->Log();
    const std::string info = Shell("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Title:           FAKTURA - danovy doklad"), std::string::npos) << info;
    EXPECT_NE(info.find("Author:          Molit Software s.r.o."), std::string::npos) << info;
    const std::string text = Shell("pdftotext -layout '" + pdf + "' -");
    // These words are compared in UTF-8, while the job is in code page 1250, so finding them shows
    // that accented letters can be read back from the PDF as text.
    for (const char* words : {"daňový doklad", "Celkem k úhradě", "85 537,50 Kč",
                              "Hydroizolační pás", "www.molit-software.cz", "2026/0142"})
        EXPECT_NE(text.find(words), std::string::npos) << words;
    // pdfinfo lists the targets of link annotations, so this proves a working link, not just its
    // printed words.
    EXPECT_NE(Shell("pdfinfo -url '" + pdf + "'").find("https://www.molit-software.cz/akce"),
              std::string::npos);
    // qpdf leaves with 0 only when it has neither errors nor warnings, so a damaged but repairable
    // PDF fails too.
    EXPECT_EQ(Shell("qpdf --check '" + pdf + "' >/dev/null 2>&1; echo $?"), "0\n");
    const std::string symbols = Symbols(pdf);
    // The last digit is the check digit: weights 1 and 3 over 859400123456 give 89, and 1 is
    // missing to 90. The amount in the QR symbol, 85537.50, is the total found in the text above.
    EXPECT_NE(symbols.find("EAN-13:8594001234561"), std::string::npos) << symbols;
    EXPECT_NE(symbols.find("CODE-128:PL-2026-0142-BRNO"), std::string::npos) << symbols;
    EXPECT_NE(symbols.find("QR-Code:SPD*1.0*ACC:CZ6520100000002400123456*AM:85537.50"),
              std::string::npos)
        << symbols;
    // The QR symbol is stored exactly, one bit a module and without a lossy filter.
    const std::string images = Shell("pdfimages -list '" + pdf + "'");
    // A QR symbol has 17 + 4 * version modules a side, so 33 is version 4. One pixel a module
    // gives an image of 33 by 33, with one component of one bit.
    EXPECT_NE(images.find("     33    33  gray    1   1  image"), std::string::npos) << images;
    // The logo is its JPEG file as it is.
    Shell("pdfimages -j -f 1 -l 1 '" + pdf + "' '" + pdf + "-image'");
    // The two fallbacks differ on purpose: if both files were missing, equal ones would compare as
    // the same and the check would pass.
    EXPECT_EQ(
        ReadFileBytes(pdf + "-image-000.jpg").value_or("x"),
        ReadFileBytes(std::string(TISK_SOURCE_DIR) + "/samples/program/logo.jpg").value_or(""));
    EXPECT_TRUE(fs::exists(tisk_->pdf + "F2026142.NM"));
    EXPECT_FALSE(fs::exists(tisk_->work + "FAKTURA.QR"));
}

TEST_F(Samples, DeliveryNoteCarriesAnEan8AndAMarginBarcode) {
    const std::string pdf = Print("DODACI", "DL26088.PDF");
    const std::string symbols = Symbols(pdf);
    // Here the check digit is 4: weights 3 and 1 over 9638507 give 86, four short of 90.
    EXPECT_NE(symbols.find("EAN-8:96385074"), std::string::npos) << symbols;
    EXPECT_NE(symbols.find("CODE-128:DL2026088-ZLIN"), std::string::npos) << symbols;
}

TEST_F(Samples, AHundredPageJobHoldsItsLogoOnce) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "page " + std::to_string(i + 1) + "\r\n\x1BP1\r\n";
    JobConfig c = PdfJob(tisk_->pdf, "LOGO.PDF");
    c.PrintHeader = true;
    c.HeaderName = "Molit hlavi\xE8ka";
    tisk_->WriteJob("LOGO", c, text);
    const std::string pdf = Print("LOGO", "LOGO.PDF");
    EXPECT_EQ(PdfPages(pdf), 100);
    // pdfimages lists every placement with the object that holds the image.
    std::istringstream list(Shell("pdfimages -list '" + pdf + "' | tail -n +3"));
    std::set<std::string> objects;
    int placements = 0;
    for (std::string line; std::getline(list, line);) {
        std::istringstream fields(line);
        // Splits the row at blanks. Column 10, counted from 0, is the number of the image's
        // object; rows of fewer than 12 columns are passed over, which also keeps that index in
        // range.
        std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
        if (f.size() < 12) continue;
        ++placements;
        objects.insert(f[10]);
    }
    // Both numbers are needed: 100 placements show that no page lost its logo, and one object
    // number shows that they all share a single stored image.
    EXPECT_EQ(placements, 100);
    EXPECT_EQ(objects.size(), 1u);
}

// The top-level window with this UTF-8 title that is on the screen; 0 when there is none.
Window ViewableWindow(Display* display, const std::string& title) {
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // Only direct children of the root are listed. A window manager that puts windows into frames
    // of its own would hide the title one level deeper, so the search relies on there being none.
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attrs{};
        if (!XGetWindowAttributes(display, children[i], &attrs) || attrs.map_state != IsViewable)
            continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        // The length of 1024 is in units of 32 bits, so up to 4096 bytes of the title are read.
        // The items of a UTF-8 property are bytes, which makes `items` the length of the string.
        if (XGetWindowProperty(display, children[i], name, 0, 1024, False, utf8, &type, &format,
                               &items, &after, &value) == Success &&
            value) {
            if (std::string(reinterpret_cast<char*>(value), items) == title) found = children[i];
            XFree(value);
        }
    }
    if (children) XFree(children);
    return found;
}

bool Viewable(Display* display, Window window) {
    XWindowAttributes attrs{};
    // IsViewable asks more than being mapped: every ancestor of the window must be mapped as well.
    return XGetWindowAttributes(display, window, &attrs) && attrs.map_state == IsViewable;
}

class SettingsOnX : public XvfbTest {};

TEST_F(SettingsOnX, ASettingsRequestShowsTheWindowAndExitButtonGivesTheFocusBack) {
    if (!CupsEnvironment::available) GTEST_SKIP() << CupsEnvironment::Unavailable();
    const Window host =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 100, 0, 0, 0);
    // The window's number goes to another process, a separate client of the X server, so the
    // server must have carried out the creation before that process starts.
    XSync(display_, False);
    // The host window is never mapped by this test. If it shows up later, the program has done it.
    ASSERT_FALSE(Viewable(display_, host));

    TiskProcess tisk("settings", {"host", std::to_string(host)});
    // Qt's xcb platform makes real windows on the X server, which the search by title depends on.
    tisk.platform = "xcb";
    fs::create_directories(tisk.work);
    JobConfig record = PdfJob(tisk.pdf, "NASTAV.PDF");
    // Split for the same reason as above: 'c' would join the escape. In the log these letters
    // appear in UTF-8, 0xEC as C4 9B and 0xED as C3 AD.
    record.FontSetName =
        "Chyb\xECj\xED"
        "c\xED";
    ASSERT_TRUE(WriteFileBytes(tisk.work + "NASTAV.CFG", EncodeJobConfig(record, Edition::Full)));
    tisk.Start();
    ASSERT_EQ(tisk.Send(2, "NASTAV"), 0) << tisk.Log();

    // The blank at the end belongs to the title; titles are compared whole, so dropping it would
    // find nothing.
    const std::string title = "Molit R5 - Tiskov\xC3\xBD manager ";
    Window settings = 0;
    for (int i = 0; i < 200 && !settings; ++i) {
        settings = ViewableWindow(display_, title);
        if (!settings) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_NE(settings, 0u) << tisk.Log();
    // The window shows the job's record: its font set was looked for (and is missing).
    EXPECT_NE(tisk.Log().find("\"Chyb\xC4\x9Bj\xC3\xAD"
                              "c\xC3\xAD\" nebyla nalezena."),
              std::string::npos)
        << tisk.Log();
    EXPECT_FALSE(Viewable(display_, host));

    // Return on the window presses ExitButton, its default button.
    XEvent key{};
    key.xkey.type = KeyPress;
    key.xkey.display = display_;
    key.xkey.window = settings;
    key.xkey.root = DefaultRootWindow(display_);
    key.xkey.same_screen = True;
    // A key event carries a keycode, which depends on the server's keyboard map, so it is looked
    // up from the symbol.
    key.xkey.keycode = XKeysymToKeycode(display_, XK_Return);
    XSendEvent(display_, settings, True, KeyPressMask, &key);
    // The same event is sent again as a release, because a button pressed by a key acts when the
    // key is let go.
    key.xkey.type = KeyRelease;
    XSendEvent(display_, settings, True, KeyReleaseMask, &key);
    XFlush(display_);
    bool left = false;
    for (int i = 0; i < 200 && !left; ++i) {
        // Both must hold in the same round: the settings window is off the screen and the host's
        // window is on it.
        left = !Viewable(display_, settings) && Viewable(display_, host);
        if (!left) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(left) << tisk.Log();
    // Leaving the settings window does not end the process: it still takes requests and goes only
    // when asked.
    EXPECT_EQ(tisk.Send(3, ""), 0);
    EXPECT_EQ(tisk.WaitExit(), 0);
}

}  // namespace
}  // namespace tisk
