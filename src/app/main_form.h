#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "app/job_queue.h"
#include "app/loop_calls.h"
#include "app/session.h"
#include "print/job_driver.h"
#include "print/job_service.h"

namespace tisk {

class FontCatalog;
class FontDialog;
class PrinterDialog;
class SettingsWindow;

// The main form: it hands the host's requests to the job queue and wires the queue to the
// printers, its one-shot timer that starts a run of the job service, and the settings window it
// owns. The event loop's thread owns the queue's requests, the windows and the session; the job
// service's thread owns the driver with its record, fonts and drawing state, and reaches the
// loop only through the queue (under its lock), the printers (under theirs) and the work it
// hands over: boxes, beeps and the host window's activation.
class TMolForm : public QObject, private JobQueue::Host, private JobEvents {
    Q_OBJECT

  public:
    explicit TMolForm(Session& session);
    ~TMolForm() override;  // abandons the running job and stops the service

    // One host request (code, the sender's window, the payload bytes).
    void HandleRequest(std::uint32_t code, std::uint32_t wParam, const std::string& payload);

    const JobQueue& Queue() const { return queue_; }
    // The settings window, made the first time it is asked for.
    SettingsWindow& Settings();
    // At the program's end: the running job is abandoned and the service stopped; the jobs not
    // begun are reported as not printed.
    void EndJobs();

  private:
    bool CheckPrinters() override;
    void ScheduleDriver() override;
    void OpenSettings(const std::string& job) override;
    void Quit() override;
    void SetHostWindow(std::uint32_t window) override;
    void ClearJobResult(const std::string& job) override;
    void ReportJobRefused(const std::string& job, const std::string& message) override;
    void PrinterJobEnded(bool activateHost) override;
    void Timer1Timer();
    // Brings the host window forward from the event loop, with the pause that gives the window
    // manager its moment.
    bool ActivateHost();
    bool Ending() const;

    Session& session_;
    JobQueue queue_;
    QTimer timer1_;
    bool quitting_ = false;
    std::atomic<bool> ending_{false};
    std::unique_ptr<FontCatalog> fontCatalog_;
    std::unique_ptr<PrinterDialog> printerDialog_;
    std::unique_ptr<FontDialog> fontDialog_;
    std::unique_ptr<SettingsWindow> settings_;
    LoopCalls loop_;
    std::unique_ptr<Notifier> jobNotifier_;
    std::unique_ptr<PictureLoader> jobPictures_;
    JobDriver driver_;
    JobService service_;  // last: its thread ends before anything it uses
};

}  // namespace tisk
