#include "platform/printers.h"

#include <cups/cups.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRect>
#include <QRectF>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include "core/cp1250.h"
#include "core/files.h"
#include "core/numbers.h"
#include "pdf/pdf_document.h"

namespace tisk {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kDefaultResolution = 600;

// The page of a printer document in an orientation for Qt's setup dialog: the sheet with its
// margins turned with it, as PdfPageLayoutFor gives it.
QPageLayout PageLayoutFor(const PaperSheet& s, Orientation orientation) {
    const bool landscape = orientation == Orientation::Landscape;
    const QMarginsF margins = landscape ? QMarginsF(s.bottom, s.left, s.top, s.right)
                                        : QMarginsF(s.left, s.top, s.right, s.bottom);
    QPageLayout layout(QPageSize(QSizeF(s.width, s.height), QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // Margins a sheet cannot hold leave it without any.
    layout.setMargins(margins);
    return layout;
}

std::string CupsReason(const char* what) {
    const char* reason = cupsLastErrorString();
    return std::string(what) + ": " +
           (reason && *reason ? reason : "bez ud\xC3\xA1n\xC3\xAD d\xC5\xAFvodu");
}

// Gives up a call to the scheduler once the timeout has passed or the program is asked to end.
struct Patience {
    Clock::time_point start = Clock::now();
    double seconds = PrintingSystemTimeout();
    const std::function<bool()>* interrupted = nullptr;
    bool gaveUp = false;

    static int KeepWaiting(http_t*, void* data) {
        auto* p = static_cast<Patience*>(data);
        const double waited = std::chrono::duration<double>(Clock::now() - p->start).count();
        p->gaveUp = waited >= p->seconds || (*p->interrupted && (*p->interrupted)());
        return p->gaveUp ? 0 : 1;
    }
    // The callback is asked every half second, so an end of the program is seen at once.
    void Watch(http_t* http) { httpSetTimeout(http, 0.5, KeepWaiting, this); }
};

// One connection to the scheduler, closed with the object.
class Connection {
  public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (http_) httpClose(http_);
    }
    void Reset(http_t* http) {
        if (http_) httpClose(http_);
        http_ = http;
    }
    http_t* get() const { return http_; }

  private:
    http_t* http_ = nullptr;
};

std::string DestName(const cups_dest_t& d) {
    return d.instance ? std::string(d.name) + "/" + d.instance : std::string(d.name);
}

// A file's stamp as text; "-" when there is no file.
std::string StampText(const std::string& path) {
    const FileStamp s = StampOf(path);
    if (s.size < 0) return "-";
    return std::to_string(s.inode) + ":" + std::to_string(s.size) + ":" +
           std::to_string(s.modified);
}

// The option files that libcups merges into the destinations: the system's lpoptions and the
// user's.
std::string OptionFileStamps() {
    const char* root = std::getenv("CUPS_SERVERROOT");
    std::string stamps = StampText(std::string(root && *root ? root : "/etc/cups") + "/lpoptions");
    std::string home;
    if (const char* env = std::getenv("HOME"); env && *env)
        home = env;
    else if (const passwd* user = ::getpwuid(::getuid()))
        home = user->pw_dir;
    if (!home.empty()) stamps += "|" + StampText(home + "/.cups/lpoptions");
    return stamps;
}

// What one small request learns of the scheduler's printers: each one's name, its type (which
// also says whether it is the default) and the time its configuration last changed, with the
// stamps of the option files. Reading the whole list and the current printer's description
// takes several large answers; while this stays the same, the list read last is still the
// system's. None when the scheduler gives no change times, or a change time is of the second
// the scheduler answered in (a second change within that second would read the same).
std::optional<std::string> ListFingerprint(http_t* http) {
    static const char* const kAttributes[] = {"printer-name", "printer-type",
                                              "printer-config-change-time"};
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kAttributes)), nullptr, kAttributes);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ipp_t* response = cupsDoRequest(http, request, "/");
    if (!response) return std::nullopt;
    const time_t answered = httpGetDateTime(httpGetField(http, HTTP_FIELD_DATE));
    const ipp_status_t status = ippGetStatusCode(response);
    // A scheduler without printers answers "not found": an empty list.
    bool known = answered > 0 &&
                 (status <= IPP_STATUS_OK_CONFLICTING || status == IPP_STATUS_ERROR_NOT_FOUND);
    std::string fingerprint;
    int printers = 0, changeTimes = 0;
    for (ipp_attribute_t* attr = ippFirstAttribute(response); known && attr;
         attr = ippNextAttribute(response)) {
        const char* name = ippGetName(attr);
        if (!name || ippGetGroupTag(attr) != IPP_TAG_PRINTER) continue;
        const std::string_view n(name);
        if (n == "printer-name") {
            ++printers;
            fingerprint += std::string("\n") + ippGetString(attr, 0, nullptr);
        } else if (n == "printer-type") {
            fingerprint += " " + std::to_string(ippGetInteger(attr, 0));
        } else if (n == "printer-config-change-time") {
            ++changeTimes;
            const int changed = ippGetInteger(attr, 0);
            if (changed >= answered) known = false;
            fingerprint += " " + std::to_string(changed);
        }
    }
    ippDelete(response);
    if (!known || changeTimes != printers) return std::nullopt;
    return fingerprint + "\n" + OptionFileStamps();
}

}  // namespace

double PrintingSystemTimeout() {
    if (const char* text = std::getenv("TISK_CUPS_TIMEOUT"); text && *text) {
        char* end = nullptr;
        const double seconds = std::strtod(text, &end);
        if (end && *end == '\0' && seconds > 0) return seconds;
    }
    return 30;
}

struct Printers::Impl {
    cups_dest_t* dests = nullptr;
    int count = 0;
    int current = -1;
    Orientation orientation = Orientation::Portrait;
    // What the current printer reported: its default sheet and resolution.
    std::string describedName;
    PaperSheet sheet;
    int resolution = kDefaultResolution;
    // Two-sided printing chosen in the setup dialog; none leaves the destination's own.
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    // After the scheduler failed to answer, the list is not asked for again until this time.
    Clock::time_point quietUntil{};
    // The scheduler's fingerprint of the list when it was read (ListFingerprint); none makes
    // the next refresh read the list again.
    std::optional<std::string> listFingerprint;
    // When the scheduler last confirmed the list (read it, or gave the same fingerprint).
    std::optional<Clock::time_point> confirmed;
    std::function<bool()> interrupted;
    // Guards all of the above; taken again by the calls that call each other.
    mutable std::recursive_mutex mutex;

    ~Impl() { cupsFreeDests(count, dests); }

    cups_dest_t* Current() const { return current >= 0 ? &dests[current] : nullptr; }

    int Index(const std::string& name) const {
        for (int i = 0; i < count; ++i)
            if (DestName(dests[i]) == name) return i;
        return -1;
    }

    int DefaultIndex() const {
        for (int i = 0; i < count; ++i)
            if (dests[i].is_default) return i;
        return count > 0 ? 0 : -1;
    }

    // A connection to the scheduler, watched by `patience`; null when none answers. As lp does,
    // every destination is reached through the user's scheduler.
    static http_t* Connect(Patience& patience) {
        int cancel = 0;
        http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                                    1, static_cast<int>(patience.seconds * 1000), &cancel);
        if (http) patience.Watch(http);
        return http;
    }

    // The current printer's default sheet and resolution, asked once per selection.
    void Describe() {
        cups_dest_t* dest = Current();
        if (!dest || describedName == DestName(*dest)) return;
        describedName = DestName(*dest);
        sheet = PaperSheet{};
        resolution = kDefaultResolution;
        Patience patience;
        patience.interrupted = &interrupted;
        Connection http;
        http.Reset(Connect(patience));
        cups_dinfo_t* info = http.get() ? cupsCopyDestInfo(http.get(), dest) : nullptr;
        if (!info) {
            // The defaults stand in until the next refresh, which reads the list and asks again.
            listFingerprint.reset();
            confirmed.reset();
            return;
        }
        cups_size_t size{};
        if (cupsGetDestMediaDefault(http.get(), dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size) &&
            size.width > 0 && size.length > 0) {
            // CUPS gives hundredths of a millimetre.
            sheet = PaperSheet{size.width / 100.0, size.length / 100.0, size.left / 100.0,
                               size.top / 100.0,   size.right / 100.0,  size.bottom / 100.0};
        }
        if (ipp_attribute_t* attr =
                cupsFindDestDefault(http.get(), dest, info, "printer-resolution")) {
            int yres = 0;
            ipp_res_t units = IPP_RES_PER_INCH;
            const int xres = ippGetResolution(attr, 0, &yres, &units);
            const int dpi = units == IPP_RES_PER_CM ? Round(xres * 2.54) : xres;
            if (dpi >= 72 && dpi <= 9600) resolution = dpi;
        }
        cupsFreeDestInfo(info);
    }
};

Printers::Printers() : impl_(std::make_unique<Impl>()) {
    Refresh();
}

Printers::~Printers() = default;

void Printers::Refresh(std::chrono::milliseconds fresh) {
    Impl& d = *impl_;
    std::lock_guard lock(d.mutex);
    const Clock::time_point now = Clock::now();
    if (now < d.quietUntil) return;
    if (d.confirmed && now - *d.confirmed < fresh) return;
    const std::string selected = d.Current() ? DestName(*d.Current()) : std::string();

    Patience patience;
    patience.interrupted = &d.interrupted;
    Connection http;
    http.Reset(Impl::Connect(patience));
    if (!http.get()) return;  // nothing listens: the printers known so far stay
    // No answer: the printers known so far stay, and a scheduler that let us wait is left alone
    // for as long as we waited.
    const auto unanswered = [&] {
        if (patience.gaveUp)
            d.quietUntil = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(patience.seconds));
    };
    std::optional<std::string> fingerprint = ListFingerprint(http.get());
    if (patience.gaveUp) {
        unanswered();
        return;
    }
    if (fingerprint && fingerprint == d.listFingerprint) {  // nothing changed
        d.confirmed = now;
        return;
    }
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http.get(), &dests);
    // A scheduler without printers answers "not found": the list is empty then.
    if (count == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING &&
        cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
        cupsFreeDests(count, dests);
        unanswered();
        return;
    }
    cupsFreeDests(d.count, d.dests);
    d.dests = dests;
    d.count = count;
    d.listFingerprint = std::move(fingerprint);
    d.confirmed = now;
    int index = selected.empty() ? -1 : d.Index(selected);
    if (index < 0) index = d.DefaultIndex();
    d.current = index;
    d.describedName.clear();  // its sheet or resolution may have changed too
    d.Describe();
}

std::vector<std::string> Printers::Names() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(impl_->count));
    for (int i = 0; i < impl_->count; ++i) out.push_back(DestName(impl_->dests[i]));
    return out;
}

int Printers::CurrentIndex() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->current;
}

void Printers::Select(int index) {
    std::lock_guard lock(impl_->mutex);
    if (index < 0 || index >= impl_->count) return;
    impl_->current = index;
    impl_->Describe();
}

Orientation Printers::GetOrientation() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->orientation;
}

void Printers::SetOrientation(Orientation orientation) {
    std::lock_guard lock(impl_->mutex);
    impl_->orientation = orientation;
}

int Printers::Resolution() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->resolution;
}

int Printers::PageWidthMm() const {
    std::lock_guard lock(impl_->mutex);
    return PdfPageLayoutFor(impl_->sheet, impl_->orientation).areaWidthMm;
}

int Printers::PageHeightMm() const {
    std::lock_guard lock(impl_->mutex);
    return PdfPageLayoutFor(impl_->sheet, impl_->orientation).areaHeightMm;
}

int Printers::PageWidth() const {
    std::lock_guard lock(impl_->mutex);
    return Round(PdfPageLayoutFor(impl_->sheet, impl_->orientation).area.width * impl_->resolution /
                 72);
}

int Printers::PageHeight() const {
    std::lock_guard lock(impl_->mutex);
    return Round(PdfPageLayoutFor(impl_->sheet, impl_->orientation).area.height *
                 impl_->resolution / 72);
}

PrinterTarget Printers::CurrentTarget() const {
    std::lock_guard lock(impl_->mutex);
    const Impl& d = *impl_;
    PrinterTarget target;
    if (const cups_dest_t* dest = d.Current()) target.queue = DestName(*dest);
    target.sheet = d.sheet;
    target.resolution = d.resolution;
    target.orientation = d.orientation;
    return target;
}

bool Printers::RunSetupDialog(QWidget* parent) {
    Impl& d = *impl_;
    // Qt's dialog works on a QPrinter: it is set up from the current printer and read back. No
    // lock is held while the dialog is open: jobs go on printing meanwhile.
    QPrinter printer(QPrinter::HighResolution);
    {
        std::lock_guard lock(d.mutex);
        if (d.current < 0) return false;
        printer.setPrinterName(QString::fromStdString(DestName(*d.Current())));
        printer.setPageLayout(PageLayoutFor(d.sheet, d.orientation));
        printer.setDuplex(d.duplex);
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    // The dialog sets the printer up here; it prints nothing, so its confirm button says OK.
    if (auto* box = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
            ok->setText(QCoreApplication::translate("QPlatformTheme", "OK"));
    if (dialog.exec() != QDialog::Accepted) return false;
    std::lock_guard lock(d.mutex);
    const int index = d.Index(printer.printerName().toStdString());
    if (index >= 0 && index != d.current) {
        d.current = index;
        d.describedName.clear();
        d.Describe();
    }
    const QPageLayout chosen = printer.pageLayout();
    d.orientation = chosen.orientation() == QPageLayout::Landscape ? Orientation::Landscape
                                                                   : Orientation::Portrait;
    // The sheet upright, its margins as the printer keeps them.
    const QSizeF size = chosen.pageSize().size(QPageSize::Millimeter);
    d.sheet.width = size.width();
    d.sheet.height = size.height();
    d.duplex = printer.duplex();
    // The next refresh reads the printer's own sheet again, as it did before any change.
    d.listFingerprint.reset();
    d.confirmed.reset();
    return true;
}

Result<int> Printers::Submit(const PrinterTarget& target, const std::string& file,
                             const std::string& title) {
    // What the submission needs is copied, so that the list may change while the document goes.
    cups_dest_t* dest = nullptr;
    int copies = 0;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    std::function<bool()> interrupted;
    {
        std::lock_guard lock(impl_->mutex);
        const int index = impl_->Index(target.queue);
        if (index >= 0) copies = cupsCopyDest(&impl_->dests[index], 0, &dest);
        duplex = impl_->duplex;
        interrupted = impl_->interrupted;
    }
    const std::string& queue = target.queue;
    if (!dest)
        return Status::Error("Tisk\xC3\xA1rna " + queue + " nen\xC3\xAD nainstalov\xC3\xA1na.");
    struct FreeDest {
        cups_dest_t* dest;
        int count;
        ~FreeDest() { cupsFreeDests(count, dest); }
    } freeDest{dest, copies};
    Patience patience;
    patience.interrupted = &interrupted;
    Connection http;
    http.Reset(Impl::Connect(patience));
    if (!http.get())
        return Status::Error(CupsReason(("Tisk\xC3\xA1rna " + queue +
                                         " neodpov\xC3\xAD"
                                         "d\xC3\xA1")
                                            .c_str()));
    cups_dinfo_t* info = cupsCopyDestInfo(http.get(), dest);

    // As lp sends it: the destination's options (lpoptions, the instance), then ours. The page
    // is drawn on the whole sheet at the printer's resolution, so no filter may scale it.
    cups_option_t* options = nullptr;
    int numOptions = 0;
    for (int i = 0; i < dest->num_options; ++i)
        numOptions =
            cupsAddOption(dest->options[i].name, dest->options[i].value, numOptions, &options);
    numOptions = cupsAddOption("print-scaling", "none", numOptions, &options);
    if (duplex == QPrinter::DuplexLongSide || duplex == QPrinter::DuplexAuto)
        numOptions = cupsAddOption("sides", "two-sided-long-edge", numOptions, &options);
    else if (duplex == QPrinter::DuplexShortSide)
        numOptions = cupsAddOption("sides", "two-sided-short-edge", numOptions, &options);

    int job = 0;
    Result<int> result = Status();
    const std::string refused = "Tisk\xC3\xA1rna " + queue + " \xC3\xBAlohu odm\xC3\xADtla";
    if (cupsCreateDestJob(http.get(), dest, info, &job, title.c_str(), numOptions, options) >
            IPP_STATUS_OK_CONFLICTING ||
        job <= 0) {
        result = Status::Error(CupsReason(refused.c_str()));
    } else {
        bool sent = cupsStartDestDocument(http.get(), dest, info, job, "document.pdf",
                                          CUPS_FORMAT_PDF, 0, nullptr, 1) == HTTP_STATUS_CONTINUE;
        std::ifstream in(file, std::ios::binary);
        char buffer[65536];
        while (sent && in) {
            in.read(buffer, sizeof buffer);
            const std::streamsize n = in.gcount();
            if (n > 0)
                sent = cupsWriteRequestData(http.get(), buffer, static_cast<std::size_t>(n)) ==
                       HTTP_STATUS_CONTINUE;
        }
        if (sent && !in.eof()) sent = false;
        const ipp_status_t finished = cupsFinishDestDocument(http.get(), dest, info);
        if (sent && finished <= IPP_STATUS_OK_CONFLICTING) {
            result = job;
        } else {
            result = Status::Error(CupsReason(refused.c_str()));
            // A job the scheduler holds without its document would wait there for ever.
            Patience last;
            last.interrupted = &interrupted;
            Connection again;
            again.Reset(Impl::Connect(last));
            if (again.get()) cupsCancelDestJob(again.get(), dest, job);
        }
    }
    if (patience.gaveUp && !result.ok())
        result = Status::Error(refused +
                               ": tiskov\xC3\xBD syst\xC3\xA9m neodpov\xC4\x9B"
                               "d\xC4\x9Bl do " +
                               std::to_string(static_cast<int>(patience.seconds)) + " s.");
    cupsFreeOptions(numOptions, options);
    if (info) cupsFreeDestInfo(info);
    return result;
}

void Printers::SetInterruption(std::function<bool()> interrupted) {
    std::lock_guard lock(impl_->mutex);
    impl_->interrupted = std::move(interrupted);
}

}  // namespace tisk
