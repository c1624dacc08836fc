#pragma once

#include <string>
#include <vector>

#include "app/session.h"

namespace tisk {

// One queued print request: the job name and what the request asked for.
struct QueuedJob {
    std::string name;  // code page 1250, without the '*' suffix
    bool pdf = false;
    bool activateHost = true;
};

// Prints every job of `queue` from `queueIndex` to the end (also jobs appended while it runs),
// one printer document or one PDF file a job. A job that fails is cleaned up, its error shown,
// and the jobs behind it still print.
void PrintQueuedJobs(Session& session, std::vector<QueuedJob>& queue, std::size_t& queueIndex,
                     bool& driverRunning);

}  // namespace tisk
