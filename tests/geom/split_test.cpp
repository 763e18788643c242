/*
 * Checks cutting polylines into pieces, by parameter and by point. Pieces come back in their order
 * along the curve, whatever the order of the cuts, and each starts where the one before it ended.
 * The last test runs a whole chain: crossings found by the index become cut points, and a test
 * line then sorts the pieces.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cadhost/geom/polyline.h"
#include "cadhost/geom/polyline_index.h"

namespace cad {
namespace {

PolylineData Open(std::initializer_list<Point2d> points) {
    PolylineData p;
    for (const Point2d& q : points) p.addVertex(q);
    return p;
}

// Keeps only the corner points for comparison; bulges and widths are dropped here and checked by
// the arc test.
std::vector<std::vector<Point2d>> PointsOf(const std::vector<PolylineData>& pieces) {
    std::vector<std::vector<Point2d>> out;
    for (const auto& piece : pieces) {
        out.emplace_back();
        for (const auto& v : piece.vertices) out.back().push_back(v.point);
    }
    return out;
}

TEST(Split, PiecesInOrder) {
    const PolylineData line = Open({{0, 0}, {2, 0}, {2, 2}});
    PolylineData square = Open({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    square.closed = true;
    struct Case {
        const char* name;
        const PolylineData* polyline;
        std::vector<double> parameters;
        std::vector<std::vector<Point2d>> pieces;
    };
    // An open line gives one piece more than its effective cuts, a closed one as many pieces as
    // cuts. Parameters refer to the uncut polyline: after the cut at 0.25, the one at 0.75 must
    // still fall on x = 1.5, not at three quarters of what remains (1.625).
    const Case cases[] = {
        {"no cut: a copy", &line, {}, {{{0, 0}, {2, 0}, {2, 2}}}},
        {"inside a segment", &line, {0.5}, {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}, {2, 2}}}},
        {"at a vertex", &line, {1.0}, {{{0, 0}, {2, 0}}, {{2, 0}, {2, 2}}}},
        {"unsorted, repeated, ends and outside ignored",
         &line,
         {1.5, 0.5, 1.5, 0.0, 2.0, 7.0, NAN},
         {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}, {2, 1}}, {{2, 1}, {2, 2}}}},
        {"two cuts in one segment",
         &line,
         {0.75, 0.25},
         {{{0, 0}, {0.5, 0}}, {{0.5, 0}, {1.5, 0}}, {{1.5, 0}, {2, 0}, {2, 2}}}},
        // A closed curve cut twice gives two pieces; the last runs through vertex 0.
        {"closed", &square, {0.5, 2.5}, {{{1, 0}, {2, 0}, {2, 2}, {1, 2}}, {{1, 2}, {0, 2}, {0, 0}, {1, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pieces = SplitAtParameters(*c.polyline, c.parameters);
        const auto points = PointsOf(pieces);
        // Stops on a wrong count, since the loops below index both lists together.
        ASSERT_EQ(points.size(), c.pieces.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            ASSERT_EQ(points[i].size(), c.pieces[i].size()) << "piece " << i;
            for (std::size_t k = 0; k < points[i].size(); ++k)
                EXPECT_TRUE(points[i][k].isEqualTo(c.pieces[i][k], Tolerance{1e-12, 1e-12})) << i << "/" << k;
        }
        for (const auto& piece : pieces) EXPECT_FALSE(piece.closed);
    }
}

TEST(Split, CutArcsStayOnTheirCircle) {
    PolylineData arc;  // half circle about (1, 0) below the chord, then a wide straight part
    arc.vertices = {{{0, 0}, 1.0, 0.0, 2.0}, {{2, 0}}, {{2, 2}}};
    const auto pieces = SplitAtParameters(arc, {0.5});
    ASSERT_EQ(pieces.size(), 2u);
    // Halving the 180 degree sweep leaves 90 degrees, and a bulge is the tangent of a quarter of
    // the sweep: tan(22.5°), about 0.414, not half of the old bulge. The width runs from 0 to 2,
    // so both sides of the cut have 1.
    EXPECT_NEAR(pieces[0].vertices[0].bulge, std::tan(std::numbers::pi / 4 / 2), 1e-12);  // a quarter arc
    EXPECT_NEAR(pieces[0].vertices[0].endWidth, 1.0, 1e-12);
    EXPECT_NEAR(pieces[1].vertices[0].startWidth, 1.0, 1e-12);
    EXPECT_NEAR(pieces[1].vertices[0].endWidth, 2.0, 1e-12);
    for (const auto& piece : pieces)
        for (const double t : {0.25, 0.5, 0.75}) {
            // Parameters below 1 stay on each piece's first segment, which is its part of the arc.
            const Point2d p = *PointAtParameter(piece, t);
            EXPECT_NEAR(p.distanceTo({1, 0}), 1.0, 1e-12);
            EXPECT_LE(p.y, 1e-12);
        }
    EXPECT_NEAR(Length(pieces[0]) + Length(pieces[1]), Length(arc), 1e-12);
}

TEST(Split, AtPoints) {
    const PolylineData line = Open({{0, 0}, {4, 0}});
    // Given back to front on purpose; the middle piece must still run from 1 to 3.
    const auto pieces = SplitAtPoints(line, {{3, 0}, {1, 0}});
    ASSERT_TRUE(pieces.has_value());
    ASSERT_EQ(pieces->size(), 3u);
    EXPECT_EQ(pieces->at(1).vertices.front().point, Point2d(1, 0));
    EXPECT_EQ(pieces->at(1).vertices.back().point, Point2d(3, 0));
    // One point off the line makes the whole split fail.
    EXPECT_FALSE(SplitAtPoints(line, {{1, 0.5}}).has_value());
}

// A further profile line cut where it crosses the reference line, each piece
// then judged by a vertical test line from its first part's middle: the pieces
// under the reference line are the ones the test line meets.
TEST(Split, PiecesAboveAndBelowAReferenceLine) {
    const PolylineIndex reference(Open({{0, 1}, {4, 1}}));
    const PolylineData further = Open({{0, 2}, {1, 2}, {2, 0}, {3, 2}});
    // The reference at y = 1 is crossed at (1.5,1) and (2.5,1).
    const auto crossings = reference.intersectWith(PolylineIndex(further));
    ASSERT_EQ(crossings.size(), 2u);
    std::vector<Point2d> points;
    for (const auto& c : crossings) points.push_back(c.point);
    const auto pieces = SplitAtPoints(further, points);
    ASSERT_TRUE(pieces.has_value());
    ASSERT_EQ(pieces->size(), 3u);
    std::vector<bool> under;
    for (const auto& piece : *pieces) {
        // The middles are (0.5,2), (1.75,0.5) and (2.75,1.5). Only the second has the reference
        // above it, so only its upward test line meets it.
        const Point2d middle = *PointAtParameter(piece, 0.5);
        under.push_back(!reference.intersectWithLine(middle, middle + Vector2d(0, 1000)).empty());
    }
    EXPECT_EQ(under, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(pieces->at(0).vertices.back().point, Point2d(1.5, 1));
}

}  // namespace
}  // namespace cad
