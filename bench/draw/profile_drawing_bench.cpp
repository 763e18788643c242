// DrawProfile for the bundled example profiles with every element on:
// building the profile block alone, and the whole drawing with the
// placement (drag answered at once, insertion, explode) in a headless session.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "cadhost/db/database.h"
#include "cadhost/editor/session.h"
#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "config/install_path.h"
#include "config/line_definitions.h"
#include "draw/profile_drawing.h"
#include "draw/profile_records.h"
#include "profile/drawing_preparation.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"

namespace {

// Reads the example installation and one example profile, with every
// element of the drawing switched on; false when something is missing.
bool LoadExample(const std::string& profileFile, cad::Database& drawing) {
    // Set before the three readers run, which are handed no path of their own.
    chvt::installPath = TIEFMARK_SOURCE_DIR "/examples/installation";
    if (!chvt::ReadSettingsFile(chvt::currentDisplaySettings) ||
        !chvt::ReadElementDefinitionsFile(chvt::currentElementDefinitions) ||
        !chvt::ReadLineDefinitionsFile(chvt::currentLineDefinitions)) {
        return false;
    }
    auto& s = chvt::currentDisplaySettings;
    s.showReferencePlane = s.showHeights = s.showStationing = s.showHeightBar = true;
    s.showTitle = s.showVerticalGuides = s.showHorizontalGuides = true;
    // Layers and text styles go into the database passed in, so it has to be the one the profile
    // is drawn into afterwards.
    chvt::PrepareLayers(chvt::currentElementDefinitions, drawing, cad::DefaultLinetypeFile(), [] {});
    chvt::PrepareTextStyles(chvt::currentElementDefinitions, drawing);
    // The profile data is global and outlives a benchmark, so what an earlier case in the same
    // process loaded is cleared before the next file is read.
    chvt::ClearProfileData();
    if (!chvt::ReadProfileFile(TIEFMARK_SOURCE_DIR "/examples/profiles/" + profileFile)) return false;
    // The order matters: the measures come from the data just read, and the automatic reference
    // plane is then worked out on those same measures.
    if (!chvt::ComputeProfileMeasures(chvt::profileData, chvt::profileMeasures)) return false;
    chvt::ComputeAutoReferencePlane(chvt::profileData, chvt::currentDisplaySettings, chvt::currentElementDefinitions,
                                    chvt::profileMeasures);
    // front() needs at least one station; the line is reached after both the reader and the
    // measuring reported success.
    chvt::profileMeasures.originShift = chvt::profileData.stations.front();
    return true;
}

// Loading happens once per call, outside the timed loop. The benchmark library may call the
// function several times while it settles the iteration count, and the files are then read again.
void BuildBlock(benchmark::State& state, const std::string& profileFile) {
    auto drawing = cad::Database::createDefault();
    if (!LoadExample(profileFile, *drawing)) {
        state.SkipWithError("example installation or profile not readable");
        return;
    }
    std::size_t entities = 0;
    for (auto _ : state) {
        // Collecting the records is timed together with the building, and so is freeing the block,
        // which dies at the end of the iteration.
        auto block = chvt::BuildProfileBlock(*drawing, chvt::CurrentProfileRecords());
        // A null block counts as 0 entities instead of being dereferenced.
        entities = block ? block->entities().size() : 0;
        benchmark::DoNotOptimize(block);
    }
    state.counters["points"] = static_cast<double>(chvt::profileData.stations.size());
    state.counters["lines"] = chvt::profileData.lineCount;
    state.counters["entities"] = static_cast<double>(entities);
}

// Answers every drag with the same insertion point.
class EndlessInsertionPoints : public cad::InputSource {
public:
    EndlessInsertionPoints() : cad::InputSource("insertion points") {}

protected:
    // Does not return nullopt, so the input cannot run dry, however many iterations the library
    // chooses.
    std::optional<std::string> readLine() override { return std::string("10,20"); }
};

// A registry folder of the benchmark only, removed afterwards.
struct ScratchFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "bench_profile_drawing-registry";
    // The error_code overload reports a failed removal through its argument instead of throwing,
    // which a destructor must not do.
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

void PlaceDrawing(benchmark::State& state, const std::string& profileFile) {
    // Declared before the session and therefore destroyed after it: the folder is removed once the
    // session that was given it is gone.
    const ScratchFolder registry;
    cad::SessionOptions options;
    options.registryFolder = registry.path;
    options.input = std::make_unique<EndlessInsertionPoints>();
    cad::Session session(std::move(options));
    if (!LoadExample(profileFile, session.database())) {
        state.SkipWithError("example installation or profile not readable");
        return;
    }
    for (auto _ : state) {
        // Every iteration starts on a new drawing, which needs its layers and text styles prepared
        // again; that preparation is kept out of the measured time.
        state.PauseTiming();
        session.newDrawing();
        chvt::PrepareLayers(chvt::currentElementDefinitions, session.database(), cad::DefaultLinetypeFile(), [] {});
        chvt::PrepareTextStyles(chvt::currentElementDefinitions, session.database());
        state.ResumeTiming();
        // Takes no arguments: it works on the global profile data, measures and settings that
        // LoadExample left behind.
        chvt::DrawProfile();
    }
    // Read after the loop, so it describes the drawing of the last iteration.
    state.counters["entities"] = static_cast<double>(session.database().modelSpace().entities().size());
}

void BM_BuildProfileBlock_Large(benchmark::State& state) { BuildBlock(state, "Altmuehl_km_48+200_gross.txt"); }
void BM_BuildProfileBlock_Typical(benchmark::State& state) { BuildBlock(state, "Lauter_km_12+450.txt"); }
void BM_DrawProfile_Large(benchmark::State& state) { PlaceDrawing(state, "Altmuehl_km_48+200_gross.txt"); }
void BM_DrawProfile_Typical(benchmark::State& state) { PlaceDrawing(state, "Lauter_km_12+450.txt"); }

BENCHMARK(BM_BuildProfileBlock_Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildProfileBlock_Typical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawProfile_Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawProfile_Typical)->Unit(benchmark::kMillisecond);

}  // namespace
