/*
 * Translates the host's fixed-layout job record to and from JobConfig, and settles what the record
 * leaves open, such as standard names or a printer matched by the start of its name. Decoding and
 * encoding repeat the same offsets by hand, so a layout change has to be made in both. Text stays
 * in code page 1250 throughout.
 */
#include "config/job_config.h"

#include <cstring>

#include "core/little_endian.h"
#include "core/text.h"

namespace tisk {
JobConfig DecodeJobConfig(std::string_view bytes, Edition edition) {
    std::uint8_t r[JobConfig::kSizeFull] = {};
    const std::size_t size = JobConfig::SizeFor(edition);
    // The copy is capped at the edition's size, so surplus bytes of a longer file do not reach the
    // fields.
    std::memcpy(r, bytes.data(), std::min(bytes.size(), size));
    // Byte 314 is the 315th, so a file of 314 bytes lacks the flag and gets true, while one of 315
    // bytes has its own value used, even 0.
    const bool refined_present = bytes.size() > 314;
    JobConfig c;
    c.PrinterName = ReadPString(r + 0, 60);
    c.CharsPerLine = ReadLeU16(r + 61);
    c.LinesPerPage = ReadLeU16(r + 63);
    c.PrintHeader = r[65] != 0;
    c.PrintFooter = r[66] != 0;
    c.RuleWidth = ReadLeU16(r + 67);
    c.RoundCorners = r[69] != 0;
    c.Orientation = r[70];
    c.CentreMode = r[71];
    c.TextWidth = ReadLeU16(r + 72);
    c.HeaderName = ReadPString(r + 75, 30);
    c.FooterName = ReadPString(r + 106, 30);
    c.FontSetName = ReadPString(r + 137, 30);
    c.DottedRules = r[168] != 0;
    c.PdfAuthor = ReadPString(r + 169, 40);
    c.PdfFolder = ReadPString(r + 210, 70);
    c.PdfFileName = ReadPString(r + 281, 12);
    c.PdfOwnerPassword = ReadPString(r + 294, 17);
    c.PdfProtect = r[312] != 0;
    c.PdfCompress = r[313] != 0;
    c.RefinedLayout = refined_present ? r[314] != 0 : true;
    c.BlackRules = r[315] != 0;
    if (edition == Edition::Full) {
        c.DoubleRules = r[316] != 0;
        c.QrFileName = ReadPString(r + 317, 8);
    }
    return c;
}

std::string EncodeJobConfig(const JobConfig& c, Edition edition) {
    std::uint8_t r[JobConfig::kSizeFull] = {};
    WritePString(r + 0, 60, c.PrinterName);
    WriteLeU16(r + 61, c.CharsPerLine);
    WriteLeU16(r + 63, c.LinesPerPage);
    r[65] = c.PrintHeader;
    r[66] = c.PrintFooter;
    WriteLeU16(r + 67, c.RuleWidth);
    r[69] = c.RoundCorners;
    r[70] = c.Orientation;
    r[71] = c.CentreMode;
    WriteLeU16(r + 72, c.TextWidth);
    WritePString(r + 75, 30, c.HeaderName);
    WritePString(r + 106, 30, c.FooterName);
    WritePString(r + 137, 30, c.FontSetName);
    r[168] = c.DottedRules;
    WritePString(r + 169, 40, c.PdfAuthor);
    WritePString(r + 210, 70, c.PdfFolder);
    WritePString(r + 281, 12, c.PdfFileName);
    WritePString(r + 294, 17, c.PdfOwnerPassword);
    r[312] = c.PdfProtect;
    r[313] = c.PdfCompress;
    r[314] = c.RefinedLayout;
    r[315] = c.BlackRules;
    r[316] = c.DoubleRules;
    WritePString(r + 317, 8, c.QrFileName);
    // The full 326-byte image is built either way; for Classic the cut to 316 bytes drops
    // DoubleRules and QrFileName.
    return std::string(reinterpret_cast<const char*>(r), JobConfig::SizeFor(edition));
}

std::optional<Orientation> RequestedOrientation(const JobConfig& c) {
    if (c.Orientation == 1) return Orientation::Portrait;
    if (c.Orientation == 2) return Orientation::Landscape;
    return std::nullopt;
}

void ApplyNameDefaults(JobConfig& c) {
    if (c.HeaderName.empty()) c.HeaderName = kDefaultHeaderName;
    if (c.FooterName.empty()) c.FooterName = kDefaultFooterName;
    if (c.FontSetName.empty()) c.FontSetName = kDefaultFontSetName;
}

std::string MissingFontSetMessage(const std::string& name) {
    // The name is inserted as it is, so it must be in code page 1250 like the text. A hex escape
    // takes in all hex digits that follow, so a letter from a to f right after one needs a split
    // literal.
    return "Nastaven\xE1 sada p\xEDsem \"" + name +
           "\" nebyla nalezena.\rPro tisk bude pou\x9Eito standardn\xED p\xEDsmo.";
}

std::optional<std::size_t> SelectPrinterByName(const std::vector<std::string>& printers,
                                               std::string_view name) {
    std::optional<std::size_t> prefix_match;
    for (std::size_t i = 0; i < printers.size(); ++i) {
        if (printers[i] == name) return i;
        // The scan goes on after a prefix match because an exact one may follow. For a name of 21
        // characters that begins printers 0 and 2, the result is 2, unless some entry equals it.
        if (name.size() > 20 && printers[i].starts_with(name)) prefix_match = i;
    }
    return prefix_match;
}

}  // namespace tisk
