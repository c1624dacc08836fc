#pragma once

#include <string>
#include <vector>

#include "canvas/notifier.h"
#include "core/edition.h"
#include "core/record.h"

namespace tisk {

// The printer list the host reads: one 62-byte record per printer (name as a length-prefixed
// string of at most 60 characters, then 1 for the current printer), printers whose cut name
// holds "on PUB:" left out. `printers` are code page 1250 in the system's order; `current` is
// the index of the current printer in that list, -1 for none.
std::string EncodePrinterList(const std::vector<std::string>& printers, int current);
// Where the fields of a printer's record lie: the one description that writes it.
std::vector<RecordField> PrinterRecordLayout();

// Writes <workDir>MOL-WIN.OPT under an exclusive lock, truncating it only once the lock is held;
// when the lock cannot be had, or the name is a link or a file of another user, the file stays
// as it was and the error box is shown. The classic edition tries MOL-WIN.OPT in the parent of the
// working directory first, once. Returns the path written, empty on failure.
std::string PublishPrinterList(const std::string& workDir, const std::vector<std::string>& printers,
                               int current, Edition edition, Notifier& notifier);

}  // namespace tisk
