#include "draw_command.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "cadhost/base/numbers.h"
#include "cadhost/base/paths.h"
#include "cadhost/editor/installation.h"
#include "cadhost/editor/session.h"
#include "cadhost/registry/registry.h"
#include "cadhost/ui/backend.h"
#include "cadhost/ui/headless_backend.h"
#include "config/display_settings.h"
#include "config/drawing_store.h"
#include "config/element_definitions.h"
#include "installation.h"
#include "picture_export.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"
#include "profile_input.h"
#include "resources/resource_ids.h"
#include "shell/rinnwerk_app.h"

namespace tiefmark {
namespace {

namespace fs = std::filesystem;

constexpr const char* kModuleFileName = "CHVTRinnwerk.arx";
constexpr const char* kTemporaryBlockName = "CHVT_TEMP_PROFILE_BLOCK";

struct DrawOptions {
    std::string profile;
    std::string output;
    std::string drawing;
    std::string install;
    std::string at = "0,0";
    std::string png, svg, pdf;
    std::optional<int> lengthScale, heightScale, stationDecimals, heightDecimals;
    std::optional<std::string> suppressStationZeros, suppressHeightZeros;
    std::optional<std::string> title, kilometer, lengthPrefix, heightPrefix;
    std::vector<std::string> show, hide;
    std::optional<int> referencePlane;
    std::optional<std::string> originShift;
    InputOptions input;  // how a table or model becomes the profile
};

// The check boxes of the element switches, by their names on the command line.
const std::map<std::string, int>& ElementSwitches() {
    static const std::map<std::string, int> switches = {
        {"reference-plane", chvt::IDC_SHOW_REFERENCE_PLANE},
        {"stationing", chvt::IDC_SHOW_STATIONING},
        {"heights", chvt::IDC_SHOW_HEIGHTS},
        {"height-bar", chvt::IDC_SHOW_HEIGHT_BAR},
        {"vertical-guides", chvt::IDC_SHOW_VERTICAL_GUIDES},
        {"horizontal-guides", chvt::IDC_SHOW_HORIZONTAL_GUIDES},
        {"title", chvt::IDC_SHOW_TITLE},
    };
    return switches;
}

class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A text as the script language writes it: in double quotes, with \" and \\.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

bool ParseSwitch(const std::string& option, const std::string& value) {
    if (value == "on") return true;
    if (value == "off") return false;
    throw UsageError(option + ": \"" + value + "\" is neither on nor off");
}

fs::path ExecutableFolder() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path() : self.parent_path();
}

// A registry of the run's own: a copy of the user's, so that nothing of this
// call reaches the user's host, with the installation folder of this call.
class RunRegistry {
public:
    RunRegistry() {
        std::random_device random;
        folder_ = fs::temp_directory_path() / fmt::format("tiefmark-registry-{}-{:08x}", ::getpid(), random());
        fs::create_directories(folder_);
        std::error_code error;
        const fs::path user = cad::DefaultRegistryFolder();
        for (cad::Hive hive : {cad::Hive::LocalMachine, cad::Hive::CurrentUser}) {
            const fs::path file = cad::Registry(user).hiveFile(hive);
            if (fs::is_regular_file(file, error)) fs::copy_file(file, cad::Registry(folder_).hiveFile(hive), error);
        }
    }
    ~RunRegistry() {
        std::error_code error;
        fs::remove_all(folder_, error);
    }
    RunRegistry(const RunRegistry&) = delete;
    RunRegistry& operator=(const RunRegistry&) = delete;

    const fs::path& folder() const { return folder_; }

private:
    fs::path folder_;
};

std::optional<std::string> WriteInstallPath(cad::Registry& registry, const std::string& folder) {
    cad::RegistryKey key;
    if (registry.createKey(cad::Hive::LocalMachine, chvt::kInstallKeyPath, key) != cad::RegistryStatus::Ok ||
        key.writeString(chvt::kInstallPathValue, folder) != cad::RegistryStatus::Ok)
        return "the run's registry cannot be written: " + registry.message();
    return std::nullopt;
}

// The offered scales as the dialog lists them.
std::vector<int> OfferedScales(const chvt::DisplaySettings& settings) {
    std::vector<int> scales;
    for (int scale : settings.scales) {
        if (scale == 0) break;
        scales.push_back(scale);
    }
    return scales;
}

std::string ScaleList(const std::vector<int>& scales) {
    std::string list;
    for (int scale : scales) list += (list.empty() ? "" : ", ") + fmt::format("1:{}", scale);
    return list.empty() ? "none" : list;
}

void CheckScale(const char* option, int scale, const std::vector<int>& offered) {
    if (std::find(offered.begin(), offered.end(), scale) == offered.end())
        throw UsageError(fmt::format("{} {}: the dialog does not offer 1:{}; offered: {}", option, scale, scale,
                                     ScaleList(offered)));
}

// The action lines that make the dialog's controls show what the options
// ask for, then confirm it. Switches are turned on first and off last, so
// that the controls they enable take their values in between; the reference
// plane is stepped last, as any other change recomputes it.
std::vector<std::string> DialogActions(const DrawOptions& options, const chvt::DisplaySettings& start,
                                       const chvt::ElementDefinitions& definitions) {
    std::vector<std::string> actions;
    const auto& switches = ElementSwitches();
    std::map<std::string, bool> shown;
    for (const std::string& name : options.show) shown[name] = true;
    for (const std::string& name : options.hide) {
        if (shown.count(name)) throw UsageError("--show and --hide both name " + name);
        shown[name] = false;
    }
    for (const auto& [name, on] : shown)
        if (!switches.count(name))
            throw UsageError("unknown element \"" + name +
                             "\"; elements: reference-plane, stationing, heights, height-bar, vertical-guides, "
                             "horizontal-guides, title");

    for (const auto& [name, on] : shown)
        if (on) actions.push_back(fmt::format("check {} on", switches.at(name)));

    const std::vector<int> offered = OfferedScales(start);
    if (options.lengthScale) {
        CheckScale("--length-scale", *options.lengthScale, offered);
        actions.push_back(fmt::format("select {} \"1:{}\"", chvt::IDC_LENGTH_SCALE, *options.lengthScale));
    }
    if (options.heightScale) {
        CheckScale("--height-scale", *options.heightScale, offered);
        actions.push_back(fmt::format("select {} \"1:{}\"", chvt::IDC_HEIGHT_SCALE, *options.heightScale));
    }
    auto decimals = [&](const char* option, const std::optional<int>& value, int control) {
        if (!value) return;
        if (!chvt::IsDecimalsCount(*value))
            throw UsageError(fmt::format("{} {}: the dialog offers 0 to 5 decimals", option, *value));
        actions.push_back(fmt::format("select {} #{}", control, *value));
    };
    decimals("--station-decimals", options.stationDecimals, chvt::IDC_STATION_DECIMALS);
    decimals("--height-decimals", options.heightDecimals, chvt::IDC_HEIGHT_DECIMALS);
    if (options.suppressStationZeros)
        actions.push_back(
            fmt::format("check {} {}", chvt::IDC_STATION_SUPPRESS_ZEROS,
                        ParseSwitch("--suppress-station-zeros", *options.suppressStationZeros) ? "on" : "off"));
    if (options.suppressHeightZeros)
        actions.push_back(
            fmt::format("check {} {}", chvt::IDC_HEIGHT_SUPPRESS_ZEROS,
                        ParseSwitch("--suppress-height-zeros", *options.suppressHeightZeros) ? "on" : "off"));

    auto text = [&](const std::optional<std::string>& value, int control) {
        if (value) actions.push_back(fmt::format("type {} {}", control, Quoted(*value)));
    };
    text(options.title, chvt::IDC_TITLE);
    text(options.kilometer, chvt::IDC_KILOMETER);
    text(options.lengthPrefix, chvt::IDC_LENGTH_SCALE_PREFIX);
    text(options.heightPrefix, chvt::IDC_HEIGHT_SCALE_PREFIX);
    text(options.originShift, chvt::IDC_ORIGIN_SHIFT);

    for (const auto& [name, on] : shown)
        if (!on) actions.push_back(fmt::format("check {} off", switches.at(name)));

    if (options.referencePlane) {
        const bool planeShown = shown.count("reference-plane") ? shown.at("reference-plane") : start.showReferencePlane;
        if (!planeShown) throw UsageError("--reference-plane: the reference plane is hidden, its height cannot be set");
        if (chvt::profileData.stations.empty()) throw UsageError("--reference-plane: the profile has no points");
        // The height the dialog starts from, for the scale it ends with.
        chvt::ProfileMeasures measures = chvt::profileMeasures;
        chvt::ComputeProfileMeasures();
        const double heightScale = options.heightScale ? *options.heightScale : start.heightScale;
        const int automatic = static_cast<int>(
            std::trunc(chvt::profileMeasures.minHeight - heightScale * definitions.layoutDistances[0] / 1000));
        const double minHeight = chvt::profileMeasures.minHeight;
        chvt::profileMeasures = measures;
        const int target = *options.referencePlane;
        if (target > automatic && !(minHeight > target))
            throw UsageError(
                fmt::format("--reference-plane {}: the dialog raises the reference plane only below the "
                            "lowest point ({:.2f} m); the highest it reaches is {}",
                            target, minHeight, static_cast<int>(std::ceil(minHeight)) - 1));
        for (int h = automatic; h > target; --h)
            actions.push_back(fmt::format("click {}", chvt::IDC_REFERENCE_PLANE_LOWER));
        for (int h = automatic; h < target; ++h)
            actions.push_back(fmt::format("click {}", chvt::IDC_REFERENCE_PLANE_RAISE));
    }
    actions.push_back("click 1");
    return actions;
}

bool HasTemporaryBlock(const cad::Database& drawing) { return !drawing.blocks().lookup(kTemporaryBlockName).isNull(); }

int Run(const DrawOptions& options) {
    // What the user named must exist before anything runs.
    const std::string install = options.install.empty() ? DefaultInstallation() : options.install;
    if (auto problem = LoadInstallation(install)) throw UsageError(problem->message);
    // A table or model becomes a profile file first; its one cross-section
    // (or the one --section names) is drawn.
    std::optional<ProfileInput> converted;
    InputProfile profile;
    try {
        converted = ProfileInput::Open(options.profile, options.input);
        profile = converted->single(options.input.section);
    } catch (const std::exception& problem) {
        throw UsageError(problem.what());
    }
    if (auto problem = LoadProfile(profile.path)) throw UsageError(problem->message);
    for (const auto& [option, path, extension] :
         {std::tuple{"--png", &options.png, ".png"}, std::tuple{"--svg", &options.svg, ".svg"},
          std::tuple{"--pdf", &options.pdf, ".pdf"}}) {
        std::string given = fs::path(*path).extension().string();
        std::transform(given.begin(), given.end(), given.begin(), [](unsigned char c) { return std::tolower(c); });
        if (path->empty()) continue;
        if (given != extension)
            throw UsageError(fmt::format("{} {}: the file name must end in {}", option, *path, extension));
        if (!PicturesAvailable())
            throw UsageError(fmt::format("{} {}: this build makes no pictures (configure with TIEFMARK_BUILD_GUI=ON)",
                                         option, *path));
    }
    const std::optional<cad::Point3d> at = cad::ParsePoint(options.at);
    if (!at) throw UsageError("--at " + options.at + ": give the insertion point as X,Y");

    std::error_code error;
    const fs::path output = options.output.empty() ? profile.name + ".dxf" : options.output;
    if (!options.drawing.empty() && options.output.empty() && fs::equivalent(output, options.drawing, error))
        throw UsageError(output.string() + ": would overwrite the drawing drawn into; name it with -o to do so");

    RunRegistry runRegistry;
    cad::Registry registry(runRegistry.folder());
    const std::string installFolder = fs::absolute(cad::ToNativePath(install), error).string();
    if (auto problem = WriteInstallPath(registry, installFolder)) throw UsageError(*problem);

    cad::SessionOptions sessionOptions;
    sessionOptions.registryFolder = runRegistry.folder();
    // The script is written once the drawing is open: the answers depend on
    // what the drawing stored.
    auto input = std::make_unique<cad::LineQueueInput>("tiefmark");
    cad::LineQueueInput& script = *input;
    sessionOptions.input = std::move(input);
    cad::Session session(std::move(sessionOptions));
    session.commandLine().setListener([](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    });
    std::string message;
    cad::RegisterInstallation(session.registry(), message);

    if (!options.drawing.empty()) {
        if (cad::Result<void> opened = session.openDrawing(options.drawing); !opened)
            throw UsageError(opened.error().describe());
    }

    // The dialog starts from the settings file overlaid with what the
    // drawing stored; the options are checked against that.
    chvt::DisplaySettings start = chvt::currentDisplaySettings;
    chvt::ReadSettingsFromDrawing(session.drawing(), start);
    chvt::ElementDefinitions definitions = chvt::currentElementDefinitions;
    chvt::ReadDefinitionsFromDrawing(session.drawing(), definitions);
    script.append(Quoted(fs::absolute(profile.path, error).string()));
    for (std::string& action : DialogActions(options, start, definitions)) script.append(std::move(action));
    script.append(fmt::format("{},{}", at->x, at->y));

    // Dialogs read their actions from the script; the backend goes with the
    // session.
    cad::SetCurrentDialogBackend(std::make_shared<cad::HeadlessBackend>(
        [&session] { return session.input().nextLine(); }, [&session](std::string_view text) { session.print(text); },
        [&session] { return session.input().location(); }));
    struct BackendReset {
        ~BackendReset() {
            cad::SetCurrentDialogBackend(std::make_shared<cad::HeadlessBackend>(
                [] { return std::optional<std::string>(); }, [](std::string_view) {}));
        }
    } backendReset;

    const fs::path module = ExecutableFolder() / kModuleFileName;
    if (session.modules().load(module, message) != cad::LoadStatus::Ok) throw UsageError(message);
    session.evaluateQueuedExpressions();

    const std::size_t entitiesBefore = session.drawing().modelSpace().entityIds().size();
    session.execute(chvt::kCommandName);
    std::fputc('\n', stdout);
    const bool placed =
        !HasTemporaryBlock(session.drawing()) && session.drawing().modelSpace().entityIds().size() > entitiesBefore;
    if (!placed) {
        std::fprintf(stderr,
                     "tiefmark: the command ended before the profile was placed (see the command line above)\n");
        return 2;
    }

    if (cad::Result<void> saved = session.saveDrawing(output); !saved) throw UsageError(saved.error().describe());
    std::printf("tiefmark: drawing written to %s\n", output.string().c_str());
    for (const std::string* picture : {&options.png, &options.svg, &options.pdf}) {
        if (picture->empty()) continue;
        if (auto problem = ExportPicture(session.drawing(), *picture)) throw UsageError(*problem);
        std::printf("tiefmark: picture written to %s\n", picture->c_str());
    }
    return 0;
}

}  // namespace

void AddDrawCommand(CLI::App& app, int& status) {
    auto options = std::make_shared<DrawOptions>();
    CLI::App* draw = app.add_subcommand("draw", "Draw a profile file into a DXF drawing (and pictures).");
    draw->add_option("profile", options->profile, "profile file (.txt, .dat), table or HEC-RAS geometry file")
        ->required();
    draw->add_option("-o,--output", options->output, "DXF drawing to write (default: the profile's name with .dxf)");
    draw->add_option("--drawing", options->drawing, "DXF drawing to draw into (a copy is written; it stays as it is)");
    draw->add_option("--install", options->install, "installation folder (default: the bundled example installation)");
    draw->add_option("--at", options->at, "insertion point X,Y of the profile's lower left corner (default 0,0)");
    draw->add_option("--png", options->png, "also write a PNG picture");
    draw->add_option("--svg", options->svg, "also write an SVG picture");
    draw->add_option("--pdf", options->pdf, "also write a PDF picture");
    draw->add_option("--length-scale", options->lengthScale, "length scale denominator, as offered by the settings");
    draw->add_option("--height-scale", options->heightScale, "height scale denominator, as offered by the settings");
    draw->add_option("--station-decimals", options->stationDecimals, "decimals of the station labels (0 to 5)");
    draw->add_option("--height-decimals", options->heightDecimals, "decimals of the height labels (0 to 5)");
    draw->add_option("--suppress-station-zeros", options->suppressStationZeros, "on|off");
    draw->add_option("--suppress-height-zeros", options->suppressHeightZeros, "on|off");
    draw->add_option("--title", options->title, "title of the title block");
    draw->add_option("--kilometer", options->kilometer, "kilometre text of the title block");
    draw->add_option("--length-prefix", options->lengthPrefix, "text before the length scale");
    draw->add_option("--height-prefix", options->heightPrefix, "text before the height scale");
    draw->add_option("--show", options->show, "elements to draw (comma-separated)")->delimiter(',');
    draw->add_option("--hide", options->hide, "elements not to draw (comma-separated)")->delimiter(',');
    draw->add_option("--reference-plane", options->referencePlane, "height of the reference plane in whole metres");
    draw->add_option("--origin-shift", options->originShift, "station that counts as zero, typed as given");
    AddInputOptions(*draw, options->input, true, true);
    draw->callback([options, &status] {
        try {
            status = Run(*options);
        } catch (const UsageError& problem) {
            std::fprintf(stderr, "tiefmark: %s\n", problem.what());
            status = 1;
        }
    });
}

}  // namespace tiefmark
