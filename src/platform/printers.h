#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "core/orientation.h"
#include "core/status.h"

class QWidget;

namespace tisk {

// The printers of the system (the CUPS destinations, queues and their instances, with the
// user's lpoptions) and the process's current printer, with one document at a time printed on
// it. A document is drawn into a PDF file at the printer's resolution, on its whole sheet with
// its margins kept free, and handed to CUPS when it ends.
class Printers {
  public:
    Printers();
    ~Printers();

    // Re-reads the system's printer list; the current printer stays selected by name. One small
    // request tells whether anything changed; only then are the list and the current printer's
    // description read again. A scheduler that does not answer leaves the list as it was. A
    // list the scheduler confirmed less than `fresh` ago is kept without asking it.
    void Refresh(std::chrono::milliseconds fresh = std::chrono::milliseconds(0));
    std::vector<std::string> Names() const;  // UTF-8, the system's order
    int CurrentIndex() const;                // -1 when there is no printer
    void Select(int index);
    Orientation GetOrientation() const;
    void SetOrientation(Orientation orientation);
    int Resolution() const;  // dots per inch of the current printer
    // Printable page size of the current printer in whole millimetres and in device units.
    int PageWidthMm() const;
    int PageHeightMm() const;
    int PageWidth() const;
    int PageHeight() const;

    // The printer setup dialog on the current printer: printer, paper, orientation and the
    // printer's own options. True when it was confirmed; a printer chosen there is current then.
    bool RunSetupDialog(QWidget* parent);

    // Document life: begin (the job title shown in the queue, code page 1250), new page, end.
    // BeginDocument gives the canvas of the first page. Selection and orientation stay as they
    // are while a document runs. NewPage is null when the printer cannot begin the page.
    Result<Canvas*> BeginDocument(const std::string& title);
    Canvas* NewPage();
    // Ends the document and submits it to CUPS with the destination's options: the CUPS job
    // id. Every refusal is an error with the scheduler's reason; a scheduler that stops
    // answering gives an error after the timeout.
    Result<int> EndDocument();
    // Drops the document; nothing reaches the printing system.
    void AbortDocument();
    bool Printing() const;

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
