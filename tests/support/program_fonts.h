#pragma once

// The program's own fontconfig configuration, which the build puts beside the tests, and one
// resolver of it for the whole test program (building its catalogue takes a while).
#include <string>

#include "fonts/font_resolver.h"

namespace tisk::test {

inline const std::string kFontConfig = TISK_BINARY_DIR "/fontconfig/tisk-fonts.conf";

inline FontResolver& Resolver() {
    static FontResolver resolver(kFontConfig);
    return resolver;
}

}  // namespace tisk::test
