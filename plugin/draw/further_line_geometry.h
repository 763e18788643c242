#pragma once

#include <vector>

#include "cadhost/geom/polyline.h"
#include "cadhost/geom/polyline_index.h"

namespace chvt {

// The geometry of a further profile line, before it becomes entities.
//
// A further line is broken where it has no point (a height of exactly 0.0), where it
// dips below the reference line and, later, at its crossings with the
// reference line. `FurtherLineSegments` gives the unbroken runs of points;
// `PiecesOnOrAboveReference` cuts one run at its crossings and keeps the
// pieces that do not lie under the reference line.

// The runs of line `heights` (one value per station) drawn at
// (station - stations[0] + xOffset, exaggeration * height + yOffset).
// `referenceHeights` is the reference line at the same stations. Runs with
// fewer than two points are dropped.
std::vector<cad::PolylineData> FurtherLineSegments(const std::vector<double>& stations,
                                                   const std::vector<double>& referenceHeights,
                                                   const std::vector<double>& heights, double exaggeration,
                                                   double xOffset, double yOffset);

// Length of the upward test line that decides whether a piece lies under the
// reference line; a reference line further above a piece is not seen.
inline constexpr double kUnderTestLength = 1000.0;

// The pieces of `segment` that lie on or above the reference line. Without
// crossings the segment is kept whole.
std::vector<cad::PolylineData> PiecesOnOrAboveReference(const cad::PolylineData& segment,
                                                        const cad::PolylineIndex& reference);

}  // namespace chvt
