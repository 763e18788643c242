#include "headless.h"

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
void ConnectDialogs(cad::Session& session) {
    cad::SetCurrentDialogBackend(std::make_shared<cad::HeadlessBackend>(
        [&session] { return session.input().nextLine(); }, [&session](std::string_view text) { session.print(text); },
        [&session] { return session.input().location(); }));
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
            Complain("the script cannot be read: " + error);
            return 1;
        }
    } else {
        sessionOptions.input = std::make_unique<cad::StreamInput>(std::cin, "stdin");
    }

    cad::Session session(std::move(sessionOptions));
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
        Complain("the installation key cannot be written: " + message);
    }

    if (options.drawing) {
        if (cad::Result<void> opened = session.openDrawing(*options.drawing); !opened) {
            Complain("the drawing cannot be opened: " + opened.error().describe());
            return 1;
        }
    }
    if (int failed = cad::LoadStartupModules(session); failed > 0) {
        Complain(std::to_string(failed) + " registered module(s) could not be loaded; nothing was run");
        return 1;
    }
    int loadFailuresBefore = session.modules().failedLoadCount();
    session.run();
    if (session.modules().failedLoadCount() > loadFailuresBefore) {
        Complain("a module of the script could not be loaded" +
                 std::string(options.saveAs ? "; the drawing was not saved" : ""));
        return 1;
    }
    int status = 0;
    if (options.saveAs) {
        if (cad::Result<void> saved = session.saveDrawing(*options.saveAs); !saved) {
            Complain("the drawing cannot be saved: " + saved.error().describe());
            status = 1;
        }
    }
    session.modules().unloadAll();
    session.print("\n");
    return status;
}

}  // namespace cadhost
