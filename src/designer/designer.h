#pragma once

#include <string>

#include "core/edition.h"
#include "definitions/definition.h"

class QWidget;

namespace tisk {

class Notifier;
class PictureLoader;
class FontCatalog;

// What the designer works with besides the definition itself.
struct DesignerContext {
    Edition edition = Edition::Full;
    std::string programDir;  // ends with '/'
    // Printable width of the current printer in whole millimetres, taken when the designer
    // opens, so a job that runs meanwhile does not move the saved coordinates.
    int pageWidthMm = 0;
    // Page width of the designer's printer in device units. Classic edition: a new picture is
    // scaled to print one picture pixel a printer dot.
    int printerPageWidth = 0;
    Notifier* notifier = nullptr;
    PictureLoader* pictures = nullptr;
    FontCatalog* fonts = nullptr;
};

// Opens the designer on the definition `name` (code page 1250, without extension) of `kind` and
// returns when the user has closed it.
void OpenDesigner(QWidget* parent, DefinitionKind kind, const std::string& name,
                  const DesignerContext& context);

}  // namespace tisk
