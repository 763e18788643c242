#pragma once

#include <optional>
#include <string>

namespace tiefmark {

// The folder --install falls back to: the installation installed with the
// program (<prefix>/share/tiefmark/installation), else the example
// installation of the source tree this program was built from.
std::string DefaultInstallation();

// A file that could not be used, said the way a user fixes it.
struct InputError {
    std::string message;  // "FILE:LINE: reason" or "FILE: reason"
};

// Sets installPath and reads the installation's three configuration files
// into the current records, in the order the plug-in's command does.
std::optional<InputError> LoadInstallation(const std::string& folder);

// Clears the profile data and reads the profile file into it.
std::optional<InputError> LoadProfile(const std::string& path);

}  // namespace tiefmark
