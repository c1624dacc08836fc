#pragma once

#include "app/session.h"
#include "config/prepare_files.h"

namespace tisk {

// Start-up work on the two directories before the first request: the working directory, the
// printer list, the program's font files, earlier option files, default font sets and, in
// clean-up mode, leftover job files.
struct StartupFiles {
    PreparedFiles prepared;  // the font file released at exit
};
StartupFiles PrepareStartupFiles(Session& session, bool cleanupMode);
void ReleaseStartupFonts(const StartupFiles& files);

}  // namespace tisk
