#pragma once

namespace cad {

class Session;

// The group of the host's own commands.
inline constexpr const char* kHostCommandGroup = "CADHOST";

// Adds OPEN, NEW, SAVE, SAVEAS, QUIT, EXPLODE, CUILOAD, APPLOAD, APPUNLOAD
// and SETVAR to the session's command stack.
void RegisterHostCommands(Session& session);

}  // namespace cad
