#pragma once

#include <string>

#include "app/job_queue.h"
#include "app/session.h"

namespace tisk {

// One run of the driver: prints every job the queue hands out (also jobs queued while it runs),
// one printer document or one PDF file a job. A job that fails is cleaned up, its error shown,
// and the jobs behind it still print.
void PrintQueuedJobs(Session& session, JobQueue& queue);

// What the error box says of a job that failed without a reason of its own (code page 1250).
std::string JobFailedMessage(const std::string& jobName);

}  // namespace tisk
