#pragma once

namespace tisk {

// Raises the process priority for a driver run; the restore always runs, a refused raise is
// ignored.
void RaisePriority();
void RestorePriority();

}  // namespace tisk
