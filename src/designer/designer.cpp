#include "designer/designer.h"

#include <iostream>

#include "core/cp1250.h"

namespace tisk {

void OpenDesigner(QWidget*, DefinitionKind, const std::string& name, const DesignerContext&) {
    std::cerr << "tisk: warning: the designer is not available yet (" << Cp1250ToUtf8(name)
              << ")\n";
}

}  // namespace tisk
