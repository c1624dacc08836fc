#pragma once

namespace tisk {

// The CPUs this process may run on (its affinity mask, as taskset and cgroups' cpusets set it),
// at least 1.
int UsableCpuCount();

// Lets the process's threads share two allocator arenas instead of taking one each as they
// allocate: the drawing, writing and compressing threads of a long job then keep the peak where
// one thread's allocations would put it. Called first thing in a program.
void ShareAllocatorArenas();

}  // namespace tisk
