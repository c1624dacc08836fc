#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/edition.h"
#include "core/orientation.h"
#include "core/record.h"

namespace tisk {

// The job configuration record the host writes beside each job (<job>.CFG).
// Strings are code page 1250.
struct JobConfig {
    static constexpr std::size_t kSizeFull = 326;
    static constexpr std::size_t kSizeClassic = 316;

    std::string PrinterName;
    std::uint16_t CharsPerLine = 0;
    std::uint16_t LinesPerPage = 0;
    bool PrintHeader = false;
    bool PrintFooter = false;
    std::uint16_t RuleWidth = 0;
    bool RoundCorners = false;
    std::uint8_t Orientation = 0;  // 1 portrait, 2 landscape, others leave it
    std::uint8_t CentreMode = 0;
    std::uint16_t TextWidth = 0;
    std::string HeaderName;
    std::string FooterName;
    std::string FontSetName;
    bool DottedRules = false;
    std::string PdfAuthor;
    std::string PdfFolder;
    std::string PdfFileName;
    std::string PdfOwnerPassword;
    bool PdfProtect = false;
    bool PdfCompress = false;
    bool RefinedLayout = true;
    bool BlackRules = false;
    bool DoubleRules = false;
    std::string QrFileName;

    static std::size_t SizeFor(Edition e) { return e == Edition::Full ? kSizeFull : kSizeClassic; }
};

// The record from the first bytes of a .CFG file: zeros where the file is short,
// RefinedLayout on unless the file holds it. No defaults of names are applied here.
JobConfig DecodeJobConfig(std::string_view bytes, Edition edition);
// The record's byte image (for tools and tests that write .CFG files).
std::string EncodeJobConfig(const JobConfig& config, Edition edition);
// Where the fields of the record lie: the one description that reads and writes it.
std::vector<RecordField> JobRecordLayout();

inline constexpr const char* kDefaultHeaderName = "Standardn\xED hlavi\xE8ka";
inline constexpr const char* kDefaultFooterName = "Standardn\xED pati\xE8ka";
inline constexpr const char* kDefaultFontSetName = "Sada p\xEDsem - Sigma";

// The orientation the record asks for (Orientation 1 portrait, 2 landscape); nullopt when it
// leaves the current one.
std::optional<Orientation> RequestedOrientation(const JobConfig& config);

// Empty header, footer and font set names get the standard ones.
void ApplyNameDefaults(JobConfig& config);

// The message shown when the named font set does not exist.
std::string MissingFontSetMessage(const std::string& fontSetName);

// The printer a record names: an exact (case-sensitive) match wins; else, for names longer than
// 20 characters, the last printer whose name begins with it. nullopt when none fits.
std::optional<std::size_t> SelectPrinterByName(const std::vector<std::string>& printers,
                                               std::string_view name);

}  // namespace tisk
