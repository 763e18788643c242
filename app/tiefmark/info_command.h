#pragma once

#include <CLI/CLI.hpp>

namespace tiefmark {

// `tiefmark info PROFILE [--install DIR] [--json]`: what the system reads
// from a profile file with an installation's configuration. Writes the
// subcommand's exit status into `status` when it runs: 0, or 1 when a file
// cannot be used.
void AddInfoCommand(CLI::App& app, int& status);

}  // namespace tiefmark
