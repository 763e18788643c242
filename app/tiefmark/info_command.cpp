/*
 * Shows what a profile file holds once it is read with an installation's settings, as text or as
 * one JSON object. RunInfo loads the installation, opens the input, loads the chosen profile and
 * computes its measures; the results land in the shared chvt globals, from which PrintText and
 * PrintJson take their figures. Those printers are therefore only meaningful after the loading
 * steps have succeeded. An input with several selected cross-sections is listed instead, and no
 * profile is loaded.
 */
#include "info_command.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "cadhost/base/strings.h"
#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "config/line_definitions.h"
#include "draw/drawing_units.h"
#include "installation.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"
#include "profile_input.h"
#include "text_table.h"
#include "translation.h"

namespace tiefmark {
namespace {

struct InfoOptions {
    std::string profile;
    std::string install;
    bool json = false;
    InputOptions input;  // how a table or model becomes profiles
};

// Label and colour of a line code as the drawing shows them; a code the line
// definitions lack is "Unbekannt" in the first element colour (the colour of
// layer 0 when that is "by layer").
struct LineLook {
    std::string label;
    std::int32_t colorIndex = 0;
    bool defined = false;
};

// Reads the global line and element definitions, so LoadInstallation must have filled them first.
LineLook LookOf(const std::string& code) {
    const auto& table = chvt::currentLineDefinitions;
    // The row found is an index into parallel arrays: labels and colours at the same position
    // belong to the same code.
    if (auto row = chvt::FindLineDefinition(table, code)) {
        return {table.labels[*row], table.colorIndices[*row], true};
    }
    const auto& elements = chvt::currentElementDefinitions;
    // With 256 as the first element colour and 7 as the colour of the first layer the result is 7;
    // with 3 as the element colour it is 3 and the layer is not looked at.
    const std::int32_t color =
        elements.colorIndices[0] == 256 ? elements.layers[0].colorIndex : elements.colorIndices[0];
    return {"Unbekannt", color, false};
}

// Points a line has: every station for the reference line, the stations
// with a height other than 0.0 for the others.
std::size_t PointCount(std::size_t line) {
    const auto& heights = chvt::profileData.heights[line];
    if (line == 0) return heights.size();
    return static_cast<std::size_t>(std::count_if(heights.begin(), heights.end(), [](double h) { return h != 0.0; }));
}

// Rounds for display only: 412.456 becomes "412.46 m", while the JSON output keeps the unrounded
// number.
std::string Metres(double value) { return fmt::format("{:.2f} m", value); }

// The cross-sections of a table or model, when no --section picks one.
void PrintSections(const std::vector<InputProfile>& profiles, bool json) {
    if (json) {
        nlohmann::ordered_json sections = nlohmann::ordered_json::array();
        for (const InputProfile& profile : profiles) {
            sections.push_back({{"name", profile.name},
                                {"river", profile.river},
                                {"reach", profile.reach},
                                {"riverStation", profile.riverStation},
                                {"kilometre", profile.kilometre}});
        }
        nlohmann::ordered_json out;
        out["sections"] = std::move(sections);
        // The indent of -1 keeps the object on a single line. The replace handler puts a
        // substitute character for bytes that are not valid UTF-8; the default handler would
        // throw, and names taken from input files can hold such bytes.
        fmt::print("{}\n", out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
        return;
    }
    TextTable table({TextTable::Align::Left, TextTable::Align::Left, TextTable::Align::Left, TextTable::Align::Right,
                     TextTable::Align::Right});
    table.addRow({_("Name"), _("River"), _("Reach"), _("River station"), _("Kilometre")});
    for (const InputProfile& profile : profiles) {
        table.addRow({profile.name, profile.river, profile.reach, profile.riverStation, profile.kilometre});
    }
    const std::string out =
        tr("{} cross-sections; --section NAME shows one of them.", profiles.size()) + "\n\n" + table.render();
    std::fwrite(out.data(), 1, out.size(), stdout);
}

void PrintText(const InfoOptions& options, const InputProfile& profile, bool measured) {
    const auto& data = chvt::profileData;
    const auto& measures = chvt::profileMeasures;
    std::string out;
    TextTable head({TextTable::Align::Left, TextTable::Align::Left});
    // The loaded path equals the argument when the argument is itself a profile file. Otherwise
    // the profile was made from a table or model, and the cross-section's name is needed to tell
    // which one is shown.
    if (profile.path == options.profile) {
        head.addRow({_("Profile file"), options.profile});
    } else {
        head.addRow({_("Input"), options.profile});
        head.addRow({_("Cross-section"), profile.name});
    }
    head.addRow({_("Installation"), options.install});
    const auto& settings = chvt::currentDisplaySettings;
    // UnitsForScales can return nothing for a pair of scales; a default DrawingUnits then supplies
    // the exaggeration, so the row is printed either way.
    head.addRow(
        {_("Scales"), tr("length 1:{}, height 1:{} (exaggeration {:.2f})", settings.lengthScale, settings.heightScale,
                         chvt::UnitsForScales(settings.lengthScale, settings.heightScale)
                             .value_or(chvt::DrawingUnits{})
                             .exaggeration)});
    head.addRow({_("Kilometre"), data.kilometre.empty() ? _("(none)") : data.kilometre});
    head.addRow({_("Profile lines"), std::to_string(data.lineCount)});
    head.addRow({_("Stations"), std::to_string(data.stations.size())});
    out += head.render("");

    if (data.lineCount > 0) {
        TextTable lines({TextTable::Align::Right, TextTable::Align::Left, TextTable::Align::Left,
                         TextTable::Align::Right, TextTable::Align::Right});
        lines.addRow({"#", _("Code"), _("Label"), _("Colour"), _("Points")});
        bool unknown = false;
        // Runs to lineCount and not to the number of names, because names without a drawn line can
        // follow; those are reported after the table.
        for (std::int32_t k = 0; k < data.lineCount; ++k) {
            const LineLook look = LookOf(data.lineNames[k]);
            unknown = unknown || !look.defined;
            lines.addRow({std::to_string(k), data.lineNames[k].empty() ? "\"\"" : data.lineNames[k],
                          look.label + (look.defined ? "" : " *"), std::to_string(look.colorIndex),
                          std::to_string(PointCount(static_cast<std::size_t>(k)))});
        }
        out += "\n" + lines.render();
        if (unknown) out += "  " + tr("* code not in {}", chvt::kLineDefinitionsFileName) + "\n";
    }
    // Names read but not drawn: a line without any matching point at the end,
    // or a seventh line, at which reading stopped.
    for (std::size_t k = static_cast<std::size_t>(data.lineCount); k < data.lineNames.size(); ++k) {
        // The index counts from 0, so 6 is the seventh line. With a lineCount of 5 and 7 names,
        // index 5 is reported as having no matching point and index 6 as not read.
        const char* why =
            k >= 6 ? _("a seventh profile line, not read") : _("no point at a station of the reference line");
        out += "  " + tr("Line \"{}\": {}", cad::PrintableText(data.lineNames[k]), why) + "\n";
    }

    // The flag guards front() and back() below, which are undefined on an empty station list.
    if (measured) {
        TextTable numbers({TextTable::Align::Left, TextTable::Align::Right, TextTable::Align::Left});
        numbers.addRow({_("First station"), Metres(data.stations.front()), ""});
        numbers.addRow({_("Last station"), Metres(data.stations.back()), ""});
        numbers.addRow({_("Lowest height"), Metres(measures.minHeight), ""});
        numbers.addRow({_("Highest height"), Metres(measures.maxHeight), ""});
        numbers.addRow({_("Length"), Metres(measures.profileLength), ""});
        numbers.addRow({_("Height"), Metres(measures.profileHeight), ""});
        // The plane height is printed without the two-decimal rounding of the rows above, and {:g}
        // drops trailing zeros from the distance, so 10.0 reads as 10.
        numbers.addRow(
            {_("Reference plane"), fmt::format("{} m", measures.referencePlaneHeight),
             tr("at height scale 1:{}, {:g} mm below the lowest point", settings.heightScale,
                chvt::currentElementDefinitions.layoutDistances[chvt::layout_distance::kPlaneBelowLowestPoint])});
        out += "\n" + numbers.render("");
    } else {
        out += "\n" + std::string(_("The file holds no point: there is nothing to measure.")) + "\n";
    }
    fmt::print("{}", out);
}

// Takes the profile and measures from the globals; the problems come as a parameter because
// LoadProfile hands them back separately. Keys appear in the order they are set here, since
// ordered_json keeps insertion order.
void PrintJson(bool measured, const std::vector<chvt::ProfileProblem>& problems) {
    const auto& data = chvt::profileData;
    const auto& measures = chvt::profileMeasures;
    nlohmann::ordered_json json;
    json["kilometre"] = data.kilometre;
    // This list can be longer than "heights", which stops at lineCount. A reader pairs names and
    // heights by index up to "lineCount".
    json["lineNames"] = data.lineNames;
    json["lineCount"] = data.lineCount;
    json["stations"] = data.stations;
    // Made an array before the loop so that a file without lines gives [] and not null; "problems"
    // is set up the same way.
    json["heights"] = nlohmann::ordered_json::array();
    for (std::int32_t k = 0; k < data.lineCount; ++k) json["heights"].push_back(data.heights[k]);
    if (measured) {
        json["measures"] = {{"minHeight", measures.minHeight},
                            {"maxHeight", measures.maxHeight},
                            {"profileLength", measures.profileLength},
                            {"profileHeight", measures.profileHeight},
                            {"referencePlaneHeight", measures.referencePlaneHeight}};
    } else {
        json["measures"] = nullptr;  // no station, nothing measured
    }
    // What makes the file plainly wrong, all of it, for a script to see.
    json["problems"] = nlohmann::ordered_json::array();
    for (const chvt::ProfileProblem& problem : problems) {
        nlohmann::ordered_json entry;
        // A line number of 0 or less stands for a problem that belongs to no single line, and
        // becomes null.
        entry["line"] = problem.line > 0 ? nlohmann::ordered_json(problem.line) : nlohmann::ordered_json(nullptr);
        entry["kind"] = chvt::ProfileProblemKindName(problem.kind);
        entry["reason"] = chvt::DescribeProfileProblem(problem, cad::Language::English);  // for scripts
        json["problems"].push_back(std::move(entry));
    }
    fmt::print("{}\n", json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// Returns the exit status: 1 with a message on standard error as soon as a step fails, 0 after a
// listing or a report. A profile without measures still counts as success.
int RunInfo(const InfoOptions& options) {
    auto fail = [](const InputError& error) {
        fmt::print(stderr, "tiefmark: {}\n", error.message);
        return 1;
    };
    // Comes before the profile is touched, because the measures and both the scales and line
    // labels of the report depend on the settings it loads.
    if (auto error = LoadInstallation(options.install)) return fail(*error);
    // A table or model becomes profile files; without --section a model's
    // cross-sections are listed.
    std::optional<ProfileInput> input;
    // Opening and selecting report trouble by exceptions, unlike the loaders around them; the
    // catch turns these into the same message and status 1.
    try {
        input = ProfileInput::Open(options.profile, options.input);
        const auto chosen = input->selected(options.input.section);
        // More than one cross-section leaves open which to show, so the listing is the whole
        // answer and ends with status 0.
        if (chosen.size() > 1) {
            PrintSections(chosen, options.json);
            return 0;
        }
    } catch (const std::exception& problem) {
        return fail({problem.what()});
    }
    // Selects again with the same section because the earlier result ended with the try block; by
    // now there is no more than one to take.
    const InputProfile profile = input->selected(options.input.section).front();
    // JSON reports a wrong file's problems in a list of their own; text
    // refuses the file as every other command does.
    std::vector<chvt::ProfileProblem> problems;
    // The overload with a list fails only when the file cannot be read, so a file with problems
    // still gives a full JSON object and status 0. The other overload turns the first problem into
    // an error.
    if (options.json) {
        if (auto error = LoadProfile(profile.path, problems)) return fail(*error);
    } else if (auto error = LoadProfile(profile.path)) {
        return fail(*error);
    }
    // The measures need at least one station; the dialog computes them the same way.
    const bool measured = chvt::ComputeProfileMeasures(chvt::profileData, chvt::profileMeasures) &&
                          chvt::ComputeAutoReferencePlane(chvt::profileData, chvt::currentDisplaySettings,
                                                          chvt::currentElementDefinitions, chvt::profileMeasures);
    if (options.json) {
        PrintJson(measured, problems);
    } else {
        PrintText(options, profile, measured);
    }
    return 0;
}

}  // namespace

void AddInfoCommand(CLI::App& app, int& status) {
    auto options = std::make_shared<InfoOptions>();
    // Has to be set before the option is added: capture_default_str records the value held at that
    // moment as the default shown in the help.
    options->install = DefaultInstallation();
    CLI::App* info = app.add_subcommand(
        "info", _("Read a profile file with an installation's configuration and show what the system makes of it"));
    info->add_option("PROFILE", options->profile, _("Profile file (.txt, .dat), table or HEC-RAS geometry file"))
        ->required()
        ->type_name(_("FILE"));
    info->add_option("--install", options->install,
                     _("Installation folder whose System folder holds CHVTSettings.ini, CHVTProfiles.ini and "
                       "CHVTLinedef.ini"))
        ->capture_default_str()
        ->type_name(_("FOLDER"));
    info->add_flag("--json", options->json, _("Print one JSON object instead of text"));
    AddInputOptions(*info, options->input, true, true);
    // The lambda's copy of the pointer keeps the options alive until parsing runs it; `status` is
    // only referenced and must outlive the parse.
    info->callback([options, &status] { status = RunInfo(*options); });
}

}  // namespace tiefmark
