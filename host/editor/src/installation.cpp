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

// The same path is used under both hives: RegisterInstallation writes it for the machine,
// LoadStartupModules reads its Applications sub-key for the user.
std::string InstallationKeyPath() { return std::string(kInstallationVersionKey) + "\\" + kInstallationProductKey; }

// Gives true when both values exist afterwards. On false, `message` holds the text of whichever
// object failed, the registry for the key or the key for a value; on success it is left as it was.
bool RegisterInstallation(Registry& registry, std::string& message) {
    // Opening comes before creating, so a complete installation is recognised without writing to
    // the machine hive, which an ordinary user may not be allowed to do.
    if (RegistryKey key = registry.openKey(Hive::LocalMachine, InstallationKeyPath());
        key && key.readString("ProductName") && key.readString("Language")) {
        return true;
    }
    RegistryKey key = registry.createKey(Hive::LocalMachine, InstallationKeyPath());
    if (!key) {
        message = registry.message();
        return false;
    }
    for (auto [name, text] :
         {std::pair{"ProductName", kInstallationProductName}, std::pair{"Language", kInstallationLanguage}}) {
        // A value already present is kept, even if its text differs from the constant; a
        // half-filled key gets just what it lacks.
        if (key.readString(name)) continue;
        if (!key.writeString(name, text)) {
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
    const RegistryKey commands = session.registry().openKey(Hive::CurrentUser, keyPath + "\\Commands");
    if (!commands) return false;
    const std::string group = "DEMANDLOAD " + name;
    bool added = false;
    for (const std::string& globalName : commands.valueNames()) {
        // A command without a readable text value uses its global name as the local one too.
        const std::string localName = commands.readString(globalName).value_or(globalName);
        auto run = [&session, group, loader, globalName] {
            session.commands().removeGroup(group);
            std::string message;
            LoadStatus status = session.modules().load(loader, message);
            if (status != LoadStatus::Ok && status != LoadStatus::AlreadyLoaded) {
                session.printFailure("Anwendung nicht geladen: " + message);
                return;
            }
            // Expressions queued while the module loaded are evaluated before its command runs, so
            // the command finds their effects in place.
            session.evaluateQueuedExpressions();
            // The module's command reports its own failure; a cancel is passed on.
            const CommandCallStatus ran = session.execute("_" + globalName);
            // Failed marks this command as failed; any other status than Ok ends it as cancelled.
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
    // Arguments are split at white space alone and quotes have no meaning: -f "a b" gives the
    // three words -f, "a and b".
    std::istringstream split(arguments);
    for (std::string word; split >> word;) words.push_back(word);
    std::vector<char*> argv;
    // The pointers are taken after `words` is complete, because a later push_back could move the
    // strings and leave argv dangling. The same order is kept for `variables` and envp below.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    std::vector<std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view variable(*entry);
        // Inherited values of these two are dropped, so that the child sees one definition of
        // each, the one appended after the loop.
        if (variable.starts_with("CADHOST_REGISTRY=") || variable.starts_with("CADHOST_MACHINE_REGISTRY=")) continue;
        variables.emplace_back(variable);
    }
    // Points the child at the folders this session uses, so that what it writes lands in the same
    // user and machine registries.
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
    // posix_spawn takes the program as a path and does not search PATH. It returns the error
    // number itself, so the check below uses `error` and not errno.
    const int error = posix_spawn(&child, program.c_str(), &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (error != 0) {
        why = std::strerror(error);
        return -1;
    }
    int status = 0;
    // A signal handled by the host can interrupt the wait; EINTR therefore tries again, and any
    // other error gives up.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            why = std::strerror(errno);
            return -1;
        }
    }
    // waitpid is called without options, so it reports a child that has ended; one that did not
    // exit by itself was killed by a signal.
    if (!WIFEXITED(status)) {
        why = "Signal " + std::to_string(WTERMSIG(status));
        return -1;
    }
    // An exit status lies between 0 and 255 and so cannot be mistaken for the -1 of the failures
    // above.
    return WEXITSTATUS(status);
}

}  // namespace

// Compares the Version of each machine entry with the one stored for the user under the same path
// and runs the program when they differ. With "2" on the machine and "1" for the user it runs, and
// "2" is stored afterwards, so the next call skips it. Returns the number of set-ups that failed.
int RunUserSetups(Session& session) {
    Registry& registry = session.registry();
    // A set-up program writes the registry's files; one held in memory it
    // could not reach, and the user's it must not.
    if (registry.isInMemory()) return 0;
    const RegistryKey setups = registry.openKey(Hive::LocalMachine, kUserSetupKey);
    if (!setups) return 0;
    int failures = 0;
    for (const std::string& name : setups.subKeyNames()) {
        const std::string path = std::string(kUserSetupKey) + "\\" + name;
        const RegistryKey setup = registry.openKey(Hive::LocalMachine, path);
        const std::string program = setup ? setup.readString("Program").value_or("") : "";
        // An entry that cannot be opened or names no program is passed over without counting as a
        // failure.
        if (program.empty()) continue;
        const std::string arguments = setup.readString("Arguments").value_or("");
        const std::string version = setup.readString("Version").value_or("");
        // A user key without a Version differs from any text, even the empty one, so a set-up that
        // has no Version still runs once.
        if (const RegistryKey done = registry.openKey(Hive::CurrentUser, path);
            done && done.readString("Version") == version)
            continue;
        std::string why;
        const int status = RunProgram(session, program, arguments, why);
        if (status != 0) {
            session.print("\nEinrichtung \"" + name + "\" für diesen Benutzer fehlgeschlagen: " + program +
                          (status < 0 ? ": " + why : " endete mit Status " + std::to_string(status)) + ".");
            ++failures;
            continue;
        }
        // The version is stored only after exit status 0, so a failed set-up is tried again on the
        // next call. If this write fails, that counts as a failure too and the program will run
        // again.
        RegistryKey user = registry.createKey(Hive::CurrentUser, path);
        if (!user || !user.writeString("Version", version)) {
            session.print("\nEinrichtung \"" + name + "\": die Registrierung kann nicht geschrieben werden: " +
                          (user ? user.message() : registry.message()));
            ++failures;
        }
    }
    return failures;
}

// Returns how many entries failed. `firstFailure` may be null; it receives the first counted
// message and is left untouched when nothing fails. Failures of the user set-ups are printed but
// do not enter this count.
int LoadStartupModules(Session& session, std::string* firstFailure) {
    // Goes first so that the Applications key is opened after the set-up programs have finished.
    RunUserSetups(session);
    int failures = 0;
    auto fail = [&](const std::string& message) {
        session.print("\n" + message);
        if (firstFailure && failures == 0) *firstFailure = message;
        ++failures;
    };
    const std::string applications = InstallationKeyPath() + "\\Applications";
    const RegistryKey key = session.registry().openKey(Hive::CurrentUser, applications);
    // A missing key simply means that no applications are registered; any other reason for not
    // opening it is reported as a failure.
    if (!key && session.registry().status() == RegistryStatus::NotFound) return 0;
    if (!key) {
        fail("Anwendungen können nicht aus der Registrierung gelesen werden: " + session.registry().message());
        return failures;
    }
    for (const std::string& name : key.subKeyNames()) {
        const RegistryKey entry = session.registry().openKey(Hive::CurrentUser, applications + "\\" + name);
        if (!entry) {
            fail("Anwendung \"" + name + "\": " + session.registry().message());
            continue;
        }
        const std::optional<std::uint32_t> loadControls = entry.readDword("LOADCTRLS");
        if (!loadControls) {
            // Printed without being counted: `failures` grows only through fail().
            session.print("\nAnwendung \"" + name + "\": LOADCTRLS fehlt oder ist keine Zahl; nicht geladen.");
            continue;
        }
        const std::uint32_t flags = *loadControls;
        // Disabled wins over all the other flags.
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
        const std::string loader = entry.readString("LOADER").value_or("");
        if (loader.empty()) {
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
        // Any status but Ok counts here, so a second entry whose file name is already loaded is
        // reported as well.
        if (session.modules().load(loader, message) != LoadStatus::Ok)
            fail("Anwendung \"" + name + "\" nicht geladen: " + message);
    }
    // Done once after the last entry, so queued expressions run with all the start-up modules in
    // place.
    session.evaluateQueuedExpressions();
    return failures;
}

}  // namespace cad
