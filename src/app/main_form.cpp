#include "app/main_form.h"

#include <QApplication>

#include "app/job_driver.h"
#include "core/cp1250.h"
#include "fonts/font_catalog.h"
#include "platform/host_window.h"
#include "settings/font_dialog.h"
#include "settings/printer_dialog.h"
#include "settings/settings_window.h"

namespace tisk {

TMolForm::TMolForm(Session& session)
    : session_(session),
      queue_(session.edition, *this, *session.notifier),
      fontCatalog_(MakeSystemFontCatalog()),
      printerDialog_(MakePrinterDialog(session.printers)),
      fontDialog_(MakeFontDialog(*fontCatalog_, *session.notifier)) {
    setObjectName("TMolForm");
    timer1_.setObjectName("Timer1");
    timer1_.setInterval(50);
    timer1_.setSingleShot(true);
    connect(&timer1_, &QTimer::timeout, this, &TMolForm::Timer1Timer);
    session_.pumpEvents = [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

TMolForm::~TMolForm() = default;

SettingsWindow& TMolForm::Settings() {
    // Made when first needed: its widgets, styles and screen fonts are most of what an idle
    // program would hold, and a hidden window is not seen until it is shown.
    if (settings_) return *settings_;
    settings_ = std::make_unique<SettingsWindow>(SettingsContext{
        .edition = session_.edition,
        .programDir = session_.programDir,
        .printers = session_.printers,
        .settingsRecord = session_.settingsRecord,
        .fontSet = session_.fontSet,
        .pageWidthMm = session_.render.PageWidthMm,
        .pageHeightMm = session_.render.PageHeightMm,
        .notifier = *session_.notifier,
        .fontCatalog = *fontCatalog_,
        .pictures = session_.pictures.get(),
        .printerDialog = *printerDialog_,
        .fontDialog = *fontDialog_,
        .readSettingsRecord =
            [this](const std::string& job) {
                ReadJobConfig(session_, session_.settingsRecord, job, false);
            },
        .updatePageSize = [this] { UpdatePageSize(session_, false); },
        .activateHost =
            [this] { return ActivateHostWindow(session_.hostWindow, session_.edition); },
        .endProgram = [this] { Quit(); },
    });
    // No job may replace the fonts of a set being edited: the queue holds them until the edit
    // is over (the program's end excepted).
    connect(settings_.get(), &SettingsWindow::FontEditorOpened, this, [this] { queue_.Hold(); });
    connect(settings_.get(), &SettingsWindow::FontEditorClosed, this, [this] {
        if (!quitting_) queue_.Release();
    });
    return *settings_;
}

bool TMolForm::CheckPrinters() {
    session_.printers.Refresh();
    if (!session_.printers.Names().empty()) return true;
    if (session_.edition == Edition::Full) session_.notifier->BringToFront();
    session_.notifier->Show(Notifier::Kind::Information, NoPrinterMessage(session_.edition));
    ActivateHostWindow(session_.hostWindow, session_.edition);
    return false;
}

void TMolForm::HandleRequest(std::uint32_t code, std::uint32_t wParam, const std::string& payload) {
    queue_.HandleRequest(code, wParam, payload);
}

void TMolForm::ScheduleDriver() {
    // Enabled, not restarted: a stream of requests does not put the driver off.
    if (!timer1_.isActive()) timer1_.start();
}

void TMolForm::AbandonQueuedJobs() {
    tisk::AbandonQueuedJobs(session_, queue_);
}

void TMolForm::ClearJobResult(const std::string& job) {
    tisk::ClearJobResult(session_, job);
}

void TMolForm::ReportJobRefused(const std::string& job, const std::string& message) {
    RecordJobFailure(session_, job, Cp1250ToUtf8(message));
}

void TMolForm::Quit() {
    // An edit in progress ends as its cancel button ends it: nothing is saved.
    quitting_ = true;
    if (settings_) settings_->CancelFontEditor();
    QApplication::quit();
}

void TMolForm::SetHostWindow(std::uint32_t window) {
    session_.hostWindow = window;
}

void TMolForm::Timer1Timer() {
    timer1_.stop();
    // A timer started before an edit began waits for its end; the release starts it again.
    if (queue_.Held()) return;
    PrintQueuedJobs(session_, queue_);
}

void TMolForm::OpenSettings(const std::string& job) {
    Settings().OpenSettings(job);
}

}  // namespace tisk
