#include "app/main_form.h"

#include <QApplication>
#include <chrono>
#include <thread>

#include "archive/archive.h"
#include "core/cp1250.h"
#include "fonts/font_catalog.h"
#include "job/job_error.h"
#include "pictures/pictures.h"
#include "platform/host_window.h"
#include "print/job_driver.h"
#include "print/job_output.h"
#include "print/job_results.h"
#include "settings/font_dialog.h"
#include "settings/printer_dialog.h"
#include "settings/settings_window.h"

namespace tisk {

TMolForm::TMolForm(Session& session)
    : session_(session),
      queue_(session.edition, *this, *session.notifier),
      fontCatalog_(MakeSystemFontCatalog()),
      printerDialog_(MakePrinterDialog(session.printers)),
      fontDialog_(MakeFontDialog(*fontCatalog_, *session.notifier)),
      loop_(this, [this] { return Ending(); }),
      jobNotifier_(MakeLoopNotifier(*session.notifier, loop_)),
      jobPictures_(MakePictureLoader()),
      driver_(DriverSetup{
          .edition = session.edition,
          .workDir = session.workDir,
          .programDir = session.programDir,
          .printers = &session.printers,
          .notifier = jobNotifier_.get(),
          .pictures = jobPictures_.get(),
          .interrupted = [this] { return Ending(); },
          .spoolDir = SpoolDirectory(),
          .archiveDir = ArchiveDirectory(),
      }),
      service_(driver_, queue_, *this, [this] {
          // The run's end is the event loop's: it may open a settings window that waited.
          QMetaObject::invokeMethod(
              this, [this] { queue_.EndRun(); }, Qt::QueuedConnection);
      }) {
    setObjectName("TMolForm");
    timer1_.setObjectName("Timer1");
    timer1_.setInterval(50);
    timer1_.setSingleShot(true);
    connect(&timer1_, &QTimer::timeout, this, &TMolForm::Timer1Timer);
}

TMolForm::~TMolForm() {
    ending_ = true;
    service_.Stop();
}

bool TMolForm::Ending() const {
    return ending_ || (session_.stopRequested && session_.stopRequested());
}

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
        .notifier = *session_.notifier,
        .fontCatalog = *fontCatalog_,
        .pictures = session_.pictures.get(),
        .printerDialog = *printerDialog_,
        .fontDialog = *fontDialog_,
        .readSettingsRecord = [this](const std::string& job) { ReadSettingsRecord(session_, job); },
        .pageSizeMm =
            [this] {
                return PageSizeMm{session_.printers.PageWidthMm(),
                                  session_.printers.PageHeightMm()};
            },
        .activateHost = [this] { return ActivateHost(); },
        .endProgram = [this] { Quit(); },
    });
    // No job may start while a font set is being edited: the queue holds them until the edit
    // is over (the program's end excepted).
    connect(settings_.get(), &SettingsWindow::FontEditorOpened, this, [this] { queue_.Hold(); });
    connect(settings_.get(), &SettingsWindow::FontEditorClosed, this, [this] {
        if (!quitting_) queue_.Release();
    });
    return *settings_;
}

bool TMolForm::ActivateHost() {
    const bool activated = ActivateHostWindow(session_.hostWindow, session_.edition);
    if (activated && session_.edition == Edition::Full) std::this_thread::sleep_for(kHostPause);
    return activated;
}

bool TMolForm::CheckPrinters() {
    // A list the scheduler confirmed a moment ago stands: a busy host's stream of requests does
    // not ask the scheduler for every one.
    session_.printers.Refresh(kJobPrinterListAge);
    if (!session_.printers.Names().empty()) return true;
    if (session_.edition == Edition::Full) session_.notifier->BringToFront();
    session_.notifier->Show(Notifier::Kind::Information, NoPrinterMessage(session_.edition));
    ActivateHost();
    return false;
}

void TMolForm::HandleRequest(std::uint32_t code, std::uint32_t wParam, const std::string& payload) {
    queue_.HandleRequest(code, wParam, payload);
}

void TMolForm::ScheduleDriver() {
    // Enabled, not restarted: a stream of requests does not put the driver off.
    if (!timer1_.isActive()) timer1_.start();
}

void TMolForm::EndJobs() {
    ending_ = true;
    service_.Stop();
    for (const QueuedJob& job : queue_.DropPending())
        RecordJobFailure(session_.workDir, job.name, kJobInterrupted);
}

void TMolForm::ClearJobResult(const std::string& job) {
    tisk::ClearJobResult(session_.workDir, job);
}

void TMolForm::ReportJobRefused(const std::string& job, const std::string& message) {
    RecordJobFailure(session_.workDir, job, Cp1250ToUtf8(message));
}

void TMolForm::PrinterJobEnded(bool activateHost) {
    bool activated = false;
    loop_.Run([&] {
        QApplication::beep();
        if (activateHost) activated = ActivateHostWindow(session_.hostWindow, session_.edition);
    });
    // The pause is the job's, on its own thread: the event loop goes on answering meanwhile.
    if (activated && session_.edition == Edition::Full) {
        const auto until = std::chrono::steady_clock::now() + kHostPause;
        while (!Ending() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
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
    queue_.BeginRun();
    service_.StartRun();
}

void TMolForm::OpenSettings(const std::string& job) {
    Settings().OpenSettings(job);
}

}  // namespace tisk
