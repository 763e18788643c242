#pragma once
// Drawings made apart and put together: what one drawing's model space
// holds, copied into another's.

#include <cstddef>

#include "cadhost/geom/matrix3d.h"

namespace cad {

class Database;

struct CopyResult {
    std::size_t copied = 0;
    // Entities of kinds that do not move so (see Entity::transformBy) and
    // block references (their blocks do not come along): left out.
    std::size_t leftOut = 0;
};

// Copies the model space entities of `source` into the model space of
// `target`, moved by `transform`, in their order; each copy gets a new
// handle of the target. The layers, linetypes and text styles they use come
// along by name: a name the target has already keeps the target's record.
CopyResult CopyModelSpace(const Database& source, Database& target, const Matrix3d& transform);

}  // namespace cad
