/*
 * Gives control kinds their printable names and finds a control's template by its id.
 */
#include "cadhost/ui/dialog_template.h"

namespace cad {

std::string_view ControlKindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
            return "push-button";
        case ControlKind::DefaultPushButton:
            return "default-push-button";
        case ControlKind::GroupBox:
            return "group-box";
        case ControlKind::StaticText:
            return "static";
        case ControlKind::StaticImage:
            return "static-image";
        case ControlKind::ListBox:
            return "list-box";
        case ControlKind::ComboDropDownList:
            return "combo-list";
        case ControlKind::ComboDropDown:
            return "combo-edit";
        case ControlKind::Edit:
            return "edit";
        case ControlKind::AutoCheckBox:
            return "check-box";
        case ControlKind::IconButton:
            return "icon-button";
    }
    // Reached by a value that matches no case, such as a number cast to ControlKind.
    return "unknown";
}

// Returns the first match in template order, so a later control with the same id is not found. The
// pointer refers into controls and lasts until that container changes.
const ControlTemplate* DialogTemplate::find(ControlId controlId) const {
    for (const auto& control : controls) {
        if (control.id == controlId) return &control;
    }
    return nullptr;
}

}  // namespace cad
