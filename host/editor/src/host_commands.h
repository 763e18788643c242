#pragma once

namespace cad {

class Session;

// The group of the host's own commands.
inline constexpr const char* kHostCommandGroup = "CADHOST";

// Adds OPEN, NEW, SAVE, SAVEAS, QUIT, EXPLODE, CUILOAD, APPLOAD, APPUNLOAD
// and SETVAR to the session's command stack.
// (and the commands of the other host_*.cpp files below).
void RegisterHostCommands(Session& session);

// UNDO, U, REDO (undo_commands.cpp).
void RegisterUndoCommands(Session& session);
// ERASE, MOVE, COPY, ROTATE, SCALE (edit_commands.cpp).
void RegisterEditCommands(Session& session);
// LAYER, CHPROP (property_commands.cpp).
void RegisterPropertyCommands(Session& session);
// PLOT (plot_command.cpp).
void RegisterPlotCommand(Session& session);

}  // namespace cad
