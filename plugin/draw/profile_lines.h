#pragma once

#include <optional>
#include <string_view>

#include "cadhost/db/object_id.h"

namespace cad {
class BlockRecord;
class Polyline;
}  // namespace cad

namespace chvt {

struct ElementDefinitions;
struct LineDefinitionTable;
struct ProfileRecords;

// The colour of a profile line from its code: the line definitions' colour
// for a known code, else colorIndices[0] of the element definitions; with
// `resolveByLayer` a by-layer colour there becomes layer 0's colour.
int ProfileLineColor(const LineDefinitionTable& lineDefinitions, const ElementDefinitions& definitions,
                     std::string_view code, bool resolveByLayer);

// Draws the further profile lines (1 and up) of the records' profile into
// `owner`, each only where it lies on or above `reference` (the reference
// line as drawn, in the owner's coordinates). A point (station, height) of a
// further line lies at (station - stations[0] + xOffset, e * height +
// yOffset). Without a layer the pieces keep the owner's default layer.
void DrawFurtherProfileLines(const ProfileRecords& records, std::optional<cad::ObjectId> layer, cad::BlockRecord& owner,
                             double xOffset, double yOffset, const cad::Polyline& reference);

}  // namespace chvt
