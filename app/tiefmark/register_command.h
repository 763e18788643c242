#pragma once

#include <CLI/CLI.hpp>

namespace tiefmark {

// `tiefmark register --install DIR [--registry DIR]`: writes what the
// plug-in's installer writes into the host's registry: the installation
// folder ("InstallPath") and the host's own installation key. Used by
// `cmake --install`; writes the user's registry unless --registry names
// another one.
void AddRegisterCommand(CLI::App& app, int& status);

}  // namespace tiefmark
