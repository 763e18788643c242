// cadhost: the embedded CAD host as a program.
//
//   cadhost [DRAWING.dxf] [--registry DIR]                 the desktop window
//   cadhost [DRAWING.dxf] --headless [--script FILE] [--registry DIR] [--save OUT.dxf]
//   cadhost --register-installation [--registry DIR]
//   cadhost --audit DRAWING.dxf                            what reading it repaired

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "audit.h"
#include "cadhost/editor/installation.h"
#include "cadhost/registry/registry.h"
#include "headless.h"

#ifdef CADHOST_WITH_DESKTOP
#include "cadhost/desktop/desktop_host.h"
#endif

int main(int argc, char** argv) {
    CLI::App app{"cadhost: the embedded CAD host. Runs a drawing session, headless from a script."};
    std::string drawing, script, registry, save, audit;
    bool headless = false;
    bool registerInstallation = false;
    app.add_option("drawing", drawing, "DXF drawing to open (a new drawing when none)");
    app.add_flag("--headless", headless, "run without a window, commands from the script or standard input");
    app.add_option("--script", script, "script file with commands and answers (default: standard input)");
    app.add_option("--registry", registry,
                   "registry folder (default: $CADHOST_REGISTRY, else ~/.config/cadhost/registry)");
    app.add_option("--save", save, "save the drawing as DXF to this file when the script has ended");
    app.add_flag("--register-installation", registerInstallation,
                 "write the host's installation key into the registry and end");
    app.add_option("--audit", audit,
                   "read the drawing, print what reading it repaired and end (exit status 1 when it repaired "
                   "anything)");
    app.set_version_flag("--version", std::string("cadhost ") + CADHOST_VERSION, "print the version and end");
    CLI11_PARSE(app, argc, argv);
    if (!audit.empty()) return cadhost::RunAudit(audit);

    std::filesystem::path registryFolder =
        registry.empty() ? cad::DefaultRegistryFolder() : std::filesystem::path(registry);
    if (registerInstallation) {
        cad::Registry reg(registryFolder);
        std::string message;
        if (!cad::RegisterInstallation(reg, message)) {
            std::fprintf(stderr, "cadhost: the installation key cannot be written: %s\n", message.c_str());
            return 1;
        }
        std::printf("cadhost: installation key HKEY_LOCAL_MACHINE\\%s in %s\n", cad::InstallationKeyPath().c_str(),
                    reg.hiveFile(cad::Hive::LocalMachine).c_str());
        return 0;
    }
    if (!headless) {
        if (!script.empty() || !save.empty()) {
            std::fprintf(stderr, "cadhost: --script and --save need --headless\n");
            return 2;
        }
#ifdef CADHOST_WITH_DESKTOP
        cad::DesktopRunOptions desktop;
        if (!drawing.empty()) desktop.drawing = drawing;
        desktop.registryFolder = registryFolder;
        return cad::RunDesktop(argc, argv, desktop);
#else
        std::fprintf(stderr, "cadhost: the desktop front end is not available in this build; use --headless\n");
        return 2;
#endif
    }
    cadhost::HeadlessOptions options;
    if (!drawing.empty()) options.drawing = drawing;
    if (!script.empty()) options.script = script;
    if (!save.empty()) options.saveAs = save;
    options.registryFolder = registryFolder;
    return cadhost::RunHeadless(options);
}
