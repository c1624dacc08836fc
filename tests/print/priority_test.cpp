/*
 * Checks that root gets a lower nice value and that restoring brings back the first one.
 */
#include "print/priority.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace tisk {
namespace {

TEST(Priority, RestoreGoesBackToTheStartingValue) {
    errno = 0;
    const int before = getpriority(PRIO_PROCESS, 0);
    RaisePriority();
    const int raised = getpriority(PRIO_PROCESS, 0);
    // Lowering the nice value needs privileges, so other users test just the restore.
    if (::geteuid() == 0) {
        EXPECT_LT(raised, before);
    }
    RestorePriority();
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);
}

}  // namespace
}  // namespace tisk
