#include "draw_command.h"

#include <unistd.h>

#include <algorithm>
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
#include "cadhost/base/script_words.h"
#include "cadhost/base/strings.h"
#include "cadhost/editor/installation.h"
#include "cadhost/editor/session.h"
#include "cadhost/registry/registry.h"
#include "cadhost/ui/backend.h"
#include "cadhost/ui/headless_backend.h"
#include "command_line.h"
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
#include "translation.h"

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

// The names in the order of the dialog's check boxes.
std::vector<std::string> ElementNames() {
    std::vector<std::pair<int, std::string>> byControl;
    for (const auto& [name, control] : ElementSwitches()) byControl.emplace_back(control, name);
    std::sort(byControl.begin(), byControl.end());
    std::vector<std::string> names;
    for (const auto& [control, name] : byControl) names.push_back(name);
    return names;
}

class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

fs::path ExecutableFolder() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path() : self.parent_path();
}

// The plug-in lies next to the program in the build tree; installed, beside
// the registrar in <prefix>/lib/tiefmark.
fs::path PluginModuleFile() {
    std::error_code error;
    const fs::path beside = ExecutableFolder() / kModuleFileName;
    if (fs::exists(beside, error)) return beside;
    return ExecutableFolder().parent_path() / "lib" / "tiefmark" / kModuleFileName;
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
    cad::RegistryKey key = registry.createKey(cad::Hive::LocalMachine, chvt::kInstallKeyPath);
    if (!key || !key.writeString(chvt::kInstallPathValue, folder))
        return tr("the run's registry cannot be written: {}", registry.message());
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
    return list.empty() ? _("none") : list;
}

void CheckScale(const char* option, int scale, const std::vector<int>& offered) {
    if (std::find(offered.begin(), offered.end(), scale) == offered.end())
        throw UsageError(
            tr("{} {}: the dialog does not offer 1:{}; offered: {}", option, scale, scale, ScaleList(offered)));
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
        if (shown.count(name)) throw UsageError(tr("--show and --hide both name {}", name));
        shown[name] = false;
    }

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
    // Decimals and switches were checked by the options' validators.
    auto decimals = [&](const std::optional<int>& value, int control) {
        if (value) actions.push_back(fmt::format("select {} #{}", control, *value));
    };
    decimals(options.stationDecimals, chvt::IDC_STATION_DECIMALS);
    decimals(options.heightDecimals, chvt::IDC_HEIGHT_DECIMALS);
    if (options.suppressStationZeros)
        actions.push_back(fmt::format("check {} {}", chvt::IDC_STATION_SUPPRESS_ZEROS, *options.suppressStationZeros));
    if (options.suppressHeightZeros)
        actions.push_back(fmt::format("check {} {}", chvt::IDC_HEIGHT_SUPPRESS_ZEROS, *options.suppressHeightZeros));

    auto text = [&](const std::optional<std::string>& value, int control) {
        if (value) actions.push_back(fmt::format("type {} {}", control, cad::QuoteScriptText(*value)));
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
        if (!planeShown)
            throw UsageError(_("--reference-plane: the reference plane is hidden, its height cannot be set"));
        if (chvt::profileData.stations.empty()) throw UsageError(_("--reference-plane: the profile has no points"));
        // The height the dialog starts from, for the scale it ends with.
        chvt::ProfileMeasures measures;
        chvt::ComputeProfileMeasures(chvt::profileData, measures);
        const int heightScale = options.heightScale ? *options.heightScale : start.heightScale;
        const int automatic =
            chvt::AutoReferencePlaneHeight(measures.minHeight, heightScale, definitions.layoutDistances[0]);
        const double minHeight = measures.minHeight;
        const int target = *options.referencePlane;
        if (target > automatic && target > chvt::HighestReferencePlane(minHeight))
            throw UsageError(
                tr("--reference-plane {}: the dialog raises the reference plane only below the "
                   "lowest point ({:.2f} m); the highest it reaches is {}",
                   target, minHeight, chvt::HighestReferencePlane(minHeight)));
        for (int h = automatic; h > target; --h)
            actions.push_back(fmt::format("click {}", chvt::IDC_REFERENCE_PLANE_LOWER));
        for (int h = automatic; h < target; ++h)
            actions.push_back(fmt::format("click {}", chvt::IDC_REFERENCE_PLANE_RAISE));
    }
    actions.push_back("click 1");
    return actions;
}

bool HasTemporaryBlock(const cad::Database& drawing) { return !drawing.blocks().lookup(kTemporaryBlockName).isNull(); }

// The reason a command run gave for ending early: the failure it reported,
// else the last line it printed.
std::string WhyTheCommandEnded(const cad::Session& session, std::size_t printedBefore) {
    if (session.failure() && !session.failure()->reason.empty()) return session.failure()->reason;
    const std::string& printed = session.commandLine().text();
    std::string_view output = std::string_view(printed).substr(std::min(printedBefore, printed.size()));
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.remove_suffix(1);
    const std::size_t lineStart = output.rfind('\n');
    const std::string_view last = lineStart == std::string_view::npos ? output : output.substr(lineStart + 1);
    return last.empty() ? std::string(_("it printed nothing")) : tr("its last message was \"{}\"", last);
}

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
    for (const auto& [option, path] :
         {std::pair{"--png", &options.png}, std::pair{"--svg", &options.svg}, std::pair{"--pdf", &options.pdf}}) {
        if (!path->empty() && !PicturesAvailable())
            throw UsageError(
                tr("{} {}: this build makes no pictures (configure with TIEFMARK_BUILD_GUI=ON)", option, *path));
    }
    // Checked by the option's validator.
    const cad::Point3d at = cad::ParsePoint(options.at).value_or(cad::Point3d{});

    std::error_code error;
    const fs::path output = options.output.empty() ? profile.name + ".dxf" : options.output;
    if (!options.drawing.empty() && options.output.empty() && fs::equivalent(output, options.drawing, error))
        throw UsageError(tr("{}: would overwrite the drawing drawn into; name it with -o to do so", output.string()));

    RunRegistry runRegistry;
    cad::Registry registry(runRegistry.folder());
    const std::string installFolder = fs::absolute(cad::ToNativePath(install), error).string();
    if (auto problem = WriteInstallPath(registry, installFolder)) throw UsageError(*problem);

    cad::SessionOptions sessionOptions;
    sessionOptions.registryFolder = runRegistry.folder();
    sessionOptions.stopAtFirstFailure = true;
    // The script is written once the drawing is open: the answers depend on
    // what the drawing stored.
    auto input = std::make_unique<cad::LineQueueInput>("tiefmark");
    cad::LineQueueInput& script = *input;
    sessionOptions.input = std::move(input);
    cad::Session session(std::move(sessionOptions));
    // What the host prints while the plug-in loads (its banner, the menu)
    // is shown with --verbose, or when the load fails.
    bool loading = true;
    std::string loadOutput;
    session.commandLine().setListener([&loading, &loadOutput](std::string_view text) {
        if (loading && !Verbose()) {
            loadOutput += text;
            return;
        }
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
    script.append(cad::QuoteScriptText(fs::absolute(profile.path, error).string()));
    for (std::string& action : DialogActions(options, start, definitions)) script.append(std::move(action));
    script.append(fmt::format("{},{}", at.x, at.y));

    // Dialogs read their actions from the script; the backend goes with the
    // session.
    cad::SetCurrentDialogBackend(std::make_shared<cad::HeadlessBackend>(
        [&session] { return session.input().nextLine(); }, [&session](std::string_view text) { session.print(text); },
        [&session] { return session.input().location(); },
        [&session](std::string_view message) { session.failCommand(std::string(message)); }));
    struct BackendReset {
        ~BackendReset() {
            cad::SetCurrentDialogBackend(std::make_shared<cad::HeadlessBackend>(
                [] { return std::optional<std::string>(); }, [](std::string_view) {}));
        }
    } backendReset;

    const fs::path module = PluginModuleFile();
    if (session.modules().load(module, message) != cad::LoadStatus::Ok) {
        std::fwrite(loadOutput.data(), 1, loadOutput.size(), stdout);
        throw UsageError(message);
    }
    session.evaluateQueuedExpressions();
    // The output of the load ends with a line break; the command's starts
    // on a fresh line, as without the load's.
    loading = false;

    const std::size_t entitiesBefore = session.drawing().modelSpace().entityIds().size();
    const std::size_t printedBefore = session.commandLine().text().size();
    session.execute(chvt::kCommandName);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    const bool placed =
        !HasTemporaryBlock(session.drawing()) && session.drawing().modelSpace().entityIds().size() > entitiesBefore;
    if (!placed) {
        const std::string why = WhyTheCommandEnded(session, printedBefore);
        std::fprintf(stderr, "tiefmark: %s\n", tr("the command ended before the profile was placed: {}", why).c_str());
        return 2;
    }

    if (cad::Result<void> saved = session.saveDrawing(output); !saved) throw UsageError(saved.error().describe());
    std::printf("tiefmark: %s\n", tr("drawing written to {}", output.string()).c_str());
    for (const std::string* picture : {&options.png, &options.svg, &options.pdf}) {
        if (picture->empty()) continue;
        if (auto problem = ExportPicture(session.drawing(), *picture)) throw UsageError(*problem);
        std::printf("tiefmark: %s\n", tr("picture written to {}", *picture).c_str());
    }
    return 0;
}

}  // namespace

void AddDrawCommand(CLI::App& app, int& status) {
    auto options = std::make_shared<DrawOptions>();
    CLI::App* draw = app.add_subcommand("draw", _("Draw a profile file into a DXF drawing (and pictures)."));
    const std::string file = _("FILE");
    draw->add_option("profile", options->profile, _("profile file (.txt, .dat), table or HEC-RAS geometry file"))
        ->required()
        ->type_name(file);
    draw->add_option("-o,--output", options->output, _("DXF drawing to write (default: the profile's name with .dxf)"))
        ->type_name(file);
    draw->add_option("--drawing", options->drawing,
                     _("DXF drawing to draw into (a copy is written; it stays as it is)"))
        ->type_name(file);
    draw->add_option("--install", options->install, tr("installation folder (default: {})", DefaultInstallation()))
        ->type_name(_("FOLDER"));
    draw->add_option("--at", options->at, _("insertion point X,Y of the profile's lower left corner (default 0,0)"))
        ->check(check::Point())
        ->type_name("X,Y");
    for (const auto& [name, path, help] : {std::tuple{"--png", &options->png, N_("also write a PNG picture")},
                                           std::tuple{"--svg", &options->svg, N_("also write an SVG picture")},
                                           std::tuple{"--pdf", &options->pdf, N_("also write a PDF picture")}})
        draw->add_option(name, *path, _(help))->check(check::Extension(std::string(".") + (name + 2)))->type_name(file);
    const std::string scale = _("SCALE");
    draw->add_option("--length-scale", options->lengthScale, _("length scale as 100 or 1:100, one the settings offer"))
        ->transform(check::Scale())
        ->type_name(scale);
    draw->add_option("--height-scale", options->heightScale, _("height scale as 100 or 1:100, one the settings offer"))
        ->transform(check::Scale())
        ->type_name(scale);
    const std::string decimals = fmt::format("0..{}", chvt::kMaxLabelDecimals);
    draw->add_option("--station-decimals", options->stationDecimals, _("decimals of the station labels"))
        ->check(check::WholeNumber(0, chvt::kMaxLabelDecimals))
        ->type_name(decimals);
    draw->add_option("--height-decimals", options->heightDecimals, _("decimals of the height labels"))
        ->check(check::WholeNumber(0, chvt::kMaxLabelDecimals))
        ->type_name(decimals);
    draw->add_option("--suppress-station-zeros", options->suppressStationZeros,
                     _("leave out the zeros after the decimal point of station labels"))
        ->check(check::OneOf({"on", "off"}))
        ->type_name("on|off");
    draw->add_option("--suppress-height-zeros", options->suppressHeightZeros,
                     _("leave out the zeros after the decimal point of height labels"))
        ->check(check::OneOf({"on", "off"}))
        ->type_name("on|off");
    const std::string text = _("TEXT");
    draw->add_option("--title", options->title, _("title of the title block"))->type_name(text);
    draw->add_option("--kilometer", options->kilometer, _("kilometre text of the title block"))->type_name(text);
    draw->add_option("--length-prefix", options->lengthPrefix, _("text before the length scale"))->type_name(text);
    draw->add_option("--height-prefix", options->heightPrefix, _("text before the height scale"))->type_name(text);
    const std::string elements = JoinNames(ElementNames());
    draw->add_option("--show", options->show, tr("elements to draw, comma-separated: {}", elements))
        ->delimiter(',')
        ->check(check::OneOf(ElementNames()))
        ->type_name(_("ELEMENTS"));
    draw->add_option("--hide", options->hide, tr("elements not to draw, comma-separated: {}", elements))
        ->delimiter(',')
        ->check(check::OneOf(ElementNames()))
        ->type_name(_("ELEMENTS"));
    draw->add_option("--reference-plane", options->referencePlane, _("height of the reference plane in whole metres"))
        ->type_name(_("METRES"));
    draw->add_option("--origin-shift", options->originShift, _("station that counts as zero, typed as given"))
        ->type_name(text);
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
