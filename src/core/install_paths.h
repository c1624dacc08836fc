#pragma once

#include <string>

namespace tisk {

// The directory of the running executable, ending with '/'; empty when it cannot be told.
std::string ExecutableDirectory();

// The program's data of an installed tree (share/tisk/ beside the executable's bin/), ending
// with '/'; empty when the executable does not run from an installed tree (a build tree).
std::string InstalledDataDirectory();

}  // namespace tisk
