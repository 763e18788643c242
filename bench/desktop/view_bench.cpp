// Frames of the desktop's drawing view on a user's site plan of 100 000
// entities (lines, polylines, texts on a handful of layers), 1600 x 900
// pixels, off-screen: what a zoom or pan step costs while the camera moves
// (the kept picture moved and scaled), what the frame costs once the camera
// rests (the drawing rendered again), and what a mouse move of a jig costs
// (the kept picture and the dragged block).

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "cadhost/db/database.h"
#include "cadhost/desktop/drawing_view.h"
#include "site_plan.h"

namespace {

void EnsureApplication() {
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_desktop_view";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

struct Fixture {
    Fixture() {
        EnsureApplication();
        drawing = benchsupport::SitePlan(100000);
        view = std::make_unique<cad::DrawingView>();
        view->resize(1600, 900);
        view->setBlock(&drawing->modelSpace());
        view->zoomExtents();
    }
    std::unique_ptr<cad::Database> drawing;
    std::unique_ptr<cad::DrawingView> view;
};

Fixture& Shared() {
    // Lives until the process ends, like the application: a widget destroyed
    // after Qt's own teardown at exit would crash the run.
    static Fixture* fixture = new Fixture;
    return *fixture;
}

// The line an edit moves.
cad::Line* FirstLine(Fixture& f) {
    cad::Line* line = nullptr;
    f.drawing->modelSpace().forEachEntity([&](const cad::Entity& entity) {
        if (!line && entity.dxfName() == "LINE") line = f.drawing->get<cad::Line>(entity.id());
    });
    return line;
}

// The frame after the camera came to rest: the whole drawing rendered again. Argument: the
// zoom factor over the extents (1: everything in view; 8: a detail; -8: zoomed out eight
// times, every plot a pixel or two).
void BM_RestingFrame(benchmark::State& state) {
    Fixture& f = Shared();
    f.view->zoomExtents();
    const double zoom = static_cast<double>(state.range(0));
    f.view->zoomAt(QPointF(800, 450), zoom > 0 ? zoom : -1.0 / zoom);
    for (auto _ : state) {
        f.view->panBy(QPointF(3, 2));
        benchmark::DoNotOptimize(f.view->grabFrame());
    }
    state.counters["entities"] = static_cast<double>(f.drawing->modelSpace().entities().size());
}
BENCHMARK(BM_RestingFrame)->Arg(-8)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

// The frame after an edit (one line moved): the boxes the frame finds the
// entities by are measured anew, then the whole drawing is rendered.
void BM_RestingFrameAfterAChange(benchmark::State& state) {
    Fixture& f = Shared();
    f.view->zoomExtents();
    cad::Line* line = FirstLine(f);
    double y = 0;
    for (auto _ : state) {
        line->setEndPoint({10, y += 0.001, 0});
        f.view->drawingChanged();
        f.view->panBy(QPointF(3, 2));
        benchmark::DoNotOptimize(f.view->grabFrame());
    }
}
BENCHMARK(BM_RestingFrameAfterAChange)->Unit(benchmark::kMillisecond);

// A paint while the middle button pans or the wheel zooms, through the
// widget's own paint handler.
void BM_MovingCameraFrame(benchmark::State& state) {
    Fixture& f = Shared();
    f.view->zoomExtents();
    QImage target(f.view->size(), QImage::Format_ARGB32_Premultiplied);
    f.view->render(&target);  // the kept picture
    const int rendersBefore = f.view->drawingRenderCount();
    int step = 0;
    for (auto _ : state) {
        if (++step % 2 == 0) {
            f.view->panBy(QPointF(3, 2));
        } else {
            f.view->zoomAt(QPointF(700, 400), 1.02);
        }
        f.view->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["drawingRenders"] = f.view->drawingRenderCount() - rendersBefore;
}
BENCHMARK(BM_MovingCameraFrame)->Unit(benchmark::kMillisecond);

// Zoom to the extents, without the frame: when nothing changed, the box
// measured before; after a change of one entity, the box of every entity
// (texts measured with their fonts) once more.
void BM_ZoomExtents(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) f.view->zoomExtents();
}
BENCHMARK(BM_ZoomExtents)->Unit(benchmark::kMillisecond);

void BM_ZoomExtentsAfterAChange(benchmark::State& state) {
    Fixture& f = Shared();
    cad::Line* line = FirstLine(f);
    double y = 0;
    for (auto _ : state) {
        line->setEndPoint({10, y += 0.001, 0});
        f.view->zoomExtents();
    }
}
BENCHMARK(BM_ZoomExtentsAfterAChange)->Unit(benchmark::kMillisecond);

// A mouse move while a jig drags a block of 2000 entities: the drawing's
// picture is kept, only the block is drawn again.
void BM_JigMoveFrame(benchmark::State& state) {
    Fixture& f = Shared();
    f.view->zoomExtents();
    auto block = std::make_unique<cad::BlockRecord>("DRAGGED");
    for (int i = 0; i < 2000; ++i) {
        block->append(std::make_unique<cad::Line>(cad::Point3d{i * 0.1, 0, 0}, cad::Point3d{i * 0.1, 10.0 + i % 7, 0}));
    }
    const cad::ObjectId blockId = f.drawing->blocks().add(std::move(block));
    cad::BlockReference reference({0, 0, 0}, blockId);
    f.view->setTransient(&reference);
    f.view->grabFrame();  // the drawing's picture, made once
    const int rendersBefore = f.view->drawingRenderCount();
    double x = 0;
    for (auto _ : state) {
        reference.setPosition({x += 0.5, 100, 0});
        f.view->transientChanged();
        benchmark::DoNotOptimize(f.view->grabFrame());
    }
    f.view->setTransient(nullptr);
    state.counters["drawingRenders"] = f.view->drawingRenderCount() - rendersBefore;
}
BENCHMARK(BM_JigMoveFrame)->Unit(benchmark::kMillisecond);

}  // namespace
