/*
 * Checks the decoding and encoding of the binary job record, the names filled in afterwards, the
 * choice of a printer and one message. Records come in a full and a shorter classic size, and
 * DecodeJobConfig accepts input of any length, giving missing fields their defaults.
 * ApplyNameDefaults is a separate step that runs after decoding. Texts are in CP1250.
 */
#include "config/job_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tisk {
namespace {

TEST(JobConfig, AnEmptyRecordReadsAsZerosWithRefinedLayoutOnAndTheStandardNames) {
    JobConfig c = DecodeJobConfig("", Edition::Full);
    EXPECT_EQ(c.CharsPerLine, 0);
    EXPECT_FALSE(c.PrintHeader);
    EXPECT_TRUE(c.RefinedLayout);
    EXPECT_TRUE(c.PrinterName.empty());
    ApplyNameDefaults(c);
    EXPECT_EQ(c.HeaderName, "Standardn\xED hlavi\xE8ka");
    EXPECT_EQ(c.FooterName, "Standardn\xED pati\xE8ka");
    EXPECT_EQ(c.FontSetName, "Sada p\xEDsem - Sigma");
}

TEST(JobConfig, FieldsSitAtTheirOffsets) {
    std::string r(JobConfig::kSizeFull, '\0');
    // Strings are stored as a length byte followed by the characters. Each replace puts in as many
    // bytes as it takes out, so later offsets do not move.
    r[0] = 3, r.replace(1, 3, "HP1");
    // Two bytes with the low one first: 0x60 and 0x00 make 96.
    r[61] = 0x60, r[62] = 0x00;  // CharsPerLine 96
    r[63] = 0x42;                // LinesPerPage 66
    r[69] = 1, r[70] = 2, r[71] = 1;
    r[72] = 80;
    r[137] = 4, r.replace(138, 4, "Alfa");
    r[281] = 8, r.replace(282, 8, "F123.PDF");
    r[312] = 1, r[314] = 0, r[316] = 1;
    r[317] = 2, r.replace(318, 2, "QR");
    const JobConfig c = DecodeJobConfig(r, Edition::Full);
    EXPECT_EQ(c.PrinterName, "HP1");
    EXPECT_EQ(c.CharsPerLine, 96);
    EXPECT_EQ(c.LinesPerPage, 66);
    EXPECT_TRUE(c.RoundCorners);
    EXPECT_EQ(c.Orientation, 2);
    EXPECT_EQ(c.TextWidth, 80);
    EXPECT_EQ(c.FontSetName, "Alfa");
    EXPECT_EQ(c.PdfFileName, "F123.PDF");
    EXPECT_TRUE(c.PdfProtect);
    EXPECT_FALSE(c.RefinedLayout);
    EXPECT_TRUE(c.DoubleRules);
    EXPECT_EQ(c.QrFileName, "QR");
    EXPECT_EQ(DecodeJobConfig(EncodeJobConfig(c, Edition::Full), Edition::Full).QrFileName, "QR");

    // The classic record ends after BlackRules; its reader never looks further.
    const JobConfig classic = DecodeJobConfig(r, Edition::Classic);
    EXPECT_FALSE(classic.DoubleRules);
    EXPECT_TRUE(classic.QrFileName.empty());
    EXPECT_EQ(EncodeJobConfig(c, Edition::Classic).size(), JobConfig::kSizeClassic);
}

TEST(JobConfig, AClassicSizedRecordHasNoDoubleRulesAndNoQrFile) {
    // With every byte set to 1, BlackRules reads as true from the record's last byte. DoubleRules
    // would follow at 316, so it must be false because of the length, even though the full edition
    // is asked for.
    std::string r(JobConfig::kSizeClassic, '\x01');
    const JobConfig c = DecodeJobConfig(r, Edition::Full);
    EXPECT_FALSE(c.DoubleRules);
    EXPECT_TRUE(c.QrFileName.empty());
    EXPECT_TRUE(c.BlackRules);
}

TEST(JobConfig, ShortLongAndOddRecordsStayInBounds) {
    // The length bytes all claim 255 characters, so each string has to be limited both by its
    // field and by the end of the input. A size of 1 has a length byte and nothing after it.
    for (std::size_t size : {1u, 60u, 61u, 200u, 314u, 315u, 325u, 326u, 4000u}) {
        const JobConfig c = DecodeJobConfig(std::string(size, '\xFF'), Edition::Full);
        EXPECT_LE(c.PrinterName.size(), 60u);
        EXPECT_LE(c.PdfOwnerPassword.size(), 17u);
    }
    // RefinedLayout sits at offset 314: a record of 314 bytes ends just before it and gives the
    // default true, while one more byte makes the stored zero count.
    EXPECT_TRUE(DecodeJobConfig(std::string(314, '\0'), Edition::Full).RefinedLayout);
    EXPECT_FALSE(DecodeJobConfig(std::string(315, '\0'), Edition::Full).RefinedLayout);
}

TEST(JobConfig, PrinterByNameAndByPrefix) {
    const std::vector<std::string> printers = {"Kyocera FS-1370DN KX (kancel\xE1\xF8)",
                                               "Kyocera FS-1370DN KX (sklad)", "PDF",
                                               "Kyocera FS-1370DN KX", "HP LaserJet 1020 sklad 2"};
    struct Case {
        const char* name;
        int index;  // -1: none
    } cases[] = {
        {"PDF", 2},
        {"pdf", -1},                    // names are matched case-sensitively
        {"Kyocera FS-1370DN KX", 3},    // 20 characters: exact only
        {"Kyocera FS-1370DN K", -1},    // a short prefix finds nothing
        {"Kyocera FS-1370DN KX (", 1},  // a long prefix takes the last printer it begins
        {"HP LaserJet 1020 skla", 4},
        {"", -1},
    };
    for (const Case& c : cases) {
        // "Kyocera FS-1370DN KX (" has 22 characters and begins printers 0 and 1, so the later
        // one, 1, is taken. The HP prefix, at 21 characters, is already long enough.
        const auto found = SelectPrinterByName(printers, c.name);
        EXPECT_EQ(found ? static_cast<int>(*found) : -1, c.index) << c.name;
    }
    // An exact match wins over every prefix match.
    const std::vector<std::string> exact = {"Kyocera FS-1370DN KX (a)", "Kyocera FS-1370DN KX (",
                                            "Kyocera FS-1370DN KX (b)"};
    EXPECT_EQ(SelectPrinterByName(exact, "Kyocera FS-1370DN KX ("), 1u);
    EXPECT_FALSE(SelectPrinterByName({}, "PDF"));
}

TEST(JobConfig, TheMissingFontSetMessage) {
    EXPECT_EQ(MissingFontSetMessage("Moje"),
              "Nastaven\xE1 sada p\xEDsem \"Moje\" nebyla nalezena.\rPro tisk bude pou\x9Eito "
              "standardn\xED p\xEDsmo.");
}

}  // namespace
}  // namespace tisk
