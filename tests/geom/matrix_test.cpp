/*
 * Checks 3D matrices and axis-aligned boxes against results worked out by hand. The point tests
 * multiply a matrix by a point and compare coordinates, while the inverse test multiplies a matrix
 * by its inverse in both orders. The box test grows an empty box point by point, then rotates a
 * second one. Each test builds its own values, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "cadhost/geom/extents3d.h"
#include "cadhost/geom/matrix3d.h"

namespace cad {
namespace {

constexpr double kPi = std::numbers::pi;

// The margin absorbs rounding: the cosine of kPi / 2 comes out near 6e-17, not zero.
void ExpectNear(const Point3d& actual, const Point3d& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

TEST(Matrix3d, TransformsPoints) {
    struct Case {
        const char* name;
        Matrix3d m;
        Point3d in;
        Point3d out;
    };
    // In the last row the rotation takes (1, 0, 0) to (0, 1, 0) and the translation then gives
    // (10, 1, 0); the opposite order would give (0, 11, 0).
    const Case cases[] = {
        {"translation", Matrix3d::translation({1, 2, 3}), {1, 1, 1}, {2, 3, 4}},
        {"scaling about a centre", Matrix3d::scaling(2.0, {1, 1, 0}), {2, 3, 0}, {3, 5, 0}},
        {"per-axis scaling", Matrix3d::scaling(Vector3d(2, 3, 4)), {1, 1, 1}, {2, 3, 4}},
        {"rotation about z", Matrix3d::rotation(kPi / 2), {1, 0, 5}, {0, 1, 5}},
        {"rotation about a centre", Matrix3d::rotation(kPi, Vector3d::kZAxis(), {1, 1, 0}), {2, 1, 0}, {0, 1, 0}},
        {"mirroring in x = 1", Matrix3d::mirroring({1, 0, 0}, Vector3d::kXAxis()), {3, 2, 0}, {-1, 2, 0}},
        {"product applies right first",
         Matrix3d::translation({10, 0, 0}) * Matrix3d::rotation(kPi / 2),
         {1, 0, 0},
         {10, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(c.m * c.in, c.out);
    }
    // Vectors ignore the translation.
    const Vector3d v = Matrix3d::translation({5, 5, 5}) * Vector3d(1, 0, 0);
    EXPECT_EQ(v, Vector3d(1, 0, 0));
}

TEST(Matrix3d, InverseUndoesTheTransform) {
    // The -2 factor and the mirroring flip handedness, so negative determinants are covered too.
    const Matrix3d cases[] = {
        Matrix3d(),
        Matrix3d::translation({-3, 7, 2}),
        Matrix3d::scaling(Vector3d(0.001, 250, 3), {4, 5, 6}),
        Matrix3d::rotation(0.3, Vector3d(1, 2, 3), {1, -1, 2}),
        Matrix3d::translation({100, 200, 0}) * Matrix3d::rotation(1.1) * Matrix3d::scaling(Vector3d(2, -2, 1)),
        Matrix3d::mirroring({0, 0, 0}, Vector3d(1, 1, 0)),
    };
    for (const Matrix3d& m : cases) {
        const auto inv = m.inverse();
        // ASSERT ends the test here, before an empty optional could be dereferenced below.
        ASSERT_TRUE(inv.has_value());
        EXPECT_TRUE((m * *inv).isEqualTo(Matrix3d(), Tolerance{1e-9, 1e-9}));
        // Multiplies in the other order than the check above, inverse on the left.
        ExpectNear(*inv * (m * Point3d(3, -4, 5)), {3, -4, 5});
    }
}

TEST(Matrix3d, SingularMatrixHasNoInverse) {
    EXPECT_FALSE(Matrix3d::scaling(0.0).inverse().has_value());
    EXPECT_FALSE(Matrix3d::scaling(Vector3d(1, 1, 0)).inverse().has_value());
    Matrix3d nan;
    // One NaN element must be enough to refuse; comparisons with NaN are false, so a plain
    // "determinant below limit" check would let it through.
    nan(0, 0) = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(nan.inverse().has_value());
    // A tiny but regular scaling is not singular: the test is relative.
    EXPECT_TRUE(Matrix3d::scaling(1e-6).inverse().has_value());
}

TEST(Matrix3d, ScaleAndUniformity) {
    EXPECT_DOUBLE_EQ((Matrix3d::rotation(0.7) * Matrix3d::scaling(3.0)).scale(), 3.0);
    EXPECT_TRUE((Matrix3d::rotation(0.7) * Matrix3d::scaling(3.0)).isUniformScaledOrthonormal());
    EXPECT_TRUE(Matrix3d::mirroring({}, Vector3d::kYAxis()).isUniformScaledOrthonormal());
    EXPECT_FALSE(Matrix3d::scaling(Vector3d(1, 2, 1)).isUniformScaledOrthonormal());
}

TEST(Matrix3d, PlaneToWorldFollowsTheArbitraryAxisRule) {
    EXPECT_TRUE(Matrix3d::planeToWorld(Vector3d::kZAxis()).isIdentity());
    // Extrusion (0, 0, -1): the object x axis is world -x.
    const Matrix3d down = Matrix3d::planeToWorld({0, 0, -1});
    ExpectNear(down * Point3d(1, 2, 3), {-1, 2, -3});
    // Extrusion along world x: object x is world y, object y world z.
    ExpectNear(Matrix3d::planeToWorld(Vector3d::kXAxis()) * Point3d(1, 2, 3), {3, 1, 2});
}

TEST(Extents3d, GrowsAndTransforms) {
    Extents3d box;
    EXPECT_TRUE(box.isEmpty());
    EXPECT_EQ(box.width(), 0.0);
    box.addExtents(Extents3d());
    EXPECT_TRUE(box.isEmpty());
    box.addPoint(Point3d(1, 2, 0)).addPoint(Point3d(-1, 5, 1));
    // Each axis is tracked separately: x comes from the second point, y and z from the first.
    EXPECT_EQ(box.minPoint(), Point3d(-1, 2, 0));
    EXPECT_EQ(box.maxPoint(), Point3d(1, 5, 1));
    EXPECT_TRUE(box.contains({0, 3, 0.5}));
    EXPECT_FALSE(box.contains({0, 6, 0.5}));

    Extents3d square(Point3d(0, 0, 0), Point3d(1, 1, 0));
    // The corners land at x = 0, sqrt(0.5), 0 and -sqrt(0.5), so the enclosing box widens from 1
    // to sqrt(2).
    square.transformBy(Matrix3d::rotation(kPi / 4));
    EXPECT_NEAR(square.width(), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(square.minPoint().x, -std::sqrt(0.5), 1e-12);
}

}  // namespace
}  // namespace cad
