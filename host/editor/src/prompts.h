#pragma once

// Command line forms of the front end's questions, shared by the headless
// front end and by FILEDIA 0.

#include <string>

#include "cadhost/editor/front_end.h"

namespace cad {

class Session;

// True when the answer cancels ("*Cancel*", any case).
bool IsCancelAnswer(const std::string& answer);

// Asks for a path on the command line as a file dialog would (default
// extension, existing folder, existing file when asked).
PromptStatus PromptForFileName(Session& session, const FileDialogOptions& options, std::string& path);

}  // namespace cad
