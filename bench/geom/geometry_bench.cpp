// Intersections on profile-sized polylines and text measuring.
//   bench_geometry --benchmark_filter=Intersect

#include <benchmark/benchmark.h>

#include <random>

#include "cadhost/geom/polyline.h"
#include "cadhost/geom/polyline_index.h"
#include "cadhost/text/real_format.h"
#include "cadhost/text/text_extents.h"

namespace {

// At 0.5 m a step the vertices run from x = 0 to 4095.5 and make 8191 segments.
constexpr int kProfilePoints = 8192;

// A terrain-like random walk with a station every 0.5 m.
cad::PolylineData Terrain(unsigned seed, double base) {
    // A fixed seed repeats the same profile in every run with the same standard library, so
    // timings and crossing counts stay comparable.
    std::mt19937 random(seed);
    std::normal_distribution<double> step(0.0, 0.3);
    cad::PolylineData p;
    double y = base;
    for (int i = 0; i < kProfilePoints; ++i) {
        // The step comes before the vertex, so the first point already lies one random step away
        // from base.
        y += step(random);
        p.addVertex({i * 0.5, y});
    }
    return p;
}

void BM_IntersectTwoProfiles(benchmark::State& state) {
    const cad::PolylineData terrain = Terrain(1, 100.0);
    // Another seed on the same base: the two walks start close together and drift independently,
    // which lets them cross. The same seed would lay one profile exactly on the other.
    const cad::PolylineData water = Terrain(2, 100.0);
    std::size_t hits = 0;
    for (auto _ : state) {
        const auto result = cad::IntersectPolylines(terrain, water);
        hits = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["crossings"] = static_cast<double>(hits);
}
BENCHMARK(BM_IntersectTwoProfiles)->Unit(benchmark::kMillisecond);

void BM_IntersectTwoIndexedProfiles(benchmark::State& state) {
    // Both indexes are built before the loop, so the time is that of the query; BM_BuildIndex
    // measures the building.
    const cad::PolylineIndex terrain(Terrain(1, 100.0));
    const cad::PolylineIndex water(Terrain(2, 100.0));
    for (auto _ : state) benchmark::DoNotOptimize(terrain.intersectWith(water));
}
BENCHMARK(BM_IntersectTwoIndexedProfiles)->Unit(benchmark::kMillisecond);

// The product of the vertex counts, for comparison: every segment pair.
void BM_IntersectTwoProfilesPairwise(benchmark::State& state) {
    const cad::PolylineData terrain = Terrain(1, 100.0);
    const cad::PolylineData water = Terrain(2, 100.0);
    for (auto _ : state) {
        std::size_t hits = 0;
        // Comparing i + 1 with the size, rather than i with size - 1, keeps the unsigned
        // arithmetic from wrapping on an empty polyline. Here 8191 x 8191 segments make about 67
        // million calls.
        for (std::size_t i = 0; i + 1 < terrain.vertices.size(); ++i)
            for (std::size_t j = 0; j + 1 < water.vertices.size(); ++j)
                hits += cad::IntersectLines(terrain.vertices[i].point, terrain.vertices[i + 1].point,
                                            water.vertices[j].point, water.vertices[j + 1].point)
                            .size();
        benchmark::DoNotOptimize(hits);
    }
}
// Fixed at a single pass, since one pass already makes those 67 million calls.
BENCHMARK(BM_IntersectTwoProfilesPairwise)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BuildIndex(benchmark::State& state) {
    const cad::PolylineData terrain = Terrain(1, 100.0);
    // The temporary index is built and destroyed in every iteration, so both are timed; the
    // segment count merely gives the optimizer a result it has to keep.
    for (auto _ : state) benchmark::DoNotOptimize(cad::PolylineIndex(terrain).segmentCount());
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMicrosecond);

// 1000 horizontal guides across the whole profile, against one index.
void BM_HorizontalGuides1000(benchmark::State& state) {
    const cad::PolylineIndex terrain(Terrain(1, 100.0));
    const cad::Extents3d box = cad::GeomExtents(terrain.polyline());
    const double x0 = box.minPoint().x;
    const double x1 = box.maxPoint().x;
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (int k = 0; k < 1000; ++k) {
            // Guides run through the middle of 1000 equal bands, so none lies exactly on the
            // lowest or highest point. With a box 10 high, the first is 0.005 above the bottom and
            // the last 0.005 below the top.
            const double y = box.minPoint().y + (k + 0.5) * box.height() / 1000.0;
            hits += terrain.intersectWithLine({x0, y}, {x1, y}).size();
        }
    }
    state.counters["crossings"] = static_cast<double>(hits);
}
BENCHMARK(BM_HorizontalGuides1000)->Unit(benchmark::kMillisecond);

// 1000 vertical test lines of 1000 units from points below the profile.
void BM_VerticalTestLines1000(benchmark::State& state) {
    const cad::PolylineIndex terrain(Terrain(1, 100.0));
    for (auto _ : state) {
        std::size_t hits = 0;
        for (int k = 0; k < 1000; ++k) {
            // The spacing is 4096 / 1000 = 4.096, and the offset 0.37 puts the first line at x =
            // 1.516 and the last at 4093.42, all of them within the profile's 0 to 4095.5.
            const double x = (k + 0.37) * (kProfilePoints * 0.5 / 1000.0);
            hits += terrain.intersectWithLine({x, 0.0}, {x, 1000.0}).size();
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_VerticalTestLines1000)->Unit(benchmark::kMicrosecond);

void BM_SplitAtCrossings(benchmark::State& state) {
    const cad::PolylineIndex terrain(Terrain(1, 100.0));
    const cad::PolylineData water = Terrain(2, 100.0);
    std::vector<double> parameters;
    // The water profile is the one asked, so firstParameter is the position on it, the polyline
    // that is split below. With the two swapped, the cuts would belong to the terrain.
    for (const auto& hit : cad::PolylineIndex(water).intersectWith(terrain)) parameters.push_back(hit.firstParameter);
    for (auto _ : state) benchmark::DoNotOptimize(cad::SplitAtParameters(water, parameters).size());
    // Derived from the number of cuts, not counted from the result: n separate cuts inside an open
    // line leave n + 1 pieces.
    state.counters["pieces"] = static_cast<double>(parameters.size() + 1);
}
BENCHMARK(BM_SplitAtCrossings)->Unit(benchmark::kMillisecond);

void BM_TextExtentsOfLabels(benchmark::State& state) {
    const char* labels[] = {"12.50", "243.75", "VE 243", "Stationierung", "LM 1:100 / HM 1:50", "Querprofil km 12+345"};
    cad::TextMetrics metrics;
    for (auto _ : state)
        for (const char* label : labels) benchmark::DoNotOptimize(metrics.textExtents("arial.ttf", label, 2.5));
    // The 6 is the number of labels above and has to change with that list.
    state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_TextExtentsOfLabels);

void BM_RealToString(benchmark::State& state) {
    double v = 243.125;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cad::RealToString(v, 2, 2, 8));
        // A new value for every pass, so the formatting is not repeated for one constant; the
        // addition is timed along with it.
        v += 0.01;
    }
}
BENCHMARK(BM_RealToString);

}  // namespace
