#include "cadhost/editor/installation.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <vector>

#include "cadhost/editor/session.h"

extern char** environ;

namespace cad {

std::string InstallationKeyPath() { return std::string(kInstallationVersionKey) + "\\" + kInstallationProductKey; }

bool RegisterInstallation(Registry& registry, std::string& message) {
    RegistryKey key;
    std::string value;
    if (registry.openKey(Hive::LocalMachine, InstallationKeyPath(), key) == RegistryStatus::Ok &&
        key.readString("ProductName", value) == RegistryStatus::Ok &&
        key.readString("Language", value) == RegistryStatus::Ok) {
        return true;
    }
    RegistryStatus status = registry.createKey(Hive::LocalMachine, InstallationKeyPath(), key);
    if (status != RegistryStatus::Ok) {
        message = registry.message();
        return false;
    }
    for (auto [name, text] :
         {std::pair{"ProductName", kInstallationProductName}, std::pair{"Language", kInstallationLanguage}}) {
        if (key.readString(name, value) == RegistryStatus::Ok) continue;
        if (key.writeString(name, text) != RegistryStatus::Ok) {
            message = key.message();
            return false;
        }
    }
    return true;
}

namespace {

// Stands in for the commands of a module loaded on their first use: the
// "Commands" sub-key names them (value name the global name, text the local
// one). Running one removes the stand-ins, loads the module and runs the
// module's command of that name.
bool AddDemandLoadCommands(Session& session, const std::string& keyPath, const std::string& name,
                           const std::string& loader) {
    RegistryKey commands;
    if (session.registry().openKey(Hive::CurrentUser, keyPath + "\\Commands", commands) != RegistryStatus::Ok) {
        return false;
    }
    const std::string group = "DEMANDLOAD " + name;
    bool added = false;
    for (const std::string& globalName : commands.valueNames()) {
        std::string localName;
        if (commands.readString(globalName, localName) != RegistryStatus::Ok) localName = globalName;
        auto run = [&session, group, loader, globalName] {
            session.commands().removeGroup(group);
            std::string message;
            LoadStatus status = session.modules().load(loader, message);
            if (status != LoadStatus::Ok && status != LoadStatus::AlreadyLoaded) {
                session.printFailure("Anwendung nicht geladen: " + message);
                return;
            }
            session.evaluateQueuedExpressions();
            // The module's command reports its own failure; a cancel is passed on.
            const CommandCallStatus ran = session.execute("_" + globalName);
            if (ran == CommandCallStatus::Failed)
                session.failCommand();
            else if (ran != CommandCallStatus::Ok)
                session.cancelCommand();
        };
        added =
            session.commands().add(group, globalName, localName, CommandFlags::kModal, run) == CommandStackStatus::Ok ||
            added;
    }
    return added;
}

// Runs a program with its arguments on the session's registry and waits for
// it; standard input and output are /dev/null, standard error is the host's.
// Gives its exit status, or -1 with `why` when it could not run.
int RunProgram(Session& session, const std::string& program, const std::string& arguments, std::string& why) {
    std::vector<std::string> words{program};
    std::istringstream split(arguments);
    for (std::string word; split >> word;) words.push_back(word);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    std::vector<std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view variable(*entry);
        if (variable.starts_with("CADHOST_REGISTRY=") || variable.starts_with("CADHOST_MACHINE_REGISTRY=")) continue;
        variables.emplace_back(variable);
    }
    variables.push_back("CADHOST_REGISTRY=" + session.registry().folder().string());
    variables.push_back("CADHOST_MACHINE_REGISTRY=" + session.registry().machineFolder().string());
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int error = posix_spawn(&child, program.c_str(), &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (error != 0) {
        why = std::strerror(error);
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            why = std::strerror(errno);
            return -1;
        }
    }
    if (!WIFEXITED(status)) {
        why = "Signal " + std::to_string(WTERMSIG(status));
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace

int RunUserSetups(Session& session) {
    Registry& registry = session.registry();
    RegistryKey setups;
    if (registry.openKey(Hive::LocalMachine, kUserSetupKey, setups) != RegistryStatus::Ok) return 0;
    int failures = 0;
    for (const std::string& name : setups.subKeyNames()) {
        const std::string path = std::string(kUserSetupKey) + "\\" + name;
        RegistryKey setup;
        std::string program, arguments, version, done;
        if (registry.openKey(Hive::LocalMachine, path, setup) != RegistryStatus::Ok ||
            setup.readString("Program", program) != RegistryStatus::Ok || program.empty())
            continue;
        setup.readString("Arguments", arguments);
        setup.readString("Version", version);
        RegistryKey user;
        if (registry.openKey(Hive::CurrentUser, path, user) == RegistryStatus::Ok &&
            user.readString("Version", done) == RegistryStatus::Ok && done == version)
            continue;
        std::string why;
        const int status = RunProgram(session, program, arguments, why);
        if (status != 0) {
            session.print("\nEinrichtung \"" + name + "\" für diesen Benutzer fehlgeschlagen: " + program +
                          (status < 0 ? ": " + why : " endete mit Status " + std::to_string(status)) + ".");
            ++failures;
            continue;
        }
        if (registry.createKey(Hive::CurrentUser, path, user) != RegistryStatus::Ok ||
            user.writeString("Version", version) != RegistryStatus::Ok) {
            session.print("\nEinrichtung \"" + name + "\": die Registrierung kann nicht geschrieben werden: " +
                          registry.message() + user.message());
            ++failures;
        }
    }
    return failures;
}

int LoadStartupModules(Session& session, std::string* firstFailure) {
    RunUserSetups(session);
    int failures = 0;
    auto fail = [&](const std::string& message) {
        session.print("\n" + message);
        if (firstFailure && failures == 0) *firstFailure = message;
        ++failures;
    };
    const std::string applications = InstallationKeyPath() + "\\Applications";
    RegistryKey key;
    RegistryStatus status = session.registry().openKey(Hive::CurrentUser, applications, key);
    if (status == RegistryStatus::NotFound) return 0;
    if (status != RegistryStatus::Ok) {
        fail("Anwendungen können nicht aus der Registrierung gelesen werden: " + session.registry().message());
        return failures;
    }
    std::string name;
    for (std::size_t index = 0; key.subKeyName(index, name) == RegistryStatus::Ok; ++index) {
        RegistryKey entry;
        if (session.registry().openKey(Hive::CurrentUser, applications + "\\" + name, entry) != RegistryStatus::Ok) {
            fail("Anwendung \"" + name + "\": " + session.registry().message());
            continue;
        }
        std::uint32_t flags = 0;
        if (entry.readDword("LOADCTRLS", flags) != RegistryStatus::Ok) {
            session.print("\nAnwendung \"" + name + "\": LOADCTRLS fehlt oder ist keine Zahl; nicht geladen.");
            continue;
        }
        if ((flags & LoadCtrls::kDisabled) != 0) continue;
        const bool atStart = (flags & LoadCtrls::kOnStartup) != 0;
        const bool onCommand = !atStart && (flags & LoadCtrls::kOnCommand) != 0;
        if (!atStart && !onCommand) {
            if ((flags & (LoadCtrls::kOnRequest | LoadCtrls::kOnProxyDetection)) != 0) {
                session.print("\nAnwendung \"" + name + "\": Laden bei Bedarf (LOADCTRLS " + std::to_string(flags) +
                              ") wird nicht unterstützt; nicht geladen.");
            }
            continue;
        }
        std::string loader;
        if (entry.readString("LOADER", loader) != RegistryStatus::Ok || loader.empty()) {
            fail("Anwendung \"" + name + "\": LOADER fehlt; nicht geladen.");
            continue;
        }
        if (onCommand) {
            if (!AddDemandLoadCommands(session, applications + "\\" + name, name, loader)) {
                session.print("\nAnwendung \"" + name +
                              "\": Laden beim Befehlsaufruf ohne Befehle im Schlüssel \"Commands\"; nicht geladen.");
            }
            continue;
        }
        std::string message;
        if (session.modules().load(loader, message) != LoadStatus::Ok)
            fail("Anwendung \"" + name + "\" nicht geladen: " + message);
    }
    session.evaluateQueuedExpressions();
    return failures;
}

}  // namespace cad
