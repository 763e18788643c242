/*
 * Turns the raw cursor position into an adjusted point: a found object snap wins outright,
 * otherwise the grid rounds the point and ortho then brings it level or plumb with the base.
 */
#include "cadhost/desktop/drawing_aids.h"

#include <cmath>

namespace cad {

AidedPoint DrawingAids::adjust(SpatialIndex* index, const Point3d& cursor, double pixelsPerUnit,
                               const std::optional<Point3d>& base, bool objects) const {
    AidedPoint result{cursor, std::nullopt};
    if (objects || !(pixelsPerUnit > 0.0)) return result;
    if (objectSnap && index) {
        result.snap = FindSnapPoint(*index, cursor, kAperturePixels / pixelsPerUnit, snapModes, base);
        if (result.snap) {
            result.point = result.snap->point;
            return result;
        }
    }
    Point3d p = cursor;
    if (gridSnap && gridSpacing > 0.0) {
        // With a spacing of 10, 14 goes to 10 and 15 to 20. Ortho runs afterwards, so the base's
        // coordinate stands even off the grid.
        p.x = std::round(p.x / gridSpacing) * gridSpacing;
        p.y = std::round(p.y / gridSpacing) * gridSpacing;
    }
    if (ortho && base) {
        // Level or plumb with the base point, whichever the cursor is nearer.
        if (std::fabs(cursor.x - base->x) >= std::fabs(cursor.y - base->y))
            p.y = base->y;
        else
            p.x = base->x;
    }
    result.point = p;
    return result;
}

}  // namespace cad
