#include "pdf/title.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/cp1250.h"
#include "core/files.h"
#include "pdf/accent_table.h"
#include "pdf/pdf_output.h"
#include "test_dir.h"

namespace tisk {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class TempDir : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    TestDir tmp_;
    fs::path dir_{tmp_.path()};
};

// One character of `charset` as Unicode, decoded by the C library, not by our tables.
char32_t DecodeWithIconv(const char* charset, unsigned char byte) {
    iconv_t cd = iconv_open("UTF-32LE", charset);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << charset;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    char* inp = in;
    char* outp = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = 4;
    const std::size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1)) return 0;
    return out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24);
}

TEST(AccentTable, RowsHoldTheSameLettersInEachCodePage) {
    const AccentRows& t = AccentTable();
    const auto& letters = AccentLetters();
    EXPECT_EQ(std::string(t[kPlainRow].begin(), t[kPlainRow].end()),
              "CuedaDTceELIllAAEzZooOuUyOUSLYRtaiounNUOsrrR");
    for (int i = 0; i < kAccentLetterCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[kKamenickyRow][i], 128 + i);
        EXPECT_EQ(Cp1250ToUnicode(t[kCp1250Row][i]), letters[i]);
        EXPECT_EQ(DecodeWithIconv("CP1250", t[kCp1250Row][i]), letters[i]);
        EXPECT_EQ(DecodeWithIconv("CP852", t[kCp852Row][i]), letters[i]);
    }
    // A few bytes known by heart: Č, ř and Ŕ.
    EXPECT_EQ(t[kCp1250Row][0], 0xC8);
    EXPECT_EQ(t[kCp852Row][0], 0xAC);
    EXPECT_EQ(t[kCp852Row][41], 0xFD);
    EXPECT_EQ(t[kCp1250Row][43], 0xC0);
}

TEST(RecodeText, ConvertsBetweenRows) {
    struct Case {
        const char* text;
        int from, to;
        const char* expected;
    };
    const Case cases[] = {
        // 1: code page 1250 to plain letters, other bytes untouched
        {"P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xA7 1", kCp1250Row, kPlainRow,
         "Prilis zlutoucky kun \xA7 1"},
        // 2: and back; a plain letter found twice in its row takes its first column ('l' is ľ)
        {"Cl", kPlainRow, kCp1250Row, "\xC8\xBE"},
        // 3: Kamenický to code page 1250
        {"\x80\xA9", kKamenickyRow, kCp1250Row, "\xC8\xF8"},
        // 4: code page 1250 to code page 852
        {"\xC8\xF8\xE1", kCp1250Row, kCp852Row, "\xAC\xFD\xA0"},
        // 5: code page 852 to Kamenický
        {"\xAC\xFD", kCp852Row, kKamenickyRow, "\x80\xA9"},
        // 6: equal rows change nothing, not even bytes of the row
        {"\xC8\x80", kCp1250Row, kCp1250Row, "\xC8\x80"},
        // 7: a row outside the table changes nothing
        {"\xC8", kCp1250Row, 7, "\xC8"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(RecodeText(cases[i].text, cases[i].from, cases[i].to), cases[i].expected);
    }
}

TEST(RecodeText, EveryLetterSurvivesARoundTripBetweenCodePages) {
    const AccentRows& t = AccentTable();
    const std::string cp1250(t[kCp1250Row].begin(), t[kCp1250Row].end());
    for (int row : {kKamenickyRow, kCp852Row})
        EXPECT_EQ(RecodeText(RecodeText(cp1250, kCp1250Row, row), row, kCp1250Row), cp1250);
}

TEST(TitleOfLine, FindsTheTitleSequence) {
    struct Case {
        const char* line;
        const char* expected;  // null: the line has no title
    };
    const Case cases[] = {
        // 1: leading blank removed, accents replaced
        {"\x1BV1 Faktura \xE8. 25", "Faktura c. 25"},
        // 2: a font-size sequence first, the title ends at the next ESC
        {"\x1B"
         "12P\xF8"
         "ehled\x1B"
         "B1 dal\xB9\xED",
         "Prehled"},
        // 3: the one 3-byte sequence right behind is skipped
        {"\x1BV1\x1B"
         "B1Dodac\xED list",
         "Dodaci list"},
        // 4: ESC "V1" wins over an earlier font-size sequence
        {"\x1B"
         "12Hlava\x1BV1Titul",
         "Titul"},
        // 5: the first ESC is not followed by a digit: no title, a later one does not count
        {"\x1B"
         "B1Text\x1B"
         "12Jiny",
         nullptr},
        // 6: no ESC at all
        {"Jen text", nullptr},
        // 7: only one blank is removed, the rest stays
        {"\x1BV1  Dva", " Dva"},
        // 8: sequences cut off at the end of the line
        {"abc\x1BV", nullptr},
        {"abc\x1B", nullptr},
        {"\x1BV1", ""},
        {"\x1B"
         "1",
         ""},
        {"\x1BV1\x1B", ""},
        // 9: only one sequence is skipped; the next ESC ends the title at once
        {"\x1BV1\x1B"
         "B1\x1B"
         "C1Text",
         ""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i + 1);
        const auto title = TitleOfLine(cases[i].line);
        if (cases[i].expected == nullptr) {
            EXPECT_FALSE(title.has_value());
        } else {
            ASSERT_TRUE(title.has_value());
            EXPECT_EQ(*title, cases[i].expected);
        }
    }
}

using FindPdfTitleTest = TempDir;

TEST_F(FindPdfTitleTest, TakesTheFirstLineThatCarriesATitle) {
    const std::string path = Path("JOB.TXT");
    ASSERT_TRUE(WriteFileBytes(path,
                               "Hlavi\xE8ka bez titulu\r\n"
                               "\x1B"
                               "B1tu\xE8n\xE9\r\n"
                               "\x1BV1 Faktura \xE8. 25\r\n"
                               "\x1BV1 Druh\xFD\r\n"));
    EXPECT_EQ(FindPdfTitle(path), "Faktura c. 25");
}

TEST_F(FindPdfTitleTest, LinesEndAsTheDriverEndsThem) {
    const std::string path = Path("JOB.TXT");
    struct Row {
        const char* name;
        std::string text;
    } rows[] = {
        {"CR only", "Hlavi\xE8ka\r\x1BV1 Faktura\rDal\xB9\xED\r"},
        {"LF only", "Hlavi\xE8ka\n\x1BV1 Faktura\nDal\xB9\xED\n"},
        {"CR LF", "Hlavi\xE8ka\r\n\x1BV1 Faktura\r\nDal\xB9\xED\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(WriteFileBytes(path, row.text));
        EXPECT_EQ(FindPdfTitle(path), "Faktura");
    }
}

TEST_F(FindPdfTitleTest, AFifoOrADirectoryIsNoFile) {
    const std::string fifo = Path("FIFO.TXT");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(FindPdfTitle(fifo), std::nullopt);  // returns at once instead of waiting for a writer
    const std::string dir = Path("DIR.TXT");
    std::filesystem::create_directory(dir);
    EXPECT_EQ(FindPdfTitle(dir), std::nullopt);
}

TEST_F(FindPdfTitleTest, NoTitleOrNoFileGivesEmptyAndTheRecordNameStays) {
    const std::string path = Path("JOB.TXT");
    ASSERT_TRUE(WriteFileBytes(path,
                               "Prvn\xED\r\n\x1B"
                               "P1\r\nDruh\xE1\r\n"));
    EXPECT_EQ(FindPdfTitle(path), std::nullopt);
    EXPECT_EQ(FindPdfTitle(Path("MISSING.TXT")), std::nullopt);

    JobConfig job;
    job.PdfFileName =
        "F\xE8"
        "123.PDF";
    EXPECT_EQ(MakePdfSettings(job, path).title,
              "F\xC4\x8D"
              "123.PDF");
    ASSERT_TRUE(WriteFileBytes(path, "\x1BV1 Dodac\xED list"));  // last line without CR LF
    EXPECT_EQ(MakePdfSettings(job, path).title, "Dodaci list");
}

// A title mark with nothing behind it is an empty title, not the record's file name, and the
// title file then holds the line end alone.
TEST_F(FindPdfTitleTest, AnEmptyTitleStaysEmpty) {
    const std::string path = Path("JOB.TXT");
    JobConfig job;
    job.PdfFileName = "F123.PDF";
    for (const char* text : {"\x1BV1\r\n\x1BV1 Druh\xFD\r\n",
                             "\x1BV1 \x1B"
                             "B1\r\n",
                             "Text\x1B"
                             "12\r\n"}) {
        ASSERT_TRUE(WriteFileBytes(path, text));
        EXPECT_EQ(FindPdfTitle(path), "");
        const PdfSettings settings = MakePdfSettings(job, path);
        EXPECT_EQ(settings.title, "");
        ASSERT_TRUE(WriteTitleFile(Path("F123.PDF"), settings.title, Edition::Full));
        EXPECT_EQ(ReadFileBytes(Path("F123.NM")), "\r\n");
    }
}

using TitleFileTest = TempDir;

TEST_F(TitleFileTest, WritesTheTitleBesideThePdf) {
    const std::string pdf = Path("F123.PDF");
    ASSERT_TRUE(WriteTitleFile(pdf, "Faktura c. 25", Edition::Full));
    EXPECT_EQ(ReadFileBytes(Path("F123.NM")), "Faktura c. 25\r\n");
    // Overwritten whole, and an empty title gives an empty line.
    ASSERT_TRUE(WriteTitleFile(pdf, "", Edition::Full));
    EXPECT_EQ(ReadFileBytes(Path("F123.NM")), "\r\n");

    // The host reads code page 1250.
    ASSERT_TRUE(WriteTitleFile(pdf, "F\xC4\x8D.PDF", Edition::Classic));
    EXPECT_EQ(ReadFileBytes(Path("F123.nm")), "F\xE8.PDF\r\n");
    // Nothing else is left in the folder.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 2);
}

TEST_F(TitleFileTest, FailsQuietlyWhenTheFolderIsMissing) {
    EXPECT_FALSE(WriteTitleFile(Path("none/F123.PDF"), "Titul", Edition::Full));
    EXPECT_FALSE(fs::exists(Path("none")));
}

TEST(TitleFilePath, CutsThreeCharactersNotBytes) {
    EXPECT_EQ(TitleFilePath("/d/Doklady/F123.PDF", Edition::Full), "/d/Doklady/F123.NM");
    EXPECT_EQ(TitleFilePath("/d/F123.pdf", Edition::Classic), "/d/F123.nm");
    // "Faktura.Řeš" in UTF-8: the three letters go, whatever their byte count.
    EXPECT_EQ(TitleFilePath("/d/Faktura.\xC5\x98"
                            "e\xC5\xA1",
                            Edition::Full),
              "/d/Faktura.NM");
    EXPECT_EQ(TitleFilePath("ab", Edition::Full), "NM");
}

TEST(PdfFilePath, JoinsFolderAndNameAndCutsAt82Characters) {
    JobConfig job;
    job.PdfFolder =
        "/home/u\xE8"
        "etn\xED/Doklady/";
    job.PdfFileName = "F123.PDF";
    EXPECT_EQ(PdfFilePath(job),
              "/home/u\xC4\x8D"
              "etn\xC3\xAD/Doklady/F123.PDF");

    job.PdfFolder = "/" + std::string(68, 'a') + "\xE8/";  // 71 characters
    job.PdfFileName = "Faktura\xE8.PDF";                   // 12 characters
    const std::string path = PdfFilePath(job);
    // 82 characters: the folder and the name's first eleven, the last cut off.
    EXPECT_EQ(path, "/" + std::string(68, 'a') + "\xC4\x8D/Faktura\xC4\x8D.PD");
    EXPECT_EQ(Cp1250ToUtf32(Utf8ToCp1250(path)).size(), 82u);
}

using MakePdfSettingsTest = TempDir;

TEST_F(MakePdfSettingsTest, TakesTheRecordsFieldsInUtf8) {
    const std::string text = Path("JOB.TXT");
    ASSERT_TRUE(WriteFileBytes(text,
                               "\x1B"
                               "12P\xF8"
                               "ehled\r\n"));
    JobConfig job;
    job.PdfFolder = "/tmp/";
    job.PdfFileName = "F1.PDF";
    job.PdfAuthor =
        "\xC8"
        "esk\xE1 firma";
    job.PdfOwnerPassword = "tajn\xE9";
    job.PdfProtect = true;
    job.PdfCompress = false;
    job.Orientation = 2;
    const PdfSettings s = MakePdfSettings(job, text);
    EXPECT_EQ(s.path, "/tmp/F1.PDF");
    EXPECT_EQ(s.title, "Prehled");
    EXPECT_EQ(s.author,
              "\xC4\x8C"
              "esk\xC3\xA1 firma");
    EXPECT_EQ(s.ownerPassword, "tajn\xC3\xA9");
    EXPECT_TRUE(s.protect);
    EXPECT_FALSE(s.compress);
    EXPECT_EQ(s.orientation, Orientation::Landscape);

    struct Case {
        const char* name;
        std::uint8_t field;
        Orientation current, expected;
    };
    const Case cases[] = {
        {"1 asks for portrait", 1, Orientation::Landscape, Orientation::Portrait},
        {"2 asks for landscape", 2, Orientation::Portrait, Orientation::Landscape},
        {"0 keeps landscape", 0, Orientation::Landscape, Orientation::Landscape},
        {"0 keeps portrait", 0, Orientation::Portrait, Orientation::Portrait},
        {"another value keeps it too", 3, Orientation::Landscape, Orientation::Landscape}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        job.Orientation = c.field;
        EXPECT_EQ(MakePdfSettings(job, text, c.current).orientation, c.expected);
    }
}

}  // namespace
}  // namespace tisk
