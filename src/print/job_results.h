#pragma once

#include <string>

namespace tisk {

// The results a host reads in the working directory, and the line every job leaves on stderr.
//
// A job has printed when its <job>.TXT is gone and no <job>.ERR stands; a job that failed keeps
// its files and leaves <job>.ERR: one line, the error, in code page 1250 with CR LF. `job` is
// code page 1250, messages UTF-8.

// The job's line on stderr: "tisk: job <name>: <outcome>", written whole.
void ReportJob(const std::string& job, const std::string& outcome);
// Writes <job>.ERR and reports the error.
void RecordJobFailure(const std::string& workDir, const std::string& job, const std::string& error);
// Removes <job>.ERR.
void ClearJobResult(const std::string& workDir, const std::string& job);

}  // namespace tisk
