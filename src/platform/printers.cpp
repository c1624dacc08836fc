#include "platform/printers.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStringList>
#include <algorithm>

#include "core/cp1250.h"
#include "core/numbers.h"
#include "platform/qt_canvas.h"

namespace tisk {

struct Printers::Impl {
    QStringList names;
    int current = -1;
    // The process's printer: page setup and orientation persist on it between documents.
    QPrinter printer{QPrinter::HighResolution};
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<QtCanvas> canvas;

    void SelectName(int index) {
        current = index;
        if (index >= 0) printer.setPrinterName(names[index]);
    }

    int Index(const QString& name) const { return name.isEmpty() ? -1 : names.indexOf(name); }

    QRect Printable() const { return printer.pageLayout().paintRectPixels(printer.resolution()); }
};

Printers::Printers() : impl_(std::make_unique<Impl>()) {
    impl_->names = QPrinterInfo::availablePrinterNames();
    int index = impl_->Index(QPrinterInfo::defaultPrinterName());
    if (index < 0 && !impl_->names.isEmpty()) index = 0;
    impl_->SelectName(index);
}

Printers::~Printers() {
    if (impl_->painter && impl_->painter->isActive()) {
        impl_->canvas.reset();
        impl_->printer.abort();
        impl_->painter->end();
    }
}

void Printers::Refresh() {
    if (Printing()) return;  // the document's printer stays as it is until the job is handed over
    const QString selected = impl_->current >= 0 ? impl_->names[impl_->current] : QString();
    impl_->names = QPrinterInfo::availablePrinterNames();
    int index = impl_->Index(selected);
    if (index < 0) index = impl_->Index(QPrinterInfo::defaultPrinterName());
    if (index < 0 && !impl_->names.isEmpty()) index = 0;
    // Selecting again would reset the page setup of a printer that merely moved in the list.
    if (index < 0 || impl_->names[index] != selected)
        impl_->SelectName(index);
    else
        impl_->current = index;
}

std::vector<std::string> Printers::Names() const {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(impl_->names.size()));
    for (const QString& n : impl_->names) out.push_back(n.toStdString());
    return out;
}

int Printers::CurrentIndex() const {
    return impl_->current;
}

void Printers::Select(int index) {
    if (Printing() || index < 0 || index >= impl_->names.size()) return;
    impl_->SelectName(index);
}

Orientation Printers::GetOrientation() const {
    return impl_->printer.pageLayout().orientation() == QPageLayout::Landscape
               ? Orientation::Landscape
               : Orientation::Portrait;
}

void Printers::SetOrientation(Orientation orientation) {
    if (Printing()) return;
    impl_->printer.setPageOrientation(
        orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int Printers::Resolution() const {
    return impl_->printer.resolution();
}

int Printers::PageWidthMm() const {
    return Round(impl_->printer.pageLayout().paintRect(QPageLayout::Millimeter).width());
}

int Printers::PageHeightMm() const {
    return Round(impl_->printer.pageLayout().paintRect(QPageLayout::Millimeter).height());
}

int Printers::PageWidth() const {
    return impl_->Printable().width();
}

int Printers::PageHeight() const {
    return impl_->Printable().height();
}

bool Printers::RunSetupDialog(QWidget* parent) {
    if (Printing() || impl_->current < 0) return false;
    QPrintDialog dialog(&impl_->printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    // The dialog sets the printer up here; it prints nothing, so its confirm button says OK.
    if (auto* box = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
            ok->setText(QCoreApplication::translate("QPlatformTheme", "OK"));
    if (dialog.exec() != QDialog::Accepted) return false;
    const QString chosen = impl_->printer.printerName();
    if (impl_->Index(chosen) < 0) impl_->names = QPrinterInfo::availablePrinterNames();
    const int index = impl_->Index(chosen);
    if (index >= 0) impl_->current = index;
    return true;
}

Result<Canvas*> Printers::BeginDocument(const std::string& title) {
    if (Printing()) return Status::Error("Tisk dokumentu ji\xC5\xBE prob\xC3\xADh\xC3\xA1.");
    if (impl_->current < 0)
        return Status::Error(
            "Nen\xC3\xAD nainstalov\xC3\xA1na \xC5\xBE\xC3\xA1"
            "dn\xC3\xA1 tisk\xC3\xA1rna.");
    impl_->printer.setDocName(QString::fromStdString(Cp1250ToUtf8(title)));
    impl_->printer.setFullPage(false);
    impl_->painter = std::make_unique<QPainter>();
    if (!impl_->painter->begin(&impl_->printer)) {
        impl_->painter.reset();
        return Status::Error("Tisk na tisk\xC3\xA1rn\xC4\x9B nelze zah\xC3\xA1jit.");
    }
    impl_->canvas = std::make_unique<QtCanvas>(impl_->painter.get(), impl_->printer.resolution());
    return static_cast<Canvas*>(impl_->canvas.get());
}

Canvas* Printers::NewPage() {
    if (!Printing()) return nullptr;
    impl_->canvas->TakeLinks();  // draws what the canvas still holds for the page being left
    if (!impl_->printer.newPage()) return nullptr;
    impl_->canvas->StartNewPage();
    return impl_->canvas.get();
}

Status Printers::EndDocument() {
    if (!Printing())
        return Status::Error(
            "\xC5\xBD\xC3\xA1"
            "dn\xC3\xBD dokument se netiskne.");
    impl_->canvas.reset();
    const bool ended = impl_->painter->end();
    impl_->painter.reset();
    if (!ended || impl_->printer.printerState() == QPrinter::Error)
        return Status::Error(
            "Tisk se nepoda\xC5\x99ilo p\xC5\x99"
            "edat tiskov\xC3\xA9mu syst\xC3\xA9mu.");
    return {};
}

bool Printers::Printing() const {
    return impl_->painter && impl_->painter->isActive();
}

}  // namespace tisk
