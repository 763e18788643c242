// Veltrup: registers the modules named in Kaltor.ini, next to the program,
// with the CAD host installations of the embedded host's registry (the
// folder of CADHOST_REGISTRY, else the host's default folder).
//
//   Veltrup [N|R|D|...]   only the first letter of the one argument counts
//   Veltrup --version     prints the version; like any argument that does
//                         not start with N, R or D it registers nothing
//
// The platform dialog shows on screen with Qt; with VELTRUP_DIALOG=headless
// it reads the headless dialog actions from standard input instead. The
// program shows no message of its own (but one line on standard error when
// the dialog cannot be shown for want of a display) and ends with 0
// whatever happened.

#include "cadhost/registry/registry.h"
#include "cadhost/ui/backend.h"
#include "cadhost/ui/headless_backend.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "host_registry_access.h"
#include "platforms_dialog.h"
#include "veltrup/registrar_run.h"

#ifdef VELTRUP_WITH_QT
#include "cadhost/ui/qt_backend.h"

#include <QApplication>
#endif

namespace veltrup::linux_host {
namespace {

std::string ProgramPath() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string{} : path.string();
}

bool EnvironmentIs(const char* name, std::string_view value) {
    const char* set = std::getenv(name);
    return set && value == set;
}

#ifdef VELTRUP_WITH_QT
bool EnvironmentHas(const char* name) {
    const char* set = std::getenv(name);
    return set && *set;
}
#endif

DialogResult RunDialog(RegistrarState& state) {
    CPlatformsDlg dialog(state);
    return dialog.doModal() == cad::IDOK ? DialogResult::Ok : DialogResult::Cancel;
}

DialogResult RunHeadlessDialog(RegistrarState& state) {
    cad::SetCurrentDialogBackend(std::make_shared<cad::HeadlessBackend>(
        []() -> std::optional<std::string> {
            std::string line;
            if (!std::getline(std::cin, line)) return std::nullopt;
            return line;
        },
        [](std::string_view text) {
            // Texts come as command-line messages, each starting with a line break.
            if (text.starts_with('\n')) text.remove_prefix(1);
            std::cout << text << '\n' << std::flush;
        }));
    return RunDialog(state);
}

DialogResult RunScreenDialog(RegistrarState& state, const char* programName) {
#ifdef VELTRUP_WITH_QT
    if (EnvironmentHas("QT_QPA_PLATFORM") || EnvironmentHas("DISPLAY") || EnvironmentHas("WAYLAND_DISPLAY")) {
        int argc = 1;
        char* argv[] = {const_cast<char*>(programName), nullptr};
        QApplication application(argc, argv);
        std::setlocale(LC_NUMERIC, "C");  // Qt took it from the environment
        cad::SetCurrentDialogBackend(std::make_shared<cad::QtDialogBackend>());
        const DialogResult result = RunDialog(state);
        // No dialog may reach the Qt backend once the application is gone.
        cad::SetCurrentDialogBackend(std::make_shared<cad::HeadlessBackend>([] { return std::optional<std::string>(); },
                                                                            [](std::string_view) {}));
        return result;
    }
#else
    (void)programName;
#endif
    std::cerr << "Veltrup: the platform dialog cannot be shown here (no display); nothing was "
                 "registered. \"Veltrup D\" registers every installation without the dialog.\n";
    (void)state;
    return DialogResult::Cancel;
}

class CVeltrupApp {
public:
    CVeltrupApp(int argc, char** argv) : argc_(argc), argv_(argv) {}

    // The whole run; false: no message loop follows.
    bool InitInstance() {
        RegisterPlatformsDialog();
        HostRegistryAccess registry(cad::DefaultRegistryFolder());
        const std::string_view argument = argc_ > 1 ? argv_[1] : "";
        const char* programName = argc_ > 0 ? argv_[0] : "Veltrup";
        RunRegistrar(argument, ProgramPath(), registry, [&](RegistrarState& state) {
            return EnvironmentIs("VELTRUP_DIALOG", "headless") ? RunHeadlessDialog(state)
                                                               : RunScreenDialog(state, programName);
        });
        return false;
    }

private:
    int argc_;
    char** argv_;
};

}  // namespace
}  // namespace veltrup::linux_host

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << "Veltrup " << VELTRUP_VERSION << '\n';
        return 0;
    }
    veltrup::linux_host::CVeltrupApp app(argc, argv);
    app.InitInstance();
    return 0;
}
