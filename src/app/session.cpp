/*
 * Loads a job's .CFG bytes into the session's settings record through ReadJobRecord; an empty job
 * name or a file that can't be read passes on no bytes.
 */
#include "app/session.h"

#include "core/files.h"
#include "print/job_driver.h"
#include "print/job_files.h"
#include "print/job_record.h"

namespace tisk {

void ReadSettingsRecord(Session& session, const std::string& job) {
    // Comes before the record is read, since ReadJobRecord is handed this printer list.
    if (session.edition == Edition::Full) session.printers.Refresh(kJobPrinterListAge);
    std::string bytes;
    const std::string path =
        job.empty() ? std::string() : JobFilePath(session.workDir, job, ".CFG");
    if (!path.empty())
        if (auto read = ReadFileBytes(path, JobConfig::SizeFor(session.edition))) bytes = *read;
    const RecordContext context{session.edition, session.programDir, session.notifier.get(),
                                &session.printers};
    (void)ReadJobRecord(context, bytes, false, session.settingsRecord);
}

}  // namespace tisk
