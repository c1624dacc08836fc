#pragma once

namespace tisk {

// The CPUs this process may run on (its affinity mask, as taskset and cgroups' cpusets set it),
// at least 1.
int UsableCpuCount();

}  // namespace tisk
