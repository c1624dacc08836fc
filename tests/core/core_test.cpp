/*
 * Tests the low-level helpers for six-byte reals, text encodings, trimming, number parsing and
 * files. Most tests are tables of inputs and expected values, with the row's name shown on
 * failure. Malformed input gets as much room as good input, because these helpers have to return a
 * defined value for it. The file tests work in temporary directories and check what is left there
 * after a clean-up or an abandoned write.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/cp1250.h"
#include "core/files.h"
#include "core/numbers.h"
#include "core/real48.h"
#include "core/text.h"
#include "test_dir.h"

namespace tisk {
namespace {

using Bytes = std::array<std::uint8_t, 6>;

// The first byte is the exponent with a bias of 129, and the top bit of the last byte is the sign.
// The leading 1 of the mantissa isn't stored. So 0x84 with 0x20 on top gives 2^3 * (1 + 32/128) =
// 10.
TEST(Real48, ReadsTheDocumentedLayouts) {
    struct Case {
        const char* name;
        Bytes bytes;
        double value;
    } cases[] = {
        {"a power of two", {0x82, 0, 0, 0, 0, 0}, 2.0},
        {"a repeating fraction", {0x81, 0x66, 0x66, 0x66, 0x66, 0x66}, 1.8},
        {"mantissa bits in the top byte", {0x84, 0, 0, 0, 0, 0x20}, 10.0},
        {"exponent 0 is zero whatever the mantissa", {0, 0x12, 0x34, 0, 0, 0}, 0.0},
        {"the sign bit", {0x82, 0, 0, 0, 0, 0x80}, -2.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(ReadReal48(c.bytes.data()), c.value, 1e-11) << c.name;
}

TEST(Real48, WritesTheDocumentedLayouts) {
    Bytes b{};
    WriteReal48(2.0, b.data());
    EXPECT_EQ(b, (Bytes{0x82, 0, 0, 0, 0, 0}));
    WriteReal48(1.8, b.data());
    EXPECT_EQ(b, (Bytes{0x81, 0x66, 0x66, 0x66, 0x66, 0x66}));
    WriteReal48(10.0, b.data());
    EXPECT_EQ(b, (Bytes{0x84, 0, 0, 0, 0, 0x20}));
}

TEST(Real48, ValuesRoundTripAndOddValuesStayFinite) {
    // The tolerance grows with the value, since 39 stored mantissa bits give a relative precision
    // of about 2e-12. For 0.0 it is zero, so that value must come back exactly.
    for (double v : {0.0, 1.0, -1.0, 2.5, 0.1, 123.456, -0.003, 29.7, 1e30, 3e-38}) {
        Bytes b{};
        WriteReal48(v, b.data());
        EXPECT_NEAR(ReadReal48(b.data()), v, std::fabs(v) * 1e-11) << v;
    }
    Bytes b{};
    // The format has no code for NaN, which is stored as zero. 1e300 is beyond its range, and the
    // only demand is that the result is finite.
    WriteReal48(std::nan(""), b.data());
    EXPECT_EQ(ReadReal48(b.data()), 0.0);
    WriteReal48(1e300, b.data());
    EXPECT_TRUE(std::isfinite(ReadReal48(b.data())));
}

TEST(Cp1250, CzechLettersRoundTrip) {
    const std::string utf8 = "Příliš žluťoučký kůň úpěl ďábelské ódy – ČŘŠŽÝÁÍÉÚŮ";
    const std::string cp = Utf8ToCp1250(utf8);
    EXPECT_EQ(cp.size(), 51u);                           // one byte a character
    EXPECT_EQ(static_cast<unsigned char>(cp[1]), 0xF8);  // ř
    EXPECT_EQ(Cp1250ToUtf8(cp), utf8);
    // Both bytes of the unfinished character become one question mark, not one each.
    EXPECT_EQ(Utf8ToCp1250("\xE2\x82"), "?");  // cut sequence
    EXPECT_EQ(Utf8ToCp1250("日"), "?");        // not in the code page
}

TEST(Cp1250, FromUtf16AsAMetafileHoldsIt) {
    EXPECT_EQ(Utf16ToCp1250(u"\u017Dlu\u0165ou\u010Dk\u00FD \u20AC"), "\x8Elu\x9Dou\xE8k\xFD \x80");
    // A character beyond the basic plane takes two UTF-16 units but gives a single question mark.
    EXPECT_EQ(Utf16ToCp1250(u"\U0001F600!"), "?!");                       // beyond the basic plane
    EXPECT_EQ(Utf16ToCp1250(std::u16string(1, u'\xD800') + u"a"), "?a");  // half a pair
    EXPECT_EQ(Utf16ToCp1250(u"\u65E5"), "?");                             // not in the code page
}

TEST(Utf8, BrokenSequencesBecomeOneReplacementEach) {
    // The bytes of a sequence that breaks off are replaced together, and decoding resumes at the
    // byte that broke it. In E2 82 78 the first two give one replacement and the x is kept.
    const struct {
        const char* name;
        std::string utf8;
        std::u32string expected;
    } rows[] = {
        {"four bytes", "a\xF0\x9F\x98\x80", U"a\U0001F600"},
        {"cut at the end", "\xC5", {kReplacement}},
        {"cut by an ASCII byte", "\xE2\x82x", {kReplacement, U'x'}},
        {"lone continuation", "\x80\xC5\x99", {kReplacement, U'\u0159'}},
        {"invalid lead", "\xFF!", {kReplacement, U'!'}},
    };
    for (const auto& row : rows) EXPECT_EQ(Utf8ToUtf32(row.utf8), row.expected) << row.name;
}

TEST(TrimSet, EachMode) {
    EXPECT_EQ(TrimSet("xxabxcxx", "x", TrimMode::Right), "xxabxc");
    EXPECT_EQ(TrimSet("xxabxcxx", "x", TrimMode::Left), "abxcxx");
    EXPECT_EQ(TrimSet("xxabxcxx", "x", TrimMode::Both), "abxc");
    // All also removes matches inside the text, while Both stops at the first other character from
    // each end.
    EXPECT_EQ(TrimSet("xxabxcxx", "x", TrimMode::All), "abc");
    EXPECT_EQ(TrimBlanks("   "), "");
    // TrimBlanks works on the right end only: the leading blank stays.
    EXPECT_EQ(TrimBlanks(" a b  "), " a b");
}

TEST(PString, CapacityAndLength) {
    // One length byte and room for five characters; the capacity passed to the helpers doesn't
    // count the length byte.
    std::uint8_t field[6];
    WritePString(field, 5, "abcdefgh");
    EXPECT_EQ(field[0], 5);
    EXPECT_EQ(ReadPString(field, 5), "abcde");
    // Without the limit, reading 200 characters would run past the end of this array.
    field[0] = 200;  // a length beyond the capacity reads as the capacity
    EXPECT_EQ(ReadPString(field, 5), "abcde");
}

TEST(Numbers, RoundHalfEvenAndMulDiv) {
    // A tie goes to the even neighbour: 2.5 down to 2, but 3.5 up to 4.
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(Round(2.4999), 2);
    EXPECT_EQ(MulDiv(11, 96, 72), 15);  // 14.67
    // -3000 / 72 is -41.67, which goes to the nearest integer; cutting off the fraction would give
    // -41.
    EXPECT_EQ(MulDiv(-10, 300, 72), -42);
    // As on the platform: -1 for a zero divisor and for a result beyond an int.
    EXPECT_EQ(MulDiv(5, 7, 0), -1);
    EXPECT_EQ(MulDiv(2000000000, 600, 72), -1);
    EXPECT_EQ(MulDiv(-2000000000, 600, 72), -1);
    // The product doesn't fit in 32 bits but the quotient does, so the multiplication has to be
    // done in a wider type.
    EXPECT_EQ(MulDiv(2000000000, 72, 72), 2000000000);
}

TEST(Numbers, StrictAndLenientFields) {
    // A leading zero doesn't mean octal, and a dollar sign starts a hexadecimal number. One wrong
    // character makes the whole field 0, so "1a" isn't read as 1.
    EXPECT_EQ(ParseIntOr("012"), 12);
    EXPECT_EQ(ParseIntOr("  7"), 7);
    EXPECT_EQ(ParseIntOr("1a"), 0);
    EXPECT_EQ(ParseIntOr(""), 0);
    EXPECT_EQ(ParseIntOr("$1F"), 31);
    long long value = 0;
    EXPECT_TRUE(TryParseInt("045", value));
    EXPECT_EQ(value, 45);
    EXPECT_FALSE(TryParseInt("04x", value));
    EXPECT_FALSE(TryParseInt("", value));
    EXPECT_EQ(value, 45);  // a failed parse leaves the value alone
}

// Unlike ParseIntOr, this parser keeps the digits before a misfit: "12abc" gives 12. Larger values
// keep their low 32 bits, so 4294967297, which is 2^32 + 1, becomes 1.
TEST(Numbers, HostWindowArgument) {
    struct Case {
        const char* name;
        const char* text;
        std::uint32_t value;
    } cases[] = {
        {"decimal", "12345", 12345},
        {"leading blanks", "  42", 42},
        {"plus sign", "+7", 7},
        {"minus wraps to 32 bits", "-1", 0xFFFFFFFFu},
        {"hex after $", "$1A2b", 0x1A2B},
        {"hex after 0x", "0x10", 16},
        {"hex after 0X", "0X10", 16},
        {"stops at a misfit", "12abc", 12},
        {"no digits", "abc", 0},
        {"empty", "", 0},
        {"$ alone", "$", 0},
        {"low 32 bits of a large decimal", "4294967297", 1},
        {"low 32 bits of a large hex", "0x1FFFFFFFF", 0xFFFFFFFFu},
        {"stops at a blank", "12 34", 12},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseLeadingNumber(c.text), c.value) << c.name;
}

TEST(Files, NamesThatStayInTheirDirectory) {
    EXPECT_TRUE(IsPlainFileName("FAKTURA"));
    EXPECT_TRUE(IsPlainFileName("Sada písem - Sigma"));
    // The last name has a zero byte inside, so its length is given; a C string would end after the
    // "a" and pass as plain.
    for (const std::string& bad :
         std::vector<std::string>{"", ".", "..", "../x", "a/b", std::string("a\0b", 3)})
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
}

TEST(Files, LetterCaseIsMatchedAsWindowsDoes) {
    const TestDir dir;
    const std::string& d = dir.path();
    std::ofstream(d + "Faktura.txt") << "x";
    std::ofstream(d + "Sada písem - Sigma.FON") << "x";
    EXPECT_EQ(ResolveInDir(d, "FAKTURA.TXT"), d + "Faktura.txt");
    EXPECT_EQ(ResolveInDir(d, "Faktura.txt"), d + "Faktura.txt");
    // Folding has to cover the accented letter as well as A to Z.
    EXPECT_EQ(ResolveInDir(d, "SADA PÍSEM - SIGMA.fon"), d + "Sada písem - Sigma.FON");
    // With no match the name comes back as it was asked for.
    EXPECT_EQ(ResolveInDir(d, "missing.txt"), d + "missing.txt");
}

TEST(Files, TrailingPartialRecordIsIgnored) {
    // Seven bytes make two records of three; the "g" left over is dropped.
    const auto records = SplitRecords("abcdefg", 3);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1], "def");
}

// A process id that was used a moment ago and is free now.
pid_t GonePid() {
    const pid_t child = ::fork();
    // _exit ends the child at once, without running exit handlers or flushing output buffers
    // copied from the test process. The parent then waits for it: until then the ended child would
    // still hold its id.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(Files, OnlyLeftoversOfGoneProcessesOfThisHostAreRemoved) {
    TestDir dir;
    char host[256] = {};
    // One byte less than the buffer is offered, so the zeroed last byte always ends the name.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const std::string here = std::string("@") + host + ".";
    const std::string gone = std::to_string(GonePid());
    // The parent process serves as a running process other than this one.
    const std::string alive = std::to_string(::getppid());
    // A leftover carries "@host.pid" before .tmp or .pdf. It goes only if the host is this one and
    // the process has ended. The same id on another host proves nothing here, and "x" before the
    // digits makes it no process id.
    const struct {
        std::string name;
        bool removed;
    } rows[] = {
        {".~FAKTURA_ERR" + here + gone + ".tmp", true},
        {"print" + here + gone + ".pdf", true},
        {".~FAKTURA_ERR" + here + alive + ".tmp", false},
        {".~FAKTURA_ERR" + ProcessTag() + ".tmp", false},  // this process's own
        {".~FAKTURA_ERR@elsewhere.example." + gone + ".tmp", false},
        {".~FAKTURA_ERR" + here + gone + ".txt", false},
        {"FAKTURA.TXT", false},
        {"print" + here + "x" + gone + ".pdf", false},
    };
    for (const auto& row : rows) ASSERT_TRUE(WriteFileBytes(dir.path() + row.name, "x"));
    std::filesystem::create_directory(dir.path() + "folder" + here + gone + ".tmp");
    RemoveLeftovers(dir.path());
    for (const auto& row : rows)
        EXPECT_EQ(FileExists(dir.path() + row.name), !row.removed) << row.name;
    // Nothing but a file or a link is ever removed.
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "folder" + here + gone + ".tmp"));
}

TEST(Files, AStagedFileAppearsOnlyWhenCommittedAndLeavesNothingOtherwise) {
    TestDir dir;
    const std::string path = dir.path() + "F.NM";
    ASSERT_TRUE(WriteFileBytes(path, "old\r\n"));
    {
        // Left uncommitted on purpose: the end of the block destroys it, and the old contents must
        // still be in place.
        Result<StagedFile> dropped = StagedFile::Write(path, "dropped\r\n");
        ASSERT_TRUE(dropped);
        EXPECT_EQ(ReadFileBytes(path), "old\r\n");
    }
    Result<StagedFile> kept = StagedFile::Write(path, "new\r\n");
    ASSERT_TRUE(kept);
    ASSERT_TRUE(kept->Commit());
    EXPECT_EQ(ReadFileBytes(path), "new\r\n");
    // A directory in the way: the commit fails and the temporary file goes.
    std::filesystem::create_directory(dir.path() + "D.NM");
    Result<StagedFile> blocked = StagedFile::Write(dir.path() + "D.NM", "x");
    ASSERT_TRUE(blocked);
    // The object is still alive when the entries are counted below, so the failed commit itself
    // has to remove the temporary file, not the destructor.
    EXPECT_FALSE(blocked->Commit());
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    // The count covers all three staged files: the dropped one, the committed one, which took the
    // name F.NM, and the blocked one.
    EXPECT_EQ(entries, 2u);  // F.NM and the directory
}

}  // namespace
}  // namespace tisk
