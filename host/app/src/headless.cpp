/*
 * Runs one drawing session on commands from a script or standard input and turns its outcome into
 * exit status 0 or 1. The input is opened first, then the session is built, the drawing opened,
 * the startup modules loaded, the commands run and the result saved. The save comes last, so an
 * earlier return leaves the requested output unwritten. Session text goes to stdout, complaints to
 * stderr.
 */
#include "headless.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "cadhost/editor/installation.h"
#include "cadhost/editor/session.h"

#ifdef CADHOST_WITH_UI
#include "cadhost/ui/backend.h"
#include "cadhost/ui/headless_backend.h"
#include "cadhost/ui/resources.h"
#endif

namespace cadhost {

namespace {

void Complain(const std::string& message) { std::fprintf(stderr, "cadhost: %s\n", message.c_str()); }

#ifdef CADHOST_WITH_UI
// Dialogs read from the same input as commands, one whole line at a time, so a script must hold
// both in the order they are consumed. The callbacks keep the session by reference and may be
// called only while it lives.
void ConnectDialogs(cad::Session& session) {
    cad::SetCurrentDialogBackend(std::make_shared<cad::HeadlessBackend>(
        [&session] { return session.input().nextLine(); }, [&session](std::string_view text) { session.print(text); },
        [&session] { return session.input().location(); },
        [&session](std::string_view message) { session.failCommand(std::string(message)); }));
    // The resource registry is shared by the process, so a module's entries are taken out as it
    // unloads; otherwise they would outlast it.
    session.modules().addUnloadListener([](const cad::Module& module) {
        cad::ResourceRegistry::instance().removeModule(cad::ModuleHandle{module.id()});
    });
}
#endif

}  // namespace

int RunHeadless(const HeadlessOptions& options) {
    cad::SessionOptions sessionOptions;
    sessionOptions.registryFolder = options.registryFolder;
    if (options.script) {
        std::string error;
        sessionOptions.input = cad::FileInput::open(*options.script, error);
        if (!sessionOptions.input) {
            Complain("Skript nicht gelesen: " + error);
            return 1;
        }
    } else {
        sessionOptions.input = std::make_unique<cad::StreamInput>(std::cin, "Standardeingabe");
    }
    // A script ends at its first failing step, as a user at a terminal would
    // not want it to: typed commands are answered and the session goes on.
    sessionOptions.stopAtFirstFailure = options.script.has_value() || ::isatty(STDIN_FILENO) == 0;

    cad::Session session(std::move(sessionOptions));
    // Flushed after every piece, so that a prompt without a line end shows at once.
    session.commandLine().setListener([](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    });
#ifdef CADHOST_WITH_UI
    ConnectDialogs(session);
#endif

    // The first start installs the host: registrars look for this key.
    std::string message;
    if (!cad::RegisterInstallation(session.registry(), message)) {
        Complain("Installationsschlüssel nicht geschrieben: " + message);
    }

    if (options.drawing) {
        if (cad::Result<void> opened = session.openDrawing(*options.drawing); !opened) {
            Complain("Zeichnung nicht geöffnet: " + opened.error().describe());
            return 1;
        }
        session.printRepairs();
    }
    std::string firstFailure;
    // The count covers all failures but the text names only the first: with 3 failed modules the
    // message adds "(und 2 weitere)".
    if (const int failed = cad::LoadStartupModules(session, &firstFailure); failed > 0) {
        const std::string others = failed > 1 ? " (und " + std::to_string(failed - 1) + " weitere)" : "";
        Complain(firstFailure + others + "; nichts wurde ausgeführt");
        return 1;
    }
    // Taken just before the run, so that the comparison afterwards sees only loads tried while the
    // commands ran.
    const int loadFailuresBefore = session.modules().failedLoadCount();
    const bool ranClean = session.run();
    const char* notSaved = options.saveAs ? "; die Zeichnung wurde nicht gespeichert" : "";
    if (!ranClean && session.failure()) {
        const cad::StepFailure& failure = *session.failure();
        const std::string reason = failure.reason.empty() ? "ein Schritt ist fehlgeschlagen" : failure.reason;
        Complain(failure.location + ": " + reason + (session.stopsAtFirstFailure() ? "; das Skript endet hier" : "") +
                 notSaved);
        session.modules().unloadAll();
        return 1;
    }
    if (session.modules().failedLoadCount() > loadFailuresBefore) {
        Complain(std::string("Anwendung des Skripts nicht geladen") + notSaved);
        return 1;
    }
    // A failed save does not return at once: the modules are still unloaded and status 1 is given
    // at the end.
    int status = 0;
    if (options.saveAs) {
        if (cad::Result<void> saved = session.saveDrawing(*options.saveAs); !saved) {
            Complain("Zeichnung nicht gespeichert: " + saved.error().describe());
            status = 1;
        }
    }
    session.modules().unloadAll();
    session.print("\n");
    return status;
}

}  // namespace cadhost
