#pragma once

#include <CLI/CLI.hpp>

namespace tiefmark {

// `tiefmark draw PROFILE [-o OUT.dxf] [--drawing IN.dxf] ...`: draws one
// profile file into a DXF drawing (and pictures) by running the plug-in's
// command in a host session without a window: the file choice answered with
// PROFILE, the settings dialog driven through its controls, the profile
// placed at --at. Writes the subcommand's exit status into `status`: 0, 1 for
// a file or option that cannot be used, 2 when the command ended before the
// profile was placed.
void AddDrawCommand(CLI::App& app, int& status);

}  // namespace tiefmark
