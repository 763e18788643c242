#pragma once

#include <CLI/CLI.hpp>

namespace tiefmark {

// `tiefmark import FORMAT INPUT... -o DIR`: writes the cross-sections of
// tables or HEC-RAS geometry files (with water levels) as profile files,
// one per cross-section, named by river and kilometre. Nothing is written
// when any input is bad. Writes the exit status into `status`: 0, or 1 for
// an input or option that cannot be used.
void AddImportCommand(CLI::App& app, int& status);

}  // namespace tiefmark
