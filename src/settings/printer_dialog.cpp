/*
 * Puts the setup dialog of Printers behind the PrinterDialog interface, so the settings window can
 * run it or a replacement alike.
 */
#include "settings/printer_dialog.h"

#include "platform/printers.h"

namespace tisk {
namespace {

class SystemPrinterDialog : public PrinterDialog {
  public:
    explicit SystemPrinterDialog(Printers& printers) : printers_(printers) {}
    bool Run(QWidget* parent) override { return printers_.RunSetupDialog(parent); }

  private:
    // Not owned; it must outlive this object.
    Printers& printers_;
};

}  // namespace

std::unique_ptr<PrinterDialog> MakePrinterDialog(Printers& printers) {
    return std::make_unique<SystemPrinterDialog>(printers);
}

}  // namespace tisk
