#include "register_command.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <fmt/core.h>

#include "cadhost/base/paths.h"
#include "cadhost/editor/installation.h"
#include "cadhost/registry/registry.h"
#include "shell/rinnwerk_app.h"
#include "translation.h"

namespace tiefmark {
namespace {

struct RegisterOptions {
    std::string install;
    std::string registry;
};

int Register(const RegisterOptions& options) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(cad::ToNativePath(options.install), error);
    if (error || !std::filesystem::is_directory(folder / "System", error)) {
        fmt::print(stderr, "tiefmark: {}\n",
                   tr("{}: not an installation folder (it has no System folder)", options.install));
        return 1;
    }
    cad::Registry registry(options.registry.empty() ? cad::DefaultRegistryFolder()
                                                    : std::filesystem::path(options.registry));
    std::string message;
    if (!cad::RegisterInstallation(registry, message)) {
        fmt::print(stderr, "tiefmark: {}\n", message);
        return 1;
    }
    cad::RegistryKey key = registry.createKey(cad::Hive::LocalMachine, chvt::kInstallKeyPath);
    if (!key || !key.writeString(chvt::kInstallPathValue, folder.string())) {
        fmt::print(stderr, "tiefmark: {}\n",
                   tr("the registry in {} cannot be written: {}", registry.folder().string(), registry.message()));
        return 1;
    }
    fmt::print("tiefmark: {}\n", tr("installation {} registered in {}", folder.string(), registry.folder().string()));
    return 0;
}

}  // namespace

void AddRegisterCommand(CLI::App& app, int& status) {
    auto options = std::make_shared<RegisterOptions>();
    CLI::App* command = app.add_subcommand("register", _("Record an installation folder in the host's registry."));
    command->add_option("--install", options->install, _("installation folder (with System/ and Menu/)"))
        ->required()
        ->type_name(_("FOLDER"));
    command->add_option("--registry", options->registry, _("registry folder (default: the user's)"))
        ->type_name(_("FOLDER"));
    command->callback([options, &status] { status = Register(*options); });
}

}  // namespace tiefmark
