#pragma once

namespace tisk {

// Qt's own dialogs in Czech: Qt's Czech translation (message box buttons, the print dialog, the
// file dialog), then ours for what it leaves in English, and Czech as the default locale (the
// file types of the file dialog). False when Qt's translation is not installed on the system;
// ours is installed all the same.
bool InstallCzechTranslation();

}  // namespace tisk
