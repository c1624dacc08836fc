// docs/protocol.md read back: the frame, the codes and the limits against the code, and the
// host in shell it holds run as it stands against a running tisk.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "config/job_config.h"
#include "core/files.h"
#include "core/little_endian.h"
#include "core/request_frame.h"
#include "cups_environment.h"
#include "doc_tables.h"
#include "run_tool.h"
#include "stream/tisk_data.h"
#include "test_dir.h"
#include "unix_socket.h"

namespace tisk {
namespace {

using test::CupsEnvironment;
using test::DocRow;
using test::DocTables;
using test::Unquoted;

// Registered while statics are initialised, before the tests run, so that its set-up comes ahead
// of the first test. GoogleTest takes ownership of the object, which is why nothing here deletes
// it.
const auto* const kCups = ::testing::AddGlobalTestEnvironment(new CupsEnvironment);

const std::string kProtocol = std::string(TISK_SOURCE_DIR) + "/docs/protocol.md";
const std::string kFormats = std::string(TISK_SOURCE_DIR) + "/docs/formats.md";

TEST(Protocol, TheFrameIsLaidOutAsTheTableSays) {
    const auto tables = DocTables(kProtocol, "The socket");
    ASSERT_EQ(tables.size(), 2u);
    // The bytes within each number all differ, so a swapped byte order or two exchanged fields
    // cannot give the expected value by chance. The payload is 8 bytes long, which is what cbData
    // has to read.
    const Request request{0x01020304u, 0xA1B2C3D4u, "FAKTURA*"};
    const Result<std::string> frame = EncodeRequest(request);
    ASSERT_TRUE(frame);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame->data());
    for (const DocRow& row : tables[0]) {
        const std::string field = Unquoted(row.at("Field"));
        const std::size_t offset = std::stoul(row.at("Offset"));
        // The payload runs from the end of the header to the end of the frame, so it is compared
        // as a whole and leaves before the checks for a four-byte number.
        if (field == "payload") {
            EXPECT_EQ(offset, kRequestHeaderSize);
            EXPECT_EQ(frame->substr(offset), request.payload);
            continue;
        }
        EXPECT_EQ(row.at("Size"), "4") << field;
        EXPECT_EQ(row.at("Type"), "u32") << field;
        const std::uint32_t value = ReadLeU32(bytes + offset);
        if (field == "dwData")
            EXPECT_EQ(value, request.code);
        else if (field == "wParam")
            EXPECT_EQ(value, request.wParam);
        else if (field == "cbData")
            EXPECT_EQ(value, request.payload.size());
        else
            ADD_FAILURE() << "unknown field " << field;
    }
}

TEST(Protocol, TheCodesAreTheRequestCodes) {
    const auto tables = DocTables(kProtocol, "The socket");
    ASSERT_EQ(tables.size(), 2u);
    std::set<std::uint32_t> documented;
    for (const DocRow& row : tables[1]) documented.insert(std::stoul(row.at("Code")));
    // Comparing sets fails both for a code missing from the document and for a documented one
    // missing here. A new request code has to be added to this list by hand to be covered.
    const std::set<std::uint32_t> codes = {static_cast<std::uint32_t>(RequestCode::OpenSettings),
                                           static_cast<std::uint32_t>(RequestCode::Quit),
                                           static_cast<std::uint32_t>(RequestCode::PrintOnPrinter),
                                           static_cast<std::uint32_t>(RequestCode::PrintToPdf)};
    EXPECT_EQ(documented, codes);
}

// The size of a record field as formats.md gives its type (string[N]: N).
std::size_t FieldCapacity(const std::string& field) {
    // at(0) throws when the section has no table, which fails the calling test rather than letting
    // it go on with no rows.
    const std::vector<DocRow> rows = DocTables(kFormats, "Job configuration record").at(0);
    for (const DocRow& row : rows)
        if (Unquoted(row.at("Field")) == field && row.at("Type").starts_with("string["))
            return std::stoul(row.at("Type").substr(7));
    ADD_FAILURE() << "no string field " << field;
    return 0;
}

TEST(Protocol, TheLimitsAreTheCodes) {
    const auto tables = DocTables(kProtocol, "Limits");
    ASSERT_EQ(tables.size(), 1u);
    std::size_t checked = 0;
    for (const DocRow& row : tables[0]) {
        const std::string item = row.at("Item");
        const std::string limit = row.at("Limit");
        // The limit's number, where it starts with one.
        const std::size_t number =
            limit[0] >= '0' && limit[0] <= '9' ? std::stoul(limit.substr(0, limit.find(' '))) : 0;
        if (item == "payload") {
            EXPECT_EQ(number, kMaxRequestPayload);
            Request request;
            std::size_t size = 0;
            std::string header(kRequestHeaderSize, '\0');
            // Writes a length one past the limit at offset 8, with no payload behind it.
            // DecodeRequest has to refuse it from the header alone, without waiting for the bytes
            // to arrive.
            WriteLeU32(reinterpret_cast<std::uint8_t*>(header.data()) + 8, kMaxRequestPayload + 1);
            EXPECT_EQ(DecodeRequest(header, request, size), FrameState::TooLong);
            ++checked;
        } else if (item.starts_with("a piece of text")) {
            // The cell has to open with the capacity of the full edition; that of the classic one
            // may stand anywhere in the text after it.
            EXPECT_EQ(number, SegmentCapacity(Edition::Full));
            EXPECT_NE(limit.find(std::to_string(SegmentCapacity(Edition::Classic))),
                      std::string::npos);
            ++checked;
        } else if (item.starts_with("`")) {
            // Record fields, one or several of one size.
            for (std::size_t at = 0; (at = item.find('`', at)) != std::string::npos;) {
                const std::size_t end = item.find('`', at + 1);
                EXPECT_EQ(number, FieldCapacity(item.substr(at + 1, end - at - 1))) << item;
                at = end + 1;
                ++checked;
            }
        }
    }
    // A row that matches none of the branches is passed over silently, so the count is what
    // notices when items are reworded and no longer checked. A row naming several fields adds one
    // for each.
    EXPECT_GE(checked, 8u);
}

// The code block of the section, as it stands in the document.
std::string ShellHost() {
    std::ifstream in(kProtocol);
    std::string script;
    bool inSection = false, inBlock = false;
    for (std::string line; std::getline(in, line);) {
        // A second-level heading opens or closes the section. A "### " line does not start with
        // "## ", so subsections stay inside.
        if (line.starts_with("## ")) inSection = line == "## A host in shell";
        if (!inSection) continue;
        if (line.starts_with("```")) {
            // The second fence ends the reading, so later blocks of the section are left out.
            // Without the heading or a block the result is empty.
            if (inBlock) break;
            inBlock = true;
            continue;
        }
        if (inBlock) script += line + "\n";
    }
    return script;
}

TEST(Protocol, AHostWrittenFromTheDocumentPrintsAJob) {
    const std::string script = ShellHost();
    // Stands before the CUPS check so that the document is still examined where printing is
    // unavailable. It also stops an empty script, which sh would run with status 0.
    ASSERT_NE(script.find("tisk-send -q 6 HELLO"), std::string::npos);
    if (!CupsEnvironment::available) GTEST_SKIP() << CupsEnvironment::Unavailable();
    TestDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.path() + "host.sh", script));
    // The socket file of a tisk that crashed: nobody answers on it.
    std::filesystem::create_directories(dir.path() + "host/work");
    // Binding creates the socket file and closing the descriptor does not remove it, so the script
    // finds a path that exists but refuses connections. It must be made before the script starts,
    // in the directory passed to it below.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_TRUE(test::BindUnix(stale, dir.path() + "host/work/TMolForm.sock"));
    ::close(stale);
    // The build directory comes first in PATH, so the script's plain command names find the
    // programs just built ahead of installed ones. The offscreen platform lets Qt run without a
    // display.
    const ToolOutput out =
        RunTool("PATH=" + ShellQuoted(std::string(TISK_BINARY_DIR)) +
                ":$PATH QT_QPA_PLATFORM=offscreen sh " + ShellQuoted(dir.path() + "host.sh") + " " +
                ShellQuoted(dir.path() + "host"));
    EXPECT_EQ(out.status, 0) << out.text;
    EXPECT_EQ(out.text, "Hello from a shell\r\n");
    // No message of tisk's own (no missing font set, no error): only the line of the printed job.
    const std::string log = ReadFileBytes(dir.path() + "host/tisk.log").value_or("tisk: no log");
    // regex_match has to cover the whole log, so any extra line fails the test. The one exception
    // is a leading QStandardPaths line, which comes from Qt and depends on the environment. A log
    // that cannot be read becomes "tisk: no log", which does not match either and shows up in the
    // failure message.
    EXPECT_TRUE(std::regex_match(log, std::regex("(QStandardPaths[^\\n]*\\n)?"
                                                 "tisk: job HELLO: [^\\n]*, 1 page, [0-9.]+ s\\n")))
        << log;
}

}  // namespace
}  // namespace tisk
