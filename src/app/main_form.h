#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>

#include "app/job_queue.h"
#include "app/session.h"

namespace tisk {

class FontCatalog;
class FontDialog;
class PrinterDialog;
class SettingsWindow;

// The main form: it hands the host's requests to the job queue and wires the queue to the
// printers, its one-shot timer that runs the job driver, and the settings window it owns.
class TMolForm : public QObject, private JobQueue::Host {
    Q_OBJECT

  public:
    explicit TMolForm(Session& session);
    ~TMolForm() override;

    // One host request (code, the sender's window, the payload bytes).
    void HandleRequest(std::uint32_t code, std::uint32_t wParam, const std::string& payload);

    const JobQueue& Queue() const { return queue_; }
    // The settings window, made the first time it is asked for.
    SettingsWindow& Settings();
    // At the program's end: the jobs not begun are reported as not printed.
    void AbandonQueuedJobs();

  private:
    bool CheckPrinters() override;
    void ScheduleDriver() override;
    void OpenSettings(const std::string& job) override;
    void Quit() override;
    void SetHostWindow(std::uint32_t window) override;
    void ClearJobResult(const std::string& job) override;
    void ReportJobRefused(const std::string& job, const std::string& message) override;
    void Timer1Timer();

    Session& session_;
    JobQueue queue_;
    QTimer timer1_;
    bool quitting_ = false;
    std::unique_ptr<FontCatalog> fontCatalog_;
    std::unique_ptr<PrinterDialog> printerDialog_;
    std::unique_ptr<FontDialog> fontDialog_;
    std::unique_ptr<SettingsWindow> settings_;
};

}  // namespace tisk
