#pragma once

// The drawing aids of the desktop: object snap (F3), ortho (F8), the grid
// (F7) and grid snap (F9). They turn the cursor's position into the point a
// click gives, at point prompts and while a jig drags (the profile's
// placement): object snap first, else the grid's nearest point, and ortho
// keeps the point level or plumb with the prompt's base point.

#include <optional>

#include "cadhost/editor/object_snap.h"

namespace cad {

class SpatialIndex;

struct AidedPoint {
    Point3d point;
    std::optional<SnapPoint> snap;  // the snap that gave the point, for its marker
};

class DrawingAids {
public:
    bool objectSnap = false;
    bool ortho = false;
    bool grid = false;
    bool gridSnap = false;
    double gridSpacing = 10.0;
    unsigned snapModes = SnapModes::kAll;
    // The snap aperture: how near the cursor a snap point must be.
    static constexpr double kAperturePixels = 10.0;

    // The point a click at `cursor` gives, seen at `pixelsPerUnit`.
    // `objects`: the prompt picks objects (no aids at all).
    AidedPoint adjust(SpatialIndex* index, const Point3d& cursor, double pixelsPerUnit,
                      const std::optional<Point3d>& base, bool objects) const;
};

}  // namespace cad
