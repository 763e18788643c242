#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "profile/profile_check.h"

namespace chvt {
struct DisplaySettings;
struct ProfileData;
}  // namespace chvt

namespace tiefmark {

// The folder --install falls back to: the installation installed with the
// program (<prefix>/share/tiefmark/installation), else the example
// installation of the source tree this program was built from.
std::string DefaultInstallation();

// The plug-in module CHVTRinnwerk.arx: next to the program in the build
// tree; installed, beside the registrar in <prefix>/lib/tiefmark.
std::filesystem::path PluginModuleFile();

// Why the plug-in could not read `folder` as its installation folder from
// the registry (it reads at most chvt::kInstallPathChars characters); nothing
// when it can.
std::optional<std::string> InstallFolderTooLong(const std::string& folder);

// A file that could not be used, said the way a user fixes it.
struct InputError {
    std::string message;  // "FILE:LINE: reason" or "FILE: reason"
};

// Sets installPath and reads the installation's three configuration files
// into the current records, in the order the plug-in's command does.
std::optional<InputError> LoadInstallation(const std::string& folder);

// Clears the profile data and reads the profile file into it. A file that
// reads but is plainly wrong is refused with its first problem (and how many
// more there are), as the plug-in's command refuses it.
std::optional<InputError> LoadProfile(const std::string& path);

// The same, but the problems of a file that reads are handed back instead.
std::optional<InputError> LoadProfile(const std::string& path, std::vector<chvt::ProfileProblem>& problems);

// The kilometre text of the title block when tiefmark draws `profile` (draw and
// sheets alike): the profile's own kilometre, not what a drawing drawn into
// stored from its last profile; when the profile names none, the
// installation's "Kilometer" (`installationSettings`, the settings file read).
std::string KilometreForRun(const chvt::ProfileData& profile, const chvt::DisplaySettings& installationSettings);

// "FILE:LINE: reason" for one problem of the profile file.
std::string DescribeProblem(const std::string& path, const chvt::ProfileProblem& problem);

}  // namespace tiefmark
