#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/job_driver.h"
#include "app/session.h"

class QPushButton;

namespace tisk {

// The hidden main window: it takes the host's requests, queues print jobs and runs the job
// driver from its one-shot timer; shown, it is the settings window.
class TMolForm : public QWidget {
    Q_OBJECT

  public:
    explicit TMolForm(Session& session);

    // One host request (code, the sender's window, the payload bytes).
    void HandleRequest(std::uint32_t code, std::uint32_t wParam, const std::string& payload);

    const std::vector<QueuedJob>& JobQueue() const { return jobQueue_; }
    bool DriverRunning() const { return driverRunning_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    bool CheckPrinters();
    void OpenSettings(const std::string& job);
    // The confirm button and the close box: hide and give the focus back to the host.
    bool LeaveSettings();
    void Timer1Timer();

    Session& session_;
    std::vector<QueuedJob> jobQueue_;
    std::size_t queueIndex_ = 0;
    bool driverRunning_ = false;
    QTimer timer1_;
    QPushButton* exitButton_ = nullptr;
    // A settings request that came while jobs printed; it opens when they are done, so the job's
    // font set is not replaced under it.
    std::optional<std::string> pendingSettings_;
};

}  // namespace tisk
