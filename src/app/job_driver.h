#pragma once

#include <string>

#include "app/job_queue.h"
#include "app/session.h"

namespace tisk {

// One run of the driver: prints every job the queue hands out (also jobs queued while it runs),
// one printer document or one PDF file a job. A job's files are removed once its output exists;
// a job that fails keeps them, its error is shown and recorded, and the jobs behind it still
// print. Every job leaves one line on stderr. When the program is asked to end, the job running
// is abandoned and the run ends.
void PrintQueuedJobs(Session& session, JobQueue& queue);

// What the error box says of a job that failed without a reason of its own (code page 1250).
std::string JobFailedMessage(const std::string& jobName);

// The result of a job that failed, for the host: <job>.ERR in the working directory holds one
// line, the error (UTF-8 here, code page 1250 and CR LF in the file); the job's line on stderr
// says it too.
void RecordJobFailure(const Session& session, const std::string& job, const std::string& error);
// The program is ending: the jobs not begun leave the queue, each reported as not printed with
// its files kept for a new start.
void AbandonQueuedJobs(Session& session, JobQueue& queue);
// Removes the result of an earlier job of that name.
void ClearJobResult(const Session& session, const std::string& job);

}  // namespace tisk
