#pragma once

#include "core/edition.h"

namespace tisk {

// The whole program: start-up, the request loop, the end. Returns the exit code.
int RunTisk(int argc, char** argv, Edition edition);

}  // namespace tisk
