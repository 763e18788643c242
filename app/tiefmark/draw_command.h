#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cadhost/geom/point.h"
#include "profile_input.h"

namespace cad {
class Session;
}

namespace tiefmark {

// A file or option that cannot be used, said the way a user fixes it.
class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What `tiefmark draw` is asked: the profile and every choice of the dialog.
struct DrawOptions {
    std::string profile;
    std::string output;
    std::string drawing;
    std::string install;
    std::string at = "0,0";
    std::string png, svg, pdf;
    std::string paper;
    bool landscape = false, portrait = false, monochrome = false;
    double dpi = 150.0;
    std::optional<int> lengthScale, heightScale, stationDecimals, heightDecimals;
    std::optional<std::string> suppressStationZeros, suppressHeightZeros;
    std::optional<std::string> title, kilometer, lengthPrefix, heightPrefix;
    std::vector<std::string> show, hide;
    std::optional<int> referencePlane;
    std::optional<std::string> originShift;
    InputOptions input;  // how a table or model becomes the profile
};

// A host session without a window with the plug-in loaded, on a registry of
// its own that names the installation folder: it draws profiles one after
// another into its drawing through the plug-in's command, exactly as
// `tiefmark draw` does. One per process (the host's session is).
class ProfileDrawer {
public:
    // echo: the command line's text goes to standard output.
    ProfileDrawer(const std::string& install, bool echo);
    ~ProfileDrawer();
    ProfileDrawer(const ProfileDrawer&) = delete;
    ProfileDrawer& operator=(const ProfileDrawer&) = delete;

    cad::Session& session();
    // Runs the command on options.profile with the dialog set up as the
    // options say and the profile placed with its lower left corner at `at`;
    // true when it was placed. The profile data must hold options.profile
    // (for its kilometre, see KilometreForRun, and the reference plane).
    // Throws UsageError for a choice the dialog does not offer.
    bool draw(const DrawOptions& options, const cad::Point3d& at);
    // Why the last draw ended before the profile was placed: the failure the
    // command reported, else its last line.
    std::string whyItEnded() const;
    // Without echo: what the command line showed since the last call.
    std::string takeOutput();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The options that set up the settings dialog (scales, decimals, texts,
// elements shown), shared by the commands that draw profiles.
void AddDialogOptions(CLI::App& command, DrawOptions& options);
// The dialog's choices that belong to one profile (`draw` alone):
// --reference-plane and --origin-shift.
void AddOneProfileOptions(CLI::App& command, DrawOptions& options);

// `tiefmark draw PROFILE [-o OUT.dxf] [--drawing IN.dxf] ...`: draws one
// profile file into a DXF drawing (and pictures) by running the plug-in's
// command in a host session without a window: the file choice answered with
// PROFILE, the settings dialog driven through its controls, the profile
// placed at --at. Writes the subcommand's exit status into `status`: 0, 1 for
// a file or option that cannot be used, 2 when the command ended before the
// profile was placed.
void AddDrawCommand(CLI::App& app, int& status);

// Makes `run` the command's callback: its status is the program's, and a
// UsageError ends it with status 1 and its reason on standard error.
void RunReportingUsageErrors(CLI::App& command, std::function<int()> run, int& status);

}  // namespace tiefmark
