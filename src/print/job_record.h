#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "canvas/notifier.h"
#include "config/job_config.h"
#include "core/edition.h"
#include "core/orientation.h"
#include "print/printing_system.h"

namespace tisk {

// What reading a job record needs besides the record's bytes.
struct RecordContext {
    Edition edition = Edition::Full;
    std::string programDir;  // ends with '/': where the named font set must be
    Notifier* notifier = nullptr;
    // The printers; null where there are none to ask. Their list should be fresh.
    PrintingSystem* printers = nullptr;
};

// Reads a job record from the bytes of its .CFG file (zeros and defaults where it is short or
// missing); a font set it names that does not exist is told through the notifier and replaced by
// the standard one. For printer output it selects the printer the record names (or the first)
// and applies the record's orientation, and returns the printer's orientation before that.
std::optional<Orientation> ReadJobRecord(const RecordContext& context, std::string_view bytes,
                                         bool pdf, JobConfig& record);

}  // namespace tisk
