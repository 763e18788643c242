#pragma once
// A drawing of blocks reached along very many paths, for the renderer's
// bound on its work.

#include <memory>
#include <string>

#include "cadhost/db/database.h"

namespace cad {

// Blocks that insert the next block `fan` times, `levels` deep, over a block
// of one red line: fan^levels lines reached along many paths.
inline std::unique_ptr<Database> FanOutDrawing(int fan, int levels) {
    auto db = Database::createDefault();
    auto leaf = std::make_unique<BlockRecord>('B' + std::to_string(levels));
    auto line = std::make_unique<Line>(Point3d{0, 0, 0}, Point3d{1, 1, 0});
    line->setColorIndex(1);
    leaf->append(std::move(line));
    ObjectId inner = db->blocks().add(std::move(leaf));
    for (int level = levels - 1; level >= 0; --level) {
        auto block = std::make_unique<BlockRecord>('B' + std::to_string(level));
        for (int k = 0; k < fan; ++k)
            block->append(std::make_unique<BlockReference>(Point3d{0.1 * k, 0.05 * (k % 3), 0}, inner));
        inner = db->blocks().add(std::move(block));
    }
    db->modelSpace().append(std::make_unique<BlockReference>(Point3d{40, 20, 0}, inner));
    return db;
}

}  // namespace cad
