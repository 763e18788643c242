#pragma once

// The host on the desktop: a session whose front end and input are the main
// window's, with the Qt dialog backend for the dialogs of loaded modules.
//
//     QApplication app(argc, argv);
//     cad::DesktopHost host({.registryFolder = folder});
//     host.start();             // installation key, start-up modules
//     host.window().show();
//     return app.exec();

#include <filesystem>
#include <memory>
#include <optional>

class QTranslator;

namespace cad {

class DesktopFrontEnd;
class InteractiveInput;
class MainWindow;
class Session;

struct DesktopOptions {
    // The registry folder; empty: DefaultRegistryFolder().
    std::filesystem::path registryFolder;
};

class DesktopHost {
public:
    // Needs a QApplication that outlives the host. Makes the process's
    // session (throws std::logic_error while another one is current). Qt's
    // own texts (file dialogs, buttons) are German while the host lives,
    // like the rest of the host, when Qt's translations are installed.
    explicit DesktopHost(DesktopOptions options = {});
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Writes the host's installation key when missing, loads the modules
    // registered for start-up and evaluates what they queued. Gives the
    // number of modules that failed to load (reported on the command line).
    int start();

    Session& session() { return *session_; }
    MainWindow& window() { return *window_; }
    DesktopFrontEnd& frontEnd() { return *frontEnd_; }
    InteractiveInput& input() { return *input_; }

private:
    std::unique_ptr<QTranslator> qtTexts_;
    InteractiveInput* input_ = nullptr;    // owned by the session
    DesktopFrontEnd* frontEnd_ = nullptr;  // owned by the session
    std::unique_ptr<Session> session_;
    std::unique_ptr<MainWindow> window_;
};

struct DesktopRunOptions {
    std::optional<std::filesystem::path> drawing;  // opened at start
    std::filesystem::path registryFolder;
};

// `cadhost` with a window: runs the application until the window closes and
// gives the program's exit status.
int RunDesktop(int argc, char** argv, const DesktopRunOptions& options);

}  // namespace cad
