#pragma once

#include <memory>

class QWidget;

namespace tisk {

class Printers;

// The printer setup dialog of the settings window's printer button. Tests replace it.
class PrinterDialog {
  public:
    virtual ~PrinterDialog() = default;
    // Runs the dialog on the current printer; true when the user confirmed it.
    virtual bool Run(QWidget* parent) = 0;
};

// The system's print dialog on the current printer of `printers`.
std::unique_ptr<PrinterDialog> MakePrinterDialog(Printers& printers);

}  // namespace tisk
