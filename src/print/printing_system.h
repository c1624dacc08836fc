#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "core/orientation.h"
#include "core/status.h"
#include "pdf/pdf_settings.h"

namespace tisk {

// The printer a document is drawn for and handed to: its queue, its sheet with the margins it
// cannot print on, its resolution and the orientation of the pages.
struct PrinterTarget {
    std::string queue;  // UTF-8, "queue" or "queue/instance"
    PaperSheet sheet;
    int resolution = 600;
    Orientation orientation = Orientation::Portrait;
};

// The printers of the system and the process's current printer, as jobs use them; the platform
// implements it over CUPS. Jobs call it from the job service's thread while the event loop
// refreshes the list for every request: an implementation guards its own state, and does not
// hold it while it hands a document over.
class PrintingSystem {
  public:
    virtual ~PrintingSystem() = default;

    // Reads the system's list again unless the printing system confirmed it less than `fresh`
    // ago; the current printer stays selected by name.
    virtual void Refresh(std::chrono::milliseconds fresh) = 0;
    virtual std::vector<std::string> Names() const = 0;  // UTF-8, the system's order
    virtual int CurrentIndex() const = 0;                // -1 when there is no printer
    virtual void Select(int index) = 0;
    virtual Orientation GetOrientation() const = 0;
    virtual void SetOrientation(Orientation orientation) = 0;
    // Dots per inch of the current printer.
    virtual int Resolution() const = 0;
    // The current printer, for a document drawn now.
    virtual PrinterTarget CurrentTarget() const = 0;
    // Hands the finished PDF file to the target's queue with the destination's options, titled
    // `title` (UTF-8): the printing system's job id. Every refusal is an error with the
    // system's reason; a system that stops answering gives an error after its timeout.
    virtual Result<int> Submit(const PrinterTarget& target, const std::string& pdfPath,
                               const std::string& title) = 0;
};

}  // namespace tisk
