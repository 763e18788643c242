#include "cadhost/editor/installation.h"

#include "cadhost/editor/session.h"

namespace cad {

std::string InstallationKeyPath() { return std::string(kInstallationVersionKey) + "\\" + kInstallationProductKey; }

bool RegisterInstallation(Registry& registry, std::string& message) {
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
        const std::string localName = commands.readString(globalName).value_or(globalName);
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

}  // namespace

int LoadStartupModules(Session& session, std::string* firstFailure) {
    int failures = 0;
    auto fail = [&](const std::string& message) {
        session.print("\n" + message);
        if (firstFailure && failures == 0) *firstFailure = message;
        ++failures;
    };
    const std::string applications = InstallationKeyPath() + "\\Applications";
    const RegistryKey key = session.registry().openKey(Hive::CurrentUser, applications);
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
            session.print("\nAnwendung \"" + name + "\": LOADCTRLS fehlt oder ist keine Zahl; nicht geladen.");
            continue;
        }
        const std::uint32_t flags = *loadControls;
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
        if (session.modules().load(loader, message) != LoadStatus::Ok)
            fail("Anwendung \"" + name + "\" nicht geladen: " + message);
    }
    session.evaluateQueuedExpressions();
    return failures;
}

}  // namespace cad
