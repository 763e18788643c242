// How reading scales with names resolved through the tables, on hostile but
// valid drawings: a chain of nested blocks, each inserting the next one,
// defined further on; an R12 file of entities on as many layers, without a
// layer table; extended data naming as many applications. Each is read at
// sizes doubling up to the one of the fault report; the fitted complexity
// must come out as N (near linear), not N^2.

#include <benchmark/benchmark.h>

#include <string>

#include "cadhost/db/database.h"

namespace {

std::string NestedBlocks(int count) {
    std::string t = "0\nSECTION\n2\nBLOCKS\n";
    for (int i = 0; i < count; ++i) {
        t += "0\nBLOCK\n8\n0\n2\nB" + std::to_string(i) + "\n70\n0\n10\n0\n20\n0\n";
        if (i + 1 < count) t += "0\nINSERT\n8\n0\n2\nB" + std::to_string(i + 1) + "\n10\n1\n20\n0\n";
        t += "0\nENDBLK\n";
    }
    return t + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB0\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
}

std::string LayersWithoutTable(int count) {
    std::string t = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < count; ++i)
        t += "0\nLINE\n8\nSchicht" + std::to_string(i) + "\n10\n0\n20\n0\n11\n1\n21\n" + std::to_string(i) + "\n";
    return t + "0\nENDSEC\n0\nEOF\n";
}

std::string ManyApplications(int count) {
    std::string t = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < count; ++i)
        t += "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n1001\nAPP" + std::to_string(i) + "\n1000\nx\n";
    return t + "0\nENDSEC\n0\nEOF\n";
}

void Read(benchmark::State& state, std::string (*make)(int)) {
    const std::string text = make(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto db = cad::Database::readDxfText(text, "names.dxf");
        if (!db.ok()) state.SkipWithError(db.error().describe().c_str());
        benchmark::DoNotOptimize(db);
        state.PauseTiming();
        db = cad::Error{};  // closing the drawing is not reading it
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}

void BM_ReadNestedBlocks(benchmark::State& state) { Read(state, NestedBlocks); }
void BM_ReadLayersWithoutTable(benchmark::State& state) { Read(state, LayersWithoutTable); }
void BM_ReadManyApplications(benchmark::State& state) { Read(state, ManyApplications); }

BENCHMARK(BM_ReadNestedBlocks)
    ->RangeMultiplier(2)
    ->Range(10000, 80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oAuto);
BENCHMARK(BM_ReadLayersWithoutTable)
    ->RangeMultiplier(2)
    ->Range(6250, 50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oAuto);
BENCHMARK(BM_ReadManyApplications)
    ->RangeMultiplier(2)
    ->Range(6250, 50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oAuto);

}  // namespace
