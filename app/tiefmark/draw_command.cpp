#include "draw_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "cadhost/base/numbers.h"
#include "cadhost/base/paths.h"
#include "cadhost/base/script_words.h"
#include "cadhost/base/strings.h"
#include "cadhost/db/layouts.h"
#include "cadhost/editor/input.h"
#include "cadhost/editor/installation.h"
#include "cadhost/editor/session.h"
#include "cadhost/registry/registry.h"
#include "cadhost/ui/backend.h"
#include "cadhost/ui/headless_backend.h"
#include "command_line.h"
#include "config/display_settings.h"
#include "config/drawing_store.h"
#include "config/element_definitions.h"
#include "dialog/label_format.h"
#include "draw/drawing_units.h"
#include "drawing_lock.h"
#include "installation.h"
#include "picture_export.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"
#include "repair_notice.h"
#include "resources/resource_ids.h"
#include "shell/rinnwerk_app.h"
#include "translation.h"

namespace tiefmark {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTemporaryBlockName = "CHVT_TEMP_PROFILE_BLOCK";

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

std::optional<std::string> WriteInstallPath(cad::Registry& registry, const std::string& folder) {
    // The plug-in reads the folder from the registry into a buffer of its
    // own size; a longer one would end the run with the registry's message.
    if (auto tooLong = InstallFolderTooLong(folder)) return tooLong;
    cad::RegistryKey key = registry.createKey(cad::Hive::LocalMachine, chvt::kInstallKeyPath);
    // The run's registry is in memory: a key can only not be made when the
    // user's registry, which it starts from, could not be read.
    if (!key) return tr("the registry in {} cannot be read: {}", registry.folder().string(), registry.message());
    if (!key.writeString(chvt::kInstallPathValue, folder))
        return tr("the run's registry cannot be written: {}", key.message());
    return std::nullopt;
}

std::string ScaleList(std::span<const std::int32_t> scales) {
    std::string list;
    for (int scale : scales) list += (list.empty() ? "" : ", ") + fmt::format("1:{}", scale);
    return list.empty() ? _("none") : list;
}

void CheckScale(const char* option, int scale, std::span<const std::int32_t> offered) {
    if (std::find(offered.begin(), offered.end(), scale) == offered.end())
        throw UsageError(
            tr("{} {}: the dialog does not offer 1:{}; offered: {}", option, scale, scale, ScaleList(offered)));
}

// The action lines that make the dialog's controls show what the options
// ask for, then confirm it. Switches are turned on first and off last, so
// that the controls they enable take their values in between. The reference
// plane needs no action (PlaneDistanceForRun).
std::vector<std::string> DialogActions(const DrawOptions& options, const chvt::DisplaySettings& start,
                                       const std::string& kilometre) {
    std::vector<std::string> actions;
    const auto& switches = ElementSwitches();
    std::map<std::string, bool> shown;
    for (const std::string& name : options.show) shown[name] = true;
    for (const std::string& name : options.hide) {
        if (shown.count(name)) throw UsageError(tr("--show and --hide both name {}", name));
        shown[name] = false;
    }

    // The dialog's check boxes in their order (by control id): the vertical
    // guides come after the stationing and heights that enable them, so
    // they are turned on after those and off before them.
    const std::vector<std::string> names = ElementNames();
    for (const std::string& name : names)
        if (shown.count(name) && shown.at(name)) actions.push_back(fmt::format("check {} on", switches.at(name)));

    const std::span<const std::int32_t> offered = chvt::OfferedScales(start);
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
    // Without --kilometer the profile's own kilometre: the dialog would show
    // the text a drawing drawn into stored from its last profile. The box
    // takes text only while the title is shown.
    const bool titleShown = shown.count("title") ? shown.at("title") : start.showTitle;
    const std::string& dialogKilometre = chvt::KilometreShown(start, chvt::profileData);
    if (!options.kilometer && titleShown && kilometre != dialogKilometre) text(kilometre, chvt::IDC_KILOMETER);
    text(options.lengthPrefix, chvt::IDC_LENGTH_SCALE_PREFIX);
    text(options.heightPrefix, chvt::IDC_HEIGHT_SCALE_PREFIX);
    text(options.originShift, chvt::IDC_ORIGIN_SHIFT);

    for (auto name = names.rbegin(); name != names.rend(); ++name)
        if (shown.count(*name) && !shown.at(*name)) actions.push_back(fmt::format("check {} off", switches.at(*name)));

    actions.push_back("click 1");
    return actions;
}

// The reference plane is reached directly, not by one click of "<" or ">"
// per metre: the dialog puts its automatic plane layout_distance::kPlaneBelowLowestPoint paper
// millimetres below the lowest point (nothing else uses that entry), so the
// definitions the drawing stores carry, for the run, the distance that puts
// it at the wanted height. Gives that distance, or nothing without
// --reference-plane.
// A height for a message: centimetres, or in exponent notation when it is
// too large for a sheet.
std::string HeightText(double metres) {
    return std::fabs(metres) < 1e12 ? fmt::format("{:.2f}", metres) : fmt::format("{:.6g}", metres);
}

std::optional<double> PlaneDistanceForRun(const DrawOptions& options, const chvt::DisplaySettings& start) {
    if (!options.referencePlane) return std::nullopt;
    const bool planeShown =
        std::find(options.hide.begin(), options.hide.end(), "reference-plane") == options.hide.end() &&
        (start.showReferencePlane ||
         std::find(options.show.begin(), options.show.end(), "reference-plane") != options.show.end());
    if (!planeShown) throw UsageError(_("--reference-plane: the reference plane is hidden, its height cannot be set"));
    chvt::ProfileMeasures measures;
    if (!chvt::ComputeProfileMeasures(chvt::profileData, measures))
        throw UsageError(_("--reference-plane: the profile has no points"));
    const int target = *options.referencePlane;
    const double minHeight = measures.minHeight;
    if (target > chvt::HighestReferencePlane(minHeight))
        throw UsageError(
            tr("--reference-plane {}: the dialog raises the reference plane only below the "
               "lowest point ({} m); the highest it reaches is {}",
               target, HeightText(minHeight), chvt::HighestReferencePlane(minHeight)));
    const int heightScale = options.heightScale ? *options.heightScale : start.heightScale;
    const std::optional<double> distance = chvt::DistanceForReferencePlane(minHeight, heightScale, target);
    if (!distance)
        throw UsageError(
            tr("--reference-plane {}: too far from the lowest point ({} m) to be set", target, HeightText(minHeight)));
    return distance;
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

}  // namespace

struct ProfileDrawer::State {
    cad::LineQueueInput* script = nullptr;
    std::unique_ptr<cad::Session> session;
    std::string output;  // the command line's text, when not shown
    bool loading = true;
    std::size_t printedBefore = 0;  // of the command line's text, when the last command started
};

ProfileDrawer::ProfileDrawer(const std::string& install, bool echo) : state_(std::make_unique<State>()) {
    cad::SessionOptions sessionOptions;
    // A registry of the run's own: the user's, copied into memory, with the
    // installation folder of this call, so that nothing of the run reaches
    // the user's host and nothing of it is left behind.
    sessionOptions.registryInMemory = true;
    sessionOptions.stopAtFirstFailure = true;
    // The script is written for each profile once the drawing is open: the
    // answers depend on what the drawing stored.
    auto input = std::make_unique<cad::LineQueueInput>("tiefmark");
    state_->script = input.get();
    sessionOptions.input = std::move(input);
    state_->session = std::make_unique<cad::Session>(std::move(sessionOptions));
    cad::Session& session = *state_->session;
    std::error_code error;
    const std::string installFolder = fs::absolute(cad::ToNativePath(install), error).string();
    if (auto problem = WriteInstallPath(session.registry(), installFolder)) throw UsageError(*problem);
    // What the host prints while the plug-in loads (its banner, the menu)
    // is shown with --verbose, or when the load fails.
    session.commandLine().setListener([echo, state = state_.get()](std::string_view text) {
        if (!echo || (state->loading && !Verbose())) {
            state->output += text;
            return;
        }
        fmt::print("{}", text);
        std::fflush(stdout);
    });
    std::string message;
    cad::RegisterInstallation(session.registry(), message);

    // Dialogs read their actions from the script; the backend goes with the
    // drawer.
    cad::SetCurrentDialogBackend(std::make_shared<cad::HeadlessBackend>(
        [&session] { return session.input().nextLine(); }, [&session](std::string_view text) { session.print(text); },
        [&session] { return session.input().location(); },
        [&session](std::string_view message) { session.failCommand(std::string(message)); }));
    const fs::path module = PluginModuleFile();
    if (session.modules().load(module, message) != cad::LoadStatus::Ok) {
        if (echo) fmt::print("{}", state_->output);
        throw UsageError(message);
    }
    session.evaluateQueuedExpressions();
    state_->loading = false;
    state_->output.clear();
}

ProfileDrawer::~ProfileDrawer() {
    cad::SetCurrentDialogBackend(
        std::make_shared<cad::HeadlessBackend>([] { return std::optional<std::string>(); }, [](std::string_view) {}));
}

cad::Session& ProfileDrawer::session() { return *state_->session; }

std::string ProfileDrawer::whyItEnded() const { return WhyTheCommandEnded(*state_->session, state_->printedBefore); }

std::string ProfileDrawer::takeOutput() {
    std::string output = std::string(cad::TrimWhiteSpace(state_->output));
    state_->output.clear();
    return output;
}

bool ProfileDrawer::draw(const DrawOptions& options, const cad::Point3d& at) {
    cad::Session& session = *state_->session;
    // Each profile is a script of its own: a failure of the one before stops
    // nothing here and is not this one's reason, and what the one before left
    // unread (it ended early) is not this one's answers.
    session.clearFailure();
    cad::LineQueueInput& script = *state_->script;
    while (script.nextLine()) {}
    // The dialog starts from the settings file overlaid with what the
    // drawing stored; the options are checked against that.
    const std::string kilometre = KilometreForRun(chvt::profileData, chvt::currentDisplaySettings);
    chvt::DisplaySettings start = chvt::currentDisplaySettings;
    chvt::ReadSettingsFromDrawing(session.drawing(), start);
    chvt::ElementDefinitions definitions = chvt::currentElementDefinitions;
    chvt::ReadDefinitionsFromDrawing(session.drawing(), definitions);
    std::error_code error;
    // Refused options (UsageError) leave nothing in the script.
    std::vector<std::string> actions = DialogActions(options, start, kilometre);
    const std::optional<double> planeDistance = PlaneDistanceForRun(options, start);
    if (planeDistance) {
        chvt::ElementDefinitions forRun = definitions;
        forRun.layoutDistances[chvt::layout_distance::kPlaneBelowLowestPoint] = *planeDistance;
        if (!chvt::StoreDefinitionsInDrawing(session.drawing(), forRun))
            throw UsageError(tr("--reference-plane: the drawing's entry \"{}\" is not the plug-in's dictionary",
                                chvt::kApplicationsDictionary));
    }
    script.append(cad::QuoteScriptText(fs::absolute(options.profile, error).string()));
    for (std::string& action : actions) script.append(std::move(action));
    script.append(fmt::format("{},{}", at.x, at.y));

    const std::size_t entitiesBefore = session.drawing().modelSpace().entityIds().size();
    state_->printedBefore = session.commandLine().text().size();
    session.execute(chvt::kCommandName);
    if (planeDistance) {
        // The drawing keeps the distance it had, as after "<" and ">".
        chvt::ElementDefinitions stored = chvt::currentElementDefinitions;
        chvt::ReadDefinitionsFromDrawing(session.drawing(), stored);
        stored.layoutDistances[chvt::layout_distance::kPlaneBelowLowestPoint] =
            definitions.layoutDistances[chvt::layout_distance::kPlaneBelowLowestPoint];
        chvt::StoreDefinitionsInDrawing(session.drawing(), stored);
    }
    return !HasTemporaryBlock(session.drawing()) && session.drawing().modelSpace().entityIds().size() > entitiesBefore;
}

namespace {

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
    DrawOptions drawn = options;
    drawn.profile = profile.path;
    if (auto problem = LoadProfile(profile.path)) throw UsageError(problem->message);
    for (const auto& [option, path] :
         {std::pair{"--png", &options.png}, std::pair{"--svg", &options.svg}, std::pair{"--pdf", &options.pdf}}) {
        if (!path->empty() && !PicturesAvailable())
            throw UsageError(
                tr("{} {}: this build makes no pictures (configure with TIEFMARK_BUILD_GUI=ON)", option, *path));
    }
    // Checked by the option's validator.
    const cad::Point3d at = cad::ParsePoint(options.at).value_or(cad::Point3d{});
    if (options.landscape && options.portrait) throw UsageError(_("--landscape and --portrait exclude each other"));
    std::optional<cad::PaperSize> paper;
    if (!options.paper.empty()) {
        paper = cad::PaperSizeByName(options.paper);
        if (!paper) throw UsageError(tr("--paper {}: give A4, A3, A2, A1, A0 or WIDTHxHEIGHT in mm", options.paper));
        // Profiles are wide: a paper named by its format lies in landscape
        // unless portrait is asked for; WIDTHxHEIGHT stands as given.
        const bool named = options.paper.find_first_of("xX") == std::string::npos;
        const bool turn = options.portrait ? paper->width > paper->height
                                           : (options.landscape || named) && paper->width < paper->height;
        if (turn) std::swap(paper->width, paper->height);
    }

    std::error_code error;
    const fs::path output = options.output.empty() ? profile.name + ".dxf" : options.output;
    if (!options.drawing.empty() && options.output.empty() && fs::equivalent(output, options.drawing, error))
        throw UsageError(tr("{}: would overwrite the drawing drawn into; name it with -o to do so", output.string()));

    ProfileDrawer drawer(install, true);
    // A drawing read and written by this run is held against other runs
    // that would write over its work.
    std::optional<DrawingLock> lock;
    if (!options.drawing.empty() && fs::equivalent(output, options.drawing, error)) {
        lock.emplace(output, [&] {
            fmt::print(stderr, "tiefmark: {}\n",
                       tr("{}: another run is drawing into it; waiting until it is done", output.string()));
            std::fflush(stderr);
        });
    }

    cad::Session& session = drawer.session();
    if (!options.drawing.empty()) {
        if (cad::Result<void> opened = session.openDrawing(options.drawing); !opened)
            throw UsageError(opened.error().describe());
        ReportRepairs(session.drawing(), options.drawing);
    }
    const std::size_t entitiesBefore = session.drawing().modelSpace().entityIds().size();
    const bool placed = drawer.draw(drawn, at);
    fmt::print("\n");
    std::fflush(stdout);
    if (!placed) {
        const std::string why = drawer.whyItEnded();
        fmt::print(stderr, "tiefmark: {}\n", tr("the command ended before the profile was placed: {}", why));
        return 2;
    }

    if (cad::Result<void> saved = session.saveDrawing(output); !saved) throw UsageError(saved.error().describe());
    fmt::print("tiefmark: {}\n", tr("drawing written to {}", output.string()));
    if (!options.svg.empty()) {
        if (auto problem = ExportPicture(session.drawing(), options.svg)) throw UsageError(*problem);
        fmt::print("tiefmark: {}\n", tr("picture written to {}", options.svg));
    }
    if (!options.pdf.empty() || !options.png.empty()) {
        // The profile at its length scale: one drawing unit is a metre.
        const auto& placedEntities = session.drawing().modelSpace().entities();
        cad::Extents3d window;
        for (std::size_t i = entitiesBefore; i < placedEntities.size(); ++i)
            window.addExtents(placedEntities[i]->geomExtents());
        chvt::DisplaySettings used = chvt::currentDisplaySettings;
        chvt::ReadSettingsFromDrawing(session.drawing(), used);
        const double scale = chvt::PaperMillimetresPerUnit(used.lengthScale);
        constexpr double kMargin = 10.0;  // millimetres around a page fitted to the profile
        const double width = paper ? paper->width : window.width() * scale + 2 * kMargin;
        const double height = paper ? paper->height : window.height() * scale + 2 * kMargin;
        if (paper && (window.width() * scale > width || window.height() * scale > height))
            fmt::print(stderr, "tiefmark: {}\n",
                       tr("the profile ({:.0f} x {:.0f} mm at 1:{}) is larger than the paper ({:.0f} x {:.0f} mm); "
                          "the plot shows its middle",
                          window.width() * scale, window.height() * scale, used.lengthScale, width, height));
        PlotRequest request;
        request.monochrome = options.monochrome;
        request.dpi = options.dpi;
        if (auto problem =
                PlotWindow(session.drawing(), window, scale, width, height, options.pdf, options.png, request))
            throw UsageError(*problem);
        for (const std::string* picture : {&options.png, &options.pdf})
            if (!picture->empty()) fmt::print("tiefmark: {}\n", tr("picture written to {}", *picture));
    }
    return 0;
}

}  // namespace

void AddDialogOptions(CLI::App& command, DrawOptions& options) {
    const std::string scale = _("SCALE");
    command
        .add_option("--length-scale", options.lengthScale, _("length scale as 100 or 1:100, one the settings offer"))
        ->transform(check::Scale())
        ->type_name(scale);
    command
        .add_option("--height-scale", options.heightScale, _("height scale as 100 or 1:100, one the settings offer"))
        ->transform(check::Scale())
        ->type_name(scale);
    const std::string decimals = fmt::format("0..{}", chvt::kMaxLabelDecimals);
    command.add_option("--station-decimals", options.stationDecimals, _("decimals of the station labels"))
        ->check(check::WholeNumber(0, chvt::kMaxLabelDecimals))
        ->type_name(decimals);
    command.add_option("--height-decimals", options.heightDecimals, _("decimals of the height labels"))
        ->check(check::WholeNumber(0, chvt::kMaxLabelDecimals))
        ->type_name(decimals);
    command
        .add_option("--suppress-station-zeros", options.suppressStationZeros,
                    _("leave out the zeros after the decimal point of station labels"))
        ->check(check::OneOf({"on", "off"}))
        ->type_name("on|off");
    command
        .add_option("--suppress-height-zeros", options.suppressHeightZeros,
                    _("leave out the zeros after the decimal point of height labels"))
        ->check(check::OneOf({"on", "off"}))
        ->type_name("on|off");
    const std::string text = _("TEXT");
    command.add_option("--title", options.title, _("title of the title block"))->type_name(text);
    command
        .add_option("--kilometer", options.kilometer,
                    _("kilometre text of the title block (default: the profile's own)"))
        ->type_name(text);
    command.add_option("--length-prefix", options.lengthPrefix, _("text before the length scale"))->type_name(text);
    command.add_option("--height-prefix", options.heightPrefix, _("text before the height scale"))->type_name(text);
    const std::string elements = JoinNames(ElementNames());
    command.add_option("--show", options.show, tr("elements to draw, comma-separated: {}", elements))
        ->delimiter(',')
        ->check(check::OneOf(ElementNames()))
        ->type_name(_("ELEMENTS"));
    command.add_option("--hide", options.hide, tr("elements not to draw, comma-separated: {}", elements))
        ->delimiter(',')
        ->check(check::OneOf(ElementNames()))
        ->type_name(_("ELEMENTS"));
}

void AddOneProfileOptions(CLI::App& command, DrawOptions& options) {
    command.add_option("--reference-plane", options.referencePlane, _("height of the reference plane in whole metres"))
        ->type_name(_("METRES"));
    command.add_option("--origin-shift", options.originShift, _("station that counts as zero, typed as given"))
        ->type_name(_("TEXT"));
}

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
    for (const auto& [name, path, help] :
         {std::tuple{"--png", &options->png, N_("also write a PNG picture of the plot")},
          std::tuple{"--svg", &options->svg, N_("also write an SVG picture")},
          std::tuple{"--pdf", &options->pdf, N_("also plot the profile to scale into a PDF file")}})
        draw->add_option(name, *path, _(help))->check(check::Extension(std::string(".") + (name + 2)))->type_name(file);
    draw->add_option("--paper", options->paper,
                     _("paper of the plot: A4, A3, A2, A1, A0 or WIDTHxHEIGHT in mm (default: a page fitted to the "
                       "profile)"))
        ->type_name(_("PAPER"));
    draw->add_flag("--landscape", options->landscape, _("paper in landscape (the default)"));
    draw->add_flag("--portrait", options->portrait, _("paper in portrait"));
    draw->add_flag("--monochrome", options->monochrome, _("plot black lines and texts"));
    draw->add_option("--dpi", options->dpi, _("pixels per inch of the PNG picture (default 150)"))
        ->check(check::Number(1.0, 2400.0))
        ->type_name(_("NUMBER"));
    AddDialogOptions(*draw, *options);
    AddOneProfileOptions(*draw, *options);
    AddInputOptions(*draw, options->input, true, true);
    RunReportingUsageErrors(
        *draw, [options] { return Run(*options); }, status);
}

void RunReportingUsageErrors(CLI::App& command, std::function<int()> run, int& status) {
    command.callback([run = std::move(run), &status] {
        try {
            status = run();
        } catch (const UsageError& problem) {
            fmt::print(stderr, "tiefmark: {}\n", problem.what());
            status = 1;
        }
    });
}

}  // namespace tiefmark
