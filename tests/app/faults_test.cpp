// The program as a failing machine and a hostile or clumsy host meet it: a printing system that
// refuses, dies or stops answering, a disk that fills, job files that are not files, floods of
// requests, a second instance, signals. Nothing accepted may be lost or hang.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/job_config.h"
#include "core/cp1250.h"
#include "core/files.h"
#include "core/request_frame.h"
#include "cups_environment.h"
#include "tisk_process.h"
#include "unix_socket.h"

namespace fs = std::filesystem;

namespace tisk {
namespace {

using namespace std::chrono_literals;
using test::CupsEnvironment;
using test::PdfJob;
using test::PdfPages;
using test::RunShell;
using test::Shell;
using test::ShellOutput;
using test::TiskProcess;

// The initializer runs before main, so the environment is registered before RUN_ALL_TESTS starts
// it. GoogleTest owns the object and deletes it; the pointer is kept only to give the registration
// a place at namespace scope.
const auto* const kCups = ::testing::AddGlobalTestEnvironment(new CupsEnvironment);

// Runs a fault of the harness on the private scheduler.
void Harness(const std::string& what) {
    // A fatal assertion returns from this helper only, so the test that called it runs on after a
    // harness command that failed. The output is thrown away; the exit status alone decides.
    ASSERT_EQ(RunShell("sh '" + std::string(TISK_SOURCE_DIR) + "/tests/support/cups.sh' " + what +
                       " >/dev/null 2>&1")
                  .status,
              0)
        << what;
}

// Builds a text in CP1250, the encoding of the job files, with Czech letters on each line. The
// literals are split where a letter such as "d" or "b" follows an escape, because the compiler
// would otherwise read it as one more hex digit.
std::string Pages(int pages, int lines = 1) {
    std::string text;
    for (int i = 1; i <= pages; ++i) {
        for (int line = 0; line < lines; ++line)
            text += "Strana " + std::to_string(i) +
                    ", \xF8\xE1"
                    "dek " +
                    std::to_string(line) +
                    ": P\xF8\xEDli\x9A \x9Elu\xBBou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1"
                    "belsk\xE9 \xF3"
                    "dy.\r\n";
        // One page mark follows the lines of each page, so the marks give the page count: Pages(2)
        // is expected in the log as "2 pages", and Pages(2000, 50) holds 100000 lines.
        text += "\x1BP1\r\n";
    }
    return text;
}

// A job that takes the driver a few seconds, so that a fault can strike while it runs.
const std::string kLongJob = Pages(2000, 50);

// The folder and file name of the PDF stay empty and the queue is named outright. A job that
// leaves the queue out as well goes to the user's default one, as the DUPLEX job does.
JobConfig PrinterJob() {
    JobConfig c = PdfJob("", "");
    c.PrinterName = "tisk-pdf";
    return c;
}

// Waits until `ready` holds, at most `seconds`.
bool WaitFor(const std::function<bool()>& ready, int seconds = 60) {
    // Fifty polls of 20 ms make a second, so the default of 60 gives 3000 polls. Time spent inside
    // `ready` comes on top, which makes the real limit somewhat longer.
    for (int i = 0; i < seconds * 50; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(20ms);
    }
    // The last look comes after the last sleep, so a condition met during that sleep still counts.
    return ready();
}

// An entry of `dir` whose name starts with `prefix`.
bool AnyEntry(const std::string& dir, const std::string& prefix = "") {
    // Errors go into `ec` instead of being thrown, because the program may remove files, or the
    // folder itself may be missing, while this runs. A folder that cannot be read counts as having
    // no such entry.
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with(prefix)) return true;
    return false;
}

// What tisk-send --wait reported: its exit code and its line.
struct Waited {
    // 0 when the job was printed and 1 when it failed, as the tests below expect.
    int status;
    std::string said;
};

// Gives each test its own program and folders, while the CUPS scheduler is shared by the whole
// run. A test writes its job files, starts the program and then sends requests; whatever it
// changes in the scheduler must be put right for the tests after it.
class Faults : public ::testing::Test {
  protected:
    void SetUp() override {
        // The skip leaves SetUp here and the test body does not run, but TearDown still does.
        // `tisk_` is then null, which is why TearDown checks it.
        if (!CupsEnvironment::available) GTEST_SKIP() << "no private CUPS scheduler";
        // A short folder: the PDF path of a job record holds at most 82 characters.
        tisk_ = std::make_unique<TiskProcess>("faults");
        // The tests put job files here before they start the program.
        fs::create_directories(tisk_->work);
        // This must be in place before Start, as the environment is handed over with the new
        // process. The test with the frozen scheduler looks for these two seconds as "2 s" in the
        // message.
        tisk_->env.push_back({"TISK_CUPS_TIMEOUT", "2"});
    }
    // Thaws the shared scheduler after each test, also after one that stopped at a failed
    // assertion, so that a frozen scheduler does not spoil the tests that follow.
    void TearDown() override {
        if (tisk_)
            Shell("sh '" + std::string(TISK_SOURCE_DIR) + "/tests/support/cups.sh' thaw " +
                  CupsEnvironment::dir + " >/dev/null 2>&1");
    }

    // The job's files are all still there, and its result names the reason.
    void ExpectKeptWithReason(const std::string& job, const std::string& reason,
                              const Waited& waited) {
        // The same failure has to show in four places: the exit code, the line of tisk-send, the
        // .ERR file and the program's log. `reason` is given in UTF-8.
        EXPECT_EQ(waited.status, 1) << waited.said << tisk_->Log();
        EXPECT_NE(waited.said.find("tisk-send: " + job + ": "), std::string::npos) << waited.said;
        EXPECT_NE(waited.said.find(reason), std::string::npos) << waited.said;
        EXPECT_TRUE(fs::exists(tisk_->work + job + ".TXT"));
        EXPECT_TRUE(fs::exists(tisk_->work + job + ".CFG"));
        // The .ERR file is written in CP1250, so the reason is converted before the search. A
        // missing file reads as empty text and fails the expectation instead of ending the test
        // run.
        const std::string error = ReadFileBytes(tisk_->work + job + ".ERR").value_or("");
        EXPECT_NE(error.find(Utf8ToCp1250(reason)), std::string::npos) << error;
        EXPECT_NE(tisk_->Log().find("tisk: job " + job + ": error: "), std::string::npos)
            << tisk_->Log();
    }

    Waited SendAndWait(int code, const std::string& job, int timeout = 60) {
        const ShellOutput out = tisk_->SendAndWait(code, job, timeout);
        return {out.status, out.text};
    }

    // Sends a long job and, once its document is being written in `watchedDir`, does `fault`.
    Waited FaultMidJob(int code, const std::string& job, const std::string& watchedDir,
                       const std::function<void()>& fault) {
        // SendAndWait blocks until the job is settled, so it runs on a thread of its own while
        // this one watches for the right moment. The captured references stay valid because get()
        // below waits for that thread before the function returns.
        auto waiting = std::async(std::launch::async, [&] { return SendAndWait(code, job); });
        // Not an ASSERT, since those cannot be used in a function that returns a value. If no file
        // turns up the fault strikes all the same, and the waiting request is still collected.
        EXPECT_TRUE(WaitFor([&] { return tisk_->HoldsFileIn(watchedDir); })) << tisk_->Log();
        fault();
        return waiting.get();
    }

    // Null until SetUp has found a scheduler. Tests may still add to its environment or limits
    // before they call Start.
    std::unique_ptr<TiskProcess> tisk_;
};

TEST_F(Faults, ARejectingQueueKeepsTheJobAndSaysWhyUntilItAcceptsAgain) {
    tisk_->WriteJob("REJ", PrinterJob(), Pages(2));
    tisk_->Start();
    Harness("reject " + CupsEnvironment::dir + " tisk-pdf");
    // Here and below, code 5 sends a job to a print queue and code 6 makes a PDF file of it.
    ExpectKeptWithReason("REJ", "tisk-pdf", SendAndWait(5, "REJ"));
    EXPECT_NE(ReadFileBytes(tisk_->work + "REJ.ERR")->find("accepting"), std::string::npos);

    // Accepting again, the same request prints it; the old result goes with the request.
    ASSERT_EQ(Shell("cupsaccept -h '" + CupsEnvironment::dir + "/cups.sock' tisk-pdf; echo $?"),
              "0\n");
    // Nothing is written anew for this request: it can succeed only because the refused job left
    // its .TXT and .CFG in place.
    const Waited again = SendAndWait(5, "REJ");
    EXPECT_EQ(again.status, 0) << again.said << tisk_->Log();
    EXPECT_FALSE(fs::exists(tisk_->work + "REJ.TXT"));
    EXPECT_FALSE(fs::exists(tisk_->work + "REJ.CFG"));
    EXPECT_FALSE(fs::exists(tisk_->work + "REJ.ERR"));
    // The scheduler picks the job number, so only its form is checked. The two pages come from
    // Pages(2).
    EXPECT_TRUE(std::regex_search(tisk_->Log(),
                                  std::regex("tisk: job REJ: tisk-pdf job [0-9]+, 2 pages, ")))
        << tisk_->Log();
}

TEST_F(Faults, ASchedulerKilledMidJobKeepsTheJob) {
    tisk_->WriteJob("DEAD", PrinterJob(), kLongJob);
    tisk_->Start();
    // The spool is the folder to watch for a printer job: its document is written there before the
    // printing system gets it.
    const Waited waited =
        FaultMidJob(5, "DEAD", tisk_->spool, [] { Harness("kill " + CupsEnvironment::dir); });
    ExpectKeptWithReason("DEAD", "tisk-pdf", waited);
    // Nothing of the document is left behind.
    EXPECT_TRUE(WaitFor([&] { return !AnyEntry(tisk_->spool); }, 10));
}

TEST_F(Faults, ASchedulerThatStopsAnsweringGivesAnErrorAfterTheTimeout) {
    tisk_->WriteJob("FROZEN", PrinterJob(), kLongJob);
    tisk_->Start();
    const Waited waited =
        FaultMidJob(5, "FROZEN", tisk_->spool, [] { Harness("freeze " + CupsEnvironment::dir); });
    ExpectKeptWithReason("FROZEN", "2 s", waited);
    // The answer to the request may come before the clean-up is finished, so the spool gets ten
    // seconds to become empty.
    EXPECT_TRUE(WaitFor([&] { return !AnyEntry(tisk_->spool); }, 10));
}

TEST_F(Faults, APdfFolderRemovedMidJobKeepsTheJob) {
    tisk_->WriteJob("GONE", PdfJob(tisk_->pdf, "GONE.PDF"), kLongJob);
    tisk_->Start();
    // Linux lets an open file be unlinked, so writing to it can go on after its folder has gone.
    // The job must fail nevertheless, and the check at the end shows that the folder was not made
    // again.
    const Waited waited = FaultMidJob(6, "GONE", tisk_->pdf, [&] { fs::remove_all(tisk_->pdf); });
    ExpectKeptWithReason("GONE", "GONE.PDF", waited);
    EXPECT_FALSE(fs::exists(tisk_->pdf));
}

// A limit on the size of each file stands in for the full disk. It makes writing the long document
// fail but leaves room for a page or two, so the second job can show, under the same limit, that
// the program recovered.
TEST_F(Faults, AFullDiskKeepsTheJobAndTheNextJobStillPrints) {
    // Files of the process may grow to 1 MB: the start-up files fit, the long job does not.
    tisk_->fileSizeLimit = 1 << 20;
    tisk_->WriteJob("FULL", PdfJob(tisk_->pdf, "FULL.PDF"), kLongJob);
    tisk_->WriteJob("SMALL", PdfJob(tisk_->pdf, "SMALL.PDF"), Pages(1));
    tisk_->Start();
    ExpectKeptWithReason("FULL", "FULL.PDF", SendAndWait(6, "FULL"));
    EXPECT_FALSE(fs::exists(tisk_->pdf + "FULL.PDF"));
    EXPECT_FALSE(fs::exists(tisk_->pdf + "FULL.NM"));
    EXPECT_TRUE(fs::is_empty(tisk_->pdf));  // no temporary file left
    const Waited next = SendAndWait(6, "SMALL");
    EXPECT_EQ(next.status, 0) << next.said << tisk_->Log();
    EXPECT_EQ(PdfPages(tisk_->pdf + "SMALL.PDF"), 1);
}

TEST_F(Faults, AHundredRequestsThirtyMillisecondsApartPrintAHundredJobs) {
    for (int i = 0; i < 100; ++i)
        tisk_->WriteJob("J" + std::to_string(i),
                        PdfJob(tisk_->pdf, "J" + std::to_string(i) + ".PDF"), Pages(1));
    tisk_->Start();
    for (int i = 0; i < 100; ++i) {
        // Zero means only that the request was answered. Whether the job was printed is seen from
        // its files below.
        EXPECT_EQ(tisk_->Send(6, "J" + std::to_string(i)), 0);
        std::this_thread::sleep_for(30ms);
    }
    EXPECT_TRUE(WaitFor([&] {
        // A printed job loses its .TXT and a failed one keeps it, so a single failure makes this
        // wait run out instead of passing unnoticed.
        for (int i = 0; i < 100; ++i)
            if (fs::exists(tisk_->work + "J" + std::to_string(i) + ".TXT")) return false;
        return true;
    })) << tisk_->Log();
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(fs::exists(tisk_->pdf + "J" + std::to_string(i) + ".PDF")) << i;
}

// Sends the requests in one write, so all of them arrive before the driver starts.
void SendAtOnce(const std::string& socketPath, const std::vector<std::string>& jobs) {
    std::string frames;
    for (const std::string& job : jobs) frames += *EncodeRequest({6, 0, job});
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_TRUE(test::ConnectUnix(fd, socketPath));
    // MSG_NOSIGNAL turns a connection closed by the server into an error from send; the SIGPIPE
    // raised otherwise would end the whole test program.
    ASSERT_EQ(::send(fd, frames.data(), frames.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(frames.size()));
    char answers[64];
    std::size_t got = 0;
    // A stream socket keeps no message borders, so the answers may arrive in pieces or several at
    // once. Their bytes are counted until there is one answer for each request; what they say is
    // not looked at.
    while (got < jobs.size() * kAnswerSize) {
        const ssize_t n = ::recv(fd, answers, sizeof answers, 0);
        // Zero means that the server closed the connection. Without this check the loop would go
        // on for ever.
        ASSERT_GT(n, 0);
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // The search goes on one character after the last hit, so overlapping hits count too. The
    // texts looked for here cannot overlap themselves.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(Faults, TwoNamesBackToBackPrintBothAndOneNameTwicePrintsOnce) {
    tisk_->WriteJob("A", PdfJob(tisk_->pdf, "A.PDF"), Pages(2));
    tisk_->WriteJob("B", PdfJob(tisk_->pdf, "B.PDF"), Pages(3));
    tisk_->Start();
    // The second "A" comes while the first is still waiting or printing, so it must join that
    // request and not make a print of its own.
    SendAtOnce(tisk_->work + "TMolForm.sock", {"A", "B", "A"});
    EXPECT_TRUE(WaitFor([&] {
        // Both signs are needed: the files may be gone a moment before the line of the job reaches
        // the log.
        return !fs::exists(tisk_->work + "A.TXT") && !fs::exists(tisk_->work + "B.TXT") &&
               Count(tisk_->Log(), "tisk: job ") >= 2;
    })) << tisk_->Log();
    std::this_thread::sleep_for(300ms);  // a second print of A would follow at once
    EXPECT_EQ(PdfPages(tisk_->pdf + "A.PDF"), 2);
    EXPECT_EQ(PdfPages(tisk_->pdf + "B.PDF"), 3);
    EXPECT_EQ(Count(tisk_->Log(), "tisk: job A: "), 1u) << tisk_->Log();
    EXPECT_EQ(Count(tisk_->Log(), "tisk: job B: "), 1u) << tisk_->Log();
}

TEST_F(Faults, ASecondInstanceEndsAtOnceAndTheFirstStillServes) {
    tisk_->Start();
    const std::string list = tisk_->work + "MOL-WIN.OPT";
    // Taken before the second program starts, so that even a rewrite with the same content would
    // show as a newer time.
    const auto listTime = fs::last_write_time(list);
    ASSERT_TRUE(WriteFileBytes(tisk_->work + "TISK1.TMP", "leftover"));
    TiskProcess second("second", {"host", "0", "4"});
    second.ShareWorkDirOf(*tisk_);
    second.Start(false);
    EXPECT_EQ(second.WaitExit(), 1);
    EXPECT_NE(second.Log().find("tisk: error: another print manager serves"), std::string::npos)
        << second.Log();
    // It touched nothing: no clean-up of mode 4, the printer list as it was.
    EXPECT_TRUE(fs::exists(tisk_->work + "TISK1.TMP"));
    EXPECT_EQ(fs::last_write_time(list), listTime);
    EXPECT_TRUE(fs::exists(tisk_->work + "TMolForm.sock"));
    // An answer to this request shows that the first program still serves. Code 3 after it asks
    // the program to end, which it must do with status 0.
    EXPECT_EQ(tisk_->Send(7, "x"), 0);
    EXPECT_EQ(tisk_->Send(3, ""), 0);
    EXPECT_EQ(tisk_->WaitExit(), 0);
    // The socket goes with its server; a new start finds the directory free.
    EXPECT_FALSE(fs::exists(tisk_->work + "TMolForm.sock"));
}

TEST_F(Faults, TextFilesThatAreNoFilesFailTheJobAndStay) {
    // Each row would trip a plain read in its own way: opening a FIFO blocks until a writer comes,
    // /dev/zero has no end, and a directory opens but cannot be read.
    struct Row {
        const char* job;
        std::function<void(const std::string& path)> make;
    } rows[] = {
        {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"ZERO", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
        {"DIR", [](const std::string& p) { fs::create_directory(p); }},
    };
    for (const Row& row : rows) {
        const std::string job = row.job;
        // The .CFG is written by hand because the .TXT must be made by the row and not as an
        // ordinary file.
        ASSERT_TRUE(
            WriteFileBytes(tisk_->work + job + ".CFG",
                           EncodeJobConfig(PdfJob(tisk_->pdf, job + ".PDF"), Edition::Full)));
        row.make(tisk_->work + job + ".TXT");
    }
    tisk_->WriteJob("NEXT", PdfJob(tisk_->pdf, "NEXT.PDF"), Pages(2));
    tisk_->Start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.job);
        const std::string job = row.job;
        // Twenty seconds instead of sixty: a program that hangs on one of these shows up soon as a
        // failure.
        const Waited waited = SendAndWait(6, job, 20);
        EXPECT_EQ(waited.status, 1) << waited.said << tisk_->Log();
        EXPECT_NE(waited.said.find(job + ".TXT\" nelze \xC4\x8D\xC3\xADst."), std::string::npos)
            << waited.said;
        EXPECT_FALSE(fs::exists(tisk_->pdf + job + ".PDF"));
        // The status of the entry itself is asked for, without following the link to /dev/zero.
        EXPECT_TRUE(fs::exists(fs::symlink_status(tisk_->work + job + ".TXT")));
        EXPECT_TRUE(fs::exists(tisk_->work + job + ".CFG"));
    }
    // This job comes after the three bad ones, so it shows that none of them left the driver
    // stuck.
    EXPECT_EQ(SendAndWait(6, "NEXT").status, 0) << tisk_->Log();
    EXPECT_EQ(PdfPages(tisk_->pdf + "NEXT.PDF"), 2);
}

TEST_F(Faults, ALinkPlantedForTheTitleFileLeavesItsTargetAlone) {
    tisk_->WriteJob("LINK", PdfJob(tisk_->pdf, "LINK.PDF"), "\x1BV1 Titul\r\ntext\r\n\x1BP1\r\n");
    // The target lies outside the PDF folder, where a program that followed either link would
    // overwrite it.
    const std::string target = tisk_->root_.string() + "/precious";
    ASSERT_TRUE(WriteFileBytes(target, "precious"));
    // The program has to run before the links are made, because its process number is part of the
    // temporary name.
    tisk_->Start();
    // The title file's temporary name, and the title file itself, as links.
    // The temporary name is the program's own (TemporaryPathBeside in its process).
    fs::create_symlink(target, tisk_->pdf + ".~LINK_NM@" + Shell("hostname | tr -d '\\n'") + "." +
                                   std::to_string(tisk_->Pid()) + ".tmp");
    fs::create_symlink(target, tisk_->pdf + "LINK.NM");
    EXPECT_EQ(SendAndWait(6, "LINK").status, 0) << tisk_->Log();
    // The content proves that neither link was written through. The two checks after it show that
    // the title file is now a regular file of its own.
    EXPECT_EQ(ReadFileBytes(target), "precious");
    EXPECT_EQ(ReadFileBytes(tisk_->pdf + "LINK.NM"), "Titul\r\n");
    EXPECT_FALSE(fs::is_symlink(tisk_->pdf + "LINK.NM"));
}

TEST_F(Faults, SigtermMidJobEndsCleanlyKeepingTheJob) {
    tisk_->WriteJob("LONG", PrinterJob(), kLongJob);
    tisk_->Start();
    ASSERT_EQ(tisk_->Send(5, "LONG"), 0);
    ASSERT_TRUE(WaitFor([&] { return tisk_->HoldsFileIn(tisk_->spool); })) << tisk_->Log();
    ::kill(tisk_->Pid(), SIGTERM);
    // Kept for the message in case the program does not end.
    const std::string log = tisk_->Log();
    EXPECT_EQ(tisk_->WaitExit(), 0) << log;
    EXPECT_NE(tisk_->Log().find("tisk: job LONG: error: "), std::string::npos) << tisk_->Log();
    // Nothing of the document is left, and nothing of it reached the printing system.
    EXPECT_FALSE(AnyEntry(tisk_->spool));
    // grep -c prints 0 when nothing matches, and a page log that does not exist gives the same, as
    // cat then passes on nothing. "Molit - LONG" is the name under which the job would have been
    // sent.
    EXPECT_EQ(Shell("cat '" + CupsEnvironment::dir +
                    "/log/page_log' 2>/dev/null | grep -c 'Molit - LONG'"),
              "0\n");
    EXPECT_TRUE(fs::exists(tisk_->work + "LONG.TXT"));
    EXPECT_TRUE(fs::exists(tisk_->work + "LONG.CFG"));
    EXPECT_TRUE(fs::exists(tisk_->work + "LONG.ERR"));
    EXPECT_FALSE(fs::exists(tisk_->work + "TMolForm.sock"));
}

TEST_F(Faults, SighupAndSigintEndAnIdleProgram) {
    // Each signal ends the program it is sent to, so each gets a fresh one in place of the
    // fixture's.
    for (int sig : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        TiskProcess tisk(std::string("signal-") + std::to_string(sig));
        tisk.Start();
        ASSERT_TRUE(fs::exists(tisk.work + "TMolForm.sock"));
        ::kill(tisk.Pid(), sig);
        EXPECT_EQ(tisk.WaitExit(), 0);
        EXPECT_FALSE(fs::exists(tisk.work + "TMolForm.sock"));
    }
}

// A job to the user's default queue carries the options of the user's lpoptions.
int JobOfLog(const std::string& log, const std::string& job) {
    std::smatch m;
    // Finds the number the scheduler gave to the job: a line with "tisk-pdf job 17" gives 17.
    // Without such a line the result is -1, which cannot be a CUPS job number.
    if (!std::regex_search(log, m, std::regex("tisk: job " + job + ": tisk-pdf job ([0-9]+)")))
        return -1;
    return std::stoi(m[1]);
}

// Asks the scheduler itself for one attribute of a job, so the test sees what arrived and not what
// the program says it sent. The text results "no scheduler" and "missing" make a failed comparison
// explain itself.
std::string JobAttribute(int job, const char* name) {
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
    if (!http) return "no scheduler";
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    // The request travels over the connection opened above, so the host in this address decides
    // nothing; the job is found by the number at its end.
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    // CUPS can hide private values such as the job name from anybody but the owner, so the request
    // names the user.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    // cupsDoRequest frees the request, so only the response is left to delete.
    ipp_t* response = cupsDoRequest(http, request, "/");
    std::string value = "missing";
    // IPP_TAG_ZERO accepts a value of whatever type, which is needed because "sides" is a keyword
    // and "job-name" a name. The string is copied before the response that holds it is deleted.
    if (ipp_attribute_t* attr = ippFindAttribute(response, name, IPP_TAG_ZERO))
        value = ippGetString(attr, 0, nullptr);
    ippDelete(response);
    httpClose(http);
    return value;
}

TEST_F(Faults, TheUsersLpoptionsGoWithTheJob) {
    const std::string home = tisk_->root_.string() + "/home";
    fs::create_directories(home + "/.cups");
    ASSERT_TRUE(
        WriteFileBytes(home + "/.cups/lpoptions", "Dest tisk-pdf sides=two-sided-long-edge\n"));
    // CUPS looks for the user's lpoptions below HOME, so the program must be started with the
    // folder made here.
    tisk_->env.push_back({"HOME", home});
    tisk_->WriteJob("DUPLEX", PdfJob("", ""), Pages(2));  // no printer named: the default
    tisk_->Start();
    const Waited waited = SendAndWait(5, "DUPLEX");
    ASSERT_EQ(waited.status, 0) << waited.said << tisk_->Log();
    const int job = JobOfLog(tisk_->Log(), "DUPLEX");
    ASSERT_GT(job, 0) << tisk_->Log();
    EXPECT_EQ(JobAttribute(job, "sides"), "two-sided-long-edge");
    EXPECT_EQ(JobAttribute(job, "job-name"), "Molit - DUPLEX");
    // The lpoptions above say nothing of scaling, so this option comes from the program.
    EXPECT_EQ(JobAttribute(job, "print-scaling"), "none");
}

// The files of a job as the host writes them anew: new files renamed into place.
void ReplaceJob(const std::string& work, const std::string& name, const JobConfig& config,
                const std::string& text) {
    // A rename puts a new file under the name, while a job that has the old file open goes on
    // reading the old content. This is what lets the first version finish undisturbed; the RW test
    // below writes in place to show the opposite case.
    ASSERT_TRUE(ReplaceFile(work + name + ".CFG", EncodeJobConfig(config, Edition::Full)));
    ASSERT_TRUE(ReplaceFile(work + name + ".TXT", text));
}

TEST_F(Faults, AJobSentAgainWithNewFilesWhileItPrintsPrintsBothVersions) {
    tisk_->WriteJob("X", PdfJob(tisk_->pdf, "X.PDF"), kLongJob);
    tisk_->Start();
    ASSERT_EQ(tisk_->Send(6, "X"), 0);
    // The files may be replaced only after the first print has begun, or there would be just one
    // version to print.
    ASSERT_TRUE(WaitFor([&] { return tisk_->HoldsFileIn(tisk_->pdf); })) << tisk_->Log();
    ReplaceJob(tisk_->work, "X", PdfJob(tisk_->pdf, "X.PDF"), "Nov\xE1 verze\r\n\x1BP1\r\n");
    // The name is still being printed, yet this request must not be folded into the running job as
    // a plain repeat would be, since the files behind it are new.
    const Waited waited = SendAndWait(6, "X");
    EXPECT_EQ(waited.status, 0) << waited.said << tisk_->Log();
    ASSERT_TRUE(WaitFor([&] { return Count(tisk_->Log(), "tisk: job X: ") == 2; }));
    // The long version must be printed whole, with its 2000 pages, and the new one with a single
    // page. Both go to the same PDF, so the file ends up with the later text.
    EXPECT_NE(tisk_->Log().find("X.PDF, 2000 pages, "), std::string::npos) << tisk_->Log();
    EXPECT_NE(tisk_->Log().find("X.PDF, 1 page, "), std::string::npos) << tisk_->Log();
    EXPECT_EQ(Shell("pdftotext '" + tisk_->pdf + "X.PDF' - | tr -d '\\f\\n'"), "Nová verze");
    for (const char* file : {"X.TXT", "X.CFG", "X.ERR"})
        EXPECT_FALSE(fs::exists(tisk_->work + file)) << file;
}

TEST_F(Faults, ATextRewrittenWhileItPrintsFailsTheJobInsteadOfPrintingPartOfIt) {
    tisk_->WriteJob("RW", PdfJob(tisk_->pdf, "RW.PDF"), kLongJob);
    tisk_->Start();
    auto waiting = std::async(std::launch::async, [&] { return SendAndWait(6, "RW"); });
    ASSERT_TRUE(WaitFor([&] { return tisk_->HoldsFileIn(tisk_->pdf); })) << tisk_->Log();
    // Written in place, over the file being read.
    ASSERT_TRUE(WriteFileBytes(tisk_->work + "RW.TXT", Pages(3)));
    const Waited waited = waiting.get();
    ExpectKeptWithReason("RW", "se b\xC4\x9Bhem tisku zm\xC4\x9Bnil", waited);
    EXPECT_FALSE(fs::exists(tisk_->pdf + "RW.PDF"));
    // The text written by the host stays as it is, ready for a new request.
    EXPECT_EQ(ReadFileBytes(tisk_->work + "RW.TXT"), Pages(3));
}

TEST_F(Faults, AThousandRequestsForFiftyNamesFromTwentyClientsPrintEachOnceWithNoFalseFailure) {
    // Twenty clients with fifty requests each make the thousand, and each client asks for each of
    // the fifty names once.
    constexpr int kNames = 50, kClients = 20, kEach = 50;
    const auto name = [](int i) { return "J" + std::to_string(i); };
    // The first job takes long enough for every request to come while it prints: the others
    // wait in the queue, and the requests for the first one come after it began.
    tisk_->WriteJob(name(0), PdfJob(tisk_->pdf, name(0) + ".PDF"), Pages(6000, 50));
    for (int i = 1; i < kNames; ++i)
        tisk_->WriteJob(name(i), PdfJob(tisk_->pdf, name(i) + ".PDF"), Pages(1));
    tisk_->Start();
    ASSERT_EQ(tisk_->Send(6, name(0)), 0);
    ASSERT_TRUE(WaitFor([&] { return tisk_->HoldsFileIn(tisk_->pdf); })) << tisk_->Log();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_TRUE(test::ConnectUnix(fd, tisk_->work + "TMolForm.sock"));
            for (int r = 0; r < kEach; ++r) {
                // Every name from every client, each client in its own order.
                const std::string frame = *EncodeRequest({6, 0, name((r * 7 + c * 13) % kNames)});
                ASSERT_EQ(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL),
                          static_cast<ssize_t>(frame.size()));
                char answer[kAnswerSize];
                // Waits for the whole answer before the next request goes out, so each client has
                // one request under way at a time.
                ASSERT_EQ(::recv(fd, answer, sizeof answer, MSG_WAITALL),
                          static_cast<ssize_t>(sizeof answer));
            }
            ::close(fd);
        });
    for (std::thread& t : clients) t.join();
    // Had the first job ended before the last request, a request for a name printed before it
    // came would rightly fail.
    ASSERT_TRUE(fs::exists(tisk_->work + name(0) + ".TXT")) << "the first job ended too soon";
    EXPECT_TRUE(WaitFor([&] {
        for (int i = 0; i < kNames; ++i)
            if (fs::exists(tisk_->work + name(i) + ".TXT")) return false;
        return true;
    })) << tisk_->Log();
    // Wait for the repeated requests to be settled too: one line for each of the thousand is
    // not needed, but the driver must be idle.
    std::this_thread::sleep_for(500ms);
    const std::string log = tisk_->Log();
    for (int i = 0; i < kNames; ++i) {
        SCOPED_TRACE(name(i));
        // A successful job is logged with the path of its PDF after the name, so this counts
        // prints only. The colon after the name keeps J1 from matching the lines of J10 to J19.
        EXPECT_EQ(Count(log, "tisk: job " + name(i) + ": " + tisk_->pdf), 1u) << log;
        EXPECT_FALSE(fs::exists(tisk_->work + name(i) + ".ERR"));
        EXPECT_TRUE(fs::exists(tisk_->pdf + name(i) + ".PDF"));
    }
    // A repeated request that was run after its job had been printed would find no files and leave
    // an error here.
    EXPECT_EQ(Count(log, ": error: "), 0u) << log;
}

TEST_F(Faults, DuringAPageOfFortyThousandLinesRequestsAreAnsweredAndSigtermEndsTheProgram) {
    // All the lines are on one page, so a program that looked for requests or a stop only between
    // pages would fail this test.
    tisk_->WriteJob("HUGE", PdfJob(tisk_->pdf, "HUGE.PDF"), Pages(1, 40000));
    tisk_->Start();
    ASSERT_EQ(tisk_->Send(6, "HUGE"), 0);
    ASSERT_TRUE(WaitFor([&] { return tisk_->HoldsFileIn(tisk_->pdf); })) << tisk_->Log();
    // An ignored code is answered as every request is; the job goes on meanwhile.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tisk_->Send(4, "HUGE"), 0);
    // The document is still open, which proves that the five answers came during the job and not
    // after it.
    EXPECT_TRUE(tisk_->HoldsFileIn(tisk_->pdf)) << "the job ended before the requests came";
    ::kill(tisk_->Pid(), SIGTERM);
    // Ten seconds is the limit for breaking off in the middle of the page.
    EXPECT_EQ(tisk_->WaitExit(10), 0) << tisk_->Log();
    EXPECT_NE(tisk_->Log().find("tisk: job HUGE: error: Tisk \xC3\xBAlohy byl p\xC5\x99"
                                "eru\xC5\xA1"
                                "en"),
              std::string::npos)
        << tisk_->Log();
    EXPECT_FALSE(fs::exists(tisk_->pdf + "HUGE.PDF"));
    EXPECT_TRUE(fs::exists(tisk_->work + "HUGE.TXT"));
    EXPECT_TRUE(fs::exists(tisk_->work + "HUGE.ERR"));
}

TEST_F(Faults, TemporaryFilesOfAGoneProcessAreRemovedAtStartAndOthersStay) {
    // The child ends at once and is then waited for, which yields a process number that no longer
    // belongs to a running process. _exit keeps the child from running the exit handlers and
    // flushing the buffers it shares with the test program.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string host = Shell("hostname | tr -d '\\n'");
    const std::string gone = "@" + host + "." + std::to_string(child);
    // The test's own process is alive for certain, so files bearing its number must stay.
    const std::string alive = "@" + host + "." + std::to_string(::getpid());
    fs::create_directories(tisk_->spool);
    fs::permissions(tisk_->spool, fs::perms::owner_all);
    // The flag tells whether the file must still be there at the end.
    const std::vector<std::pair<std::string, bool>> files = {
        {tisk_->work + ".~X_ERR" + gone + ".tmp", false},
        {tisk_->work + ".~X_ERR" + alive + ".tmp", true},
        {tisk_->program + ".~Sada_FON" + gone + ".tmp", false},
        {tisk_->spool + "print" + gone + ".pdf", false},
        {tisk_->spool + "print" + alive + ".pdf", true},
    };
    for (const auto& [path, kept] : files) ASSERT_TRUE(WriteFileBytes(path, "x"));
    tisk_->WriteJob("P", PrinterJob(), Pages(1));
    tisk_->Start();
    // The spool is looked at when the first printer job needs it.
    EXPECT_EQ(SendAndWait(5, "P").status, 0) << tisk_->Log();
    for (const auto& [path, kept] : files) EXPECT_EQ(fs::exists(path), kept) << path;
}

TEST_F(Faults, ATitleFileThatCannotBeWrittenLeavesNoPdfAndTheRetryMakesOne) {
    tisk_->WriteJob("NM", PdfJob(tisk_->pdf, "NM.PDF"), "\x1BV1 Titul\r\ntext\r\n\x1BP1\r\n");
    // A file cannot be renamed over a directory, so the title file cannot be put in place.
    fs::create_directories(tisk_->pdf + "NM.NM");  // in the title file's way
    tisk_->Start();
    ExpectKeptWithReason("NM", "NM.NM", SendAndWait(6, "NM"));
    EXPECT_FALSE(fs::exists(tisk_->pdf + "NM.PDF"));
    fs::remove(tisk_->pdf + "NM.NM");
    // The kept job files serve the retry, which must now deliver the PDF and its title file
    // together and clear the old .ERR.
    const Waited retry = SendAndWait(6, "NM");
    EXPECT_EQ(retry.status, 0) << retry.said << tisk_->Log();
    EXPECT_EQ(PdfPages(tisk_->pdf + "NM.PDF"), 1);
    EXPECT_EQ(ReadFileBytes(tisk_->pdf + "NM.NM"), "Titul\r\n");
    EXPECT_FALSE(fs::exists(tisk_->work + "NM.ERR"));
}

TEST_F(Faults, ADocumentPrintedAgainKeepsATitleFileThatSaysItsTitleAndReplacesOneThatDoesNot) {
    // A printed job loses its files, so they are written again before each request.
    const auto job = [&](const char* title) {
        tisk_->WriteJob("AGAIN", PdfJob(tisk_->pdf, "AGAIN.PDF"),
                        std::string("\x1BV1 ") + title + "\r\ntext\r\n\x1BP1\r\n");
    };
    const std::string nm = tisk_->pdf + "AGAIN.NM";
    // The inode changes when the file is replaced and the time in nanoseconds when it is rewritten
    // in place, so an equal pair means that it was not touched. lstat looks at a link itself and
    // not at its target.
    const auto stamp = [&] {
        struct stat st {};
        EXPECT_EQ(::lstat(nm.c_str(), &st), 0);
        return std::pair{st.st_ino, st.st_mtim.tv_nsec + st.st_mtim.tv_sec * 1000000000LL};
    };
    job("Titul");
    tisk_->Start();
    ASSERT_EQ(SendAndWait(6, "AGAIN").status, 0) << tisk_->Log();
    const auto first = stamp();
    // With the old PDF out of the way, the page count below can only come from the second print.
    fs::remove(tisk_->pdf + "AGAIN.PDF");
    job("Titul");
    ASSERT_EQ(SendAndWait(6, "AGAIN").status, 0) << tisk_->Log();
    EXPECT_EQ(PdfPages(tisk_->pdf + "AGAIN.PDF"), 1);
    EXPECT_EQ(stamp(), first);
    // Another title, and a link standing where the file was, are replaced.
    for (const char* title : {"Jiny", "Link"}) {
        if (std::string(title) == "Link") {
            const std::string target = tisk_->root_.string() + "/precious";
            // The target already holds exactly the title of this round. A comparison that followed
            // the link would find nothing to do and leave it, so only the check for a link at the
            // end of the loop tells the two apart.
            ASSERT_TRUE(WriteFileBytes(target, "Link\r\n"));
            fs::remove(nm);
            fs::create_symlink(target, nm);
        }
        job(title);
        ASSERT_EQ(SendAndWait(6, "AGAIN").status, 0) << tisk_->Log();
        EXPECT_EQ(ReadFileBytes(nm), std::string(title) + "\r\n");
        EXPECT_FALSE(fs::is_symlink(nm));
    }
}

TEST_F(Faults, APrinterListWithASecondNameElsewhereIsNotWritten) {
    const std::string target = tisk_->root_.string() + "/precious";
    ASSERT_TRUE(WriteFileBytes(target, "precious"));
    // The printer list and the target are now one file under two names, and there is no link to
    // see by its type. Writing the list in place would change the target too.
    fs::create_hard_link(target, tisk_->work + "MOL-WIN.OPT");
    tisk_->Start();
    EXPECT_EQ(ReadFileBytes(target), "precious");
    // The refusal must be reported, not passed over in silence.
    EXPECT_NE(tisk_->Log().find("MOL-WIN.OPT"), std::string::npos) << tisk_->Log();
    // The program serves all the same.
    tisk_->WriteJob("AFTER", PdfJob(tisk_->pdf, "AFTER.PDF"), Pages(1));
    EXPECT_EQ(SendAndWait(6, "AFTER").status, 0) << tisk_->Log();
}

TEST(Start, HostArgumentsThatLookLikeQtOptionsAndADeadDisplay) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        // An entry without a value differs from one with an empty value, hence the optional. The
        // last row gives QT_QPA_PLATFORM none and points DISPLAY at a display that is not there.
        std::vector<std::pair<std::string, std::optional<std::string>>> env;
        const char* warning;
    } rows[] = {
        {"reverse", {"-reverse", "0x400001"}, {}, nullptr},
        {"platform", {"-platform", "xcb"}, {}, nullptr},
        // From two arguments on, no argument is an option.
        {"help as the ignored argument", {"--help", "0"}, {}, nullptr},
        {"version as the host window", {"-h", "--version"}, {}, nullptr},
        {"dead display",
         {"host", "0"},
         {{"QT_QPA_PLATFORM", std::nullopt}, {"DISPLAY", ":97"}},
         "tisk: warning: cannot open display :97; running unattended"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TiskProcess tisk(std::string("start-") + row.name, row.args);
        tisk.env = row.env;
        tisk.Start();
        EXPECT_TRUE(fs::exists(tisk.work + "TMolForm.sock")) << tisk.Log();
        // Each start must lead to a program that serves and ends on request, whatever its
        // arguments look like.
        EXPECT_EQ(tisk.Send(3, ""), 0);
        EXPECT_EQ(tisk.WaitExit(), 0) << tisk.Log();
        if (row.warning) {
            EXPECT_NE(tisk.Log().find(row.warning), std::string::npos) << tisk.Log();
        }
    }
}

// Out of descriptors, the server neither spins nor drops what it serves, and serves again once
// descriptors are free.
long CpuTicks(pid_t pid) {
    const std::string stat = ReadFileBytes("/proc/" + std::to_string(pid) + "/stat").value_or("");
    // The process name stands in parentheses and may hold spaces or parentheses itself, so the
    // split begins after the last ")". Two characters further on is field 3, where the loop starts
    // its count.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    // Fields 14 and 15 are the CPU time spent in user mode and in the kernel, in clock ticks.
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stol(field);
    return ticks;
}

TEST(Start, OutOfDescriptorsTheServerWaitsInsteadOfSpinning) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers test memory through a pipe of their own: without a descriptor left they
    // report faults that are none.
    GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
    TiskProcess tisk("emfile");
    tisk.Start();
    ASSERT_TRUE(fs::exists(tisk.work + "TMolForm.sock")) << tisk.Log();
    // No descriptor left beyond those the program holds now.
    const std::string limit =
        Shell("prlimit --pid " + std::to_string(tisk.Pid()) + " --nofile=$(ls /proc/" +
              std::to_string(tisk.Pid()) + "/fd | wc -l):4096 2>&1; echo $?");
    // The comparison also demands that prlimit printed nothing. If the limit was not set, the rest
    // of the test would prove nothing.
    ASSERT_EQ(limit, "0\n") << limit;
    std::vector<int> peers;
    // The kernel completes these connections in the listening backlog, but the server cannot
    // accept them without a free descriptor. Its socket stays readable all that time, which would
    // keep a simple poll-and-accept loop spinning.
    for (int i = 0; i < 20; ++i) {
        // Not blocking: once the backlog is full a connect would wait for ever.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (test::ConnectUnix(fd, tisk.work + "TMolForm.sock"))
            peers.push_back(fd);
        else
            ::close(fd);
    }
    // Lets the first burst of failed accepts pass, so that the second measured below shows the
    // steady state.
    std::this_thread::sleep_for(200ms);
    const long before = CpuTicks(tisk.Pid());
    std::this_thread::sleep_for(1s);
    const long used = CpuTicks(tisk.Pid()) - before;
    // With the usual 100 ticks a second, 30 ticks are about a third of one processor; a spinning
    // loop would use close to all of it.
    EXPECT_LT(used, 30) << "ticks of CPU in one second";
    for (int fd : peers) ::close(fd);
    Shell("prlimit --pid " + std::to_string(tisk.Pid()) + " --nofile=1024:4096");
    // An answer after the limit is raised shows that the server took up accepting again.
    EXPECT_EQ(tisk.Send(3, ""), 0) << tisk.Log();
    EXPECT_EQ(tisk.WaitExit(), 0) << tisk.Log();
}

}  // namespace
}  // namespace tisk
