// Drawing a frame of a large block: 100 000 entities (lines, polylines with
// arcs, solids, texts, a few dashed; or kinds kept as their groups) into a
// 1920 x 1080 view; and blocks reached along 10^levels paths, whose frame the
// renderer's limit of entities inside references bounds.

#include "cadhost/db/database.h"
#include "cadhost/gfx/graphics.h"
#include "cadhost/gfx/png_file.h"
#include "cadhost/gfx/qt_graphics.h"
#include "cadhost/gfx/renderer.h"
#include "gfx/fan_out_drawing.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// The initializer of the function's static runs once, on the first call; later calls cost no more
// than a check, so every benchmark here may call it.
void EnsureGui() {
    // Lives until the process ends: Qt's painting and fonts need it.
    static QGuiApplication* app = [] {
        // Has to be set before the application is constructed, which picks its platform plugin
        // then. A platform named in the environment by the user is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static, because QGuiApplication keeps referring to argc and argv for as long as it
        // lives.
        static int argc = 1;
        static char name[] = "bench_gfx_render";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

// The first count * textShare entities are texts, which fill the lowest rows of the grid; the
// others cycle through four kinds by i % 4. No randomness is involved, so the same arguments give
// the same drawing.
std::unique_ptr<cad::Database> LargeDrawing(int count, double textShare) {
    auto db = cad::Database::createDefault();
    auto dashed = std::make_unique<cad::LinetypeRecord>("STRICH");
    cad::LinetypeRecord::Element dash, gap;
    // In a linetype a positive length is drawn and a negative one left open: 2 units of line, then
    // 1 unit of gap.
    dash.length = 2.0;
    gap.length = -1.0;
    dashed->setElements({dash, gap});
    // The record goes into the table first, since the lines below refer to it by the id returned
    // here.
    const cad::ObjectId dashedId = db->linetypes().add(std::move(dashed));
    auto& model = db->modelSpace();
    // 100 000 entities give 316 columns. A count of 0 gives 0 columns, but then the loop dividing
    // by it does not run.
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
            // Half of these lines, one in eight of the entities that are not texts: 11 250 of 90
            // 000 for a count of 100 000 with a tenth of texts.
            if (i % 8 == 0) line->setLinetype(dashedId);
            entity = std::move(line);
        } else if (i % 4 == 1) {
            auto polyline = std::make_unique<cad::Polyline>(6);
            // A zigzag between y and y + 3, with a bulge at the third vertex alone: the segment
            // from the third to the fourth vertex is an arc, the others are straight.
            for (int k = 0; k < 6; ++k) polyline->addVertex({x + k * 1.5, y + (k % 2) * 3.0}, k == 2 ? 0.5 : 0.0);
            entity = std::move(polyline);
        } else if (i % 4 == 2) {
            // A solid takes its corners in zigzag order, the upper left before the upper right.
            // Listed around the outline, the square would become a bow tie.
            entity = std::make_unique<cad::Solid>(cad::Point3d{x, y, 0}, cad::Point3d{x + 4, y, 0},
                                                  cad::Point3d{x, y + 4, 0}, cad::Point3d{x + 4, y + 4, 0});
        } else {
            entity = std::make_unique<cad::Line>(cad::Point3d{x, y + 8, 0}, cad::Point3d{x + 8, y, 0});
        }
        // Runs from 1 to 255 and starts over, which leaves out 0 and 256, the indexes that stand
        // for "by block" and "by layer".
        entity->setColorIndex(1 + i % 255);
        model.append(std::move(entity));
    }
    return db;
}

// Kinds a user's drawing brings that the database keeps as their groups,
// each naming its layer among them: circles, arcs, ellipses, splines and
// solid hatches, on a grid like the one above.
std::unique_ptr<cad::Database> KeptKindsDrawing(int count) {
    // The entities are written as DXF groups, pairs of a code and a text. Codes repeat within an
    // entity and take their meaning from their place, so the order of the tags below must be kept.
    auto db = cad::Database::createDefault();
    const char* layers[] = {"Grenzen", "Baeume", "Leitungen", "Flaechen"};
    for (int i = 0; i < 4; ++i) {
        auto layer = std::make_unique<cad::LayerRecord>(layers[i]);
        layer->setColorIndex(i + 1);
        // The returned id is not needed: the entities name their layer as text in group 8, taken
        // from the same array so that the spelling agrees.
        db->layers().add(std::move(layer));
    }
    auto& model = db->modelSpace();
    const int side = static_cast<int>(std::sqrt(count));
    auto number = [](double value) { return std::to_string(value); };
    for (int i = 0; i < count; ++i) {
        const double x = (i % side) * 10.0, y = (i / side) * 10.0;
        // Layers change with i % 4 and kinds with i % 5; as 4 and 5 share no divisor, every kind
        // meets every layer once in 20 entities.
        std::vector<cad::RawTag> tags{{100, "AcDbEntity"}, {8, layers[i % 4]}};
        std::string kind;
        switch (i % 5) {
            case 0:
                kind = "CIRCLE";
                // Groups 10 and 20 are the centre, 40 the radius; a diameter of 6 stays inside the
                // 10 unit cell.
                tags.insert(tags.end(), {{100, "AcDbCircle"}, {10, number(x + 5)}, {20, number(y + 5)}, {40, "3"}});
                break;
            case 1:
                kind = "ARC";
                // An arc is a circle part followed by its own: centre and radius stand under the
                // first marker, the start and end angles, 30 and 200 degrees, under the second.
                tags.insert(tags.end(), {{100, "AcDbCircle"},
                                         {10, number(x + 5)},
                                         {20, number(y + 5)},
                                         {40, "4"},
                                         {100, "AcDbArc"},
                                         {50, "30"},
                                         {51, "200"}});
                break;
            case 2:
                kind = "ELLIPSE";
                // Groups 11 and 21 give the end of the major axis relative to the centre, 40 the
                // ratio of minor to major axis, and 41 and 42 the parameter range, here 0 to 2 pi
                // for a closed ellipse.
                tags.insert(tags.end(), {{100, "AcDbEllipse"},
                                         {10, number(x + 5)},
                                         {20, number(y + 5)},
                                         {11, "4"},
                                         {21, "1"},
                                         {40, "0.5"},
                                         {41, "0"},
                                         {42, "6.283185307179586"}});
                break;
            case 3:
                kind = "SPLINE";
                // Degree 3 in group 71, then the knots in group 40. Five control points need 5 + 3
                // + 1 = 9 knots, and the four equal ones at either end make the curve start and
                // finish on its outer control points.
                tags.insert(tags.end(), {{100, "AcDbSpline"},
                                         {70, "8"},
                                         {71, "3"},
                                         {40, "0"},
                                         {40, "0"},
                                         {40, "0"},
                                         {40, "0"},
                                         {40, "1"},
                                         {40, "2"},
                                         {40, "2"},
                                         {40, "2"},
                                         {40, "2"}});
                // The number of points is tied to the nine knots above; changing one means
                // changing the other.
                for (int k = 0; k < 5; ++k)
                    tags.insert(tags.end(), {{10, number(x + 2 * k)}, {20, number(y + (k % 2) * 8)}});
                break;
            default:
                kind = "HATCH";
                // The first 10, 20 and 30 are the elevation point, not a corner. Then come one
                // boundary path (91) given as a polyline (92), without bulges (72), closed (73),
                // and its three corners, whose number in 93 must match the points that follow.
                tags.insert(tags.end(), {{100, "AcDbHatch"}, {10, "0"},           {20, "0"},
                                         {30, "0"},          {2, "SOLID"},        {70, "1"},
                                         {71, "0"},          {91, "1"},           {92, "2"},
                                         {72, "0"},          {73, "1"},           {93, "3"},
                                         {10, number(x)},    {20, number(y)},     {10, number(x + 8)},
                                         {20, number(y)},    {10, number(x + 4)}, {20, number(y + 7)},
                                         {97, "0"},          {75, "1"},           {76, "1"},
                                         {98, "0"}});
                break;
        }
        model.append(std::make_unique<cad::RawEntity>(kind, std::move(tags)));
    }
    return db;
}

// The drawing is a parameter and so outlives the local view and device, which work on its model
// space until the function returns.
void RenderFrame(benchmark::State& state, std::unique_ptr<cad::Database> db, double zoom) {
    EnsureGui();
    const int count = static_cast<int>(state.range(0));
    // Repeats the builders' layout, a square of about sqrt(count) cells with a pitch of 10. A new
    // pitch there has to be carried over here, or the camera no longer frames the grid.
    const double side = std::sqrt(count) * 10.0;
    cad::UseQtGraphics();
    cad::GsManager* manager = cad::GsManager::instance();
    cad::GsKernelDescriptor descriptor;
    descriptor.addRequirements(cad::GsKernelDescriptor::k3DDrawing);
    cad::GsKernel* kernel = manager->acquireKernel(descriptor);
    cad::OffscreenWindow window({1920, 1080});
    auto device = manager->createDevice(*kernel, window);
    auto view = kernel->createView();
    device->add(view.get());
    // The eye stands straight above the middle of the grid and looks down, with y upwards, on a
    // field as large as the whole grid; zoom then narrows or keeps that field.
    view->setView({side / 2, side / 2, 1}, {side / 2, side / 2, 0}, {0, 1, 0}, side, side);
    view->zoom(zoom);
    view->add(&db->modelSpace(), nullptr);
    for (auto _ : state) {
        cad::PixelImage frame = device->render();
        benchmark::DoNotOptimize(frame.pixels.data());
    }
    // Counts the entities of the block, whether or not they are in view, so the rate of a zoomed
    // frame is not a rate of entities drawn.
    state.SetItemsProcessed(state.iterations() * count);
}

// The whole drawing in view (texts small: drawn as strokes).
void BM_RenderWholeBlock(benchmark::State& state) {
    RenderFrame(state, LargeDrawing(static_cast<int>(state.range(0)), 0.1), 1.0);
}
// Zoomed in on a corner: texts large enough to draw their glyphs.
void BM_RenderZoomedIn(benchmark::State& state) {
    RenderFrame(state, LargeDrawing(static_cast<int>(state.range(0)), 0.1), 20.0);
}
void BM_RenderKeptKindsWholeBlock(benchmark::State& state) {
    RenderFrame(state, KeptKindsDrawing(static_cast<int>(state.range(0))), 1.0);
}
void BM_RenderKeptKindsZoomedIn(benchmark::State& state) {
    RenderFrame(state, KeptKindsDrawing(static_cast<int>(state.range(0))), 20.0);
}

// Blocks inserting the next ten times, `levels` deep, fitted into a
// 1920 x 1080 picture: the time grows with 10^levels up to the limit, then
// stays.
void BM_RenderFanOut(benchmark::State& state) {
    EnsureGui();
    auto db = cad::FanOutDrawing(10, static_cast<int>(state.range(0)));
    const cad::Extents3d box = db->extents();
    // The smaller ratio fits both directions and leaves a margin of 20 pixels in all. A box of 100
    // x 100 gets min(19, 10.6) = 10.6 and comes out 1060 pixels high. The 1e-9 prevents a division
    // by zero for a flat box.
    const double scale = std::min(1900 / std::max(box.width(), 1e-9), 1060 / std::max(box.height(), 1e-9));
    cad::Matrix3d toDevice = cad::Matrix3d::translation(-box.minPoint().asVector());
    // Multiplied from the left, the scaling acts after the translation: the box's lower corner is
    // first moved to the origin, which scaling leaves in place.
    toDevice.preMultiplyBy(cad::Matrix3d::scaling(scale));
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    cad::BlockRenderer renderer;
    bool complete = true;
    for (auto _ : state) {
        // Clearing the picture and setting up the painter are part of the measured frame; the
        // renderer is not, as it is made once above the loop.
        image.fill(Qt::white);
        QPainter painter(&image);
        complete = renderer.draw(painter, db->modelSpace(), toDevice, image.height());
    }
    state.counters["complete"] = complete ? 1 : 0;
}

// A plot's picture as a PNG file (the size tiefmark draw --png makes of the
// Lauter example at 150 dpi: 5501 x 1418, a drawing of lines and texts on
// white): the host's encoder, and Qt's writer it replaced (every filter tried
// on every row, default level), which makes the same pixels.
QImage PlotPicture() {
    EnsureGui();
    auto db = LargeDrawing(3000, 0.1);
    QImage image(5501, 1418, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const double side = std::sqrt(3000.0) * 10.0;
    // The grid starts at the origin, so scaling alone is enough. 1418 / 547.7 is about 2.59 pixels
    // a unit; the 54 columns take up some 1400 of the 5501 pixels across, and the rest stays
    // white.
    cad::Matrix3d toDevice = cad::Matrix3d::scaling(1418 / side);
    cad::BlockRenderer renderer;
    renderer.draw(painter, db->modelSpace(), toDevice, image.height());
    return image;
}

void BM_EncodePlotPng(benchmark::State& state) {
    const QImage image = PlotPicture();
    qsizetype bytes = 0;
    for (auto _ : state) bytes = cad::EncodePng(image).size();
    state.counters["kB"] = static_cast<double>(bytes) / 1000.0;
}

void BM_QtWriterPlotPng(benchmark::State& state) {
    const QImage image = PlotPicture();
    qsizetype bytes = 0;
    for (auto _ : state) {
        // A new array for every pass, so the size read below is that of one file and does not add
        // up over the iterations.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        bytes = png.size();
    }
    state.counters["kB"] = static_cast<double>(bytes) / 1000.0;
}

BENCHMARK(BM_EncodePlotPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtWriterPlotPng)->Unit(benchmark::kMillisecond);
// Levels 4, 6 and 8, that is 10^4, 10^6 and 10^8 paths.
BENCHMARK(BM_RenderFanOut)->DenseRange(4, 8, 2)->Unit(benchmark::kMillisecond);
// The argument reaches both the builder and RenderFrame through state.range(0), which keeps the
// camera matched to the grid.
BENCHMARK(BM_RenderWholeBlock)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderZoomedIn)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderKeptKindsWholeBlock)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderKeptKindsZoomedIn)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
