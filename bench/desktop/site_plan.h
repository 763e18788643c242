/*
 * Fills the model space of a fresh database with a synthetic grid of plots and hands the database
 * to the caller, who owns it. The layers go in first, because the entities refer to them by the
 * ids the layer table returns.
 */
#pragma once

// The user's site plan the desktop benchmarks work on.

#include <cmath>
#include <memory>
#include <string>

#include "cadhost/db/database.h"

namespace benchsupport {

// Plots of 20 x 20 m in a grid: boundary polylines, building lines, a text
// with the plot's number; every layer its own colour.
inline std::unique_ptr<cad::Database> SitePlan(int entities) {
    auto db = cad::Database::createDefault();
    cad::ObjectId layers[4];
    const char* names[4] = {"Grenzen", "Gebaeude", "Beschriftung", "Leitungen"};
    for (int i = 0; i < 4; ++i) {
        auto layer = std::make_unique<cad::LayerRecord>(names[i]);
        layer->setColorIndex(i + 1);
        layers[i] = db->layers().add(std::move(layer));
    }
    auto& model = db->modelSpace();
    // The added 1 keeps the column count above zero for an empty plan, since the loop divides by
    // it. 100 000 entities are 20 000 plots, the root is 141.4, so 142 columns.
    const int side = static_cast<int>(std::sqrt(entities / 5.0)) + 1;
    int appended = 0;
    // Whole plots of five entities are appended, so the total rounds up to a multiple of five: 7
    // asked for gives 10.
    for (int i = 0; appended < entities; ++i, appended += 5) {
        const double x = (i % side) * 20.0, y = (i / side) * 20.0;
        auto boundary = std::make_unique<cad::Polyline>(4);
        for (auto [dx, dy] : {std::pair{0.0, 0.0}, {19.0, 0.0}, {19.0, 19.0}, {0.0, 19.0}}) {
            boundary->addVertex({x + dx, y + dy}, 0.0);
        }
        boundary->setClosed(true);
        boundary->setLayer(layers[0]);
        model.append(std::move(boundary));
        for (int k = 0; k < 3; ++k) {
            auto wall = std::make_unique<cad::Line>(cad::Point3d{x + 4, y + 4 + 4 * k, 0},
                                                    cad::Point3d{x + 15, y + 4 + 4 * k, 0});
            wall->setLayer(layers[k == 2 ? 3 : 1]);
            model.append(std::move(wall));
        }
        auto number = std::make_unique<cad::Text>();
        number->setTextString("Flst. " + std::to_string(i));
        number->setHeight(1.5);
        number->setPosition({x + 2, y + 16, 0});
        number->setLayer(layers[2]);
        model.append(std::move(number));
    }
    return db;
}

}  // namespace benchsupport
