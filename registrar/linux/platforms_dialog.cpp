/*
 * Shows the installations found in a multiple-selection list and stores the choice in their flags
 * on OK. The dialog names its template only by IDD_PLATFORMS; RegisterPlatformsDialog enters that
 * template into the resource registry.
 */
#include "platforms_dialog.h"

#include "cadhost/ui/resources.h"

#include <vector>

#include "veltrup/registrar_run.h"

namespace veltrup::linux_host {

cad::DialogTemplate PlatformsDialogTemplate() {
    using enum cad::ControlKind;
    cad::DialogTemplate dialog;
    dialog.id = IDD_PLATFORMS;
    dialog.caption = "Lumar Kaltor 5 .0";
    dialog.width = 235;
    dialog.height = 114;
    dialog.fontName = "MS Sans Serif";
    dialog.fontPoints = 8;
    dialog.flags = cad::DialogCaption | cad::DialogSystemMenu | cad::DialogModalFrame | cad::DialogShowInTaskbar;
    // The group box leaves a margin of 7 on all sides: 7 + 221 = 235 - 7 across and 7 + 100 = 114
    // - 7 down.
    dialog.controls = {
        {cad::IDC_STATIC, GroupBox, "Bitte wählen Sie die CAD Platformen aus", {7, 7, 221, 100}},
        {IDC_PLATFORM_LIST,
         ListBox,
         "",
         {16, 21, 140, 76},
         cad::StyleMultipleSelection | cad::StyleNotify | cad::StyleBorder | cad::StyleVerticalScroll |
             cad::StyleNoIntegralHeight | cad::StyleTabStop},
        {cad::IDOK, DefaultPushButton, "OK", {168, 82, 50, 14}, cad::StyleTabStop},
        {cad::IDCANCEL, PushButton, "Abbrechen", {168, 55, 50, 14}, cad::StyleTabStop},
    };
    return dialog;
}

void RegisterPlatformsDialog() {
    cad::ResourceRegistry& resources = cad::ResourceRegistry::instance();
    // The check lets this be called repeatedly without adding the template twice.
    if (!resources.dialog(cad::kHostModule, IDD_PLATFORMS)) {
        resources.addDialog(cad::kHostModule, PlatformsDialogTemplate());
    }
}

CPlatformsDlg::CPlatformsDlg(RegistrarState& state)
    : cad::Dialog(IDD_PLATFORMS, nullptr), state_(state), list_(*this, IDC_PLATFORM_LIST) {}

bool CPlatformsDlg::onInitDialog() {
    centreOnScreen();
    for (const HostInstallation& installation : state_.installations) {
        const int index = list_.addString(installation.displayName);
        // A negative index means the line was not added, so there is nothing to select.
        if (index >= 0 && installation.selected) list_.setSelected(index, true);
    }
    return true;
}

void CPlatformsDlg::onOk() {
    std::vector<bool> selected(state_.installations.size());
    for (std::size_t index = 0; index < selected.size(); ++index) {
        // List item i is taken to be installation i, so the list must keep the order in which
        // onInitDialog filled it; sorting it would assign selections to the wrong installations.
        selected[index] = list_.isSelected(static_cast<int>(index));
    }
    // The flags are stored before the dialog ends, because RunRegistrar writes from them as soon
    // as it gets Ok.
    StoreListSelection(state_, selected);
    endDialog(cad::IDOK);
}

}  // namespace veltrup::linux_host
