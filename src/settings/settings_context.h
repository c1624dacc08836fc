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

// What the settings window works on; the main form owns all of it and fills this in.
struct SettingsContext {
    Edition edition;
    const std::string& programDir;  // ends with '/'
    Printers& printers;
    JobConfig& settingsRecord;
    FontSetState& fontSet;
    // Page size of the current printer in whole millimetres.
    const std::uint16_t& pageWidthMm;
    const std::uint16_t& pageHeightMm;
    Notifier& notifier;
    FontCatalog& fontCatalog;
    PictureLoader* pictures;  // for the designer
    PrinterDialog& printerDialog;
    FontDialog& fontDialog;
    // Reads <job>.CFG into the settings record (code page 1250 name; empty reads no file),
    // selecting its printer and orientation and updating the page size.
    std::function<void(const std::string& job)> readSettingsRecord;
    // Updates the page size for the current printer.
    std::function<void()> updatePageSize;
    // Brings the host window to the foreground; false when that failed or there is none.
    std::function<bool()> activateHost;
    // Ends the program: the window was closed while the host could not take the focus back.
    std::function<void()> endProgram;
};

}  // namespace tisk
