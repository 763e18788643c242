/*
 * Turns ellipses and B-splines into chains of points that stay close to the curve. An ellipse gets
 * equal parameter steps worked out beforehand. A spline is checked first, then cut into a few
 * samples per knot span, and each sample is halved again while its middle lies too far from its
 * chord. One evaluator with a single scratch buffer serves the whole spline, so its calls cannot
 * overlap. Both functions append to the caller's vector and leave what it already holds in place.
 */
#include "curves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "cadhost/base/numbers.h"

namespace cad {

namespace {

constexpr std::size_t kMaxSplinePoints = 1 << 16;  // per spline; more cannot show on any screen
constexpr int kMaxSplineDegree = 32;
// One starting sample can be halved into at most 2^12 = 4096 chords.
constexpr int kMaxSubdivision = 12;

bool IsFinite(const Point2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The foot of the perpendicular is clamped to the segment, so a point beyond an end is measured to
// that end: for a = (0,0), b = (4,0), p = (6,0), along is 24/16 = 1.5, cut to 1, and the distance
// is 2. A segment without length is measured from a.
double DistanceToSegment(const Point2d& p, const Point2d& a, const Point2d& b) {
    const Vector2d ab = b - a;
    const double length2 = ab.lengthSqrd();
    if (!(length2 > 0.0)) return (p - a).length();
    const double along = std::clamp(((p - a).x * ab.x + (p - a).y * ab.y) / length2, 0.0, 1.0);
    return (p - (a + ab * along)).length();
}

// De Boor's evaluation of a (rational) B-spline inside one knot span.
class SplineEvaluator {
public:
    // Keeps a reference, so the spline must outlive the evaluator. The buffer holds degree + 1
    // entries and is reused by at(), which therefore allocates nothing.
    explicit SplineEvaluator(const SplineCurve& spline) : s_(spline), d_(static_cast<std::size_t>(spline.degree) + 1) {}

    // The point at t in the span [knots[span], knots[span + 1]].
    Point2d at(int span, double t) {
        const int p = s_.degree;
        const bool rational = !s_.weights.empty();
        for (int j = 0; j <= p; ++j) {
            const auto i = static_cast<std::size_t>(j + span - p);
            const double w = rational ? s_.weights[i] : 1.0;
            // Points are carried as (x w, y w, w), so the blending below stays linear for weighted
            // splines too; the division comes at the end.
            d_[static_cast<std::size_t>(j)] = {s_.controlPoints[i].x * w, s_.controlPoints[i].y * w, w};
        }
        for (int r = 1; r <= p; ++r) {
            // j runs downwards because d_[j - 1] must still hold the previous round's value when
            // d_[j] is overwritten.
            for (int j = p; j >= r; --j) {
                const auto i = static_cast<std::size_t>(j + span - p);
                const double denominator = s_.knots[i + static_cast<std::size_t>(p - r + 1)] - s_.knots[i];
                // The guard matters for an empty span, which FlattenSpline's first call may hit
                // when knots repeat. Example: degree 1, knots 0 0 1 1, span 1, t = 0.25 gives
                // alpha 0.25, so the point is 0.75 of the first and 0.25 of the second.
                const double alpha = denominator > 0.0 ? (t - s_.knots[i]) / denominator : 0.0;
                auto& to = d_[static_cast<std::size_t>(j)];
                const auto& from = d_[static_cast<std::size_t>(j - 1)];
                for (int c = 0; c < 3; ++c) to[c] = (1.0 - alpha) * from[c] + alpha * to[c];
            }
        }
        const auto& h = d_[static_cast<std::size_t>(p)];
        return {h[0] / h[2], h[1] / h[2]};
    }

private:
    const SplineCurve& s_;
    std::vector<std::array<double, 3>> d_;
};

// Halves [t0, t1] until each chord lies within tolerance of the curve;
// appends the points after a.
void Subdivide(SplineEvaluator& curve, int span, double t0, const Point2d& a, double t1, const Point2d& b,
               double tolerance, int depth, std::vector<Point2d>& points) {
    const double tm = 0.5 * (t0 + t1);
    const Point2d m = curve.at(span, tm);
    // Only the middle is measured. The size test counts everything in the vector, the caller's
    // earlier points included; calls already under way still append their b after the limit, so
    // the chain is never cut short of its end.
    if (depth < kMaxSubdivision && points.size() < kMaxSplinePoints && IsFinite(m) &&
        DistanceToSegment(m, a, b) > tolerance) {
        Subdivide(curve, span, t0, a, tm, m, tolerance, depth + 1, points);
        Subdivide(curve, span, tm, m, t1, b, tolerance, depth + 1, points);
        return;
    }
    points.push_back(b);
}

bool IsWellFormed(const SplineCurve& s) {
    const std::size_t count = s.controlPoints.size();
    if (s.degree < 1 || s.degree > kMaxSplineDegree || count < static_cast<std::size_t>(s.degree) + 1) return false;
    // Must hold before the knots are indexed below: degree 3 with 5 control points needs 9 knots,
    // and the curve runs from knots[3] to knots[5].
    if (s.knots.size() != count + static_cast<std::size_t>(s.degree) + 1) return false;
    for (std::size_t i = 0; i < s.knots.size(); ++i)
        if (!std::isfinite(s.knots[i]) || (i > 0 && s.knots[i] < s.knots[i - 1])) return false;
    if (!(s.knots[static_cast<std::size_t>(s.degree)] < s.knots[count])) return false;
    if (!std::all_of(s.controlPoints.begin(), s.controlPoints.end(), IsFinite)) return false;
    if (!s.weights.empty()) {
        if (s.weights.size() != count) return false;
        // The weights must be positive because at() divides by their blend; the negated test turns
        // NaN away as well.
        for (double w : s.weights)
            if (!(w > 0.0) || !std::isfinite(w)) return false;
    }
    return true;
}

}  // namespace

void FlattenEllipse(const EllipseCurve& e, double tolerance, std::vector<Point2d>& points) {
    // The ellipse is an affine image of a circle of this radius, which no
    // chord of the same parameter step can leave farther than on that circle.
    const double radius = std::hypot(e.major.length(), e.minor.length());
    if (!IsFinite(e.centre) || !std::isfinite(radius) || !std::isfinite(e.start) || !std::isfinite(e.sweep)) return;
    // A chord over the angle d leaves a circle of radius r by r (1 - cos(d / 2)), solved here for
    // d. With r = 100 and tolerance 0.25 the step is about 0.1414, so a full turn takes 45 chords.
    const double step =
        2.0 * std::acos(std::clamp(1.0 - std::max(tolerance, 1e-6) / std::max(radius, 1e-9), -1.0, 1.0));
    const double turns = std::abs(e.sweep) / (2.0 * std::numbers::pi);
    const int least = ClampToInt(std::ceil(8.0 * turns), 1, 4096);
    const int steps = ClampToInt(std::ceil(std::abs(e.sweep) / std::max(step, 1e-4)), least, 4096);
    for (int i = 0; i <= steps; ++i) {
        const double t = e.start + e.sweep * i / steps;
        points.push_back(e.centre + e.major * std::cos(t) + e.minor * std::sin(t));
    }
}

bool FlattenSpline(const SplineCurve& s, double tolerance, std::vector<Point2d>& points) {
    if (tolerance <= 0.0 || !std::isfinite(tolerance)) tolerance = 0.25;
    if (s.controlPoints.empty()) {
        // Without control points the fit points themselves become the chain, joined by straight
        // chords.
        if (s.fitPoints.size() < 2 || !std::all_of(s.fitPoints.begin(), s.fitPoints.end(), IsFinite)) return false;
        points.insert(points.end(), s.fitPoints.begin(), s.fitPoints.end());
        if (s.closed && s.fitPoints.size() > 2) points.push_back(s.fitPoints.front());
        return true;
    }
    if (!IsWellFormed(s)) return false;
    // Where this curve's points begin, so that a failure can take back just these.
    const std::size_t first = points.size();
    const int p = s.degree;
    const int last = static_cast<int>(s.controlPoints.size()) - 1;
    SplineEvaluator curve(s);
    // A few points per span to start from, so that a turn that comes back to
    // its chord is not taken for straight; fewer when the spans are many.
    // About one per 4 pixels of control polygon: a curve lies inside it.
    const int spans = last - p + 1;
    double polygon = 0.0;
    for (std::size_t i = 1; i < s.controlPoints.size(); ++i)
        polygon += (s.controlPoints[i] - s.controlPoints[i - 1]).length();
    // Six control points of degree 3 make 3 spans; a polygon 240 pixels long wants 240 / 12 = 20
    // samples, cut to 2 * 3 = 6. The second bound also keeps an overflowed length from reaching
    // the conversion to int.
    const double wanted =
        std::min(polygon / (4.0 * spans), static_cast<double>(kMaxSplinePoints / 4 / static_cast<std::size_t>(spans)));
    const int samples = std::clamp(static_cast<int>(std::ceil(wanted)), 1, 2 * p);
    Point2d previous = curve.at(p, s.knots[static_cast<std::size_t>(p)]);
    points.push_back(previous);
    for (int span = p; span <= last; ++span) {
        const double t0 = s.knots[static_cast<std::size_t>(span)], t1 = s.knots[static_cast<std::size_t>(span) + 1];
        // Repeated knots make empty spans; they add no points, and previous carries over to the
        // next span.
        if (!(t0 < t1)) continue;
        for (int i = 1; i <= samples; ++i) {
            // The last sample ends at t1 itself, free of rounding, so the next span starts exactly
            // where this one stopped.
            const double ta = t0 + (t1 - t0) * (i - 1) / samples, tb = i == samples ? t1 : t0 + (t1 - t0) * i / samples;
            const Point2d next = curve.at(span, tb);
            Subdivide(curve, span, ta, previous, tb, next, tolerance, 0, points);
            previous = next;
        }
    }
    // Finite input can still overflow during evaluation, so the result is checked too.
    if (!std::all_of(points.begin() + static_cast<std::ptrdiff_t>(first), points.end(), IsFinite)) {
        points.resize(first);
        return false;
    }
    return true;
}

}  // namespace cad
