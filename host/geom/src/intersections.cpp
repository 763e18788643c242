/*
 * Finds where straight and circular segments meet and turns the raw hits into an ordered list for
 * whole curves. IntersectSegments picks a routine by the kinds of the two segments; each routine
 * appends points with their fractions on both segments, and also the stretches where collinear
 * lines or arcs of one circle overlap. FinishIntersections then works on curve parameters: it
 * sorts, drops hits inside overlaps and removes duplicates. Polylines are handed to PolylineIndex,
 * while two single lines go straight to IntersectSegments.
 */
#include <algorithm>
#include <cmath>

#include "cadhost/geom/polyline.h"
#include "cadhost/geom/polyline_index.h"
#include "segment_math.h"

namespace cad::detail {

namespace {

// Moves a computed meeting point onto a nearby end point of either segment, so
// that a crossing at a vertex comes out identical from both adjacent segments.
Point2d Snap(const Point2d& p, const PolylineSegment& a, const PolylineSegment& b, const Tolerance& tol) {
    const Point2d ends[4] = {a.start, a.end, b.start, b.end};
    const Point2d* best = nullptr;
    // Starting at the tolerance rules out ends farther away. The <= below admits an end exactly at
    // the limit and gives a tie to the later entry.
    double bestDistance = tol.equalPoint;
    for (const Point2d& e : ends) {
        const double d = p.distanceTo(e);
        if (d <= bestDistance) {
            bestDistance = d;
            best = &e;
        }
    }
    return best ? *best : p;
}

void AddHit(Point2d p, const PolylineSegment& a, const PolylineSegment& b, const Tolerance& tol,
            std::vector<SegmentHit>& hits) {
    // Snapping comes first, so that both fractions are computed from the point that is actually
    // reported.
    p = Snap(p, a, b, tol);
    hits.push_back({p, FractionOf(a, p), FractionOf(b, p)});
}

// A guard against points spoilt by rounding: a computed point must lie on the
// circle within tol, or within 1e-9 of the size of the numbers involved
// (arcs of enormous radius cannot be computed more precisely than that).
bool OnCircle(const PolylineSegment& s, const Point2d& p, const Tolerance& tol) {
    // With radius 1e6 and centre (0, -1e6) the size is 2e6, which allows a deviation of 0.002.
    const double size = s.radius + std::fabs(s.center.x) + std::fabs(s.center.y);
    return std::fabs((p - s.center).length() - s.radius) <= std::max(tol.equalPoint, 1e-9 * size);
}

// True when a point on the segment's circle lies within the arc (with tol).
bool OnArc(const PolylineSegment& s, const Point2d& p, const Tolerance& tol) {
    // The ends are tested by plain distance, so they are accepted whatever rounding does to the
    // angle.
    if (p.isEqualTo(s.start, tol) || p.isEqualTo(s.end, tol)) return true;
    const double offset = SweepOffset((p - s.center).angle(), s.startAngle, s.sweep);
    // Turns the length tolerance into an angle: 1e-10 at radius 100 is 1e-12 radians.
    const double slack = tol.equalPoint / s.radius;
    // A point slightly before the start shows up as almost a full turn, hence the second test.
    return offset <= std::fabs(s.sweep) + slack || offset >= kTwoPi - slack;
}

// Solves a.start + t * r = b.start + u * s. Both segments must have a length, since lr and ls are
// divisors.
void LineLine(const PolylineSegment& a, const PolylineSegment& b, const Tolerance& tol, std::vector<SegmentHit>& hits,
              std::vector<SegmentOverlap>& overlaps) {
    const Vector2d r = a.end - a.start;
    const Vector2d s = b.end - b.start;
    const Vector2d qp = b.start - a.start;
    const double lr = r.length();
    const double ls = s.length();
    const double denom = r.crossProduct(s);
    // The cross product is lr * ls * sin(angle), so scaling the limit by both lengths makes this a
    // test of the angle alone.
    if (std::fabs(denom) <= tol.equalVector * lr * ls) {
        // Parallel: they meet only when collinear.
        if (std::fabs(qp.crossProduct(r)) / lr > tol.equalPoint) return;
        // The ends of b as fractions along a; b may run the other way, hence the min and max. With
        // a from x = 0 to 10 and b from 14 to 6, t0 = 1.4 and t1 = 0.6, so the overlap is 0.6 to
        // 1.
        const double t0 = qp.dotProduct(r) / (lr * lr);
        const double t1 = (qp + s).dotProduct(r) / (lr * lr);
        const double lo = std::max(0.0, std::min(t0, t1));
        const double hi = std::min(1.0, std::max(t0, t1));
        const double eps = tol.equalPoint / lr;
        // A gap of up to the tolerance still counts as touching. In that case lo exceeds hi
        // slightly, and max(lo, hi) below keeps the second point from falling before the first.
        if (lo > hi + eps) return;
        const Point2d p0 = Snap(a.pointAt(lo), a, b, tol);
        const Point2d p1 = Snap(a.pointAt(std::max(lo, hi)), a, b, tol);
        // Segments that merely touch end to end give one hit and no overlap.
        if (p0.isEqualTo(p1, tol)) {
            AddHit(p0, a, b, tol, hits);
            return;
        }
        AddHit(p0, a, b, tol, hits);
        AddHit(p1, a, b, tol, hits);
        overlaps.push_back({FractionOf(a, p0), FractionOf(a, p1)});
        return;
    }
    // With a from (0, 0) to (10, 0) and b from (4, -2) to (4, 6), denom is 80, t = 32 / 80 = 0.4
    // and u = 20 / 80 = 0.25: they meet at (4, 0).
    const double t = qp.crossProduct(s) / denom;
    const double u = qp.crossProduct(r) / denom;
    // The same distance is a different fraction on each segment, so each gets its own slack.
    const double epsA = tol.equalPoint / lr;
    const double epsB = tol.equalPoint / ls;
    if (t < -epsA || t > 1.0 + epsA || u < -epsB || u > 1.0 + epsB) return;
    AddHit(a.start + r * std::clamp(t, 0.0, 1.0), a, b, tol, hits);
}

// Points of the line through `line` and the circle of `arc` that lie on both
// the straight segment and the arc.
void LineArc(const PolylineSegment& line, const PolylineSegment& arc, bool lineFirst, const Tolerance& tol,
             std::vector<SegmentHit>& hits) {
    const Vector2d r = line.end - line.start;
    const double lr = r.length();
    const Vector2d f = line.start - arc.center;
    const double foot = -f.dotProduct(r) / (lr * lr);  // fraction of the point nearest the centre
    const double dist = std::fabs(f.crossProduct(r)) / lr;
    double ts[2];
    int count = 0;
    // Near tangency gives the foot point alone, even when the line passes just outside the circle,
    // instead of two hits almost on top of each other.
    if (std::fabs(dist - arc.radius) <= tol.equalPoint) {
        ts[count++] = foot;
    } else if (dist < arc.radius) {
        // Half the chord as a fraction of the line. The factored form keeps more digits than a
        // difference of squares when dist is close to the radius. Radius 5 and dist 3 give sqrt(2
        // * 8) = 4 before the division.
        const double half = std::sqrt((arc.radius - dist) * (arc.radius + dist)) / lr;
        ts[count++] = foot - half;
        ts[count++] = foot + half;
    }
    const double eps = tol.equalPoint / lr;
    for (int k = 0; k < count; ++k) {
        const double t = ts[k];
        if (t < -eps || t > 1.0 + eps) continue;
        Point2d p = line.start + r * std::clamp(t, 0.0, 1.0);
        // Tested after clamping, on the point that would be reported; the circle equation alone
        // says nothing about the arc's ends.
        if (!OnCircle(arc, p, tol) || !OnArc(arc, p, tol)) continue;
        // The fractions must come out in the order of the caller's segments, not as line and then
        // arc.
        if (lineFirst)
            AddHit(p, line, arc, tol, hits);
        else
            AddHit(p, arc, line, tol, hits);
    }
}

void ArcArc(const PolylineSegment& a, const PolylineSegment& b, const Tolerance& tol, std::vector<SegmentHit>& hits,
            std::vector<SegmentOverlap>& overlaps) {
    if (b.radius < a.radius) {
        // Work from the smaller circle: its distance to the meeting points is
        // the better conditioned one.
        std::vector<SegmentHit> swapped;
        std::vector<SegmentOverlap> ignored;
        const Vector2d cc = a.center - b.center;
        // Arcs of one circle within tolerance are not swapped but fall through to the overlap
        // branch. The recursive call therefore cannot reach that branch, and `ignored` stays
        // empty.
        if (cc.length() > tol.equalPoint || std::fabs(a.radius - b.radius) > tol.equalPoint) {
            ArcArc(b, a, tol, swapped, ignored);
            for (const auto& h : swapped) hits.push_back({h.point, h.tb, h.ta});
            return;
        }
    }
    const Vector2d cc = b.center - a.center;
    const double d = cc.length();
    if (d <= tol.equalPoint && std::fabs(a.radius - b.radius) <= tol.equalPoint) {
        // One circle: the arcs overlap where their angle ranges do. Work with
        // counter-clockwise ranges [start, start + length].
        const double la = std::fabs(a.sweep);
        const double lb = std::fabs(b.sweep);
        // A clockwise arc is turned round: its counter-clockwise range begins at its end angle.
        const double sa = a.sweep >= 0 ? a.startAngle : a.startAngle + a.sweep;
        const double sb = b.sweep >= 0 ? b.startAngle : b.startAngle + b.sweep;
        const double o = SweepOffset(sb, sa, 1.0);
        const double slack = tol.equalPoint / a.radius;
        // The second shift covers an arc b that begins before a and runs into it. If a spans 0 to
        // 90 degrees and b 300 to 400, shift 300 finds nothing, while shift -60 gives the overlap
        // 0 to 40. Two long arcs can overlap in both places.
        for (const double shift : {o, o - kTwoPi}) {
            const double lo = std::max(0.0, shift);
            const double hi = std::min(la, shift + lb);
            if (lo > hi + slack) continue;
            auto at = [&](double offset) {
                const double angle = sa + offset;
                return Point2d(a.center.x + a.radius * std::cos(angle), a.center.y + a.radius * std::sin(angle));
            };
            const Point2d p0 = Snap(at(lo), a, b, tol);
            const Point2d p1 = Snap(at(std::max(lo, hi)), a, b, tol);
            AddHit(p0, a, b, tol, hits);
            if (p0.isEqualTo(p1, tol)) continue;
            AddHit(p1, a, b, tol, hits);
            const double f0 = FractionOf(a, p0);
            const double f1 = FractionOf(a, p1);
            // On a clockwise arc a the fractions fall as the angle grows, so they are put in order
            // along a.
            overlaps.push_back({std::min(f0, f1), std::max(f0, f1)});
        }
        return;
    }
    if (d <= tol.equalPoint) return;  // concentric circles of different radii
    // The circles lie apart, or one lies inside the other without touching.
    if (d > a.radius + b.radius + tol.equalPoint || d < std::fabs(a.radius - b.radius) - tol.equalPoint) return;
    // Distance from a's centre, towards b's, to the chord through the meeting points; h2 is half
    // that chord squared. Radii 3 and 4 at distance 5 give along = 1.8, h2 = 1.2 * 4.8 = 5.76 and
    // h = 2.4.
    const double along = ((d - b.radius) * (d + b.radius) + a.radius * a.radius) / (2.0 * d);
    const double h2 = (a.radius - along) * (a.radius + along);
    const Vector2d ux = cc / d;
    const Point2d base = a.center + ux * along;
    Point2d candidates[2];
    int count = 0;
    // Includes h2 <= 0, which rounding can produce near contact and which must not reach the
    // square root.
    const bool tangent = std::fabs(d - (a.radius + b.radius)) <= tol.equalPoint ||
                         std::fabs(d - std::fabs(a.radius - b.radius)) <= tol.equalPoint || h2 <= 0.0;
    if (tangent) {
        candidates[count++] = base;
    } else {
        const double h = std::sqrt(h2);
        candidates[count++] = base + ux.perpVector() * h;
        candidates[count++] = base - ux.perpVector() * h;
    }
    for (int k = 0; k < count; ++k) {
        const Point2d& p = candidates[k];
        // The candidates belong to the full circles; a hit must lie within both arcs.
        if (OnCircle(a, p, tol) && OnCircle(b, p, tol) && OnArc(a, p, tol) && OnArc(b, p, tol))
            AddHit(p, a, b, tol, hits);
    }
}

}  // namespace

// Appends to both lists without clearing them. In each hit ta belongs to a and tb to b, whichever
// routine runs; overlap fractions are measured along a.
void IntersectSegments(const PolylineSegment& a, const PolylineSegment& b, const Tolerance& tol,
                       std::vector<SegmentHit>& hits, std::vector<SegmentOverlap>& overlaps) {
    if (!IsUsable(a) || !IsUsable(b)) return;
    if (!a.isArc() && !b.isArc())
        LineLine(a, b, tol, hits, overlaps);
    else if (!a.isArc())
        LineArc(a, b, true, tol, hits);
    else if (!b.isArc())
        LineArc(b, a, false, tol, hits);
    else
        ArcArc(a, b, tol, hits, overlaps);
}

std::vector<CurveIntersection> FinishIntersections(std::vector<CurveIntersection> hits,
                                                   std::vector<CurveOverlap> overlaps, bool firstClosed,
                                                   double firstEndParameter, const Tolerance& tol) {
    // Measured in curve parameters, not drawing units; distances between points use tol instead.
    constexpr double kSameParameter = 1e-9;
    // On a closed curve the end is the start.
    if (firstClosed)
        for (auto& h : hits)
            if (h.firstParameter >= firstEndParameter - kSameParameter) h.firstParameter = 0.0;
    // Must follow the wrap of end hits to 0. The forward-moving stretch cursor and the backward
    // duplicate search below both rely on ascending first parameters.
    std::sort(hits.begin(), hits.end(), [](const CurveIntersection& x, const CurveIntersection& y) {
        return x.firstParameter != y.firstParameter ? x.firstParameter < y.firstParameter
                                                    : x.secondParameter < y.secondParameter;
    });

    // Overlapping stretches that continue from segment to segment count as one.
    std::sort(overlaps.begin(), overlaps.end(),
              [](const CurveOverlap& x, const CurveOverlap& y) { return x.p0 < y.p0; });
    // Stretches 0 to 1 and 1 to 1.5 become 0 to 1.5, so the hit at vertex 1 turns into an inner
    // point and is dropped below.
    std::vector<CurveOverlap> merged;
    for (const auto& o : overlaps) {
        if (!merged.empty() && o.p0 <= merged.back().p1 + kSameParameter)
            merged.back().p1 = std::max(merged.back().p1, o.p1);
        else
            merged.push_back(o);
    }

    std::vector<CurveIntersection> result;
    std::size_t stretch = 0;
    for (const auto& h : hits) {
        while (stretch < merged.size() && merged[stretch].p1 < h.firstParameter - kSameParameter) ++stretch;
        // The margin on both sides keeps the hits at the two ends of the stretch.
        if (stretch < merged.size() && h.firstParameter > merged[stretch].p0 + kSameParameter &&
            h.firstParameter < merged[stretch].p1 - kSameParameter)
            continue;  // inside an overlapping stretch: only its ends count
        bool duplicate = false;
        // Looks back only over results with practically the same first parameter. A point the
        // first curve passes twice at distant parameters is thus kept twice, while one reported by
        // two adjacent segments is kept once.
        for (auto it = result.rbegin(); it != result.rend(); ++it) {
            if (h.firstParameter - it->firstParameter > kSameParameter) break;
            if (it->point.isEqualTo(h.point, tol)) {
                duplicate = true;
                break;
            }
        }
        if (!duplicate) result.push_back(h);
    }
    // A closed curve may report its start at both ends of the sorted list.
    if (firstClosed && result.size() > 1 && result.back().point.isEqualTo(result.front().point, tol) &&
        result.back().firstParameter >= firstEndParameter - kSameParameter)
        result.pop_back();
    return result;
}

}  // namespace cad::detail

namespace cad {

std::vector<CurveIntersection> IntersectPolylines(const PolylineData& first, const PolylineData& second,
                                                  const Tolerance& tol) {
    // The first polyline sets the order of the results; swapping the arguments changes the order
    // as well as the roles of the parameters.
    return PolylineIndex(first).intersectWith(PolylineIndex(second), tol);
}

std::vector<CurveIntersection> IntersectPolylineWithLine(const PolylineData& polyline, const Point2d& lineStart,
                                                         const Point2d& lineEnd, const Tolerance& tol) {
    return PolylineIndex(polyline).intersectWithLine(lineStart, lineEnd, tol);
}

std::vector<CurveIntersection> IntersectLines(const Point2d& firstStart, const Point2d& firstEnd,
                                              const Point2d& secondStart, const Point2d& secondEnd,
                                              const Tolerance& tol) {
    // A bulge of 0 makes both segments straight, so IntersectSegments ends up in LineLine, with at
    // most two hits.
    const PolylineSegment a = PolylineSegment::make(firstStart, firstEnd, 0.0);
    const PolylineSegment b = PolylineSegment::make(secondStart, secondEnd, 0.0);
    std::vector<detail::SegmentHit> hits;
    std::vector<detail::SegmentOverlap> overlaps;
    detail::IntersectSegments(a, b, tol, hits, overlaps);
    const double la = a.length();
    const double lb = b.length();
    std::vector<CurveIntersection> result;
    // Fraction times length is the distance from the start: 0.4 on a line of length 10 gives 4.
    for (const auto& h : hits) result.push_back({h.point, h.ta * la, h.tb * lb});
    // A single pair of segments has no neighbouring segments to repeat a hit, so sorting is enough
    // and FinishIntersections is not needed.
    std::sort(result.begin(), result.end(),
              [](const auto& x, const auto& y) { return x.firstParameter < y.firstParameter; });
    return result;
}

}  // namespace cad
