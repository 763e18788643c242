// The drawing view on its own: a large drawing rendered in bands on several
// threads looks as one render of the whole frame does, and the extents it
// zooms to follow every change of the drawing although they are measured
// once for each of its states.

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/desktop/drawing_view.h"
#include "cadhost/gfx/renderer.h"
#include "support/qt_environment.h"

namespace {

// Lines, polylines with arcs, solids and texts (large enough for their
// glyphs, and too small, drawn as strokes) in many colours, many of them
// crossing the seams between bands, some dashed.
std::unique_ptr<cad::Database> BusyDrawing() {
    auto db = cad::Database::createDefault();
    auto dashed = std::make_unique<cad::LinetypeRecord>("STRICH");
    cad::LinetypeRecord::Element dash, gap;
    dash.length = 3.0;
    gap.length = -1.5;
    dashed->setElements({dash, gap});
    const cad::ObjectId dashedId = db->linetypes().add(std::move(dashed));
    auto& model = db->modelSpace();
    for (int i = 0; i < 3000; ++i) {
        const double x = (i % 60) * 10.0, y = (i / 60) * 10.0;
        std::unique_ptr<cad::Entity> entity;
        switch (i % 5) {
            case 0: {
                auto line = std::make_unique<cad::Line>(cad::Point3d{x, y, 0}, cad::Point3d{x + 25, y + 37, 0});
                if (i % 10 == 0) line->setLinetype(dashedId);
                entity = std::move(line);
                break;
            }
            case 1: {
                auto polyline = std::make_unique<cad::Polyline>(4);
                for (int k = 0; k < 4; ++k) polyline->addVertex({x + k * 3.0, y + (k % 2) * 14.0}, k == 1 ? 0.7 : 0.0);
                entity = std::move(polyline);
                break;
            }
            case 2:
                entity = std::make_unique<cad::Solid>(cad::Point3d{x, y, 0}, cad::Point3d{x + 4, y, 0},
                                                      cad::Point3d{x, y + 4, 0}, cad::Point3d{x + 4, y + 4, 0});
                break;
            default: {
                auto text = std::make_unique<cad::Text>();
                text->setTextString("Flst. " + std::to_string(i));
                text->setHeight(i % 5 == 3 ? 6.0 : 0.5);
                text->setPosition({x, y, 0});
                text->setRotation((i % 7) * 0.4);
                entity = std::move(text);
                break;
            }
        }
        entity->setColorIndex(1 + i % 200);
        model.append(std::move(entity));
    }
    return db;
}

TEST(DrawingView, ALargeDrawingInBandsLooksAsOneRenderOfTheFrame) {
    auto db = BusyDrawing();
    cad::DrawingView view;
    view.setBlock(&db->modelSpace());
    // The view made lower after its bands were set up: bands of a few rows.
    for (const auto& [height, zoom] : {std::pair{520, 1.0}, std::pair{520, 3.0}, std::pair{150, 2.0}}) {
        SCOPED_TRACE(testing::Message() << height << " rows, zoom " << zoom);
        view.resize(700, height);
        view.zoomExtents();
        view.zoomAt(QPointF(350, 260), zoom);
        const QImage frame = view.grabFrame().convertToFormat(QImage::Format_ARGB32);

        QImage whole(frame.size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(QColor::fromRgb(view.background()));
        {
            QPainter painter(&whole);
            cad::RenderOptions options;
            options.background = view.background();
            cad::BlockRenderer renderer;
            renderer.draw(painter, db->modelSpace(), view.worldToDevice(), whole.height(), options);
        }
        whole = whole.convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(frame.size(), whole.size());
        // Lines and outlines that cross a seam are clipped by each band's
        // device, and the rasterizer's steps along them, so their
        // antialiasing, may differ a little; nothing may be left out, moved
        // or drawn twice.
        int differing = 0, different = 0;
        for (int y = 0; y < frame.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
            for (int x = 0; x < frame.width(); ++x) {
                if (a[x] == b[x]) continue;
                ++differing;
                const int most = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                           std::abs(qBlue(a[x]) - qBlue(b[x]))});
                different += most > 96;
            }
        }
        if (qEnvironmentVariableIsSet("DUMP_VIEW")) {
            frame.save(QString("/tmp/drawt/frame%1.png").arg(zoom));
            whole.save(QString("/tmp/drawt/whole%1.png").arg(zoom));
            QImage mask(frame.size(), QImage::Format_RGB32);
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x)
                    mask.setPixel(x, y, frame.pixel(x, y) == whole.pixel(x, y) ? 0xffffffu : 0xffff0000u);
            mask.save(QString("/tmp/drawt/mask%1.png").arg(zoom));
        }
        EXPECT_LT(differing, frame.width() * frame.height() / 20);
        EXPECT_LT(different, frame.width() * frame.height() / 200);
    }
}

TEST(DrawingView, ExtentsFollowEveryChangeOfTheDrawing) {
    auto db = cad::Database::createDefault();
    auto& model = db->modelSpace();
    cad::DrawingView view;
    view.resize(400, 300);
    view.setBlock(&model);
    EXPECT_TRUE(view.blockExtents().isEmpty());

    model.append(std::make_unique<cad::Line>(cad::Point3d{0, 0, 0}, cad::Point3d{10, 5, 0}));
    EXPECT_EQ(view.blockExtents().maxPoint().x, 10.0) << "an entity added";
    const cad::ObjectId far = model.append(std::make_unique<cad::Line>(cad::Point3d{0, 0, 0}, cad::Point3d{90, 5, 0}));
    EXPECT_EQ(view.blockExtents().maxPoint().x, 90.0);
    db->get<cad::Line>(far)->setEndPoint({40, 70, 0});
    EXPECT_EQ(view.blockExtents().maxPoint().x, 40.0) << "an entity changed";
    EXPECT_EQ(view.blockExtents().maxPoint().y, 70.0);
    db->get<cad::Line>(far)->erase();
    EXPECT_EQ(view.blockExtents().maxPoint().x, 10.0) << "an entity erased";

    // Another drawing shown: its own extents.
    auto other = cad::Database::createDefault();
    other->modelSpace().append(std::make_unique<cad::Line>(cad::Point3d{-5, -5, 0}, cad::Point3d{1, 1, 0}));
    view.setBlock(&other->modelSpace());
    EXPECT_EQ(view.blockExtents().minPoint().x, -5.0);
    view.setBlock(&model);
    EXPECT_EQ(view.blockExtents().maxPoint().x, 10.0);
}

}  // namespace

// Level of detail: on the screen an entity smaller than a pixel is that
// pixel in its colour (antialiased it would fade into the background);
// larger ones are drawn as they are.
TEST(DrawingView, EntitiesSmallerThanAPixelAreThatPixelInTheirColour) {
    auto db = cad::Database::createDefault();
    auto& model = db->modelSpace();
    struct Case {
        std::unique_ptr<cad::Entity> entity;
        cad::Point3d centre;
    };
    std::vector<Case> cases;
    cases.push_back(
        {std::make_unique<cad::Line>(cad::Point3d{10.2, 10.2, 0}, cad::Point3d{10.6, 10.5, 0}), {10.4, 10.35, 0}});
    auto polyline = std::make_unique<cad::Polyline>(3);
    for (const cad::Point2d& p : {cad::Point2d{30.1, 20.1}, cad::Point2d{30.5, 20.3}, cad::Point2d{30.2, 20.6}})
        polyline->addVertex(p, 0.0);
    cases.push_back({std::move(polyline), {30.3, 20.35, 0}});
    cases.push_back({std::make_unique<cad::Solid>(cad::Point3d{50.1, 40.1, 0}, cad::Point3d{50.6, 40.1, 0},
                                                  cad::Point3d{50.1, 40.6, 0}, cad::Point3d{50.6, 40.6, 0}),
                     {50.35, 40.35, 0}});
    auto text = std::make_unique<cad::Text>();
    text->setTextString("A");
    text->setHeight(0.3);
    text->setPosition({70.2, 30.2, 0});
    cases.push_back({std::move(text), {70.3, 30.3, 0}});
    std::vector<cad::Point3d> centres;
    for (Case& c : cases) {
        c.entity->setColorIndex(1);  // red
        model.append(std::move(c.entity));
        centres.push_back(c.centre);
    }
    model.append(std::make_unique<cad::Line>(cad::Point3d{0, 0, 0}, cad::Point3d{100, 60, 0}));  // the extents

    cad::DrawingView view;
    view.resize(300, 200);
    view.setBlock(&model);
    view.setBackground(0x000000);
    view.setCamera({50, 30}, 1.0);  // a unit a pixel
    const QImage frame = view.grabFrame();
    for (const cad::Point3d& centre : centres) {
        const QPointF at = view.toPixel(centre);
        EXPECT_EQ(frame.pixelColor(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y()))),
                  QColor(255, 0, 0))
            << centre.x;
    }
    // The long line is drawn along its length, as a line.
    const QPointF middle = view.toPixel({50, 30, 0});
    EXPECT_NE(frame.pixelColor(static_cast<int>(middle.x()), static_cast<int>(middle.y())), QColor(0, 0, 0));
}
