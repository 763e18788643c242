// Importing a HEC-RAS model: a generated geometry file of 2000 cross-sections
// (three rivers, 40 points each, bridges between them) and its GIS export
// with three water surface profiles; reading alone, and the whole import
// from the files on disk to the 2000 profile files written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "import/hecras_geometry.h"
#include "import/profile_writer.h"
#include "import/water_levels.h"

namespace {

namespace fs = std::filesystem;
namespace imp = tiefmark::importer;

// Writes a synthetic river model to the temp folder and times two paths over it: parsing alone,
// and parsing plus writing the profile files. A Model generates both input files in its
// constructor and deletes the whole folder, output included, in its destructor, so it must outlive
// the timed loop. ReadModel is the step both benchmarks share. The line names below pair codes
// with names, and the generated export uses three of those codes for its water surfaces.
const std::vector<imp::LineName> kLineNames = {
    {"GOK", "Gel\xC3\xA4nde"}, {"MW", "Mittelwasser"}, {"HQ10", "HQ10"}, {"HQ100", "HQ100"}};

// Pads to eight characters, so 1.5 becomes four spaces and 1.50, and numbers can follow each other
// without a separator. The width is only a minimum; the heights generated for 2000 sections stay
// below 264 and fit.
std::string Column(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%8.2f", value);
    return buffer;
}

struct Model {
    fs::path folder, geometry, gisExport, output;

    explicit Model(int sections) {
        folder = fs::temp_directory_path() / ("tiefmark_bench_import_" + std::to_string(sections));
        fs::create_directories(folder);
        geometry = folder / "modell.g01";
        gisExport = folder / "modell.sdf";
        output = folder / "profile";
        // Binary mode keeps the written CR LF pairs as they are on every platform. Both streams
        // close when the constructor ends, so the files are complete before anything reads them.
        std::ofstream g(geometry, std::ios::binary), s(gisExport, std::ios::binary);
        g << "Geom Title=Benchmark\r\nProgram Version=6.30\r\n\r\n";
        s << "BEGIN HEADER:\r\n  UNITS: METRIC\r\n  NUMBER OF PROFILES: 3\r\n  PROFILE NAMES:\r\n    MW\r\n    "
             "HQ10\r\n    HQ100\r\nEND HEADER:\r\n\r\nBEGIN CROSS-SECTIONS:\r\n";
        // Rounding up keeps the river index at 2 or below: 2000 sections give 667 per river, split
        // 667, 667 and 666. With 666 per river, section 1999 would start a fourth.
        const int perRiver = sections / 3 + 1;
        for (int i = 0; i < sections; ++i) {
            const std::string river = "Fluss" + std::to_string(i / perRiver);
            if (i % perRiver == 0) g << "River Reach=" << river << "          ,Abschnitt       \r\n\r\n";
            // Stations fall by 50 and do not restart at a new river. Section 1999 gets station 50,
            // so more than 2000 sections would reach zero and below.
            const std::string station = std::to_string(100000 - 50 * i);
            // The extra node sits 25 above this section's station, halfway to the section before
            // it.
            if (i % 25 == 0) {
                g << "Type RM Length L Ch R = 3 ," << 100000 - 50 * i + 25 << " ,50,50,50\r\n"
                  << "Deck Dist Width WeirC Skew NumUp NumDn MinLoCord MaxHiCord MaxSubmerge Is_Ogee\r\n"
                  << " 5,8,1.4,0,2,2,,,.95,0,0,,\r\n\r\n";
            }
            g << "Type RM Length L Ch R = 1 ," << station << "   ,50,50,50\r\n"
              << "Node Last Edited Time=Mar/14/2024 10:22:31\r\n#Sta/Elev= 40 \r\n";
            const double bed = 240.0 + 0.01 * i;
            for (int p = 0; p < 40; ++p) {
                const double x = p * 1.5;
                // A parabolic channel between points 10 and 30: depth 2.5 at point 20, 0.5 at both
                // edges, none outside. The lowest ground is thus bed + 0.7, below all three water
                // levels written further down.
                const double depth = p < 10 || p > 30 ? 0.0 : 2.5 - 0.02 * (p - 20) * (p - 20);
                g << Column(x) << Column(bed + 3.0 - depth + 0.01 * p);
                if (p % 5 == 4) g << "\r\n";
            }
            g << "#Mann= 3 , 0 , 0 \r\n       0     .05       0      15    .035       0      45     .05       0\r\n"
              << "Bank Sta=15,45\r\nExp/Cntr=0.3,0.1\r\n\r\n";
            s << "  CROSS-SECTION:\r\n    STREAM ID: " << river
              << "\r\n    REACH ID: Abschnitt\r\n    STATION: " << station
              << "\r\n    CUT LINE:\r\n      1000, 2000\r\n      1050, 2000\r\n    WATER ELEVATION: " << bed + 1.2
              << ", " << bed + 2.1 << ", " << bed + 2.9 << "\r\n  END:\r\n";
        }
        s << "END CROSS-SECTIONS:\r\n";
    }
    ~Model() {
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the program.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

std::vector<imp::CrossSection> ReadModel(const Model& model) {
    auto sections = imp::ReadHecRasGeometry(imp::SourceText::Read(model.geometry.string()));
    // Fills the levels into the sections in place. The code map stays empty, as the export's
    // profile names are already codes in kLineNames.
    imp::ApplyWaterLevels(sections, imp::ReadWaterLevels(imp::SourceText::Read(model.gisExport.string())), {},
                          kLineNames);
    return sections;
}

void ReadGeometryAndWaterLevels(benchmark::State& state) {
    const Model model(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ReadModel(model));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ReadGeometryAndWaterLevels)->Arg(2000)->Unit(benchmark::kMillisecond);

// What `tiefmark import hecras` does after loading the installation: into
// an empty folder, and over the files of a run before (--force; replacing
// a file by renaming makes the file system write the new one out first).
void ImportToProfileFiles(benchmark::State& state) {
    const Model model(static_cast<int>(state.range(0)));
    const bool replace = state.range(1) != 0;
    // Fills the output folder once before timing, so that the first iteration already replaces
    // files.
    if (replace) imp::WriteProfileFiles(model.output, ReadModel(model), true);
    for (auto _ : state) {
        if (!replace) {
            // Deleting the previous output is kept out of the measured time.
            state.PauseTiming();
            fs::remove_all(model.output);
            state.ResumeTiming();
        }
        const auto written = imp::WriteProfileFiles(model.output, ReadModel(model), true);
        benchmark::DoNotOptimize(written.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Wall-clock time is used because waiting for the disk does not show up as CPU time.
BENCHMARK(ImportToProfileFiles)
    ->ArgNames({"sections", "replace"})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
