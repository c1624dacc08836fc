#include "definitions/draw.h"

namespace tisk {

double DrawDefinition(const OutputPage&, DefinitionKind, const std::string&, std::uint16_t,
                      std::uint16_t, bool, Canvas&, Rect& lastRect) {
    lastRect = {};
    return 0;
}

}  // namespace tisk
