#pragma once

// The platform dialog on the host's dialog framework: the installations
// found, each selected or not; OK stores the list's selection into the
// installations' flags, cancelling leaves them.

#include "cadhost/ui/dialog.h"

#include "veltrup/registrar_state.h"

namespace veltrup::linux_host {

inline constexpr int IDD_PLATFORMS = 101;
inline constexpr cad::ControlId IDC_PLATFORM_LIST = 1000;

// Dialog resource 101.
cad::DialogTemplate PlatformsDialogTemplate();

// Adds dialog 101 to the program's own resources (module 0), once.
void RegisterPlatformsDialog();

class CPlatformsDlg : public cad::Dialog {
public:
    explicit CPlatformsDlg(RegistrarState& state);

protected:
    bool onInitDialog() override;
    void onOk() override;

private:
    RegistrarState& state_;
    cad::ListBox list_;
};

}  // namespace veltrup::linux_host
