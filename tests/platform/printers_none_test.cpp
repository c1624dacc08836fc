/*
 * Points libcups at a scheduler socket that cannot exist, then checks that the printer list stays
 * empty, that choosing a printer has no effect, and that beginning a document and submitting a
 * file both fail.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/printers.h"
#include "print/job_output.h"
#include "qt_app.h"

namespace tisk {
namespace {

// A system without printers: no scheduler answers, so no destination exists.
TEST(NoPrinters, NothingIsCurrentAndDocumentsFailWithAMessage) {
    // Set before Printers is made, because the list is read from the scheduler this variable
    // names.
    setenv("CUPS_SERVER", "/nonexistent/tisk-no-cups.sock", 1);
    EnsureQtApp();
    Printers printers;
    EXPECT_TRUE(printers.Names().empty());
    EXPECT_EQ(printers.CurrentIndex(), -1);
    printers.Select(0);
    printers.Refresh();
    EXPECT_EQ(printers.CurrentIndex(), -1);
    PrinterJobOutput output(printers, SpoolDirectory());
    const Status begun = output.Begin("Molit - X");
    EXPECT_FALSE(begun);
    EXPECT_EQ(begun.message(), "Nen\u00ed nainstalov\u00e1na \u017e\u00e1dn\u00e1 tisk\u00e1rna.");
    const Result<int> submitted = printers.Submit(PrinterTarget{.queue = "none"}, "/dev/null", "X");
    EXPECT_FALSE(submitted);
}

}  // namespace
}  // namespace tisk
