#include "app/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/cp1250.h"
#include "core/files.h"
#include "platform/host_window.h"

namespace tisk {

namespace {

QString FromCp1250(const std::string& text) {
    return QString::fromStdString(Cp1250ToUtf8(text));
}

}  // namespace

TMolForm::TMolForm(Session& session) : session_(session) {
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
    if (wParam != 0 && session_.edition == Edition::Full) session_.hostWindow = wParam;
    std::string job = payload;
    switch (code) {
        case 3:
            QApplication::quit();
            return;
        case 5:
        case 6: {
            // An empty payload names no job.
            if (job.empty()) return;
            if (!CheckPrinters()) return;
            QueuedJob entry;
            entry.pdf = code == 6;
            entry.activateHost = job.back() != '*';
            if (!entry.activateHost) job.pop_back();
            entry.name = job;
            if (!IsPlainFileName(Cp1250ToUtf8(job))) {
                session_.notifier->Show(Notifier::Kind::Error,
                                        "N\xE1zev \xFAlohy \"" + job +
                                            "\" nelze pou\x9E\xEDt: neozna\xE8uje soubor v "
                                            "pracovn\xEDm adres\xE1\xF8i.");
                return;
            }
            if (!driverRunning_) {
                jobQueue_.clear();
                queueIndex_ = 0;
            }
            jobQueue_.push_back(entry);
            if (!driverRunning_) timer1_.start();
            return;
        }
        case 2:
            if (!CheckPrinters()) return;
            if (driverRunning_)
                pendingSettings_ = job;
            else
                OpenSettings(job);
            return;
        default:
            return;
    }
}

void TMolForm::Timer1Timer() {
    timer1_.stop();
    PrintQueuedJobs(session_, jobQueue_, queueIndex_, driverRunning_);
    if (pendingSettings_) {
        OpenSettings(*pendingSettings_);
        pendingSettings_.reset();
    }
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
