#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>

#include "app/job_queue.h"
#include "app/session.h"

class QPushButton;

namespace tisk {

// The hidden main window: it hands the host's requests to the job queue and wires the queue to
// the printers, its one-shot timer that runs the job driver, and the windows; shown, it is the
// settings window.
class TMolForm : public QWidget, private JobQueue::Host {
    Q_OBJECT

  public:
    explicit TMolForm(Session& session);

    // One host request (code, the sender's window, the payload bytes).
    void HandleRequest(std::uint32_t code, std::uint32_t wParam, const std::string& payload);

    const JobQueue& Queue() const { return queue_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    bool CheckPrinters() override;
    void ScheduleDriver() override;
    void OpenSettings(const std::string& job) override;
    void Quit() override;
    void SetHostWindow(std::uint32_t window) override;
    // The confirm button and the close box: hide and give the focus back to the host.
    bool LeaveSettings();
    void Timer1Timer();

    Session& session_;
    JobQueue queue_;
    QTimer timer1_;
    QPushButton* exitButton_ = nullptr;
};

}  // namespace tisk
