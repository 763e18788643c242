#pragma once
// Drawings made apart and put together: what one drawing's model space
// holds, copied into another's.

#include <cstddef>
#include <string_view>

#include "cadhost/db/object_id.h"
#include "cadhost/db/result.h"
#include "cadhost/geom/matrix3d.h"

namespace cad {

class BlockRecord;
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

// Copies a block of `source` (model space too: a drawing made to be
// inserted) into `target` as a block named `name`, with its base point and
// its entities in order, attributes and their definitions included. The
// records they use come along by name as above, also those that groups kept
// as read name; the blocks it inserts keep their names, and a name the
// target has already keeps the target's block. An error for an empty name
// or one the target has.
Result<ObjectId> CopyBlock(const Database& source, const BlockRecord& block, Database& target, std::string_view name);

}  // namespace cad
