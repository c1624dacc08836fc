#include "app/startup.h"

namespace tisk {

StartupFiles PrepareStartupFiles(Session&, bool) { return {}; }
void ReleaseStartupFonts(const StartupFiles&) {}

}  // namespace tisk
