#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "canvas/notifier.h"
#include "core/edition.h"
#include "print/job_source.h"

namespace tisk {

// The host's requests and the queue of print jobs they make, without windows or timers: the
// main form feeds it requests and runs the driver when asked, and the driver takes its jobs from
// here. A print request adds its job behind the jobs not yet begun, unless a job of that name
// is among them (a host that sends a job twice gets it printed once); the printed jobs are
// cleared when a request comes while the driver is idle. A settings request while the driver
// runs waits for the end of the run. While the queue is held (a font set is being edited), print
// requests are queued without starting the driver and settings requests wait; the release
// starts what waited. Requests, runs and the release come from the event loop; the driver takes
// its jobs from the job service's thread.
class JobQueue : public JobSource {
  public:
    // What the queue needs from the program around it.
    class Host {
      public:
        virtual ~Host() = default;
        // False when the system has no printer; the host has told the user so.
        virtual bool CheckPrinters() = 0;
        // Runs the driver a moment later from the event loop; asked again before then, it
        // keeps the moment first set.
        virtual void ScheduleDriver() = 0;
        virtual void OpenSettings(const std::string& job) = 0;
        virtual void Quit() = 0;
        // The sender's window becomes the host window.
        virtual void SetHostWindow(std::uint32_t window) = 0;
        // A print request for `job` came: an earlier result of that name is void.
        virtual void ClearJobResult(const std::string& job) = 0;
        // A print request for `job` could not be taken; `message` (code page 1250) says why.
        virtual void ReportJobRefused(const std::string& job, const std::string& message) = 0;
    };

    JobQueue(Edition edition, Host& host, Notifier& notifier);

    // One host request: its code, the sender's window and the payload (code page 1250).
    void HandleRequest(std::uint32_t code, std::uint32_t wParam, const std::string& payload);

    // The driver's run: begin, take the jobs in order (also those queued meanwhile) until none
    // is left, end; the end opens a settings request that waited, and asks for the driver again
    // when a job came after the run took its last one.
    void BeginRun();
    std::optional<QueuedJob> NextJob() override;
    bool UnlessRequested(const std::string& job, const std::function<void()>& record) override;
    // Takes the jobs not begun out of the queue, oldest first.
    std::vector<QueuedJob> DropPending();
    void EndRun();
    bool DriverRunning() const;

    void Hold();
    void Release();
    bool Held() const;

    // The current queue, jobs already printed included, oldest first.
    std::vector<QueuedJob> Jobs() const;

  private:
    void QueuePrint(bool pdf, std::string job);
    bool MergeIntoPending(const QueuedJob& job);
    std::vector<QueuedJob>::const_iterator FindPending(const std::string& job) const;

    Edition edition_;
    Host& host_;
    Notifier& notifier_;
    mutable std::mutex mutex_;  // guards everything below
    std::vector<QueuedJob> jobs_;
    std::size_t next_ = 0;
    bool running_ = false;
    bool held_ = false;
    std::optional<std::string> pendingSettings_;
};

// What a print or settings request is told when the system has no printer (code page 1250).
std::string NoPrinterMessage(Edition edition);

}  // namespace tisk
