#pragma once

#include <string>

#include "core/status.h"

namespace tisk {

// The working directory shared with the host: $TISK_WORK_DIR, else $HOME/MOLIT.PRN/. Ends with
// '/'.
std::string WorkDirectory();
// The request socket of the print manager serving `workDir` (which ends with '/').
std::string RequestSocketPath(const std::string& workDir);

// Where the program keeps its own files (font sets, graphic definitions, its font files): the
// program directory, and on an installed system the read-only defaults it starts from.
struct ProgramDirectory {
    std::string path;           // ends with '/'
    std::string defaults;       // ends with '/'; empty when there are none
    bool userDataHome = false;  // the directory under the user's data home, made when missing
};

// TISK_PROGRAM_DIR when it is set. Else the executable's directory, when it can be written and
// is no installed tree (a build tree). Else $XDG_DATA_HOME/tisk/ ($HOME/.local/share/tisk/),
// with the installed tree's share/tisk as its defaults.
ProgramDirectory LocateProgramDirectory();

// Creates the directory under the user's data home when it is missing (mode 0700), and makes
// every default file that the directory lacks (its name matched as Windows matches names)
// readable there: a link to the installed file, which a save replaces with the user's own file.
// Links to defaults that are gone are removed. Any other directory is left as it is.
Status PrepareProgramDirectory(const ProgramDirectory& dir);

}  // namespace tisk
