/*
 * Grows, transforms and tests axis-aligned boxes. An inverted box stands for the empty one, and
 * growth goes through addPoint, so the methods that read both corners check isEmpty() first.
 */
#include "cadhost/geom/extents3d.h"

#include <algorithm>
#include <limits>

namespace cad {

namespace {
constexpr double kHuge = std::numeric_limits<double>::max();
}

// Inverted limits let the first point set both corners without a special case: min(kHuge, 5) and
// max(-kHuge, 5) are both 5.
Extents3d::Extents3d() : min_(kHuge, kHuge, kHuge), max_(-kHuge, -kHuge, -kHuge) {}

Extents3d::Extents3d(const Point3d& a, const Point3d& b) : Extents3d() {
    addPoint(a);
    addPoint(b);
}

Point3d Extents3d::center() const {
    if (isEmpty()) return {};
    return {(min_.x + max_.x) / 2, (min_.y + max_.y) / 2, (min_.z + max_.z) / 2};
}

Extents3d& Extents3d::addPoint(const Point3d& p) {
    min_ = {std::min(min_.x, p.x), std::min(min_.y, p.y), std::min(min_.z, p.z)};
    max_ = {std::max(max_.x, p.x), std::max(max_.y, p.y), std::max(max_.z, p.z)};
    return *this;
}

Extents3d& Extents3d::addExtents(const Extents3d& other) {
    // Adding the inverted corners of an empty box would stretch this one to the whole number
    // range.
    if (other.isEmpty()) return *this;
    addPoint(other.min_);
    return addPoint(other.max_);
}

Extents3d& Extents3d::transformBy(const Matrix3d& m) {
    if (isEmpty()) return *this;
    // The corners are read from this copy, because the box itself is reset before it grows again.
    const Extents3d old = *this;
    *this = Extents3d();
    // The bits of i pick the corner: i = 5 takes max x, min y, max z.
    for (int i = 0; i < 8; ++i)
        addPoint(m * Point3d(i & 1 ? old.max_.x : old.min_.x, i & 2 ? old.max_.y : old.min_.y,
                             i & 4 ? old.max_.z : old.min_.z));
    return *this;
}

bool Extents3d::contains(const Point3d& p, const Tolerance& tol) const {
    const double t = tol.equalPoint;
    return !isEmpty() && p.x >= min_.x - t && p.x <= max_.x + t && p.y >= min_.y - t && p.y <= max_.y + t &&
           p.z >= min_.z - t && p.z <= max_.z + t;
}

bool Extents3d::intersects(const Extents3d& other, const Tolerance& tol) const {
    const double t = tol.equalPoint;
    return !isEmpty() && !other.isEmpty() && other.min_.x <= max_.x + t && other.max_.x >= min_.x - t &&
           other.min_.y <= max_.y + t && other.max_.y >= min_.y - t && other.min_.z <= max_.z + t &&
           other.max_.z >= min_.z - t;
}

}  // namespace cad
