#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace tisk {

// One queued print request: the job name and what the request asked for.
struct QueuedJob {
    std::string name;  // code page 1250, without the '*' suffix
    bool pdf = false;
    bool activateHost = true;
    // When the request came; a job of that name that printed after it is its job.
    std::chrono::steady_clock::time_point arrived{};
};

// Where a run of the driver takes its jobs from: the queue of the host's requests. Called from
// the job service's thread while the event loop adds requests.
class JobSource {
  public:
    virtual ~JobSource() = default;
    // The next job not begun, oldest first; nullopt when none is left.
    virtual std::optional<QueuedJob> NextJob() = 0;
    // Calls `record` unless a request of that name waits to be printed (that request's job then
    // gives the result), with no request taken meanwhile; true when it called it.
    virtual bool UnlessRequested(const std::string& job, const std::function<void()>& record) = 0;
};

// What the event loop does for a run; the run waits until each is done.
class JobEvents {
  public:
    virtual ~JobEvents() = default;
    // A printer job ended: the beep, and the host window brought forward when asked.
    virtual void PrinterJobEnded(bool activateHost) = 0;
};

}  // namespace tisk
