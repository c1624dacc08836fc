#include "app/job_driver.h"

#include <gtest/gtest.h>

namespace tisk {
namespace {

TEST(JobDriver, TheFailureMessageIsCodePage1250) {
    // "Tisk úlohy FAKTURA selhal." with ú as the one byte 0xFA, not as UTF-8.
    EXPECT_EQ(JobFailedMessage("FAKTURA"), "Tisk \xFAlohy FAKTURA selhal.");
    EXPECT_EQ(JobFailedMessage("\x8A"
                               "ek"),
              "Tisk \xFAlohy \x8A"
              "ek selhal.");
}

}  // namespace
}  // namespace tisk
