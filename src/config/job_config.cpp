/*
 * Converts the job record between its bytes and JobConfig through one table, and makes the choices
 * that follow from a decoded record. The table serves both editions; the record size passed along
 * with it sets where reading and writing end. Decoding fills in no names, so ApplyNameDefaults is
 * a step of its own, to be called after it. RequestedOrientation and SelectPrinterByName return
 * nullopt when the record settles nothing, which leaves the fallback to the caller.
 */
#include "config/job_config.h"

#include "core/record.h"

namespace tisk {
namespace {

using T = FieldType;

// The record as docs/formats.md lays it out; the classic edition's ends after BlackRules.
constexpr BoundField<JobConfig> kJobRecord[] = {
    Bind<&JobConfig::PrinterName>({"PrinterName", 0, 61, T::String}),
    Bind<&JobConfig::CharsPerLine>({"CharsPerLine", 61, 2, T::U16}),
    Bind<&JobConfig::LinesPerPage>({"LinesPerPage", 63, 2, T::U16}),
    Bind<&JobConfig::PrintHeader>({"PrintHeader", 65, 1, T::Bool}),
    Bind<&JobConfig::PrintFooter>({"PrintFooter", 66, 1, T::Bool}),
    Bind<&JobConfig::RuleWidth>({"RuleWidth", 67, 2, T::U16}),
    Bind<&JobConfig::RoundCorners>({"RoundCorners", 69, 1, T::Bool}),
    Bind<&JobConfig::Orientation>({"Orientation", 70, 1, T::U8}),
    Bind<&JobConfig::CentreMode>({"CentreMode", 71, 1, T::U8}),
    Bind<&JobConfig::TextWidth>({"TextWidth", 72, 2, T::U16}),
    Room<JobConfig>({"", 74, 1, T::Unused}),
    Bind<&JobConfig::HeaderName>({"HeaderName", 75, 31, T::String}),
    Bind<&JobConfig::FooterName>({"FooterName", 106, 31, T::String}),
    Bind<&JobConfig::FontSetName>({"FontSetName", 137, 31, T::String}),
    Bind<&JobConfig::DottedRules>({"DottedRules", 168, 1, T::Bool}),
    Bind<&JobConfig::PdfAuthor>({"PdfAuthor", 169, 41, T::String}),
    Bind<&JobConfig::PdfFolder>({"PdfFolder", 210, 71, T::String}),
    Bind<&JobConfig::PdfFileName>({"PdfFileName", 281, 13, T::String}),
    Bind<&JobConfig::PdfOwnerPassword>({"PdfOwnerPassword", 294, 18, T::String}),
    Bind<&JobConfig::PdfProtect>({"PdfProtect", 312, 1, T::Bool}),
    Bind<&JobConfig::PdfCompress>({"PdfCompress", 313, 1, T::Bool}),
    Bind<&JobConfig::RefinedLayout>({"RefinedLayout", 314, 1, T::Bool}),
    Bind<&JobConfig::BlackRules>({"BlackRules", 315, 1, T::Bool}),
    Bind<&JobConfig::DoubleRules>({"DoubleRules", 316, 1, T::Bool}),
    Bind<&JobConfig::QrFileName>({"QrFileName", 317, 9, T::String}),
};

}  // namespace

JobConfig DecodeJobConfig(std::string_view bytes, Edition edition) {
    // The struct's initialisers give RefinedLayout its true. Its byte is at offset 314, so a file
    // needs at least 315 bytes to turn it off.
    JobConfig c;
    ReadRecord<JobConfig>(bytes, JobConfig::SizeFor(edition), kJobRecord, c);
    return c;
}

std::string EncodeJobConfig(const JobConfig& c, Edition edition) {
    // The full record ends at 317 + 9 = 326. The classic one ends at 316, so DoubleRules and
    // QrFileName are not written.
    return WriteRecord<JobConfig>(c, JobConfig::SizeFor(edition), kJobRecord);
}

std::vector<RecordField> JobRecordLayout() {
    return LayoutOf<JobConfig>(kJobRecord);
}

std::optional<Orientation> RequestedOrientation(const JobConfig& c) {
    // The member is the raw byte, the return type the enum of the same name; 0 or 3 gives nullopt.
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
    // `name` is inserted unconverted and must be code page 1250 like the text around it. A hex
    // escape takes in every hex digit after it, so a letter from a to f may not directly follow
    // one.
    return "Nastaven\xE1 sada p\xEDsem \"" + name +
           "\" nebyla nalezena.\rPro tisk bude pou\x9Eito standardn\xED p\xEDsmo.";
}

std::optional<std::size_t> SelectPrinterByName(const std::vector<std::string>& printers,
                                               std::string_view name) {
    std::optional<std::size_t> prefix_match;
    for (std::size_t i = 0; i < printers.size(); ++i) {
        // An exact match ends the search even when a longer name that begins the same way came
        // earlier.
        if (printers[i] == name) return i;
        // A later match replaces an earlier one: with fitting printers at 1 and 3, the result is
        // 3. A name of exactly 20 characters must match in full.
        if (name.size() > 20 && printers[i].starts_with(name)) prefix_match = i;
    }
    return prefix_match;
}

}  // namespace tisk
