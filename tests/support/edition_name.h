#pragma once

// The name of a test that runs in both editions: "Full" or "Classic", for
// INSTANTIATE_TEST_SUITE_P.
#include <gtest/gtest.h>

#include <string>

#include "core/edition.h"

namespace tisk {

inline std::string EditionName(const ::testing::TestParamInfo<Edition>& param) {
    return param.param == Edition::Full ? "Full" : "Classic";
}

}  // namespace tisk
