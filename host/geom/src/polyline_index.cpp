#include "cadhost/geom/polyline_index.h"

#include <algorithm>
#include <limits>

#include "segment_math.h"

namespace cad {

namespace {

constexpr std::size_t kLeafSize = 8;
constexpr double kHuge = std::numeric_limits<double>::max();

}  // namespace

PolylineIndex::PolylineIndex(PolylineData polyline) : polyline_(std::move(polyline)) {
    const std::size_t count = SegmentCount(polyline_);
    boxes_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const PolylineSegment s = SegmentAt(polyline_, i);
        if (!detail::IsUsable(s)) {
            boxes_.push_back({kHuge, kHuge, -kHuge, -kHuge});  // meets nothing
            continue;
        }
        Extents3d e;
        s.addToExtents(e);
        boxes_.push_back({e.minPoint().x, e.minPoint().y, e.maxPoint().x, e.maxPoint().y});
    }
    if (count > 0) {
        nodes_.reserve(2 * (count / kLeafSize + 1));
        build(0, count);
    }
}

std::size_t PolylineIndex::build(std::size_t first, std::size_t count) {
    const std::size_t self = nodes_.size();
    nodes_.push_back({{kHuge, kHuge, -kHuge, -kHuge}, first, count, 0, 0});
    Box box{kHuge, kHuge, -kHuge, -kHuge};
    if (count <= kLeafSize) {
        for (std::size_t i = first; i < first + count; ++i) {
            const Box& b = boxes_[i];
            box = {std::min(box.minX, b.minX), std::min(box.minY, b.minY), std::max(box.maxX, b.maxX),
                   std::max(box.maxY, b.maxY)};
        }
    } else {
        const std::size_t half = count / 2;
        const std::size_t left = build(first, half);
        const std::size_t right = build(first + half, count - half);
        const Box& l = nodes_[left].box;
        const Box& r = nodes_[right].box;
        box = {std::min(l.minX, r.minX), std::min(l.minY, r.minY), std::max(l.maxX, r.maxX), std::max(l.maxY, r.maxY)};
        nodes_[self].left = left;
        nodes_[self].right = right;
    }
    nodes_[self].box = box;
    return self;
}

namespace {

template <typename BoxA, typename BoxB>
bool Overlap(const BoxA& a, const BoxB& b, double slack) {
    return a.minX <= b.maxX + slack && b.minX <= a.maxX + slack && a.minY <= b.maxY + slack && b.minY <= a.maxY + slack;
}

// Whether the straight segment p0-p1 passes through the box grown by slack
// (clipping of the segment against the four slabs).
template <typename BoxT>
bool SegmentMeetsBox(const Point2d& p0, const Point2d& p1, const BoxT& b, double slack) {
    double lo = 0.0;
    double hi = 1.0;
    const double d[2] = {p1.x - p0.x, p1.y - p0.y};
    const double o[2] = {p0.x, p0.y};
    const double mins[2] = {b.minX - slack, b.minY - slack};
    const double maxs[2] = {b.maxX + slack, b.maxY + slack};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0.0) {
            if (o[k] < mins[k] || o[k] > maxs[k]) return false;
            continue;
        }
        double t0 = (mins[k] - o[k]) / d[k];
        double t1 = (maxs[k] - o[k]) / d[k];
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        if (lo > hi) return false;
    }
    return true;
}

void AddSegmentHits(const std::vector<detail::SegmentHit>& hits, const std::vector<detail::SegmentOverlap>& overlaps,
                    double baseA, double baseB, double scaleB, std::vector<CurveIntersection>& out,
                    std::vector<detail::CurveOverlap>& outOverlaps) {
    for (const auto& h : hits) out.push_back({h.point, baseA + h.ta, (baseB + h.tb) * scaleB});
    for (const auto& o : overlaps) outOverlaps.push_back({baseA + o.ta0, baseA + o.ta1});
}

}  // namespace

std::vector<CurveIntersection> PolylineIndex::intersectWithLine(const Point2d& lineStart, const Point2d& lineEnd,
                                                                const Tolerance& tol) const {
    std::vector<CurveIntersection> hits;
    std::vector<detail::CurveOverlap> overlaps;
    const PolylineSegment line = PolylineSegment::make(lineStart, lineEnd, 0.0);
    if (nodes_.empty() || !detail::IsUsable(line)) return hits;
    const double slack = tol.equalPoint;
    const double length = line.length();
    std::vector<detail::SegmentHit> segmentHits;
    std::vector<detail::SegmentOverlap> segmentOverlaps;
    std::vector<std::size_t> stack{0};
    while (!stack.empty()) {
        const Node& node = nodes_[stack.back()];
        stack.pop_back();
        if (!SegmentMeetsBox(lineStart, lineEnd, node.box, slack)) continue;
        if (node.left != 0) {
            stack.push_back(node.right);
            stack.push_back(node.left);
            continue;
        }
        for (std::size_t i = node.first; i < node.first + node.count; ++i) {
            if (!SegmentMeetsBox(lineStart, lineEnd, boxes_[i], slack)) continue;
            segmentHits.clear();
            segmentOverlaps.clear();
            detail::IntersectSegments(SegmentAt(polyline_, i), line, tol, segmentHits, segmentOverlaps);
            AddSegmentHits(segmentHits, segmentOverlaps, static_cast<double>(i), 0.0, length, hits, overlaps);
        }
    }
    return detail::FinishIntersections(std::move(hits), std::move(overlaps), polyline_.closed,
                                       static_cast<double>(boxes_.size()), tol);
}

std::vector<CurveIntersection> PolylineIndex::intersectWith(const PolylineIndex& other, const Tolerance& tol) const {
    std::vector<CurveIntersection> hits;
    std::vector<detail::CurveOverlap> overlaps;
    if (nodes_.empty() || other.nodes_.empty()) return hits;
    const double slack = tol.equalPoint;
    std::vector<detail::SegmentHit> segmentHits;
    std::vector<detail::SegmentOverlap> segmentOverlaps;
    // Walk both trees together, descending into the larger node of each pair
    // whose boxes meet.
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, 0}};
    while (!stack.empty()) {
        const auto [ia, ib] = stack.back();
        stack.pop_back();
        const Node& a = nodes_[ia];
        const Node& b = other.nodes_[ib];
        if (!Overlap(a.box, b.box, slack)) continue;
        const bool aLeaf = a.left == 0;
        const bool bLeaf = b.left == 0;
        if (aLeaf && bLeaf) {
            for (std::size_t i = a.first; i < a.first + a.count; ++i) {
                if (!Overlap(boxes_[i], b.box, slack)) continue;
                const PolylineSegment segment = SegmentAt(polyline_, i);
                for (std::size_t j = b.first; j < b.first + b.count; ++j) {
                    if (!Overlap(boxes_[i], other.boxes_[j], slack)) continue;
                    segmentHits.clear();
                    segmentOverlaps.clear();
                    detail::IntersectSegments(segment, SegmentAt(other.polyline_, j), tol, segmentHits,
                                              segmentOverlaps);
                    AddSegmentHits(segmentHits, segmentOverlaps, static_cast<double>(i), static_cast<double>(j), 1.0,
                                   hits, overlaps);
                }
            }
        } else if (bLeaf || (!aLeaf && a.count >= b.count)) {
            stack.push_back({a.right, ib});
            stack.push_back({a.left, ib});
        } else {
            stack.push_back({ia, b.right});
            stack.push_back({ia, b.left});
        }
    }
    return detail::FinishIntersections(std::move(hits), std::move(overlaps), polyline_.closed,
                                       static_cast<double>(boxes_.size()), tol);
}

}  // namespace cad
