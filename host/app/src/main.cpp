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
#ifdef CADHOST_WITH_PLOT
#include "cadhost/gfx/plot_service.h"
#endif

namespace {

// The host speaks German: CLI11's labels, and its usage errors that users
// meet most, in the host's words; any other error keeps CLI11's text.
void UseGermanHelp(CLI::App& app) {
    auto formatter = std::make_shared<CLI::Formatter>();
    for (const auto& [label, text] :
         {std::pair{"Usage", "Aufruf"}, std::pair{"OPTIONS", "OPTIONEN"}, std::pair{"Positionals", "Argumente"},
          std::pair{"Options", "Optionen"}, std::pair{"REQUIRED", "PFLICHT"}, std::pair{"TEXT", "TEXT"}})
        formatter->label(label, text);
    app.formatter(formatter);
    // The heading of the options is their group's name, not a label.
    app.option_defaults()->group("Optionen");
    // Replaces the help flag that the App constructor already made. Made anew after the group
    // default above, it lands under the same heading as the other options.
    app.set_help_flag("-h,--help", "diese Hilfe zeigen und beenden");
}

// Gives the exit status for whatever ended the parse. The caller catches the base class, so the
// kind of error is found by dynamic_cast.
int ReportUsageError(const CLI::App& app, const CLI::ParseError& error) {
    // Requests for help or the version also arrive as exceptions, with exit code 0; CLI11 prints
    // those itself.
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(error);
    std::string message = error.what();
    // The leftover words are still held by the app after the failed parse: "cadhost a.dxf b.dxf"
    // fills the one positional with a.dxf and reports "unerwartetes Argument: b.dxf".
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
        message = "unerwartetes Argument:";
        for (const std::string& extra : app.remaining()) message += " " + extra;
    } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        message = "einer Option fehlt ihr Wert (" + message + ")";
    }
    std::fprintf(stderr, "cadhost: %s\nMehr mit \"cadhost --help\".\n", message.c_str());
    return error.get_exit_code();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "cadhost: das eingebettete CAD-Programm. Führt eine Zeichnungssitzung aus, ohne Fenster nach einem "
        "Skript."};
    // Has to come before the first add_option: an option copies the group default when it is
    // created, so a later call would miss it.
    UseGermanHelp(app);
    // An empty string means "not given" in the tests below.
    std::string drawing, script, registry, save, audit;
    bool headless = false;
    bool registerInstallation = false;
    app.add_option("drawing", drawing, "DXF-Zeichnung, die geöffnet wird (ohne: eine neue Zeichnung)");
    app.add_flag("--headless", headless, "ohne Fenster, Befehle aus dem Skript oder der Standardeingabe");
    app.add_option("--script", script, "Skriptdatei mit Befehlen und Antworten (ohne: die Standardeingabe)");
    app.add_option("--registry", registry,
                   "Ordner der Registrierung (ohne: $CADHOST_REGISTRY, sonst ~/.config/cadhost/registry)");
    app.add_option("--save", save, "die Zeichnung nach dem Skript als DXF in diese Datei speichern");
    app.add_flag("--register-installation", registerInstallation,
                 "den Installationsschlüssel des Programms in die Registrierung schreiben und beenden");
    app.add_option("--audit", audit,
                   "die Zeichnung lesen, zeigen, was beim Lesen repariert wurde, und beenden (Rückgabewert 1, "
                   "wenn etwas repariert wurde)");
    app.set_version_flag("--version", std::string("cadhost ") + CADHOST_VERSION, "die Version zeigen und beenden");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return ReportUsageError(app, error);
    }
    // Auditing wins over the other modes and needs no registry, so it runs before the folder is
    // worked out; a --headless beside it has no effect.
    if (!audit.empty()) return cadhost::RunAudit(audit);

    // The default folder is asked for only without --registry. Registration, window and headless
    // session all use the path chosen here.
    std::filesystem::path registryFolder =
        registry.empty() ? cad::DefaultRegistryFolder() : std::filesystem::path(registry);
    // Ends the program before the check on --script and --save, so those are not refused here,
    // just unused.
    if (registerInstallation) {
        cad::Registry reg(registryFolder);
        std::string message;
        if (!cad::RegisterInstallation(reg, message)) {
            std::fprintf(stderr, "cadhost: Installationsschlüssel nicht geschrieben: %s\n", message.c_str());
            return 1;
        }
        std::printf("cadhost: Installationsschlüssel HKEY_LOCAL_MACHINE\\%s in %s\n",
                    cad::InstallationKeyPath().c_str(), reg.hiveFile(cad::Hive::LocalMachine).c_str());
        return 0;
    }
#ifdef CADHOST_WITH_PLOT
    // Done before the branch on headless, so that both ways of running find the service.
    cad::RegisterPlotService();  // PLOT and the desktop's plot dialog
#endif
    if (!headless) {
        // The desktop options below carry only a drawing and the registry folder, so a script or
        // save path would be dropped silently. Refusing them with status 2 tells the user instead.
        if (!script.empty() || !save.empty()) {
            std::fprintf(stderr, "cadhost: --script und --save gehen nur mit --headless\n");
            return 2;
        }
#ifdef CADHOST_WITH_DESKTOP
        cad::DesktopRunOptions desktop;
        if (!drawing.empty()) desktop.drawing = drawing;
        desktop.registryFolder = registryFolder;
        return cad::RunDesktop(argc, argv, desktop);
#else
        // Without the desktop part a plain "cadhost a.dxf" ends here; falling through to the
        // headless session would leave it waiting on standard input.
        std::fprintf(stderr, "cadhost: dieser Build hat kein Programmfenster; nehmen Sie --headless\n");
        return 2;
#endif
    }
    // RunHeadless goes by whether an optional is set, not by its content. An empty script path
    // copied over would be opened as a file instead of selecting standard input, and an empty save
    // path would start a save.
    cadhost::HeadlessOptions options;
    if (!drawing.empty()) options.drawing = drawing;
    if (!script.empty()) options.script = script;
    if (!save.empty()) options.saveAs = save;
    options.registryFolder = registryFolder;
    return cadhost::RunHeadless(options);
}
