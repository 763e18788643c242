/*
 * Turns one further profile line into the polylines that get drawn. The first function gathers
 * consecutive points into runs and lets a run reach one point below the reference line, so that
 * the crossing itself lies inside the run. The second then cuts such a run at its crossings and
 * drops the pieces underneath. Runs and reference index must share the same offsets and
 * exaggeration, or the crossings mean nothing.
 */
#include "draw/further_line_geometry.h"

#include <utility>

namespace chvt {

namespace {

double At(const std::vector<double>& values, std::size_t i) { return i < values.size() ? values[i] : 0.0; }

}  // namespace

std::vector<cad::PolylineData> FurtherLineSegments(const std::vector<double>& stations,
                                                   const std::vector<double>& referenceHeights,
                                                   const std::vector<double>& heights, double exaggeration,
                                                   double xOffset, double yOffset) {
    std::vector<cad::PolylineData> segments;
    const std::size_t n = stations.size();
    cad::PolylineData open;  // the run being collected, without vertices while none is open
    cad::Point2d vertex;

    // The reset drops a run of a single point and gives the moved-from object a defined empty
    // state again.
    auto finish = [&] {
        if (open.vertices.size() >= 2) segments.push_back(std::move(open));
        open = {};
    };

    // With the reference at 10 throughout, heights 12, 8, 9, 11 give the runs 0-1 and 2-3: point 1
    // ends the first, and point 2 is dropped as a run of its own but reopens one because 11 is
    // above 10.
    for (std::size_t i = 0; i < n; ++i) {
        bool breakHere = false;
        bool restart = false;
        const double h = At(heights, i);
        if (h != 0.0) {
            vertex = {stations[i] - stations[0] + xOffset, exaggeration * h + yOffset};
            open.addVertex(vertex);
            if (i + 1 < n) {
                if (At(referenceHeights, i) > h) breakHere = true;
                // Below the reference line now and above it at the next point:
                // carry on from here so that the crossing is not lost.
                if (breakHere && At(heights, i + 1) > At(referenceHeights, i + 1)) restart = true;
            }
        } else {
            breakHere = true;
        }
        if ((i + 1 == n || breakHere) && !open.vertices.empty()) {
            finish();
            if (restart) open.addVertex(vertex);
        }
    }
    return segments;
}

std::vector<cad::PolylineData> PiecesOnOrAboveReference(const cad::PolylineData& segment,
                                                        const cad::PolylineIndex& reference) {
    const cad::PolylineIndex segmentIndex(segment);
    const auto crossings = reference.intersectWith(segmentIndex);
    if (crossings.empty()) return {segment};

    std::vector<double> cuts;
    cuts.reserve(crossings.size());
    // The segment is the second operand of the intersection, so `secondParameter` is the position
    // along the segment, not along the reference line.
    for (const auto& crossing : crossings) cuts.push_back(crossing.secondParameter);

    std::vector<cad::PolylineData> kept;
    for (auto& piece : cad::SplitAtParameters(segment, std::move(cuts))) {
        // The cuts lie at the crossings, so one point inside a piece decides for the whole piece.
        const auto probe = cad::PointAtParameter(piece, 0.5);
        if (!probe) continue;
        const cad::Point2d up{probe->x, probe->y + kUnderTestLength};
        if (!reference.intersectWithLine(*probe, up).empty()) continue;  // under the reference line
        kept.push_back(std::move(piece));
    }
    return kept;
}

}  // namespace chvt
