/*
 * Checks the polyline functions against shapes small enough to work out by hand. A position is one
 * number: its whole part picks the segment and its fraction the share covered, which on an arc is
 * a share of the sweep. The tests share one constant shape, a half circle followed by a straight
 * line, and work on a copy where they alter it. A positive bulge turns counter-clockwise, and 1 is
 * a half circle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cadhost/geom/polyline.h"

namespace cad {
namespace {

constexpr double kPi = std::numbers::pi;

// Inner braces fill a vertex in the order point, bulge, start width, end width.
PolylineData MakePolyline(std::initializer_list<PolylineVertex> vertices, bool closed = false) {
    PolylineData p;
    p.vertices = vertices;
    p.closed = closed;
    return p;
}

void ExpectNear(const Point2d& actual, const Point2d& expected, double eps = 1e-12) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
}

// (0,0) -> (2,0) as a counter-clockwise half circle about (1,0), which runs
// below the chord, then a straight segment up to (2,2).
const PolylineData kArcThenLine = MakePolyline({{{0, 0}, 1.0}, {{2, 0}}, {{2, 2}}});

TEST(Polyline, SegmentCountsAndEndParameter) {
    // With no vertex or only one, the unsigned count must be 0 and not wrap around.
    EXPECT_EQ(SegmentCount(PolylineData()), 0u);
    EXPECT_EQ(SegmentCount(MakePolyline({{{0, 0}}})), 0u);
    EXPECT_EQ(SegmentCount(kArcThenLine), 2u);
    // Closing adds the segment from the last vertex to the first: three vertices, three segments.
    EXPECT_EQ(EndParameter(MakePolyline({{{0, 0}}, {{1, 0}}, {{1, 1}}}, true)), 3.0);
}

TEST(Polyline, PointAtParameter) {
    const PolylineData square = MakePolyline({{{0, 0}}, {{4, 0}}, {{4, 4}}, {{0, 4}}}, true);
    struct Case {
        const PolylineData* polyline;
        double parameter;
        Point2d expected;
    };
    // The arc starts at 180 degrees on the circle about (1,0). Parameter 0.25 covers 45 of its 180
    // degrees and so stands at 225 degrees. On the square, 3.5 is halfway from (0,4) back to
    // (0,0).
    const Case cases[] = {
        {&kArcThenLine, 0.0, {0, 0}},
        {&kArcThenLine, 0.5, {1, -1}},  // middle of the arc: the bulge's side
        {&kArcThenLine, 0.25, {1 - std::sqrt(0.5), -std::sqrt(0.5)}},
        {&kArcThenLine, 1.0, {2, 0}},
        {&kArcThenLine, 1.5, {2, 1}},
        {&kArcThenLine, 2.0, {2, 2}},
        {&square, 3.5, {0, 2}},  // the closing segment
        {&square, 4.0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        const auto p = PointAtParameter(*c.polyline, c.parameter);
        ASSERT_TRUE(p.has_value());
        ExpectNear(*p, c.expected);
    }
    // NaN fails every ordered comparison, so a check of the form t < 0 or t > end would let it
    // through.
    for (const double outside : {-0.1, 2.1, std::nan(""), double(INFINITY)})
        EXPECT_FALSE(PointAtParameter(kArcThenLine, outside).has_value()) << outside;
    EXPECT_FALSE(PointAtParameter(PolylineData(), 0.0).has_value());
    // A clockwise arc (negative bulge) bends to the other side.
    ExpectNear(*PointAtParameter(MakePolyline({{{0, 0}, -1.0}, {{2, 0}}}), 0.5), {1, 1});
}

TEST(Polyline, ParameterAtPointInvertsPointAtParameter) {
    // 1.0 is the vertex shared by arc and line. The shape never meets itself, so each point has
    // just one parameter to return.
    for (const double t : {0.0, 0.2, 0.5, 1.0, 1.25, 2.0}) {
        const auto p = PointAtParameter(kArcThenLine, t);
        const auto back = ParameterAtPoint(kArcThenLine, *p);
        ASSERT_TRUE(back.has_value()) << t;
        EXPECT_NEAR(*back, t, 1e-12);
    }
    // (1,1) is at distance 1 from the arc's centre too, so the radius alone cannot decide; the
    // point must also lie within the sweep.
    EXPECT_FALSE(ParameterAtPoint(kArcThenLine, {1, 1}).has_value());  // the chord's other side
    EXPECT_FALSE(ParameterAtPoint(kArcThenLine, {2, 2.001}).has_value());
}

TEST(Polyline, LengthCountsArcs) {
    EXPECT_NEAR(Length(kArcThenLine), kPi + 2.0, 1e-12);
    EXPECT_EQ(Length(PolylineData()), 0.0);
}

TEST(Polyline, ExtentsIncludeArcs) {
    struct Case {
        const char* name;
        PolylineData polyline;
        Point3d min;
        Point3d max;
    };
    PolylineData raised = kArcThenLine;
    raised.elevation = 5.0;
    PolylineData flipped = kArcThenLine;
    flipped.normal = {0, 0, -1};
    // Width spreads half to each side and adds nothing beyond the ends: width 2 on y = 0 reaches
    // from -1 to 1. The tapered line has that width only at its far end, yet needs the same box.
    PolylineData wide = MakePolyline({{{0, 0}}, {{4, 0}}});
    wide.constantWidth = 2.0;
    PolylineData tapered = MakePolyline({{{0, 0}, 0.0, 0.0, 2.0}, {{4, 0}}});
    PolylineData wideArc = MakePolyline({{{0, 0}, 1.0}, {{2, 0}}});
    // Half the width adds 0.25 to the radius of 1, hence -1.25 at the bottom and -0.25 to 2.25
    // across the ends.
    wideArc.constantWidth = 0.5;
    const Case cases[] = {
        {"arc below the chord", kArcThenLine, {0, -1, 0}, {2, 2, 0}},
        // A full circle from two half arcs about (0, 0).
        {"circle", MakePolyline({{{-3, 0}, 1.0}, {{3, 0}, 1.0}}, true), {-3, -3, 0}, {3, 3, 0}},
        // A quarter arc does not reach the circle's extreme points.
        {"quarter arc", MakePolyline({{{1, 0}, std::tan(kPi / 8)}, {{0, 1}}}), {0, 0, 0}, {1, 1, 0}},
        {"elevation", raised, {0, -1, 5}, {2, 2, 5}},
        // Seen from below, object x is world -x.
        {"normal down", flipped, {-2, -1, 0}, {0, 2, 0}},
        {"constant width", wide, {0, -1, 0}, {4, 1, 0}},
        {"tapered width", tapered, {0, -1, 0}, {4, 1, 0}},
        {"wide arc", wideArc, {-0.25, -1.25, 0}, {2.25, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Extents3d box = GeomExtents(c.polyline);
        ASSERT_FALSE(box.isEmpty());
        EXPECT_NEAR(box.minPoint().x, c.min.x, 1e-12);
        EXPECT_NEAR(box.minPoint().y, c.min.y, 1e-12);
        EXPECT_NEAR(box.minPoint().z, c.min.z, 1e-12);
        EXPECT_NEAR(box.maxPoint().x, c.max.x, 1e-12);
        EXPECT_NEAR(box.maxPoint().y, c.max.y, 1e-12);
        EXPECT_NEAR(box.maxPoint().z, c.max.z, 1e-12);
    }
    EXPECT_TRUE(GeomExtents(PolylineData()).isEmpty());
}

TEST(Polyline, TransformKeepsArcsUnderSimilarity) {
    PolylineData moved = kArcThenLine;
    // The right-hand factor applies first: (1,-1) becomes (2,-2), then (12,-2). The other order
    // would give (22,-2) and elevation 6.
    ASSERT_TRUE(TransformPolyline(moved, Matrix3d::translation({10, 0, 3}) * Matrix3d::scaling(2.0)));
    ExpectNear(*PointAtParameter(moved, 0.5), {12, -2});
    EXPECT_DOUBLE_EQ(moved.elevation, 3.0);

    // Mirroring in the y axis: the arc must still bulge downwards.
    PolylineData mirrored = kArcThenLine;
    ASSERT_TRUE(TransformPolyline(mirrored, Matrix3d::mirroring({}, Vector3d::kXAxis())));
    // A reflection reverses the turning direction, so the bulge has to change sign with it.
    EXPECT_EQ(mirrored.vertices[0].bulge, -1.0);
    ExpectNear(*PointAtParameter(mirrored, 0.5), {-1, -1});

    // Uneven scaling cannot keep an arc circular; straight polylines take it.
    PolylineData arcs = kArcThenLine;
    EXPECT_FALSE(TransformPolyline(arcs, Matrix3d::scaling(Vector3d(1, 2, 1))));
    // A refused transform must leave the polyline unchanged.
    EXPECT_EQ(arcs, kArcThenLine);
    PolylineData straight = MakePolyline({{{0, 0}}, {{1, 1}}});
    ASSERT_TRUE(TransformPolyline(straight, Matrix3d::scaling(Vector3d(1, 2, 1))));
    ExpectNear(straight.vertices[1].point, {1, 2});
    EXPECT_FALSE(TransformPolyline(straight, Matrix3d::scaling(0.0)));
}

}  // namespace
}  // namespace cad
