// Building the profile block (everything DrawProfile does before the user
// places it) for the bundled example profiles with every element on.

#include <benchmark/benchmark.h>

#include <string>

#include "cadhost/db/database.h"
#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "config/install_path.h"
#include "config/line_definitions.h"
#include "draw/profile_drawing.h"
#include "profile/drawing_preparation.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"

namespace {

// Reads the example installation and one example profile, with every
// element of the drawing switched on; false when something is missing.
bool LoadExample(const std::string& profileFile, cad::Database& drawing) {
    chvt::installPath = TIEFMARK_SOURCE_DIR "/examples/installation";
    if (!chvt::ReadSettingsFile(chvt::currentDisplaySettings) ||
        !chvt::ReadElementDefinitionsFile(chvt::currentElementDefinitions) ||
        !chvt::ReadLineDefinitionsFile(chvt::currentLineDefinitions)) {
        return false;
    }
    auto& s = chvt::currentDisplaySettings;
    s.showReferencePlane = s.showHeights = s.showStationing = s.showHeightBar = true;
    s.showTitle = s.showVerticalGuides = s.showHorizontalGuides = true;
    chvt::PrepareLayers(chvt::currentElementDefinitions, drawing, cad::DefaultLinetypeFile(), [] {});
    chvt::PrepareTextStyles(chvt::currentElementDefinitions, drawing);
    chvt::ClearProfileData();
    if (!chvt::ReadProfileFile(TIEFMARK_SOURCE_DIR "/examples/profiles/" + profileFile)) return false;
    if (!chvt::ComputeProfileMeasures()) return false;
    chvt::ComputeAutoReferencePlane();
    chvt::profileMeasures.originShift = chvt::profileData.stations.front();
    return true;
}

void BuildBlock(benchmark::State& state, const std::string& profileFile) {
    auto drawing = cad::Database::CreateDefault();
    if (!LoadExample(profileFile, *drawing)) {
        state.SkipWithError("example installation or profile not readable");
        return;
    }
    std::size_t entities = 0;
    for (auto _ : state) {
        auto block = chvt::BuildProfileBlock(*drawing);
        entities = block ? block->entities().size() : 0;
        benchmark::DoNotOptimize(block);
    }
    state.counters["points"] = static_cast<double>(chvt::profileData.stations.size());
    state.counters["lines"] = chvt::profileData.lineCount;
    state.counters["entities"] = static_cast<double>(entities);
}

void BM_DrawProfile_Large(benchmark::State& state) { BuildBlock(state, "Altmuehl_km_48+200_gross.txt"); }
void BM_DrawProfile_Typical(benchmark::State& state) { BuildBlock(state, "Lauter_km_12+450.txt"); }

BENCHMARK(BM_DrawProfile_Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawProfile_Typical)->Unit(benchmark::kMillisecond);

}  // namespace
