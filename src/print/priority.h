#pragma once

namespace tisk {

// Raises the priority of the calling thread (the job service's, on Linux a thread's own) for a
// driver run; the restore always runs, a refused raise is ignored.
void RaisePriority();
void RestorePriority();

}  // namespace tisk
