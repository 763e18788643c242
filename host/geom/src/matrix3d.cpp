#include "cadhost/geom/matrix3d.h"

#include <algorithm>
#include <cmath>

namespace cad {

Matrix3d::Matrix3d() {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m_[r][c] = r == c ? 1.0 : 0.0;
}

Matrix3d Matrix3d::translation(const Vector3d& offset) {
    Matrix3d m;
    m.m_[0][3] = offset.x;
    m.m_[1][3] = offset.y;
    m.m_[2][3] = offset.z;
    return m;
}

Matrix3d Matrix3d::scaling(double factor, const Point3d& center) {
    return scaling(Vector3d(factor, factor, factor), center);
}

Matrix3d Matrix3d::scaling(const Vector3d& factors, const Point3d& center) {
    Matrix3d m;
    m.m_[0][0] = factors.x;
    m.m_[1][1] = factors.y;
    m.m_[2][2] = factors.z;
    // Keep the centre in place: p' = c + S (p - c).
    m.m_[0][3] = center.x - factors.x * center.x;
    m.m_[1][3] = center.y - factors.y * center.y;
    m.m_[2][3] = center.z - factors.z * center.z;
    return m;
}

Matrix3d Matrix3d::rotation(double angle, const Vector3d& axis, const Point3d& center) {
    const Vector3d u = axis.normal();
    Matrix3d m;
    if (u.isZeroLength(Tolerance{0.0, 0.0})) return m;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    m.m_[0][0] = c + u.x * u.x * t;
    m.m_[0][1] = u.x * u.y * t - u.z * s;
    m.m_[0][2] = u.x * u.z * t + u.y * s;
    m.m_[1][0] = u.y * u.x * t + u.z * s;
    m.m_[1][1] = c + u.y * u.y * t;
    m.m_[1][2] = u.y * u.z * t - u.x * s;
    m.m_[2][0] = u.z * u.x * t - u.y * s;
    m.m_[2][1] = u.z * u.y * t + u.x * s;
    m.m_[2][2] = c + u.z * u.z * t;
    const Vector3d moved = m * center.asVector();
    m.m_[0][3] = center.x - moved.x;
    m.m_[1][3] = center.y - moved.y;
    m.m_[2][3] = center.z - moved.z;
    return m;
}

Matrix3d Matrix3d::mirroring(const Point3d& point, const Vector3d& normal) {
    const Vector3d n = normal.normal();
    Matrix3d m;
    if (n.isZeroLength(Tolerance{0.0, 0.0})) return m;
    const double nv[3] = {n.x, n.y, n.z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m_[r][c] = (r == c ? 1.0 : 0.0) - 2.0 * nv[r] * nv[c];
    const Vector3d moved = m * point.asVector();
    m.m_[0][3] = point.x - moved.x;
    m.m_[1][3] = point.y - moved.y;
    m.m_[2][3] = point.z - moved.z;
    return m;
}

Matrix3d Matrix3d::planeToWorld(const Vector3d& normal) {
    Vector3d az = normal.normal();
    if (az.isZeroLength(Tolerance{0.0, 0.0})) az = Vector3d::kZAxis();
    // The arbitrary-axis rule: near the world z axis the x axis comes from
    // world y x normal, elsewhere from world z x normal.
    constexpr double kLimit = 1.0 / 64.0;
    const Vector3d ax = (std::fabs(az.x) < kLimit && std::fabs(az.y) < kLimit)
                            ? Vector3d::kYAxis().crossProduct(az).normal()
                            : Vector3d::kZAxis().crossProduct(az).normal();
    const Vector3d ay = az.crossProduct(ax).normal();
    Matrix3d m;
    const Vector3d cols[3] = {ax, ay, az};
    for (int c = 0; c < 3; ++c) {
        m.m_[0][c] = cols[c].x;
        m.m_[1][c] = cols[c].y;
        m.m_[2][c] = cols[c].z;
    }
    return m;
}

Matrix3d Matrix3d::operator*(const Matrix3d& other) const {
    Matrix3d result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += m_[r][k] * other.m_[k][c];
            result.m_[r][c] = sum;
        }
    return result;
}

Matrix3d& Matrix3d::operator*=(const Matrix3d& other) { return *this = *this * other; }

Matrix3d& Matrix3d::preMultiplyBy(const Matrix3d& left) { return *this = left * *this; }

Point3d Matrix3d::operator*(const Point3d& p) const {
    const double x = m_[0][0] * p.x + m_[0][1] * p.y + m_[0][2] * p.z + m_[0][3];
    const double y = m_[1][0] * p.x + m_[1][1] * p.y + m_[1][2] * p.z + m_[1][3];
    const double z = m_[2][0] * p.x + m_[2][1] * p.y + m_[2][2] * p.z + m_[2][3];
    const double w = m_[3][0] * p.x + m_[3][1] * p.y + m_[3][2] * p.z + m_[3][3];
    if (w != 1.0 && w != 0.0) return {x / w, y / w, z / w};
    return {x, y, z};
}

Vector3d Matrix3d::operator*(const Vector3d& v) const {
    return {m_[0][0] * v.x + m_[0][1] * v.y + m_[0][2] * v.z, m_[1][0] * v.x + m_[1][1] * v.y + m_[1][2] * v.z,
            m_[2][0] * v.x + m_[2][1] * v.y + m_[2][2] * v.z};
}

namespace {

// Inverse of a 4x4 matrix by Gauss-Jordan elimination with partial pivoting.
// Gauss-Jordan elimination; without `inv` only whether the matrix can be
// inverted (the same steps on `a`, so the same answer).
bool Invert(std::array<std::array<double, 4>, 4> a, std::array<std::array<double, 4>, 4>* inverse, double pivotLimit) {
    std::array<std::array<double, 4>, 4> scratch;
    auto& inv = inverse ? *inverse : scratch;
    if (inverse)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) inv[r][c] = r == c ? 1.0 : 0.0;
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (!(std::fabs(a[pivot][col]) > pivotLimit)) return false;
        std::swap(a[pivot], a[col]);
        if (inverse) std::swap(inv[pivot], inv[col]);
        const double d = a[col][col];
        for (int c = 0; c < 4; ++c) a[col][c] /= d;
        if (inverse)
            for (int c = 0; c < 4; ++c) inv[col][c] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0) continue;
            const double f = a[r][col];
            for (int c = 0; c < 4; ++c) a[r][c] -= f * a[col][c];
            if (inverse)
                for (int c = 0; c < 4; ++c) inv[r][c] -= f * inv[col][c];
        }
    }
    return true;
}

}  // namespace

namespace {

// The pivot limit is relative to the size of the linear part, so that a
// drawing in millimetres and one in kilometres are judged alike.
std::optional<double> PivotLimit(const std::array<std::array<double, 4>, 4>& m, const Tolerance& tol) {
    double size = 0.0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) size = std::max(size, std::fabs(m[r][c]));
    if (!std::isfinite(size)) return std::nullopt;
    return std::max(size, 1e-300) * tol.equalVector;
}

}  // namespace

bool Matrix3d::isSingular(const Tolerance& tol) const {
    // A command asks it of every entity it moves, with the same matrix: the
    // last answer is kept.
    thread_local struct {
        Matrix3d matrix;
        double tolerance = 0.0;
        bool singular = false;
        bool known = false;
    } last;
    if (last.known && last.tolerance == tol.equalVector && last.matrix == *this) return last.singular;
    const std::optional<double> limit = PivotLimit(m_, tol);
    const bool singular = !limit || !Invert(m_, nullptr, *limit);
    last.matrix = *this;
    last.tolerance = tol.equalVector;
    last.singular = singular;
    last.known = true;
    return singular;
}

std::optional<Matrix3d> Matrix3d::inverse(const Tolerance& tol) const {
    const std::optional<double> limit = PivotLimit(m_, tol);
    if (!limit) return std::nullopt;
    Matrix3d result;
    if (!Invert(m_, &result.m_, *limit)) return std::nullopt;
    return result;
}

double Matrix3d::scale() const {
    double best = 0.0;
    for (int c = 0; c < 3; ++c) best = std::max(best, (*this * Vector3d(c == 0, c == 1, c == 2)).length());
    return best;
}

bool Matrix3d::isUniformScaledOrthonormal(const Tolerance& tol) const {
    const Vector3d cols[3] = {*this * Vector3d::kXAxis(), *this * Vector3d::kYAxis(), *this * Vector3d::kZAxis()};
    const double len = cols[0].length();
    if (len <= 0.0) return false;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(cols[i].length() - len) > tol.equalVector * len) return false;
        for (int j = i + 1; j < 3; ++j)
            if (std::fabs(cols[i].dotProduct(cols[j])) > tol.equalVector * len * len) return false;
    }
    return m_[3][0] == 0.0 && m_[3][1] == 0.0 && m_[3][2] == 0.0 && m_[3][3] == 1.0;
}

bool Matrix3d::isEqualTo(const Matrix3d& other, const Tolerance& tol) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(m_[r][c] - other.m_[r][c]) <= tol.equalVector)) return false;
    return true;
}

}  // namespace cad
