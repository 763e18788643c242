#pragma once

// Helpers shared by the polyline sources; not part of the public interface.

#include <cmath>
#include <numbers>
#include <vector>

#include "cadhost/geom/polyline.h"

namespace cad::detail {

inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

// How far (radians, in [0, 2pi)) an angle lies from an arc's start angle,
// measured in the arc's direction.
inline double SweepOffset(double angle, double startAngle, double sweep) {
    double d = sweep >= 0.0 ? angle - startAngle : startAngle - angle;
    d = std::fmod(d, kTwoPi);
    if (d < 0.0) d += kTwoPi;
    return d;
}

inline bool IsFinite(const Point2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A segment that takes part in intersections: finite and of non-zero length.
inline bool IsUsable(const PolylineSegment& s) {
    return IsFinite(s.start) && IsFinite(s.end) && !(s.start == s.end) &&
           (!s.isArc() || (std::isfinite(s.radius) && std::isfinite(s.startAngle)));
}

// The fraction (0 to 1) of a point that lies on the segment; exact at its ends.
double FractionOf(const PolylineSegment& s, const Point2d& p);

// Meeting points of two segments as fractions of each.
struct SegmentHit {
    Point2d point;
    double ta = 0.0;
    double tb = 0.0;
};
// Where stretches overlap: the fractions on the first segment of the ends.
struct SegmentOverlap {
    double ta0 = 0.0;
    double ta1 = 0.0;
};

void IntersectSegments(const PolylineSegment& a, const PolylineSegment& b, const Tolerance& tol,
                       std::vector<SegmentHit>& hits, std::vector<SegmentOverlap>& overlaps);

// A hit on the whole curves: parameters instead of fractions.
struct CurveHit {
    CurveIntersection hit;
    bool overlapEnd = false;
};
struct CurveOverlap {
    double p0 = 0.0;  // parameters on the first curve
    double p1 = 0.0;
};

// Orders hits along the first curve, merges points reported by adjacent
// segments, and reduces overlaps to the ends of each overlapping stretch.
std::vector<CurveIntersection> FinishIntersections(std::vector<CurveIntersection> hits,
                                                   std::vector<CurveOverlap> overlaps, bool firstClosed,
                                                   double firstEndParameter, const Tolerance& tol);

}  // namespace cad::detail
