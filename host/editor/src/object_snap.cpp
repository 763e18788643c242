/*
 * Finds the object snap point nearest the cursor among the curves within a given radius, working
 * in the drawing plane. The spatial index supplies candidates, which are cut down to the pieces
 * really in reach; each piece then offers its points, and the nearest of an enabled kind is kept.
 * Intersections come from crossing the pieces pair by pair, and Nearest serves as a fallback when
 * nothing else was found.
 */
#include "cadhost/editor/object_snap.h"

#include <cmath>
#include <limits>
#include <vector>

#include "cadhost/editor/picking.h"

namespace cad {

namespace {

// More curves than this near the cursor (a dense block) are not crossed
// with one another: the pairs would cost more than a mouse move may.
constexpr std::size_t kMaxCrossedPieces = 400;

double Distance(const Point2d& a, const Point2d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

PolylineData AsPolyline(const PolylineSegment& piece) {
    PolylineData data;
    // A vertex's bulge belongs to the segment that starts there, so the second vertex needs none.
    data.addVertex(piece.start, piece.bulge);
    data.addVertex(piece.end);
    return data;
}

// The foot of the perpendicular from `from` on the piece, when it lies on it.
std::optional<Point2d> Foot(const PolylineSegment& piece, const Point2d& from) {
    if (!piece.isArc()) {
        const double dx = piece.end.x - piece.start.x, dy = piece.end.y - piece.start.y;
        const double length2 = dx * dx + dy * dy;
        if (length2 <= 0.0) return std::nullopt;
        // The position along the piece as a fraction: from (3, 4) onto (0, 0) to (10, 0), t is 30
        // / 100 = 0.3 and the foot is (3, 0). Outside 0 to 1 the foot lies beyond an end.
        const double t = ((from.x - piece.start.x) * dx + (from.y - piece.start.y) * dy) / length2;
        if (t < 0.0 || t > 1.0) return std::nullopt;
        return Point2d{piece.start.x + t * dx, piece.start.y + t * dy};
    }
    // Where the line through the centre and `from` meets the arc.
    const double angle = std::atan2(from.y - piece.center.y, from.x - piece.center.x);
    // The line meets the full circle twice; the side facing `from` is tried before the opposite
    // one.
    for (const double a : {angle, angle + M_PI}) {
        const Point2d p{piece.center.x + piece.radius * std::cos(a), piece.center.y + piece.radius * std::sin(a)};
        // A point on the arc is its own nearest point up to rounding, and the tolerance grows with
        // the radius for that reason.
        if (Distance(NearestPointOn(piece, p), p) <= 1e-9 * std::max(1.0, piece.radius)) return p;
    }
    return std::nullopt;
}

}  // namespace

std::optional<SnapPoint> FindSnapPoint(SpatialIndex& index, const Point3d& cursor, double radius, unsigned modes,
                                       const std::optional<Point3d>& base) {
    // Written as a negation so that a radius that is not a number is refused too.
    if (modes == 0 || !(radius > 0.0)) return std::nullopt;
    const Point2d at{cursor.x, cursor.y};
    const Extents3d around(Point3d(cursor.x - radius, cursor.y - radius, 0.0),
                           Point3d(cursor.x + radius, cursor.y + radius, 0.0));
    std::vector<PolylineSegment> pieces;
    index.forEachIn(around, [&](const Entity& entity, const Extents3d&) {
        if (!IsSelectable(entity)) return;
        for (const PolylineSegment& piece : EntityCurves(entity))
            if (Distance(NearestPointOn(piece, at), at) <= radius) pieces.push_back(piece);
    });
    std::optional<SnapPoint> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    const auto offer = [&](SnapKind kind, const Point2d& p) {
        // The kind's number is its bit in `modes`: kind 2 is tested with 1 << 2 = 4.
        if ((modes & (1u << static_cast<int>(kind))) == 0) return;
        const double d = Distance(p, at);
        // The radius is tested again because a piece in reach may have its ends or centre far
        // away. With the strict comparison the first offered wins a tie, so an end beats an
        // intersection at the same place.
        if (d <= radius && d < bestDistance) {
            bestDistance = d;
            best = SnapPoint{Point3d(p.x, p.y, 0.0), kind};
        }
    };
    for (const PolylineSegment& piece : pieces) {
        offer(SnapKind::End, piece.start);
        offer(SnapKind::End, piece.end);
        offer(SnapKind::Mid, piece.pointAt(0.5));
        if (piece.isArc()) offer(SnapKind::Centre, piece.center);
        if (base)
            if (const std::optional<Point2d> foot = Foot(piece, Point2d{base->x, base->y}))
                offer(SnapKind::Perpendicular, *foot);
    }
    // At the limit, 400 pieces make 400 * 399 / 2 = 79800 pairs. The mode is tested here although
    // offer would do it, to spare that work when intersections are off.
    if ((modes & SnapModes::kIntersection) && pieces.size() <= kMaxCrossedPieces) {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            for (std::size_t j = i + 1; j < pieces.size(); ++j)
                for (const CurveIntersection& hit : IntersectPolylines(AsPolyline(pieces[i]), AsPolyline(pieces[j])))
                    offer(SnapKind::Intersection, hit.point);
    }
    // Nearest must wait until now: no other point on a piece is closer to the cursor, so offered
    // earlier it would displace ends and middles.
    if (best) return best;
    for (const PolylineSegment& piece : pieces) offer(SnapKind::Nearest, NearestPointOn(piece, at));
    return best;
}

}  // namespace cad
