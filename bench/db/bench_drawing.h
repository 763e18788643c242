#pragma once

// The generated drawing the DXF benchmarks write and read: about a million
// entities (lines, polylines of eight vertices, texts, solids) on eight
// layers, some 205 MB of DXF text.

#include <memory>

#include "cadhost/db/database.h"

namespace bench {

inline constexpr int kBenchEntities = 1000000;

std::unique_ptr<cad::Database> MakeBenchDrawing(int entities = kBenchEntities);

}  // namespace bench
