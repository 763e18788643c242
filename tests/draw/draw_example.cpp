// Draws one profile file with an installation into a new drawing, the way
// the command does after its dialog: the records read from the installation,
// layers and styles made, the measures computed, the profile drawn, dragged
// to the given insertion point, exploded, and the drawing saved as DXF.
//
//   draw_example <installation folder> <profile file> <x,y> <drawing.dxf>
//                [origin shift]

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "cadhost/editor/session.h"
#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "config/install_path.h"
#include "config/line_definitions.h"
#include "draw/profile_drawing.h"
#include "profile/drawing_preparation.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"

namespace {

int Fail(const std::string& what) {
    std::fprintf(stderr, "draw_example: %s\n", what.c_str());
    return 1;
}

int Fail(const chvt::ReadFailure& failure) {
    return Fail(failure.file + (failure.line > 0 ? ":" + std::to_string(failure.line) : "") + ": " +
                failure.reason.in(cad::Language::English));
}

// A registry folder of this run only, removed at the end.
struct PrivateRegistry {
    std::filesystem::path folder;
    PrivateRegistry() {
        std::random_device random;
        folder = std::filesystem::temp_directory_path() / ("draw_example-" + std::to_string(random()));
    }
    ~PrivateRegistry() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || argc > 6) {
        return Fail("usage: draw_example <installation folder> <profile file> <x,y> <drawing.dxf> [origin shift]");
    }
    if (!cad::ParsePoint(argv[3])) return Fail(std::string("not an insertion point: ") + argv[3]);

    chvt::installPath = argv[1];
    chvt::ReadFailure failure;
    if (!chvt::ReadSettingsFile(chvt::currentDisplaySettings, &failure)) return Fail(failure);
    if (!chvt::ReadElementDefinitionsFile(chvt::currentElementDefinitions, &failure)) return Fail(failure);
    if (!chvt::ReadLineDefinitionsFile(chvt::currentLineDefinitions, &failure)) return Fail(failure);

    PrivateRegistry registry;
    cad::SessionOptions options;
    options.registryFolder = registry.folder;
    options.input = std::make_unique<cad::TextInput>(std::string(argv[3]) + "\n", "insertion point");
    cad::Session session(std::move(options));
    session.commandLine().setListener([](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); });

    chvt::PrepareLayers(chvt::currentElementDefinitions);
    chvt::PrepareTextStyles(chvt::currentElementDefinitions);

    chvt::ClearProfileData();
    if (!chvt::ReadProfileFile(argv[2], &failure)) return Fail(failure);
    if (!chvt::ComputeProfileMeasures(chvt::profileData, chvt::profileMeasures))
        return Fail(std::string(argv[2]) + ": the profile holds no points");
    chvt::ComputeAutoReferencePlane(chvt::profileData, chvt::currentDisplaySettings, chvt::currentElementDefinitions,
                                    chvt::profileMeasures);

    // What the dialog leaves for the drawing when nothing is changed in it.
    auto& measures = chvt::profileMeasures;
    measures.originShift = argc == 6 ? std::stod(argv[5]) : chvt::profileData.stations.front();
    auto& settings = chvt::currentDisplaySettings;
    if (settings.kilometerText.empty()) settings.kilometerText = chvt::profileData.kilometre;

    chvt::DrawProfile();
    std::fputc('\n', stdout);
    if (auto saved = session.saveDrawing(argv[4]); !saved) return Fail(saved.error().describe());
    return 0;
}
