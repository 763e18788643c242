#pragma once

#include <filesystem>

namespace cadhost {

// cadhost --audit FILE: reads the drawing and prints what reading it had to
// repair. Exit status 0 when nothing, 1 when something was repaired, 2 when
// the drawing cannot be read.
int RunAudit(const std::filesystem::path& file);

}  // namespace cadhost
