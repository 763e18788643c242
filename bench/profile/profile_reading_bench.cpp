// Reading profile files and computing the measures. The generated files grow
// from 600 to 76,800 point lines; the complexity report shows that the cost
// grows linearly with the file (thinning, station matching and hiding
// included).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include <benchmark/benchmark.h>

#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "config/install_path.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"

namespace {

namespace fs = std::filesystem;

// Measures reading profile files and computing their measures, both through the global state in
// chvt. Each benchmark first loads the example installation here, and a failed load aborts the
// run. Reading fills chvt::profileData, which is cleared before each read so that every iteration
// starts alike. GeneratedProfile supplies the input files of growing size, and ComputeMeasures
// reads its file once and then times only the calculations.
void UseExampleInstallation() {
    chvt::installPath = TIEFMARK_SOURCE_DIR "/examples/installation";
    if (!chvt::ReadElementDefinitionsFile(chvt::currentElementDefinitions)) std::abort();
}

// Six lines of `points` points each: a dense survey (0.2 m apart, so that
// thinning has work) and five water levels at every station.
struct GeneratedFiles {
    // Keyed by points per line, not by lines in the file.
    std::map<std::int64_t, std::string> paths;
    ~GeneratedFiles() {
        std::error_code ignored;
        for (const auto& [points, path] : paths) fs::remove(path, ignored);
    }
};

// Writes a file on the first request for a size and returns the same path afterwards, since the
// library may call a benchmark function several times. The returned reference stays valid because
// a std::map does not move its elements when others are added. The static object removes the files
// at program exit.
const std::string& GeneratedProfile(std::int64_t points) {
    static GeneratedFiles files;
    auto& path = files.paths[points];
    if (!path.empty()) return path;
    path = (fs::temp_directory_path() / ("tiefmark_bench_" + std::to_string(points) + ".txt")).string();
    std::ofstream out(path, std::ios::binary);
    const char* names[] = {"GOK", "MNW", "MW", "MHW", "HQ10", "HQ100"};
    for (int line = 0; line < 6; ++line) {
        for (std::int64_t i = 0; i < points; ++i) {
            const double station = i * 0.2;
            const double height = line == 0 ? 240.0 + 0.01 * i + (i % 7 == 0 ? 0.3 : 0.0) : 240.5 + line * 0.4;
            char buffer[96];
            std::snprintf(buffer, sizeof buffer, "48+200,%s\t %.2f\t%.3f\r\n", names[line], station, height);
            out << buffer;
        }
    }
    return path;
}

void ReadLargeExample(benchmark::State& state) {
    UseExampleInstallation();
    const std::string path = TIEFMARK_SOURCE_DIR "/examples/profiles/Altmuehl_km_48+200_gross.txt";
    std::ifstream in(path, std::ios::binary);
    // Counts line feeds, so a last line without one is not included.
    const auto lines = std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
    for (auto _ : state) {
        chvt::ClearProfileData();
        if (!chvt::ReadProfileFile(path)) state.SkipWithError("cannot read the example");
        benchmark::DoNotOptimize(chvt::profileData.stations.data());
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(ReadLargeExample)->Unit(benchmark::kMillisecond);

void ReadGeneratedProfile(benchmark::State& state) {
    UseExampleInstallation();
    const std::string& path = GeneratedProfile(state.range(0));
    for (auto _ : state) {
        chvt::ClearProfileData();
        chvt::ReadProfileFile(path);
        benchmark::DoNotOptimize(chvt::profileData.stations.data());
    }
    // N is the number of point lines in the file, six per station, so that the fitted cost is per
    // line.
    state.SetComplexityN(state.range(0) * 6);
    state.SetItemsProcessed(state.iterations() * state.range(0) * 6);
}
// The sizes are 100, 256, 1024, 4096 and 12800 points: both ends of the range and the powers of 4
// between them.
BENCHMARK(ReadGeneratedProfile)
    ->RangeMultiplier(4)
    ->Range(100, 12800)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void ComputeMeasures(benchmark::State& state) {
    UseExampleInstallation();
    chvt::ClearProfileData();
    chvt::ReadProfileFile(GeneratedProfile(state.range(0)));
    for (auto _ : state) {
        chvt::ComputeProfileMeasures(chvt::profileData, chvt::profileMeasures);
        // Runs after ComputeProfileMeasures in each iteration and works on the same
        // profileMeasures object.
        chvt::ComputeAutoReferencePlane(chvt::profileData, chvt::currentDisplaySettings,
                                        chvt::currentElementDefinitions, chvt::profileMeasures);
        benchmark::DoNotOptimize(chvt::profileMeasures);
    }
    // N comes from the data as read, not from the requested points, because thinning can leave
    // fewer stations.
    state.SetComplexityN(static_cast<std::int64_t>(chvt::profileData.stations.size()) * chvt::profileData.lineCount);
}
BENCHMARK(ComputeMeasures)->RangeMultiplier(4)->Range(100, 12800)->Complexity(benchmark::oN);

}  // namespace
