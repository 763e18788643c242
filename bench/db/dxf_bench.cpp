// Writes and reads the generated drawing of bench_drawing.h (about a million
// entities), in MB/s of DXF text; and the intersection of two polylines of
// 8192 points each. The drawing file is left as bench_db_drawing.dxf in the
// working folder, for bench/db/ezdxf_read.sh to read the same file.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_drawing.h"
#include "cadhost/db/database.h"

namespace {

constexpr int kEntities = bench::kBenchEntities;

const std::string& DrawingText() {
    static const std::string text = bench::MakeBenchDrawing()->writeDxfText();
    return text;
}

void BM_WriteDxf(benchmark::State& state) {
    const auto db = bench::MakeBenchDrawing();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = db->writeDxfText();
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["entities"] = kEntities;
}
BENCHMARK(BM_WriteDxf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadDxf(benchmark::State& state) {
    const std::string& text = DrawingText();
    for (auto _ : state) {
        auto db = cad::Database::readDxfText(text, "bench.dxf");
        if (!db.ok()) state.SkipWithError(db.error().describe().c_str());
        benchmark::DoNotOptimize(db);
        // Closing the drawing is not reading it.
        state.PauseTiming();
        db = cad::Error{};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ReadDxf)->Unit(benchmark::kMillisecond)->Iterations(3);

// A large site plan as older writers leave it: 20 000 block definitions, each
// inserted once, on 2 000 layers that the file has no table for, and 5 000
// layer records of one repeated name. Names are resolved through the tables,
// so this shows whether that stays linear in the number of records.
const std::string& ManyNamesText() {
    static const std::string text = [] {
        std::string t = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n";
        for (int i = 0; i < 5000; ++i) t += "0\nLAYER\n2\nDoppelt\n70\n0\n62\n7\n6\nCONTINUOUS\n";
        t += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n";
        for (int i = 0; i < 20000; ++i)
            t += "0\nBLOCK\n8\n0\n2\nB" + std::to_string(i) +
                 "\n70\n0\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n";
        t += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
        for (int i = 0; i < 20000; ++i)
            t += "0\nINSERT\n8\nL" + std::to_string(i % 2000) + "\n2\nB" + std::to_string(i) + "\n10\n0\n20\n0\n";
        return t + "0\nENDSEC\n0\nEOF\n";
    }();
    return text;
}

void BM_ReadDxfManyNames(benchmark::State& state) {
    const std::string& text = ManyNamesText();
    for (auto _ : state) {
        auto db = cad::Database::readDxfText(text, "names.dxf");
        if (!db.ok()) state.SkipWithError(db.error().describe().c_str());
        benchmark::DoNotOptimize(db);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_ReadDxfManyNames)->Unit(benchmark::kMillisecond);

void BM_SaveDxfFile(benchmark::State& state) {
    const auto db = bench::MakeBenchDrawing();
    const std::string path = "bench_db_drawing.dxf";
    for (auto _ : state) {
        const cad::Result<void> saved = db->saveDxf(path);
        if (!saved.ok()) state.SkipWithError(saved.error().describe().c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(std::filesystem::file_size(path)) * state.iterations());
}
BENCHMARK(BM_SaveDxfFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadDxfFile(benchmark::State& state) {
    const std::string path = "bench_db_drawing.dxf";
    if (!std::filesystem::exists(path)) std::ofstream(path, std::ios::binary) << DrawingText();
    for (auto _ : state) {
        auto db = cad::Database::readDxf(path);
        if (!db.ok()) state.SkipWithError(db.error().describe().c_str());
        benchmark::DoNotOptimize(db);
        state.PauseTiming();
        db = cad::Error{};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(std::filesystem::file_size(path)) * state.iterations());
}
BENCHMARK(BM_ReadDxfFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// Two profile-like polylines of 8192 points that cross often.
void BM_IntersectPolylines8192(benchmark::State& state) {
    cad::Polyline terrain, water;
    for (int i = 0; i < 8192; ++i) {
        terrain.addVertex(cad::Point2d(i * 0.5, std::sin(i * 0.05) * 10.0));
        water.addVertex(cad::Point2d(i * 0.5 + 0.25, std::cos(i * 0.031) * 8.0));
    }
    std::size_t found = 0;
    for (auto _ : state) {
        std::vector<cad::Point3d> points;
        terrain.intersectWith(water, points);
        found = points.size();
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["points"] = static_cast<double>(found);
}
BENCHMARK(BM_IntersectPolylines8192)->Unit(benchmark::kMillisecond);

}  // namespace
