#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/edition.h"

namespace tisk {

class FontCatalog;
class FontDialog;
class Notifier;
class PictureLoader;
class PrinterDialog;
class Printers;
struct FontSetState;
struct JobConfig;

struct PageSizeMm {
    int width = 0, height = 0;
};

// What the settings window works on; the main form owns all of it and fills this in.
struct SettingsContext {
    Edition edition;
    const std::string& programDir;  // ends with '/'
    Printers& printers;
    JobConfig& settingsRecord;
    FontSetState& fontSet;
    Notifier& notifier;
    FontCatalog& fontCatalog;
    PictureLoader* pictures;  // for the designer
    PrinterDialog& printerDialog;
    FontDialog& fontDialog;
    // Reads <job>.CFG into the settings record (code page 1250 name; empty reads no file),
    // selecting its printer and orientation.
    std::function<void(const std::string& job)> readSettingsRecord;
    // The page size of the current printer in whole millimetres, from its description.
    std::function<PageSizeMm()> pageSizeMm;
    // Brings the host window to the foreground; false when that failed or there is none.
    std::function<bool()> activateHost;
    // Ends the program: the window was closed while the host could not take the focus back.
    std::function<void()> endProgram;
};

}  // namespace tisk
