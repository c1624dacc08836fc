#include "print/job_record.h"

#include <vector>

#include "config/font_set.h"
#include "core/cp1250.h"
#include "core/files.h"

namespace tisk {

std::optional<Orientation> ReadJobRecord(const RecordContext& context, std::string_view bytes,
                                         bool pdf, JobConfig& record) {
    record = DecodeJobConfig(bytes, context.edition);
    const bool fontSetNamed = !record.FontSetName.empty();
    ApplyNameDefaults(record);

    // A named set must exist; an unnamed one is the standard set without a word.
    const std::string fontSetPath = FontSetPath(context.programDir, record.FontSetName);
    if (fontSetNamed && (fontSetPath.empty() || !FileExists(fontSetPath))) {
        if (context.notifier) {
            if (context.edition == Edition::Full) context.notifier->BringToFront();
            context.notifier->Show(Notifier::Kind::Error,
                                   MissingFontSetMessage(record.FontSetName));
        }
        record.FontSetName = kDefaultFontSetName;
    }

    if (pdf || !context.printers) return std::nullopt;
    PrintingSystem& printers = *context.printers;
    std::vector<std::string> names;
    for (const std::string& n : printers.Names()) names.push_back(Utf8ToCp1250(n));
    const auto index = SelectPrinterByName(names, record.PrinterName);
    if (!names.empty()) printers.Select(index ? static_cast<int>(*index) : 0);
    const Orientation saved = printers.GetOrientation();
    if (const std::optional<Orientation> asked = RequestedOrientation(record))
        printers.SetOrientation(*asked);
    return saved;
}

}  // namespace tisk
