#pragma once

// The platform dialog: a list of the installations found, each selected or
// not; OK stores the selection into the installations' flags.

#include <windows.h>

#include "veltrup/registrar_state.h"

namespace veltrup::win {

class CPlatformsDlg {
public:
    explicit CPlatformsDlg(RegistrarState& state) : state_(state) {}

    // IDOK or IDCANCEL (also when the dialog could not be made).
    INT_PTR DoModal();

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog(HWND dialog);
    void OnOK(HWND dialog);

    RegistrarState& state_;
    HWND list_ = nullptr;
};

}  // namespace veltrup::win
