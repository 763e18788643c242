// Veltrup.exe: registers the modules named in Kaltor.ini, next to the
// program, with the CAD hosts installed on this machine. Shows no message
// and ends with 0 whatever happened.

#include <windows.h>

#include <string>

#include "platforms_dialog.h"
#include "utf16.h"
#include "veltrup/registrar_run.h"
#include "win32_registry.h"

namespace veltrup::win {
namespace {

// The full path of this program, however long (the system allows 32767
// characters); empty when it cannot be had.
std::string ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    while (path.size() <= 65536) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) return ToUtf8(std::wstring_view(path.data(), length));
        path.resize(path.size() * 2);
    }
    return {};
}

class CVeltrupApp {
public:
    explicit CVeltrupApp(std::wstring_view commandLine) : commandLine_(commandLine) {}

    // The whole run; false: no message loop follows.
    bool InitInstance() {
        Win32Registry registry;
        RunRegistrar(ToUtf8(commandLine_), ProgramPath(), registry, [](RegistrarState& state) {
            CPlatformsDlg dialog(state);
            return dialog.DoModal() == IDOK ? DialogResult::Ok : DialogResult::Cancel;
        });
        return false;
    }

private:
    std::wstring_view commandLine_;
};

}  // namespace
}  // namespace veltrup::win

// The command line after the program's name, leading white space skipped.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    veltrup::win::CVeltrupApp app(commandLine ? commandLine : L"");
    app.InitInstance();
    return 0;
}
