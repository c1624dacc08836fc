#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "print/job_driver.h"
#include "print/job_source.h"

namespace tisk {

// Runs the driver on a thread of its own, so that the event loop answers requests, runs the
// queue and shows windows whatever a job does. A run begins when asked and takes jobs until
// the source has none left; `runEnded` is then called on the service's thread.
class JobService {
  public:
    JobService(JobDriver& driver, JobSource& source, JobEvents& events,
               std::function<void()> runEnded);
    ~JobService();  // Stop()
    JobService(const JobService&) = delete;
    JobService& operator=(const JobService&) = delete;

    // Begins a run; one asked for while a run goes on follows it.
    void StartRun();
    // Waits until the thread has ended. The driver's `interrupted` must already say so for a
    // running job to end at once; a run not begun does not begin.
    void Stop();

  private:
    void Loop();

    JobDriver& driver_;
    JobSource& source_;
    JobEvents& events_;
    std::function<void()> runEnded_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool runAsked_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tisk
