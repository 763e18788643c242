#pragma once

// Records for the settings dialog and a way to run it headless: a script of
// action lines with probes in between (code that looks at the dialog while
// it runs), and the dump read back control by control.

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cadhost/ui/dialog.h"
#include "cadhost/ui/headless_backend.h"
#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "config/line_definitions.h"
#include "dialog/dialog_draw.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"
#include "resources/plugin_resources.h"

namespace chvt::testing {

inline constexpr cad::ModuleHandle kPluginModule{0x7e57201};

// Scales 1:1000 over 1:100 (exaggeration 10), a terrain line whose lowest
// point 45.3 puts the automatic reference plane at 43 (20 mm below it on
// paper at 1:100), a water level above it in the middle, every element on.
inline void SetDialogRecords() {
    DisplaySettings settings;
    settings.scales = {};
    const int offered[] = {1000, 500, 250, 200, 100, 50};
    for (std::size_t i = 0; i < std::size(offered); ++i) settings.scales[i] = offered[i];
    settings.lengthScale = 1000;
    settings.heightScale = 100;
    settings.stationDecimals = 2;
    settings.heightDecimals = 3;
    settings.stationSuppressZeros = true;
    settings.titleText = "Querprofil";
    settings.kilometerText = "km 1+250";
    settings.lengthScalePrefix = "LM";
    settings.heightScalePrefix = "HM";
    settings.showReferencePlane = settings.showHeights = settings.showStationing = true;
    settings.showHeightBar = settings.showTitle = true;
    settings.showVerticalGuides = settings.showHorizontalGuides = true;
    currentDisplaySettings = settings;

    ElementDefinitions d;
    for (std::size_t i = 0; i < d.layers.size(); ++i) {
        d.layers[i].name = 'P' + std::to_string(i);
        d.layers[i].colorIndex = 30 + static_cast<int>(i);
    }
    d.textHeights = {2.5, 2.5, 2.5, 3, 5, 3.5, 2.5, 2};
    for (std::size_t i = 0; i < d.colorIndices.size(); ++i) d.colorIndices[i] = 20 + static_cast<int>(i);
    d.layoutDistances = {20, 5, 10, 20, 3, 1.5, 1, 2, 1.5, 1, 1, 1, 5, 3, 4, 4};
    currentElementDefinitions = d;

    LineDefinitionTable lines;
    lines.codes = {"GEL", "WSP"};
    lines.labels = {"Gelände", "Wasserspiegel"};
    lines.colorIndices = {3, 5};
    currentLineDefinitions = lines;

    ProfileData profile;
    profile.kilometre = "1+250";
    profile.lineNames = {"GEL", "WSP"};
    profile.stations = {100.0, 110.5, 125.25, 140.0};
    profile.heights[0] = {46.0, 45.3, 47.1, 49.5};
    profile.heights[1] = {0.0, 47.0, 47.5, 0.0};
    profile.lineCount = 2;
    profileData = profile;

    profileMeasures = ProfileMeasures{};
}

// One step of a headless run: an action line, or a probe run before the
// next line is read.
using Step = std::variant<std::string, std::function<void()>>;

// The dump's lines by control id (statics without id left out).
class Dump {
public:
    explicit Dump(const std::string& output) {
        std::size_t pos = 0;
        while ((pos = output.find("\ncontrol ", pos)) != std::string::npos) {
            pos += 9;
            const std::size_t end = output.find('\n', pos);
            const std::string line = output.substr(pos, end == std::string::npos ? end : end - pos);
            const int id = std::atoi(line.c_str());
            if (id > 0) lines_[id] = line;
        }
    }
    bool has(int id) const { return lines_.count(id) != 0; }
    const std::string& line(int id) const { return lines_.at(id); }
    // The quoted text (escapes \" and \\ undone).
    std::string text(int id) const {
        const std::string& l = line(id);
        std::string out;
        for (std::size_t i = l.find('"') + 1; i < l.size() && l[i] != '"'; ++i) {
            if (l[i] == '\\' && i + 1 < l.size()) ++i;
            out += l[i];
        }
        return out;
    }
    bool enabled(int id) const { return line(id).find(" enabled") != std::string::npos; }
    bool checked(int id) const { return line(id).find(" checked") != std::string::npos; }
    bool visible(int id) const { return line(id).find(" visible") != std::string::npos; }
    // "selected=#2" gives 2, "selected=none" gives -1.
    int selected(int id) const {
        const std::string& l = line(id);
        const std::size_t at = l.find("selected=#");
        return at == std::string::npos ? -1 : std::atoi(l.c_str() + at + 10);
    }
    int items(int id) const {
        const std::string& l = line(id);
        const std::size_t at = l.find("items=");
        return at == std::string::npos ? -1 : std::atoi(l.c_str() + at + 6);
    }

private:
    std::map<int, std::string> lines_;
};

// Runs DialogDraw on the headless backend with the plug-in's resources.
class HeadlessDialogRun {
public:
    HeadlessDialogRun() {
        RegisterPluginResources(kPluginModule);
        cad::SetCurrentDialogBackend(std::make_shared<cad::HeadlessBackend>(
            [this]() -> std::optional<std::string> {
                while (next_ < steps_.size()) {
                    Step& step = steps_[next_++];
                    if (auto* probe = std::get_if<std::function<void()>>(&step)) {
                        (*probe)();
                        continue;
                    }
                    return std::get<std::string>(step);
                }
                return std::nullopt;
            },
            [this](std::string_view text) { output += text; }));
    }
    ~HeadlessDialogRun() {
        cad::SetCurrentDialogBackend(std::make_shared<cad::HeadlessBackend>(cad::LineSource(), cad::PrintFunction()));
    }

    int run(DialogDraw& dialog, std::vector<Step> steps) {
        steps_ = std::move(steps);
        next_ = 0;
        output.clear();
        const cad::ResourceModuleGuard resources(kPluginModule);
        return dialog.DoModal();
    }

    // Runs the steps followed by a dump and gives the dump (the dialog then
    // ends by the end of input).
    Dump dumpAfter(DialogDraw& dialog, std::vector<Step> steps) {
        steps.emplace_back(std::string("dump"));
        run(dialog, std::move(steps));
        return Dump(output);
    }

    std::string output;

private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
};

}  // namespace chvt::testing
