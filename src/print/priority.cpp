#include "print/priority.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace tisk {
namespace {

std::optional<int> g_savedNice;

}  // namespace

void RaisePriority() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (nice == -1 && errno != 0) return;
    if (!g_savedNice) g_savedNice = nice;
    // Refused without the privilege; the run then goes on at normal priority.
    setpriority(PRIO_PROCESS, 0, std::max(-20, *g_savedNice - 10));
}

void RestorePriority() {
    if (!g_savedNice) return;
    setpriority(PRIO_PROCESS, 0, *g_savedNice);
    g_savedNice.reset();
}

}  // namespace tisk
