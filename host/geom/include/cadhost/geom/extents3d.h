#pragma once

#include "cadhost/geom/matrix3d.h"
#include "cadhost/geom/point.h"

namespace cad {

// An axis-aligned box; starts empty and grows by points and other boxes.
// minPoint()/maxPoint() of an empty box are meaningless (min > max).
class Extents3d {
public:
    Extents3d();
    Extents3d(const Point3d& a, const Point3d& b);  // the box spanned by two corners

    bool isEmpty() const { return min_.x > max_.x; }
    const Point3d& minPoint() const { return min_; }
    const Point3d& maxPoint() const { return max_; }
    double width() const { return isEmpty() ? 0.0 : max_.x - min_.x; }
    double height() const { return isEmpty() ? 0.0 : max_.y - min_.y; }
    Point3d center() const;

    Extents3d& addPoint(const Point3d& p);
    Extents3d& addPoint(const Point2d& p, double z = 0.0) { return addPoint(Point3d(p, z)); }
    Extents3d& addExtents(const Extents3d& other);
    // The box of the transformed corners (grows under rotation, as a box must).
    Extents3d& transformBy(const Matrix3d& m);
    bool contains(const Point3d& p, const Tolerance& tol = Tolerance()) const;
    bool intersects(const Extents3d& other, const Tolerance& tol = Tolerance()) const;

    friend bool operator==(const Extents3d&, const Extents3d&) = default;

private:
    Point3d min_;
    Point3d max_;
};

}  // namespace cad
