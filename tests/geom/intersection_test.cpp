#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "cadhost/geom/polyline.h"
#include "cadhost/geom/polyline_index.h"

namespace cad {
namespace {

PolylineData Open(std::initializer_list<Point2d> points) {
    PolylineData p;
    for (const Point2d& q : points) p.addVertex(q);
    return p;
}

struct Expected {
    Point2d point;
    double first;
    double second;
};

void ExpectHits(const std::vector<CurveIntersection>& actual, const std::vector<Expected>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].point.x, expected[i].point.x, 1e-9);
        EXPECT_NEAR(actual[i].point.y, expected[i].point.y, 1e-9);
        EXPECT_NEAR(actual[i].firstParameter, expected[i].first, 1e-9);
        EXPECT_NEAR(actual[i].secondParameter, expected[i].second, 1e-9);
    }
}

TEST(Intersections, PolylineAndPolyline) {
    PolylineData halfCircle;  // (0,0) -> (2,0) bulging up to (1,1), clockwise
    halfCircle.vertices = {{{0, 0}, -1.0}, {{2, 0}}};
    struct Case {
        const char* name;
        PolylineData first;
        PolylineData second;
        std::vector<Expected> hits;
    };
    const double s = std::sqrt(0.75);
    const Case cases[] = {
        {"crossing", Open({{0, 0}, {2, 2}}), Open({{0, 2}, {2, 0}}), {{{1, 1}, 0.5, 0.5}}},
        {"lines that would meet only if extended", Open({{0, 0}, {1, 1}}), Open({{3, 0}, {2, 1}}), {}},
        {"end touches the other's interior", Open({{0, 0}, {1, 1}}), Open({{0, 2}, {2, 0}}), {{{1, 1}, 1.0, 0.5}}},
        // The second line passes through the first one's vertex: reported once.
        {"crossing at a vertex", Open({{0, 0}, {1, 1}, {2, 0}}), Open({{0, 1}, {2, 1}}), {{{1, 1}, 1.0, 0.5}}},
        {"touching at a vertex", Open({{0, 0}, {1, 1}, {2, 0}}), Open({{1, 1}, {1, 3}}), {{{1, 1}, 1.0, 0.0}}},
        {"vertex on vertex", Open({{0, 0}, {1, 1}, {2, 0}}), Open({{0, 2}, {1, 1}, {2, 2}}), {{{1, 1}, 1.0, 1.0}}},
        // Collinear stretches: the ends of the shared stretch, also when it runs
        // over vertices of both curves.
        {"collinear overlap",
         Open({{0, 0}, {4, 0}}),
         Open({{1, 0}, {2, 0}, {3, 0}, {5, 0}}),
         {{{1, 0}, 0.25, 0.0}, {{4, 0}, 1.0, 2.5}}},
        {"plateau of a profile",
         Open({{0, 2}, {1, 0}, {2, 0}, {3, 2}}),
         Open({{-1, 0}, {5, 0}}),
         {{{1, 0}, 1.0, 1.0 / 3.0}, {{2, 0}, 2.0, 0.5}}},
        {"collinear, end to end", Open({{0, 0}, {1, 0}}), Open({{1, 0}, {2, 0}}), {{{1, 0}, 1.0, 0.0}}},
        {"line across an arc",
         halfCircle,
         Open({{0, 0.5}, {2, 0.5}}),
         {{{1 - s, 0.5}, 1.0 / 6.0, (1 - s) / 2}, {{1 + s, 0.5}, 5.0 / 6.0, (1 + s) / 2}}},
        {"line tangent to an arc", halfCircle, Open({{0, 1}, {2, 1}}), {{{1, 1}, 0.5, 0.5}}},
        {"empty polyline", PolylineData(), Open({{0, 0}, {1, 1}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectHits(IntersectPolylines(c.first, c.second), c.hits);
    }
}

TEST(Intersections, ArcsOfTwoCircles) {
    // Upper half of the unit circle about (0,0), counter-clockwise from (1,0),
    // and the upper half of the unit circle about (1,0), from (2,0) to (0,0).
    PolylineData a;
    a.vertices = {{{1, 0}, 1.0}, {{-1, 0}}};
    PolylineData b;
    b.vertices = {{{2, 0}, 1.0}, {{0, 0}}};
    const auto hits = IntersectPolylines(a, b);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].point.x, 0.5, 1e-12);
    EXPECT_NEAR(hits[0].point.y, std::sqrt(0.75), 1e-12);
    EXPECT_NEAR(hits[0].firstParameter, 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(hits[0].secondParameter, 2.0 / 3.0, 1e-12);

    // Two arcs of one circle overlapping from 60 to 120 degrees.
    PolylineData c;
    c.vertices = {{{0.5, std::sqrt(0.75)}, 1.0}, {{-1, 0}}};
    const auto overlap = IntersectPolylines(a, c);
    ASSERT_EQ(overlap.size(), 2u);
    EXPECT_NEAR(overlap[0].firstParameter, 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(overlap[1].firstParameter, 1.0, 1e-12);
}

TEST(Intersections, HorizontalGuideCrossingsComeInOrderAlongTheProfile) {
    // A profile that dips twice below y = 1; queried left to right and with the
    // guide drawn right to left, the order follows the profile.
    const PolylineData profile = Open({{0, 3}, {1, 0}, {2, 2}, {3, 0}, {4, 3}});
    const PolylineIndex index(profile);
    for (const auto& [from, to] :
         {std::pair{Point2d(-1, 1), Point2d(5, 1)}, std::pair{Point2d(5, 1), Point2d(-1, 1)}}) {
        const auto hits = index.intersectWithLine(from, to);
        ASSERT_EQ(hits.size(), 4u);
        const double xs[] = {2.0 / 3.0, 1.5, 2.5, 3.0 + 1.0 / 3.0};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(hits[i].point.x, xs[i], 1e-12);
            EXPECT_NEAR(hits[i].secondParameter, std::fabs(xs[i] - from.x), 1e-12);
        }
    }
    // Through the vertex (2, 2) exactly: once.
    EXPECT_EQ(index.intersectWithLine({-1, 2}, {5, 2}).size(), 3u);
    // A vertical test line from a piece's middle upwards, not extended.
    EXPECT_EQ(index.intersectWithLine({1, -1}, {1, -0.5}).size(), 0u);
    EXPECT_EQ(index.intersectWithLine({1, -1}, {1, 999}).size(), 1u);
    // A zero-length line meets nothing, and a closed curve reports its start once.
    EXPECT_TRUE(index.intersectWithLine({1, 0}, {1, 0}).empty());
    PolylineData triangle = Open({{0, 0}, {2, 0}, {1, 2}});
    triangle.closed = true;
    ExpectHits(IntersectPolylineWithLine(triangle, {0, -1}, {0, 1}), {{{0, 0}, 0.0, 1.0}});
}

TEST(Intersections, NonFiniteSegmentsAreSkipped) {
    const PolylineData broken = Open({{0, 0}, {NAN, 1}, {2, 0}, {2, 2}});
    const auto hits = IntersectPolylineWithLine(broken, {1, 1}, {3, 1});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].point.x, 2.0, 1e-12);
}

TEST(Intersections, LinesMeasureDistances) {
    ExpectHits(IntersectLines({0, 0}, {4, 0}, {1, -1}, {1, 1}), {{{1, 0}, 1.0, 1.0}});
    EXPECT_TRUE(IntersectLines({0, 0}, {1, 0}, {0, 1}, {1, 1}).empty());
    ExpectHits(IntersectLines({0, 0}, {4, 0}, {3, 0}, {6, 0}), {{{3, 0}, 3.0, 0.0}, {{4, 0}, 4.0, 1.0}});
}

// The index must find exactly what a pairwise comparison of all segments
// finds, on curves with many crossings and arcs.
TEST(Intersections, IndexFindsWhatThePairwiseSearchFinds) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> height(0.0, 10.0);
    std::uniform_real_distribution<double> bulge(-0.5, 0.5);
    auto profile = [&](bool arcs) {
        PolylineData p;
        for (int i = 0; i < 300; ++i)
            p.vertices.push_back({{i * 0.5, height(random)}, arcs && i % 3 == 0 ? bulge(random) : 0.0});
        return p;
    };
    auto segment = [](const PolylineData& p, std::size_t i) {
        PolylineData one;
        one.vertices = {p.vertices[i], p.vertices[i + 1]};
        one.vertices[1].bulge = 0.0;
        return one;
    };
    for (const bool arcs : {false, true}) {
        const PolylineData a = profile(arcs);
        const PolylineData b = profile(arcs);
        std::size_t pairwise = 0;
        for (std::size_t i = 0; i < SegmentCount(a); ++i)
            for (std::size_t j = 0; j < SegmentCount(b); ++j)
                pairwise += IntersectPolylines(segment(a, i), segment(b, j)).size();
        const auto indexed = IntersectPolylines(a, b);
        // Pieces counted one segment at a time also count crossings at shared
        // vertices twice; the random heights make those practically absent.
        EXPECT_EQ(indexed.size(), pairwise) << "arcs " << arcs;
        for (std::size_t k = 1; k < indexed.size(); ++k)
            EXPECT_LE(indexed[k - 1].firstParameter, indexed[k].firstParameter);
        for (const auto& h : indexed) {
            EXPECT_TRUE(PointAtParameter(a, h.firstParameter)->isEqualTo(h.point, Tolerance{1e-9, 1e-9}));
            EXPECT_TRUE(PointAtParameter(b, h.secondParameter)->isEqualTo(h.point, Tolerance{1e-9, 1e-9}));
        }
    }
}

// Odd input of every kind gives an answer, and every point found lies on
// both curves: within 1e-9 for ordinary arcs, and within what rounding allows
// for arcs of an enormous radius (bulges near infinity).
TEST(Intersections, OddInputGivesAnswers) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-5.0, 5.0);
    const double ordinary[] = {0.0, 1e-15, 0.3, -1.0, 3.0, NAN, INFINITY};
    const double enormous[] = {0.0, 0.3, -1.0, 1e10, -1e10};
    for (const bool huge : {false, true}) {
        const std::size_t choices = huge ? std::size(enormous) : std::size(ordinary);
        std::uniform_int_distribution<std::size_t> pick(0, choices - 1);
        auto bulge = [&] { return huge ? enormous[pick(random)] : ordinary[pick(random)]; };
        const Tolerance onCurve = huge ? Tolerance{1e-3, 1e-3} : Tolerance{1e-9, 1e-9};
        for (int round = 0; round < 200; ++round) {
            PolylineData a;
            PolylineData b;
            for (int i = 0; i < 12; ++i) {
                a.vertices.push_back({{coordinate(random), coordinate(random)}, bulge()});
                b.vertices.push_back({{coordinate(random), coordinate(random)}, bulge()});
            }
            a.vertices[3].point = a.vertices[2].point;  // a zero-length segment
            b.closed = round % 2 == 0;
            for (const auto& h : IntersectPolylines(a, b)) {
                EXPECT_TRUE(PointAtParameter(a, h.firstParameter)->isEqualTo(h.point, onCurve));
                EXPECT_TRUE(PointAtParameter(b, h.secondParameter)->isEqualTo(h.point, onCurve));
            }
            for (const auto& piece : SplitAtParameters(a, {0.5, 3.0, 7.25})) EXPECT_GE(piece.vertices.size(), 2u);
            (void)GeomExtents(a);
        }
    }
}

}  // namespace
}  // namespace cad
