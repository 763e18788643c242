// What selecting and editing costs on a user's site plan of 100 000
// entities, apart from the drawing's own redraw: a window selection through
// the spatial index, each editing command on a window's worth of the plan
// (about 500 entities) and on the whole plan, and taking it back with U;
// the index kept current after an edit. One frame is 16 ms.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "cadhost/editor/picking.h"
#include "cadhost/editor/session.h"
#include "site_plan.h"

namespace {

struct Fixture {
    Fixture() {
        folder = std::filesystem::temp_directory_path() / ("bench_desktop_editing_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::filesystem::path plan = folder / "plan.dxf";
        if (!benchsupport::SitePlan(100000)->saveDxf(plan)) std::abort();
        auto input = std::make_unique<cad::LineQueueInput>("bench");
        script = input.get();
        cad::SessionOptions options;
        options.registryFolder = folder / "registry";
        options.input = std::move(input);
        session = std::make_unique<cad::Session>(std::move(options));
        if (!session->openDrawing(plan)) std::abort();
        session->modelSpaceIndex().update();
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
    void run(const std::string& line) {
        script->append(line);
        session->run();
        session->commandLine().clear();
    }
    std::filesystem::path folder;
    cad::LineQueueInput* script = nullptr;
    std::unique_ptr<cad::Session> session;
};

Fixture& Shared() {
    static Fixture* fixture = new Fixture;
    return *fixture;
}

// A window of 200 x 200 m (about 500 of the plan's entities), inside or crossing.
void BM_WindowSelection(benchmark::State& state) {
    Fixture& f = Shared();
    std::size_t found = 0;
    for (auto _ : state) {
        found = cad::EntitiesInWindow(f.session->modelSpaceIndex(), {1000, 1000, 0}, {1200, 1200, 0}, state.range(0))
                    .size();
    }
    state.counters["selected"] = static_cast<double>(found);
}
BENCHMARK(BM_WindowSelection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The pick of one entity at a point.
void BM_Pick(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(cad::PickEntity(f.session->modelSpaceIndex(), {1004, 1008, 0}, 0.5));
}
BENCHMARK(BM_Pick)->Unit(benchmark::kMicrosecond);

// One command on the window's entities ("F ...") or on all ("A"), then U,
// each with the index brought up to date: the pair as the user meets it. The
// second argument times the command alone (0) or U alone (1).
void EditAndUndo(benchmark::State& state, const std::string& command, const std::string& rest) {
    Fixture& f = Shared();
    const std::string selection = state.range(0) ? "A" : "F 1000,1000 1200,1200";
    const bool timeUndo = state.range(1) != 0;
    for (auto _ : state) {
        if (timeUndo) state.PauseTiming();
        f.run(command + " " + selection + " \"\" " + rest);
        f.session->modelSpaceIndex().update();
        if (timeUndo) {
            state.ResumeTiming();
        } else {
            state.PauseTiming();
        }
        f.run("U");
        f.session->modelSpaceIndex().update();
        if (!timeUndo) state.ResumeTiming();
    }
    state.counters["entities"] = static_cast<double>(f.session->drawing().modelSpace().entityIds().size());
}
void BM_EraseAndUndo(benchmark::State& state) { EditAndUndo(state, "ERASE", ""); }
void BM_MoveAndUndo(benchmark::State& state) { EditAndUndo(state, "MOVE", "0,0 5,3"); }
void BM_CopyAndUndo(benchmark::State& state) { EditAndUndo(state, "COPY", "0,0 5,3 \"\""); }
void BM_RotateAndUndo(benchmark::State& state) { EditAndUndo(state, "ROTATE", "1100,1100 30"); }
void BM_ScaleAndUndo(benchmark::State& state) { EditAndUndo(state, "SCALE", "1100,1100 2"); }
// Arguments: all (1) or a window (0); U timed (1) or the command (0).
#define EDITING_BENCHMARK(name) \
    BENCHMARK(name)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"all", "undo"})->Unit(benchmark::kMillisecond)
EDITING_BENCHMARK(BM_EraseAndUndo);
EDITING_BENCHMARK(BM_MoveAndUndo);
EDITING_BENCHMARK(BM_CopyAndUndo);
EDITING_BENCHMARK(BM_RotateAndUndo);
EDITING_BENCHMARK(BM_ScaleAndUndo);

}  // namespace
