/*
 * Finds the installation folder and the plug-in module, and loads configuration and profiles into
 * the global chvt state that the commands work on. LoadInstallation sets the folder and then fills
 * settings, element and line definitions; LoadProfile replaces the profile data and checks the
 * file. Errors come back as optional values, where an empty one means success, with text in the
 * message language.
 */
#include "installation.h"

#include <filesystem>
#include <system_error>

#include "cadhost/base/paths.h"
#include "cadhost/base/strings.h"
#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "config/install_path.h"
#include "config/line_definitions.h"
#include "profile/profile_data.h"
#include "shell/rinnwerk_app.h"
#include "translation.h"

namespace tiefmark {
namespace {

InputError ToInputError(const chvt::ReadFailure& failure) { return {chvt::Describe(failure, MessageLanguage())}; }

}  // namespace

std::string DefaultInstallation() {
    // Installed, the installation lies in <prefix>/share beside bin/; in the
    // build tree it is the example installation of the sources.
    std::error_code error;
    // For a program at /usr/bin/tiefmark the two parent steps give /usr, and the folder tried is
    // /usr/share/tiefmark/installation. It is taken only if it has a System folder.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path installed =
            self.parent_path().parent_path() / "share" / "tiefmark" / "installation";
        if (std::filesystem::is_directory(installed / "System", error)) return installed.string();
    }
    return TIEFMARK_EXAMPLE_INSTALLATION;
}

std::filesystem::path PluginModuleFile() {
    constexpr const char* kModuleFileName = "CHVTRinnwerk.arx";
    std::error_code error;
    std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    // Without the program's own path the working folder serves as the starting point.
    if (error) folder = std::filesystem::current_path();
    if (std::filesystem::exists(folder / kModuleFileName, error)) return folder / kModuleFileName;
    // Not checked for existence: from /usr/bin this gives /usr/lib/tiefmark, and a caller learns
    // only on use whether the module is there.
    return folder.parent_path() / "lib" / "tiefmark" / kModuleFileName;
}

std::optional<std::string> InstallFolderTooLong(const std::string& folder) {
    // Measured in UTF-16 units, not bytes; a path of exactly the limit passes.
    if (const std::size_t length = cad::Utf16Length(folder); length > chvt::kInstallPathChars)
        return tr("{}: the installation folder's path has {} characters; the plug-in reads at most {}", folder, length,
                  chvt::kInstallPathChars);
    return std::nullopt;
}

std::optional<InputError> LoadInstallation(const std::string& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(cad::ToNativePath(folder), error)) {
        return InputError{tr("{}: the installation folder does not exist", folder)};
    }
    // Must be set before the reads below, which are given no folder. It stays set when one of them
    // fails, and globals filled by earlier reads stay changed too.
    chvt::installPath = folder;
    chvt::ReadFailure failure;
    if (!chvt::ReadSettingsFile(chvt::currentDisplaySettings, &failure)) return ToInputError(failure);
    if (!chvt::ReadElementDefinitionsFile(chvt::currentElementDefinitions, &failure)) return ToInputError(failure);
    if (!chvt::ReadLineDefinitionsFile(chvt::currentLineDefinitions, &failure)) return ToInputError(failure);
    return std::nullopt;
}

std::optional<InputError> LoadProfile(const std::string& path, std::vector<chvt::ProfileProblem>& problems) {
    // Clears what an earlier profile left in the global data before the new file is read into it.
    chvt::ClearProfileData();
    chvt::ReadFailure failure;
    if (!chvt::ReadProfileFile(path, &failure)) return ToInputError(failure);
    // Reached only after a successful read; on a read failure the caller's list is left as it was.
    problems = chvt::CheckProfileFile(path);
    return std::nullopt;
}

// Stricter than the overload above: any problem refuses the file, although its data is already in
// the globals by then.
std::optional<InputError> LoadProfile(const std::string& path) {
    std::vector<chvt::ProfileProblem> problems;
    if (auto error = LoadProfile(path, problems)) return error;
    if (problems.empty()) return std::nullopt;
    std::string message = DescribeProblem(path, problems.front());
    // The first problem is described and the rest counted: 4 problems end in "(and 3 more
    // problems)". One remaining problem has its own text for the singular.
    if (problems.size() == 2) message += _(" (and 1 more problem)");
    if (problems.size() > 2) message += tr(" (and {} more problems)", problems.size() - 1);
    return InputError{message};
}

std::string KilometreForRun(const chvt::ProfileData& profile, const chvt::DisplaySettings& installationSettings) {
    // The profile's own kilometre wins; the installation's text is only the fallback and may be
    // empty as well.
    return profile.kilometre.empty() ? installationSettings.kilometerText : profile.kilometre;
}

std::string DescribeProblem(const std::string& path, const chvt::ProfileProblem& problem) {
    // Packs the problem as a ReadFailure so that it is worded by the same function as a failed
    // read.
    return ToInputError({path, problem.line, chvt::ProfileProblemReason(problem)}).message;
}

}  // namespace tiefmark
