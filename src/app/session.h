#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "canvas/notifier.h"
#include "canvas/picture_loader.h"
#include "config/font_set.h"
#include "config/job_config.h"
#include "core/edition.h"
#include "platform/printers.h"

namespace tisk {

// The process state the main form owns and the event loop works with: directories, printers,
// the settings record and the font set of the settings window. The job service keeps its own
// record, fonts and drawing state.
struct Session {
    Edition edition = Edition::Full;
    std::string workDir;     // ends with '/'
    std::string programDir;  // ends with '/'
    std::uint32_t hostWindow = 0;

    Printers printers;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<PictureLoader> pictures;  // for the windows
    FontSetState fontSet;

    JobConfig settingsRecord;
    // True once the program has been asked to end; the job running is then abandoned.
    std::function<bool()> stopRequested;
};

// Reads <work dir><job>.CFG (`job` in code page 1250; empty reads no file) into the settings
// record with its defaults, selecting its printer and applying its orientation.
void ReadSettingsRecord(Session& session, const std::string& job);

}  // namespace tisk
