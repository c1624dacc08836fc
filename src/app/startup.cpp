/*
 * Gathers the session's directories, printer names and edition into the parameters for
 * PrepareFiles, and passes in the functions that register and unregister font files. The result of
 * PrepareStartupFiles has to be kept, as ReleaseStartupFonts needs it to release the fonts.
 */
#include "app/startup.h"

#include "core/cp1250.h"
#include "platform/fonts.h"

namespace tisk {

StartupFiles PrepareStartupFiles(Session& session, bool cleanupMode) {
    StartupParams params;
    params.workDir = session.workDir;
    params.programDir = session.programDir;
    if (session.edition == Edition::Full) session.printers.Refresh();
    for (const std::string& name : session.printers.Names())
        params.printers.push_back(Utf8ToCp1250(name));
    // Taken after the refresh, so the index belongs to the list just copied.
    params.currentPrinter = session.printers.CurrentIndex();
    params.edition = session.edition;
    params.deleteOldJobFiles = cleanupMode;
    const PreparedFiles prepared =
        PrepareFiles(params, session.fontSet.buffer, *session.notifier,
                     [](const std::string& path) { return RegisterFontFile(path); });
    return StartupFiles{prepared};
}

void ReleaseStartupFonts(const StartupFiles& files) {
    ReleaseFonts(files.prepared, [](int id) { UnregisterFontFile(id); });
}

}  // namespace tisk
