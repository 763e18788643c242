#pragma once

#include <cstddef>
#include <vector>

#include "cadhost/geom/polyline.h"

namespace cad {

// A static bounding-box tree over the segments of one polyline, built once in
// O(n). Leaves hold runs of consecutive segments, so that for the curves of a
// profile (which move on smoothly from segment to segment) a query with a short
// line, a horizontal line across the whole polyline or another indexed polyline
// touches only the branches near the answers: about O((k + m) log n) for k
// query segments and m results, never the product of the vertex counts.
// The index keeps its own copy of the polyline; build one and reuse it for
// many queries against the same curve.
class PolylineIndex {
public:
    explicit PolylineIndex(PolylineData polyline);

    const PolylineData& polyline() const { return polyline_; }
    std::size_t segmentCount() const { return boxes_.size(); }

    // Same contract as IntersectPolylines / IntersectPolylineWithLine: this
    // polyline is the first curve, results in order along it.
    std::vector<CurveIntersection> intersectWith(const PolylineIndex& other, const Tolerance& tol = Tolerance()) const;
    std::vector<CurveIntersection> intersectWithLine(const Point2d& lineStart, const Point2d& lineEnd,
                                                     const Tolerance& tol = Tolerance()) const;

private:
    struct Box {
        double minX, minY, maxX, maxY;
    };
    struct Node {
        Box box;
        std::size_t first;  // first segment
        std::size_t count;  // number of segments below this node
        std::size_t left;   // child nodes; 0 for a leaf
        std::size_t right;
    };

    std::size_t build(std::size_t first, std::size_t count);

    PolylineData polyline_;
    std::vector<Box> boxes_;   // per segment; empty (NaN-free, inverted) for absent ones
    std::vector<Node> nodes_;  // nodes_[0] is the root when not empty
};

}  // namespace cad
