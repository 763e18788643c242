#include "cadhost/geom/polyline.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "segment_math.h"

namespace cad {

using detail::SweepOffset;

PolylineSegment PolylineSegment::make(const Point2d& start, const Point2d& end, double bulge) {
    PolylineSegment s;
    s.start = start;
    s.end = end;
    s.bulge = bulge;
    const Vector2d chord = end - start;
    const double c = chord.length();
    // A bulge this small bends the segment by less than 1e-12 of its length:
    // it is straight for every practical purpose and its centre would lie far off.
    if (!std::isfinite(bulge) || std::fabs(bulge) < 1e-12 || !(c > 0.0) || !std::isfinite(c)) return s;
    s.sweep = 4.0 * std::atan(bulge);
    s.radius = c * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
    const Point2d mid(start.x + chord.x / 2, start.y + chord.y / 2);
    s.center = mid + chord.perpVector() / c * (c * (1.0 - bulge * bulge) / (4.0 * bulge));
    s.startAngle = (start - s.center).angle();
    return s;
}

Point2d PolylineSegment::pointAt(double t) const {
    if (t == 0.0) return start;
    if (t == 1.0) return end;
    if (!isArc()) return start + (end - start) * t;
    const double a = startAngle + sweep * t;
    return {center.x + radius * std::cos(a), center.y + radius * std::sin(a)};
}

double PolylineSegment::length() const { return isArc() ? radius * std::fabs(sweep) : (end - start).length(); }

void PolylineSegment::addToExtents(Extents3d& box) const {
    box.addPoint(start);
    box.addPoint(end);
    if (!isArc()) return;
    for (int k = 0; k < 4; ++k) {
        const double angle = k * std::numbers::pi / 2;
        if (SweepOffset(angle, startAngle, sweep) <= std::fabs(sweep))
            box.addPoint(Point2d(center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)));
    }
}

std::size_t SegmentCount(const PolylineData& polyline) {
    const std::size_t n = polyline.vertices.size();
    if (n < 2) return 0;
    return polyline.closed ? n : n - 1;
}

double EndParameter(const PolylineData& polyline) { return static_cast<double>(SegmentCount(polyline)); }

PolylineSegment SegmentAt(const PolylineData& polyline, std::size_t index) {
    const auto& v = polyline.vertices;
    const std::size_t next = index + 1 < v.size() ? index + 1 : 0;
    return PolylineSegment::make(v[index].point, v[next].point, v[index].bulge);
}

std::optional<Point2d> PointAtParameter(const PolylineData& polyline, double parameter) {
    if (polyline.vertices.empty() || !std::isfinite(parameter)) return std::nullopt;
    const std::size_t count = SegmentCount(polyline);
    if (parameter < 0.0 || parameter > static_cast<double>(count)) return std::nullopt;
    if (count == 0) return polyline.vertices.front().point;
    std::size_t i = static_cast<std::size_t>(parameter);
    if (i >= count) i = count - 1;
    return SegmentAt(polyline, i).pointAt(parameter - static_cast<double>(i));
}

namespace detail {

double FractionOf(const PolylineSegment& s, const Point2d& p) {
    if (p == s.start) return 0.0;
    if (p == s.end) return 1.0;
    if (s.isArc()) {
        const double offset = SweepOffset((p - s.center).angle(), s.startAngle, s.sweep);
        const double len = std::fabs(s.sweep);
        // Just before the start counts as the start, not as nearly a full turn.
        if (offset > len) return offset - len < kTwoPi - offset ? 1.0 : 0.0;
        return offset / len;
    }
    const Vector2d d = s.end - s.start;
    const double len2 = d.lengthSqrd();
    if (!(len2 > 0.0)) return 0.0;
    return std::clamp((p - s.start).dotProduct(d) / len2, 0.0, 1.0);
}

}  // namespace detail

std::optional<double> ParameterAtPoint(const PolylineData& polyline, const Point2d& point, const Tolerance& tol) {
    if (!detail::IsFinite(point)) return std::nullopt;
    const std::size_t count = SegmentCount(polyline);
    if (count == 0) {
        if (!polyline.vertices.empty() && polyline.vertices.front().point.isEqualTo(point, tol)) return 0.0;
        return std::nullopt;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const PolylineSegment s = SegmentAt(polyline, i);
        const double base = static_cast<double>(i);
        if (s.start.isEqualTo(point, tol)) return base;
        if (s.end.isEqualTo(point, tol)) return base + 1.0;
        const double t = detail::FractionOf(s, point);
        if (s.pointAt(t).isEqualTo(point, tol)) return base + t;
    }
    return std::nullopt;
}

double Length(const PolylineData& polyline) {
    double sum = 0.0;
    const std::size_t count = SegmentCount(polyline);
    for (std::size_t i = 0; i < count; ++i) sum += SegmentAt(polyline, i).length();
    return sum;
}

namespace {

// The widths of a segment at its two ends; 0 where it has none.
std::pair<double, double> SegmentWidths(const PolylineData& polyline, std::size_t index) {
    const PolylineVertex& v = polyline.vertices[index];
    const double constant = std::isfinite(polyline.constantWidth) ? std::fabs(polyline.constantWidth) : 0.0;
    auto width = [&](double w) { return w < 0.0 || !std::isfinite(w) ? constant : w; };
    return {width(v.startWidth), width(v.endWidth)};
}

}  // namespace

Extents3d GeomExtents(const PolylineData& polyline) {
    Extents3d box;
    if (polyline.vertices.empty()) return box;
    const bool flat = polyline.normal.isEqualTo(Vector3d::kZAxis()) || polyline.normal.isZeroLength();
    const Matrix3d toWorld = Matrix3d::planeToWorld(polyline.normal);
    const double z = polyline.elevation;
    auto add = [&](const Point2d& p) { box.addPoint(flat ? Point3d(p, z) : toWorld * Point3d(p, z)); };
    add(polyline.vertices.front().point);
    const std::size_t count = SegmentCount(polyline);
    // The extremes of an arc p(a) = c + r (u cos a + v sin a) in world
    // coordinate k lie where tan a = v_k / u_k.
    const Vector3d u = flat ? Vector3d::kXAxis() : toWorld * Vector3d::kXAxis();
    const Vector3d v = flat ? Vector3d::kYAxis() : toWorld * Vector3d::kYAxis();
    const double uk[3] = {u.x, u.y, u.z};
    const double vk[3] = {v.x, v.y, v.z};
    for (std::size_t i = 0; i < count; ++i) {
        const PolylineSegment s = SegmentAt(polyline, i);
        const auto [w0, w1] = SegmentWidths(polyline, i);
        add(s.end);
        if (!s.isArc()) {
            if (w0 > 0.0 || w1 > 0.0) {
                // The corners of the wide segment.
                const Vector2d side = (s.end - s.start).normal().perpVector();
                add(s.start + side * (w0 / 2));
                add(s.start - side * (w0 / 2));
                add(s.end + side * (w1 / 2));
                add(s.end - side * (w1 / 2));
            }
            continue;
        }
        // A wide arc: its ends across the width, and the extremes of its
        // outer edge (at the larger of the two widths).
        const double half = std::max(w0, w1) / 2;
        if (half > 0.0) {
            const Vector2d r0 = (s.start - s.center) / s.radius;
            const Vector2d r1 = (s.end - s.center) / s.radius;
            add(s.start + r0 * (w0 / 2));
            add(s.start - r0 * (w0 / 2));
            add(s.end + r1 * (w1 / 2));
            add(s.end - r1 * (w1 / 2));
        }
        const double outer = s.radius + half;
        for (int k = 0; k < 3; ++k) {
            if (uk[k] == 0.0 && vk[k] == 0.0) continue;
            const double a0 = std::atan2(vk[k], uk[k]);
            for (const double a : {a0, a0 + std::numbers::pi})
                if (SweepOffset(a, s.startAngle, s.sweep) <= std::fabs(s.sweep))
                    add(Point2d(s.center.x + outer * std::cos(a), s.center.y + outer * std::sin(a)));
        }
    }
    return box;
}

namespace {

// Moves the vertices from their plane into the new one by `map` (plane to
// plane), with the widths scaled and the bulges turned round in a mirror.
void MapVertices(PolylineData& polyline, const Matrix3d& map, bool mirrored, double scale, double thickness) {
    double elevation = (map * Point3d(0, 0, polyline.elevation)).z;
    for (std::size_t i = 0; i < polyline.vertices.size(); ++i) {
        PolylineVertex& vertex = polyline.vertices[i];
        const Point3d p = map * Point3d(vertex.point, polyline.elevation);
        if (i == 0) elevation = p.z;
        vertex.point = p.convert2d();
        if (mirrored) vertex.bulge = -vertex.bulge;
        if (vertex.startWidth > 0.0) vertex.startWidth *= scale;
        if (vertex.endWidth > 0.0) vertex.endWidth *= scale;
    }
    polyline.elevation = elevation;
    polyline.constantWidth *= scale;
    polyline.thickness *= thickness;
}

bool HasArcs(const PolylineData& polyline) {
    const std::size_t count = SegmentCount(polyline);
    for (std::size_t i = 0; i < count; ++i)
        if (polyline.vertices[i].bulge != 0.0) return true;
    return false;
}

}  // namespace

bool TransformPolyline(PolylineData& polyline, const Matrix3d& transform) {
    const Matrix3d& m = transform;
    if (polyline.normal == Vector3d::kZAxis() && m(2, 0) == 0.0 && m(2, 1) == 0.0 && m(0, 2) == 0.0 && m(1, 2) == 0.0 &&
        m(2, 2) > 0.0 && std::isfinite(m(2, 2))) {
        // In the drawing's plane, and a transform that keeps it (z still
        // up, nothing tilted): the plane's matrices are the identity, so the
        // transform maps the points as they are (the same numbers as below).
        // Singular as Matrix3d::inverse judges it: relative to the size of
        // the linear part.
        const double determinant = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
        const double size = std::max({std::fabs(m(0, 0)), std::fabs(m(0, 1)), std::fabs(m(1, 0)), std::fabs(m(1, 1))});
        if (!std::isfinite(determinant) || std::fabs(determinant) <= 1e-10 * size * size) return false;
        if (HasArcs(polyline) && !m.isUniformScaledOrthonormal()) return false;
        MapVertices(polyline, m, determinant < 0.0, m.scale(), m(2, 2));
        return true;
    }
    const auto inverse = transform.inverse();
    if (!inverse) return false;
    if (HasArcs(polyline) && !transform.isUniformScaledOrthonormal()) return false;

    // Normals transform with the inverse transpose of the linear part.
    const Vector3d n = polyline.normal.isZeroLength() ? Vector3d::kZAxis() : polyline.normal.normal();
    const Matrix3d& inv = *inverse;
    const Vector3d newNormal = Vector3d(inv(0, 0) * n.x + inv(1, 0) * n.y + inv(2, 0) * n.z,
                                        inv(0, 1) * n.x + inv(1, 1) * n.y + inv(2, 1) * n.z,
                                        inv(0, 2) * n.x + inv(1, 2) * n.y + inv(2, 2) * n.z)
                                   .normal();
    const Matrix3d oldToWorld = Matrix3d::planeToWorld(n);
    const Matrix3d newToWorld = Matrix3d::planeToWorld(newNormal);
    const auto worldToNew = newToWorld.inverse();
    if (!worldToNew) return false;
    const Matrix3d map = *worldToNew * transform * oldToWorld;
    const bool mirrored = (transform * Vector3d::kXAxis())
                              .crossProduct(transform * Vector3d::kYAxis())
                              .dotProduct(transform * Vector3d::kZAxis()) < 0.0;
    MapVertices(polyline, map, mirrored, transform.scale(), (transform * n).dotProduct(newNormal));
    polyline.normal = newNormal;
    return true;
}

}  // namespace cad
