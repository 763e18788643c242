#pragma once

#include <array>
#include <optional>

#include "cadhost/geom/point.h"
#include "cadhost/geom/tolerance.h"

namespace cad {

// A 4x4 affine transform of space acting on column vectors: p' = M * p.
// A product A * B applies B first, then A. Default: the identity.
class Matrix3d {
public:
    Matrix3d();

    static Matrix3d translation(const Vector3d& offset);
    // Uniform or per-axis scaling about a centre point.
    static Matrix3d scaling(double factor, const Point3d& center = Point3d::kOrigin());
    static Matrix3d scaling(const Vector3d& factors, const Point3d& center = Point3d::kOrigin());
    // Rotation by angle (radians, counter-clockwise looking down the axis)
    // about the axis through center. A zero axis yields the identity.
    static Matrix3d rotation(double angle, const Vector3d& axis = Vector3d::kZAxis(),
                             const Point3d& center = Point3d::kOrigin());
    // Mirroring in the plane through point with the given normal.
    static Matrix3d mirroring(const Point3d& point, const Vector3d& normal);
    // From the object coordinate system of a planar entity with this extrusion
    // normal (the arbitrary-axis rule of DXF) to world coordinates; a zero
    // normal counts as the z axis.
    static Matrix3d planeToWorld(const Vector3d& normal);

    double operator()(int row, int column) const { return m_[row][column]; }
    double& operator()(int row, int column) { return m_[row][column]; }

    Matrix3d operator*(const Matrix3d& other) const;
    Matrix3d& operator*=(const Matrix3d& other);    // this = this * other
    Matrix3d& preMultiplyBy(const Matrix3d& left);  // this = left * this
    Point3d operator*(const Point3d& p) const;
    Vector3d operator*(const Vector3d& v) const;  // linear part only

    bool isSingular(const Tolerance& tol = Tolerance()) const;
    // The inverse, or nothing for a singular matrix (for instance a scaling by 0).
    std::optional<Matrix3d> inverse(const Tolerance& tol = Tolerance()) const;

    // The largest factor by which the transform stretches a length.
    double scale() const;
    // True when lengths in every direction scale by the same factor (rotations,
    // mirroring, uniform scaling, translation), so that arcs stay circular.
    bool isUniformScaledOrthonormal(const Tolerance& tol = Tolerance()) const;
    bool isIdentity(const Tolerance& tol = Tolerance()) const { return isEqualTo(Matrix3d(), tol); }
    bool isEqualTo(const Matrix3d& other, const Tolerance& tol = Tolerance()) const;
    friend bool operator==(const Matrix3d&, const Matrix3d&) = default;

private:
    std::array<std::array<double, 4>, 4> m_;
};

inline Point3d& operator*=(Point3d& p, const Matrix3d& m) { return p = m * p; }

}  // namespace cad
