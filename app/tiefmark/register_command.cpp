#include "register_command.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include <fmt/core.h>

#include "cadhost/base/paths.h"
#include "cadhost/editor/installation.h"
#include "cadhost/registry/registry.h"
#include "installation.h"
#include "shell/rinnwerk_app.h"
#include "translation.h"

namespace tiefmark {
namespace {

namespace fs = std::filesystem;

// The per-user set-up that the host runs at a user's first start: the
// registrar beside the plug-in, in its mode without dialog.
constexpr const char* kUserSetupName = "Tiefmark";

struct RegisterOptions {
    std::string install;
    std::string registry;
    bool machine = false;
    bool remove = false;
};

int Fail(const std::string& message) {
    fmt::print(stderr, "tiefmark: {}\n", message);
    return 1;
}

// Nothing when written, else why not: the registry's reason when the key
// cannot be made, the key's when the value cannot be written (a line break in
// the folder's name).
std::optional<std::string> WriteText(cad::Registry& registry, const std::string& path, const char* name,
                                     const std::string& value) {
    cad::RegistryKey key = registry.createKey(cad::Hive::LocalMachine, path);
    if (!key) return registry.message();
    if (!key.writeString(name, value)) return key.message();
    return std::nullopt;
}

std::string UserSetupPath() { return std::string(cad::kUserSetupKey) + "\\" + kUserSetupName; }

// Removes a key, then its parents as far as they are left empty.
void RemoveKey(cad::Registry& registry, std::string path) {
    registry.deleteKey(cad::Hive::LocalMachine, path);
    for (auto cut = path.rfind('\\'); cut != std::string::npos; cut = path.rfind('\\')) {
        path.erase(cut);
        cad::RegistryKey key = registry.openKey(cad::Hive::LocalMachine, path);
        if (!key || !key.subKeyNames().empty() || !key.valueNames().empty()) return;
        key.close();
        registry.deleteKey(cad::Hive::LocalMachine, path);
    }
}

// What removing the package takes back from the machine's registry; a hive
// left without keys goes with its lock file.
int Unregister(cad::Registry& registry) {
    for (const std::string& path : {std::string(chvt::kInstallKeyPath), UserSetupPath(), cad::InstallationKeyPath()})
        RemoveKey(registry, path);
    std::error_code error;
    const fs::path hive = registry.hiveFile(cad::Hive::LocalMachine);
    cad::RegistryKey root = registry.openKey(cad::Hive::LocalMachine, "");
    if (root && root.subKeyNames().empty() && root.valueNames().empty()) {
        root.close();
        fs::remove(hive, error);
        fs::remove(fs::path(hive.string() + ".lock"), error);
    }
    fmt::print("tiefmark: {}\n", tr("registration removed from {}", registry.folder().string()));
    return 0;
}

int Register(const RegisterOptions& options) {
    std::error_code error;
    const std::string install = options.install.empty() ? DefaultInstallation() : options.install;
    const fs::path folder = fs::absolute(cad::ToNativePath(install), error).lexically_normal();
    fs::path registryFolder = options.registry;
    if (registryFolder.empty())
        registryFolder = options.machine ? cad::MachineRegistryFolder() : cad::DefaultRegistryFolder();
    if (registryFolder.empty()) return Fail(_("this installation has no machine registry folder"));
    // The machine's registry is written as it is, not over itself.
    cad::Registry registry = options.machine ? cad::Registry(registryFolder, {}) : cad::Registry(registryFolder);
    if (options.remove) return Unregister(registry);

    if (error || !fs::is_directory(folder / "System", error))
        return Fail(tr("{}: not an installation folder (it has no System folder)", install));
    // A folder the plug-in cannot read back would make every start of the
    // host say only that the registry value cannot be read.
    if (auto tooLong = InstallFolderTooLong(folder.string())) return Fail(*tooLong);
    std::string message;
    if (!cad::RegisterInstallation(registry, message)) return Fail(message);
    auto cannotWrite = [&registry](const std::string& why) {
        return Fail(tr("the registry in {} cannot be written: {}", registry.folder().string(), why));
    };
    if (auto why = WriteText(registry, chvt::kInstallKeyPath, chvt::kInstallPathValue, folder.string()))
        return cannotWrite(*why);
    if (options.machine) {
        const fs::path registrar = PluginModuleFile().parent_path() / "Veltrup";
        for (const auto& [name, value] : {std::pair<const char*, std::string>{"Program", registrar.string()},
                                          {"Arguments", "D"},
                                          {"Version", TIEFMARK_VERSION}})
            if (auto why = WriteText(registry, UserSetupPath(), name, value)) return cannotWrite(*why);
    }
    fmt::print("tiefmark: {}\n", tr("installation {} registered in {}", folder.string(), registry.folder().string()));
    return 0;
}

}  // namespace

void AddRegisterCommand(CLI::App& app, int& status) {
    auto options = std::make_shared<RegisterOptions>();
    CLI::App* command = app.add_subcommand("register", _("Record an installation folder in the host's registry."));
    command
        ->add_option("--install", options->install,
                     tr("installation folder with System/ and Menu/ (default: {})", DefaultInstallation()))
        ->type_name(_("FOLDER"));
    command->add_option("--registry", options->registry, _("registry folder (default: the user's)"))
        ->type_name(_("FOLDER"));
    command->add_flag("--machine", options->machine,
                      _("write the machine's registry for every user, and the set-up the host runs at each user's "
                        "first start (what the package does)"));
    command->add_flag("--remove", options->remove, _("with --machine: remove what it wrote"))->needs("--machine");
    command->callback([options, &status] { status = Register(*options); });
}

}  // namespace tiefmark
