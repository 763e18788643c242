/*
 * Builds the drawing from each entity's index alone, with no random input, so equal counts give
 * the same geometry and runs stay comparable.
 */
#include "bench_drawing.h"

#include <cmath>
#include <string>
#include <vector>

namespace bench {

std::unique_ptr<cad::Database> MakeBenchDrawing(int entities) {
    auto db = cad::Database::createDefault();
    std::vector<cad::ObjectId> layers;
    for (int i = 0; i < 8; ++i) {
        auto layer = std::make_unique<cad::LayerRecord>("CHVT_Layer_" + std::to_string(i));
        layer->setColorIndex(i + 1);
        layers.push_back(db->layers().add(std::move(layer)));
    }
    cad::BlockRecord& ms = db->modelSpace();
    for (int i = 0; i < entities; ++i) {
        const double x = i * 0.731, y = std::sin(i * 0.01) * 100.0;
        std::unique_ptr<cad::Entity> e;
        // The last digit of i picks the kind: of every ten entities one is a polyline, one a text,
        // one a solid and seven (3 to 9) are lines.
        switch (i % 10) {
            case 0: {
                auto p = std::make_unique<cad::Polyline>();
                for (int k = 0; k < 8; ++k) p->addVertex(cad::Point2d(x + k, y + k * 0.37));
                e = std::move(p);
                break;
            }
            case 1: {
                auto t = std::make_unique<cad::Text>();
                t->setTextString("243.57");
                t->setPosition(cad::Point3d(x, y, 0));
                t->setHeight(0.25);
                e = std::move(t);
                break;
            }
            case 2:
                // A solid's last two corners are stored crosswise; going around the edge instead
                // would fill a bow tie, not this unit square.
                e = std::make_unique<cad::Solid>(cad::Point3d(x, y, 0), cad::Point3d(x + 1, y, 0),
                                                 cad::Point3d(x, y + 1, 0), cad::Point3d(x + 1, y + 1, 0));
                break;
            default:
                e = std::make_unique<cad::Line>(cad::Point3d(x, y, 0), cad::Point3d(x + 1.25, y - 0.5, 0));
        }
        e->setLayer(layers[static_cast<std::size_t>(i) % layers.size()]);
        // 256 takes the layer's colour; the rest stay within 1 to 255, as i = 254 gives 255 and i
        // = 256 gives 2.
        e->setColorIndex(i % 3 == 0 ? 256 : i % 255 + 1);
        ms.append(std::move(e));
    }
    return db;
}

}  // namespace bench
