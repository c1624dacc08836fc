#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "core/orientation.h"
#include "core/status.h"
#include "print/printing_system.h"

class QWidget;

namespace tisk {

// The printers of the system (the CUPS destinations, queues and their instances, with the
// user's lpoptions) and the process's current printer. Documents are drawn by the job service
// as PDF files at the printer's resolution, on its whole sheet with its margins kept free, and
// handed over here. Thread-safe: the event loop and the job service both use it; no lock is
// held while a document goes to the scheduler.
class Printers : public PrintingSystem {
  public:
    Printers();
    ~Printers() override;

    // Re-reads the system's printer list; the current printer stays selected by name. One small
    // request tells whether anything changed; only then are the list and the current printer's
    // description read again. A scheduler that does not answer leaves the list as it was. A
    // list the scheduler confirmed less than `fresh` ago is kept without asking it.
    void Refresh(std::chrono::milliseconds fresh = std::chrono::milliseconds(0)) override;
    std::vector<std::string> Names() const override;  // UTF-8, the system's order
    int CurrentIndex() const override;                // -1 when there is no printer
    void Select(int index) override;
    Orientation GetOrientation() const override;
    void SetOrientation(Orientation orientation) override;
    int Resolution() const override;  // dots per inch of the current printer
    // Printable page size of the current printer in whole millimetres and in device units.
    int PageWidthMm() const;
    int PageHeightMm() const;
    int PageWidth() const;
    int PageHeight() const;
    PrinterTarget CurrentTarget() const override;

    // The printer setup dialog on the current printer: printer, paper, orientation and the
    // printer's own options. True when it was confirmed; a printer chosen there is current then.
    bool RunSetupDialog(QWidget* parent);

    // Submits the PDF to CUPS as lp does, with the destination's options (server defaults,
    // the user's lpoptions and the instance's) plus print-scaling=none and the sides chosen in
    // the setup dialog.
    Result<int> Submit(const PrinterTarget& target, const std::string& pdfPath,
                       const std::string& title) override;

    // Asked while the printing system is waited for: true gives up at once.
    void SetInterruption(std::function<bool()> interrupted);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Seconds the printing system is waited for before a call to it fails: TISK_CUPS_TIMEOUT when
// set to a positive number, else 30.
double PrintingSystemTimeout();

}  // namespace tisk
