#include "cadhost/editor/installation.h"

#include "cadhost/editor/session.h"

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

}  // namespace

int LoadStartupModules(Session& session, std::string* firstFailure) {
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
