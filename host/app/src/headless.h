#pragma once

#include <filesystem>
#include <optional>

namespace cadhost {

struct HeadlessOptions {
    std::optional<std::filesystem::path> drawing;  // opened before the script
    std::optional<std::filesystem::path> script;   // else standard input
    std::filesystem::path registryFolder;
    std::optional<std::filesystem::path> saveAs;  // saved after the script
};

// Runs a session without a window; gives the program's exit status.
int RunHeadless(const HeadlessOptions& options);

}  // namespace cadhost
