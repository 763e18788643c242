/*
 * Gives points and vectors separate types in two and three dimensions, so that adding two points
 * or scaling a point does not compile. Subtracting points yields a vector, and its length feeds
 * distanceTo, which in turn decides isEqualTo for points. The compound operators hold the
 * component arithmetic, and the binary ones apply them to a copy of the left operand. Equality
 * comes in two strengths: == compares components exactly, while isEqualTo accepts a distance up to
 * equalPoint for points and equalVector for vectors.
 */
#pragma once

#include <cmath>

#include "cadhost/geom/tolerance.h"

namespace cad {

// Plain value types of the plane and of space. A point minus a point is a
// vector; a point plus a vector is a point. Vectors have the usual algebra.

struct Vector2d {
    double x = 0.0;
    double y = 0.0;

    constexpr Vector2d() = default;
    constexpr Vector2d(double x_, double y_) : x(x_), y(y_) {}

    double length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root and works in constant expressions; compare it with a squared limit,
    // not a plain one.
    constexpr double lengthSqrd() const { return x * x + y * y; }
    // The unit vector in this direction; a zero vector stays zero.
    Vector2d normal() const {
        const double len = length();
        // The test is against exact zero, not a tolerance: a vector of length 1e-12 still becomes
        // a unit vector, although isZeroLength() calls it zero by default.
        return len > 0.0 ? Vector2d(x / len, y / len) : Vector2d();
    }
    // This vector turned by +90 degrees.
    constexpr Vector2d perpVector() const { return {-y, x}; }
    // With v of unit length this is the signed length of the projection on v: (3, 4) on (1, 0)
    // gives 3.
    constexpr double dotProduct(const Vector2d& v) const { return x * v.x + y * v.y; }
    // The z component of the cross product (positive when v lies counter-clockwise).
    constexpr double crossProduct(const Vector2d& v) const { return x * v.y - y * v.x; }
    // The angle from the x axis, in (-pi, pi].
    double angle() const { return std::atan2(y, x); }
    bool isZeroLength(const Tolerance& tol = Tolerance()) const { return length() <= tol.equalVector; }
    // Measures the length of the difference, so (1, 0) and (2, 0) differ although they are
    // parallel; take normal() of both to compare directions alone.
    bool isEqualTo(const Vector2d& v, const Tolerance& tol = Tolerance()) const {
        return (*this - v).length() <= tol.equalVector;
    }

    constexpr Vector2d operator-() const { return {-x, -y}; }
    constexpr Vector2d& operator+=(const Vector2d& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    constexpr Vector2d& operator-=(const Vector2d& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    constexpr Vector2d& operator*=(double s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Precondition: s is not zero, since the components are divided without a check.
    constexpr Vector2d& operator/=(double s) {
        x /= s;
        y /= s;
        return *this;
    }
    // The left operand arrives by value, so += changes the copy and the caller's vector stays as
    // it was.
    friend constexpr Vector2d operator+(Vector2d a, const Vector2d& b) { return a += b; }
    friend constexpr Vector2d operator-(Vector2d a, const Vector2d& b) { return a -= b; }
    friend constexpr Vector2d operator*(Vector2d a, double s) { return a *= s; }
    friend constexpr Vector2d operator*(double s, Vector2d a) { return a *= s; }
    friend constexpr Vector2d operator/(Vector2d a, double s) { return a /= s; }
    // Exact comparison: a component computed as 0.1 + 0.2 does not equal 0.3, and a NaN component
    // makes a vector unequal even to itself.
    friend constexpr bool operator==(const Vector2d&, const Vector2d&) = default;
};

// A location, without negation or scaling of its own. A midpoint is therefore written through a
// vector: a + (b - a) * 0.5.
struct Point2d {
    double x = 0.0;
    double y = 0.0;

    constexpr Point2d() = default;
    constexpr Point2d(double x_, double y_) : x(x_), y(y_) {}

    double distanceTo(const Point2d& p) const { return (*this - p).length(); }
    // Not transitive: with the default tolerance, x values 0 and 0.8e-10 are equal, as are 0.8e-10
    // and 1.6e-10, but 0 and 1.6e-10 are not.
    bool isEqualTo(const Point2d& p, const Tolerance& tol = Tolerance()) const {
        return distanceTo(p) <= tol.equalPoint;
    }
    constexpr Vector2d asVector() const { return {x, y}; }

    constexpr Point2d& operator+=(const Vector2d& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    constexpr Point2d& operator-=(const Vector2d& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    friend constexpr Point2d operator+(Point2d p, const Vector2d& v) { return p += v; }
    friend constexpr Point2d operator-(Point2d p, const Vector2d& v) { return p -= v; }
    // The result points from b to a: (5, 1) - (2, 1) is (3, 0).
    friend constexpr Vector2d operator-(const Point2d& a, const Point2d& b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr bool operator==(const Point2d&, const Point2d&) = default;
};

struct Vector3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Vector3d() = default;
    constexpr Vector3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    // Explicit, so that a plane vector does not slip into space with z = 0 unnoticed.
    constexpr explicit Vector3d(const Vector2d& v, double z_ = 0.0) : x(v.x), y(v.y), z(z_) {}

    // The axes are functions because the class is still incomplete here, and a constexpr static
    // member of its own type would not compile.
    static constexpr Vector3d kXAxis() { return {1, 0, 0}; }
    static constexpr Vector3d kYAxis() { return {0, 1, 0}; }
    static constexpr Vector3d kZAxis() { return {0, 0, 1}; }

    double length() const { return std::sqrt(lengthSqrd()); }
    constexpr double lengthSqrd() const { return x * x + y * y + z * z; }
    Vector3d normal() const {
        const double len = length();
        return len > 0.0 ? Vector3d(x / len, y / len, z / len) : Vector3d();
    }
    constexpr double dotProduct(const Vector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    // Right-handed: the x axis crossed with the y axis gives the z axis. Swapping the operands
    // flips the sign, and parallel vectors give zero.
    constexpr Vector3d crossProduct(const Vector3d& v) const {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    // Drops z, whatever its value: (1, 2, 5) becomes (1, 2), and a vector along z becomes the zero
    // vector.
    constexpr Vector2d convert2d() const { return {x, y}; }
    bool isZeroLength(const Tolerance& tol = Tolerance()) const { return length() <= tol.equalVector; }
    bool isEqualTo(const Vector3d& v, const Tolerance& tol = Tolerance()) const {
        return (*this - v).length() <= tol.equalVector;
    }

    constexpr Vector3d operator-() const { return {-x, -y, -z}; }
    constexpr Vector3d& operator+=(const Vector3d& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    constexpr Vector3d& operator-=(const Vector3d& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    constexpr Vector3d& operator*=(double s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3d& operator/=(double s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    friend constexpr Vector3d operator+(Vector3d a, const Vector3d& b) { return a += b; }
    friend constexpr Vector3d operator-(Vector3d a, const Vector3d& b) { return a -= b; }
    friend constexpr Vector3d operator*(Vector3d a, double s) { return a *= s; }
    friend constexpr Vector3d operator*(double s, Vector3d a) { return a *= s; }
    friend constexpr Vector3d operator/(Vector3d a, double s) { return a /= s; }
    friend constexpr bool operator==(const Vector3d&, const Vector3d&) = default;
};

struct Point3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Point3d() = default;
    constexpr Point3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    // The caller supplies the height for a plane point; explicit for the same reason as the vector
    // conversion.
    constexpr explicit Point3d(const Point2d& p, double z_ = 0.0) : x(p.x), y(p.y), z(z_) {}

    static constexpr Point3d kOrigin() { return {0, 0, 0}; }

    double distanceTo(const Point3d& p) const { return (*this - p).length(); }
    bool isEqualTo(const Point3d& p, const Tolerance& tol = Tolerance()) const {
        return distanceTo(p) <= tol.equalPoint;
    }
    // Points directly above one another become the same plane point, so the height must be kept
    // elsewhere if it is needed again.
    constexpr Point2d convert2d() const { return {x, y}; }
    constexpr Vector3d asVector() const { return {x, y, z}; }

    constexpr Point3d& operator+=(const Vector3d& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    constexpr Point3d& operator-=(const Vector3d& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    friend constexpr Point3d operator+(Point3d p, const Vector3d& v) { return p += v; }
    friend constexpr Point3d operator-(Point3d p, const Vector3d& v) { return p -= v; }
    friend constexpr Vector3d operator-(const Point3d& a, const Point3d& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend constexpr bool operator==(const Point3d&, const Point3d&) = default;
};

}  // namespace cad
