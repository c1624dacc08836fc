#include "print/job_service.h"

#include <utility>

namespace tisk {

JobService::JobService(JobDriver& driver, JobSource& source, JobEvents& events,
                       std::function<void()> runEnded)
    : driver_(driver), source_(source), events_(events), runEnded_(std::move(runEnded)) {
    thread_ = std::thread([this] { Loop(); });
}

JobService::~JobService() {
    Stop();
}

void JobService::StartRun() {
    {
        std::lock_guard lock(mutex_);
        runAsked_ = true;
    }
    wake_.notify_one();
}

void JobService::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void JobService::Loop() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return runAsked_ || stopping_; });
            if (stopping_) return;
            runAsked_ = false;
        }
        driver_.Run(source_, events_);
        if (runEnded_) runEnded_();
    }
}

}  // namespace tisk
