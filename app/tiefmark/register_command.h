#pragma once

#include <CLI/CLI.hpp>

namespace tiefmark {

// `tiefmark register [--install DIR] [--registry DIR] [--machine [--remove]]`:
// writes what the plug-in's installer writes into the host's registry: the
// installation folder ("InstallPath") and the host's own installation key.
// `cmake --install` writes the user's registry (unless --registry names
// another one); the package's maintainer scripts write the machine's
// (--machine, cad::MachineRegistryFolder()), with the per-user set-up that
// runs the registrar beside the plug-in in mode D at each user's first start,
// and take it back with --remove.
void AddRegisterCommand(CLI::App& app, int& status);

}  // namespace tiefmark
