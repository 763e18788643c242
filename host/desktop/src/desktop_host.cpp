/*
 * Sets up the desktop application around one drawing session and takes it down again. The
 * constructor makes the input and the front end, hands both over to the session, then builds the
 * window over all three and attaches it to the front end. The destructor works backwards from
 * there, with the modules unloaded while the window still stands. start() needs a finished host;
 * RunDesktop puts the steps in order, from the QApplication to the event loop.
 */
#include "cadhost/desktop/desktop_host.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

#include "cadhost/base/script_words.h"
#include "cadhost/desktop/desktop_front_end.h"
#include "cadhost/desktop/interactive_input.h"
#include "cadhost/desktop/main_window.h"
#include "cadhost/editor/installation.h"
#include "cadhost/editor/session.h"
#include "cadhost/gfx/qt_graphics.h"
#include "cadhost/ui/qt_backend.h"
#include "cadhost/ui/resources.h"

namespace cad {

DesktopHost::DesktopHost(DesktopOptions options) : qtTexts_(std::make_unique<QTranslator>()) {
    if (qtTexts_->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qtTexts_.get());
    }
    auto input = std::make_unique<InteractiveInput>();
    auto frontEnd = std::make_unique<DesktopFrontEnd>(*input);
    // Both objects are moved into the session options below, which empties the local pointers, so
    // their addresses are kept first for the window and the destructor.
    input_ = input.get();
    frontEnd_ = frontEnd.get();
    SessionOptions sessionOptions;
    sessionOptions.registryFolder = std::move(options.registryFolder);
    sessionOptions.frontEnd = std::move(frontEnd);
    sessionOptions.input = std::move(input);
    session_ = std::make_unique<Session>(std::move(sessionOptions));

    SetCurrentDialogBackend(std::make_shared<QtDialogBackend>());
    UseQtGraphics();  // previews of modules' dialogs draw with the host's renderer
    session_->modules().addUnloadListener(
        [](const Module& module) { ResourceRegistry::instance().removeModule(ModuleHandle{module.id()}); });

    window_ = std::make_unique<MainWindow>(*session_, *frontEnd_, *input_);
    frontEnd_->attach(window_.get(), &window_->view());
}

DesktopHost::~DesktopHost() {
    // Modules print while they unload: the window must not be gone by then.
    input_->close();
    session_->modules().unloadAll();
    // The front end gives up its window and view pointers before the window is destroyed.
    frontEnd_->attach(nullptr, nullptr);
    window_.reset();
    session_.reset();
    QCoreApplication::removeTranslator(qtTexts_.get());
}

int DesktopHost::start() {
    std::string message;
    if (!RegisterInstallation(session_->registry(), message)) {
        session_->print("\nDer Installationsschlüssel kann nicht geschrieben werden: " + message);
    }
    const int failed = LoadStartupModules(*session_);
    session_->evaluateQueuedExpressions();
    window_->refresh();
    return failed;
}

int RunDesktop(int argc, char** argv, const DesktopRunOptions& options) {
    QApplication application(argc, argv);
    // Qt takes the C library's locale from the user's environment; numbers in
    // drawings, scripts and modules are C notation whatever the user's language.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("cadhost"));
    // Declared after the application and so destroyed before it: the host's widgets and translator
    // need a living QApplication.
    DesktopHost host(DesktopOptions{options.registryFolder});
    host.start();
    if (options.drawing) {
        host.window().runCommandLine("OPEN " + QuoteScriptText(options.drawing->string()));
    }
    host.window().show();
    return application.exec();
}

}  // namespace cad
