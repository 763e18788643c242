#pragma once

// Object snap: the point of the drawing's geometry that a cursor near it
// means (an end point, a mid point, where two curves cross, a centre, the
// nearest point, the foot of the perpendicular from the base point).

#include <optional>

#include "cadhost/db/spatial_index.h"

namespace cad {

enum class SnapKind { End, Mid, Intersection, Centre, Perpendicular, Nearest };

// The snap kinds that are switched on, as bits (1 << SnapKind).
namespace SnapModes {
inline constexpr unsigned kEnd = 1u << static_cast<int>(SnapKind::End);
inline constexpr unsigned kMid = 1u << static_cast<int>(SnapKind::Mid);
inline constexpr unsigned kIntersection = 1u << static_cast<int>(SnapKind::Intersection);
inline constexpr unsigned kCentre = 1u << static_cast<int>(SnapKind::Centre);
inline constexpr unsigned kPerpendicular = 1u << static_cast<int>(SnapKind::Perpendicular);
inline constexpr unsigned kNearest = 1u << static_cast<int>(SnapKind::Nearest);
inline constexpr unsigned kAll = kEnd | kMid | kIntersection | kCentre | kPerpendicular | kNearest;
}  // namespace SnapModes

struct SnapPoint {
    Point3d point;
    SnapKind kind = SnapKind::Nearest;
};

// The snap point within `radius` of `cursor` on the selectable entities
// near it: of the kinds switched on the nearest to the cursor, where the
// nearest point only counts when no other kind is within reach.
// Perpendicular needs the base point of the prompt. Nothing when none.
std::optional<SnapPoint> FindSnapPoint(SpatialIndex& index, const Point3d& cursor, double radius, unsigned modes,
                                       const std::optional<Point3d>& base = std::nullopt);

}  // namespace cad
