// Drawing a frame of a large block: 100 000 entities (lines, polylines with
// arcs, solids, texts, a few dashed) into a 1920 x 1080 view.

#include <cadhost/db/database.h>
#include <cadhost/gfx/graphics.h>

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void EnsureGui() {
  // Lives until the process ends: Qt's painting and fonts need it.
  static QGuiApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_gfx_render";
    static char* argv[] = {name, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

std::unique_ptr<cad::Database> LargeDrawing(int count, double textShare) {
  auto db = cad::Database::CreateDefault();
  auto dashed = std::make_unique<cad::LinetypeRecord>("STRICH");
  cad::LinetypeRecord::Element dash, gap;
  dash.length = 2.0;
  gap.length = -1.0;
  dashed->setElements({dash, gap});
  const cad::ObjectId dashedId = db->linetypes().add(std::move(dashed));
  auto& model = db->modelSpace();
  const int side = static_cast<int>(std::sqrt(count));
  const int texts = static_cast<int>(count * textShare);
  for (int i = 0; i < count; ++i) {
    const double x = (i % side) * 10.0, y = (i / side) * 10.0;
    std::unique_ptr<cad::Entity> entity;
    if (i < texts) {
      auto text = std::make_unique<cad::Text>();
      text->setTextString("KM 12+" + std::to_string(i % 1000));
      text->setHeight(2.5);
      text->setPosition({x, y, 0});
      text->setRotation((i % 4) * 0.5);
      entity = std::move(text);
    } else if (i % 4 == 0) {
      auto line = std::make_unique<cad::Line>(cad::Point3d{x, y, 0}, cad::Point3d{x + 8, y + 6, 0});
      if (i % 8 == 0) line->setLinetype(dashedId);
      entity = std::move(line);
    } else if (i % 4 == 1) {
      auto polyline = std::make_unique<cad::Polyline>(6);
      for (int k = 0; k < 6; ++k) polyline->addVertex({x + k * 1.5, y + (k % 2) * 3.0}, k == 2 ? 0.5 : 0.0);
      entity = std::move(polyline);
    } else if (i % 4 == 2) {
      entity = std::make_unique<cad::Solid>(cad::Point3d{x, y, 0}, cad::Point3d{x + 4, y, 0},
                                            cad::Point3d{x, y + 4, 0}, cad::Point3d{x + 4, y + 4, 0});
    } else {
      entity = std::make_unique<cad::Line>(cad::Point3d{x, y + 8, 0}, cad::Point3d{x + 8, y, 0});
    }
    entity->setColorIndex(1 + i % 255);
    model.append(std::move(entity));
  }
  return db;
}

void RenderFrame(benchmark::State& state, double textShare, double zoom) {
  EnsureGui();
  const int count = static_cast<int>(state.range(0));
  auto db = LargeDrawing(count, textShare);
  const double side = std::sqrt(count) * 10.0;
  cad::GsManager* manager = cad::GsManager::instance();
  cad::GsKernelDescriptor descriptor;
  descriptor.addRequirements(cad::GsKernelDescriptor::k3DDrawing);
  cad::GsKernel* kernel = manager->acquireKernel(descriptor);
  cad::OffscreenWindow window({1920, 1080});
  auto device = manager->createDevice(*kernel, window);
  auto view = kernel->createView();
  device->add(view.get());
  view->setView({side / 2, side / 2, 1}, {side / 2, side / 2, 0}, {0, 1, 0}, side, side);
  view->zoom(zoom);
  view->add(&db->modelSpace(), nullptr);
  for (auto _ : state) {
    cad::PixelImage frame = device->render();
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// The whole drawing in view (texts small: drawn as strokes).
void BM_RenderWholeBlock(benchmark::State& state) { RenderFrame(state, 0.1, 1.0); }
// Zoomed in on a corner: texts large enough to draw their glyphs.
void BM_RenderZoomedIn(benchmark::State& state) { RenderFrame(state, 0.1, 20.0); }

BENCHMARK(BM_RenderWholeBlock)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderZoomedIn)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
