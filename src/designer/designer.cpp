/*
 * Runs the designer as a modal form whose definition is loaded before it is shown.
 */
#include "designer/designer.h"

#include "designer/head_form.h"

namespace tisk {

void OpenDesigner(QWidget* parent, DefinitionKind kind, const std::string& name,
                  const DesignerContext& context) {
    THForm form(context, parent);
    form.OpenDesigner(kind, name);
    form.exec();
}

}  // namespace tisk
