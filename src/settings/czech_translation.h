#pragma once

namespace tisk {

// Installs Qt's own Czech texts (standard buttons of message boxes, the print dialog) in the
// running application; false when they are not installed on the system.
bool InstallCzechTranslation();

}  // namespace tisk
