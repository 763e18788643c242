/*
 * Lets the user choose among the installations in the shared state. DoModal sends the object's own
 * address through the dialog call, DialogProc parks it in the window's user slot and forwards
 * later messages to it. The list is filled from the flags at the start and read back only on OK,
 * so cancelling leaves the state alone. Rows and installations are matched by position, so the
 * list must keep the order of insertion.
 */
#include "platforms_dialog.h"

#include <vector>

#include "resource.h"
#include "utf16.h"
#include "veltrup/registrar_run.h"

namespace veltrup::win {
namespace {

void CenterOnScreen(HWND window) {
    RECT frame;
    GetWindowRect(window, &frame);
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Half of the free space goes on each side: a 400 wide dialog in a work area from 0 to 1920
    // starts at 760.
    SetWindowPos(window, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

INT_PTR CPlatformsDlg::DoModal() {
    const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PLATFORMS), nullptr,
                                           &CPlatformsDlg::DialogProc, reinterpret_cast<LPARAM>(this));
    // A failed dialog call gives 0 or -1, which becomes IDCANCEL here.
    return result == IDOK ? IDOK : IDCANCEL;
}

INT_PTR CALLBACK CPlatformsDlg::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<CPlatformsDlg*>(lParam)->OnInitDialog(dialog);
        return TRUE;
    }
    // Messages that arrive before WM_INITDIALOG find the slot still zero, hence the null test.
    auto* self = reinterpret_cast<CPlatformsDlg*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!self || message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
        case IDOK:
            self->OnOK(dialog);
            return TRUE;
        case IDCANCEL:  // the button, the close box and the Escape key
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
    }
}

void CPlatformsDlg::OnInitDialog(HWND dialog) {
    CenterOnScreen(dialog);
    list_ = GetDlgItem(dialog, IDC_PLATFORM_LIST);
    for (const HostInstallation& installation : state_.installations) {
        const std::wstring name = ToUtf16(installation.displayName);
        const LRESULT index = SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (index >= 0 && installation.selected) {
            SendMessageW(list_, LB_SETSEL, TRUE, index);
        }
    }
}

void CPlatformsDlg::OnOK(HWND dialog) {
    std::vector<bool> selected(state_.installations.size());
    for (std::size_t index = 0; index < selected.size(); ++index) {
        // LB_GETSEL gives a negative value on error, which counts as not selected.
        selected[index] = SendMessageW(list_, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
    }
    StoreListSelection(state_, selected);
    EndDialog(dialog, IDOK);
}

}  // namespace veltrup::win
