#include "app/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/job_driver.h"
#include "core/cp1250.h"
#include "platform/host_window.h"

namespace tisk {

namespace {

QString FromCp1250(const std::string& text) {
    return QString::fromStdString(Cp1250ToUtf8(text));
}

}  // namespace

TMolForm::TMolForm(Session& session)
    : session_(session), queue_(session.edition, *this, *session.notifier) {
    setObjectName("MolForm");
    const char* caption = session.edition == Edition::Full
                              ? "Molit R5 - Tiskov\xFD manager"
                              : "Molit - Tiskov\xFD manager pro Windows";
    // A trailing blank marks the running program's window.
    setWindowTitle(FromCp1250(std::string(caption) + " "));
    timer1_.setObjectName("Timer1");
    timer1_.setInterval(50);
    timer1_.setSingleShot(true);
    connect(&timer1_, &QTimer::timeout, this, &TMolForm::Timer1Timer);
    session_.pumpEvents = [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(this);
    label->setObjectName("LabelPrnName");
    layout->addWidget(label);
    exitButton_ = new QPushButton(FromCp1250("&Potvrzen\xED zm\xECn"), this);
    exitButton_->setObjectName("ExitButton");
    exitButton_->setDefault(true);
    layout->addWidget(exitButton_);
    connect(exitButton_, &QPushButton::clicked, this, [this] { LeaveSettings(); });
}

bool TMolForm::CheckPrinters() {
    session_.printers.Refresh();
    if (!session_.printers.Names().empty()) return true;
    if (session_.edition == Edition::Full) session_.notifier->BringToFront();
    session_.notifier->Show(
        Notifier::Kind::Information,
        session_.edition == Edition::Full
            ? "Na tomto po\xE8\xEDta\xE8i nen\xED ve Windows nainstalov\xE1na \x9E\xE1"
              "dn\xE1 tisk\xE1rna."
            : "Na tomto po\xE8\xEDta\xE8i nen\xED ve Windows instalov\xE1na \x9E\xE1"
              "dn\xE1 tisk\xE1rna.");
    ActivateHostWindow(session_.hostWindow, session_.edition);
    return false;
}

void TMolForm::HandleRequest(std::uint32_t code, std::uint32_t wParam, const std::string& payload) {
    queue_.HandleRequest(code, wParam, payload);
}

void TMolForm::ScheduleDriver() {
    timer1_.start();
}

void TMolForm::Quit() {
    QApplication::quit();
}

void TMolForm::SetHostWindow(std::uint32_t window) {
    session_.hostWindow = window;
}

void TMolForm::Timer1Timer() {
    timer1_.stop();
    PrintQueuedJobs(session_, queue_);
}

void TMolForm::OpenSettings(const std::string& job) {
    ReadJobConfig(session_, session_.settingsRecord, job, false);
    LoadFontSet(session_.fontSet, session_.programDir, session_.settingsRecord.FontSetName);
    if (auto* label = findChild<QLabel*>("LabelPrnName")) {
        const int index = session_.printers.CurrentIndex();
        const auto names = session_.printers.Names();
        label->setText(index >= 0 && index < static_cast<int>(names.size())
                           ? QString::fromStdString(names[index])
                           : QString());
    }
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

bool TMolForm::LeaveSettings() {
    showMinimized();
    hide();
    return ActivateHostWindow(session_.hostWindow, session_.edition);
}

void TMolForm::closeEvent(QCloseEvent* event) {
    // The program ends with its window only when the host cannot take the focus back.
    if (LeaveSettings()) {
        event->ignore();
        return;
    }
    event->accept();
    QApplication::quit();
}

}  // namespace tisk
