#include "draw/further_line_geometry.h"

#include <gtest/gtest.h>

namespace chvt {
namespace {

using Points = std::vector<cad::Point2d>;

Points PointsOf(const cad::PolylineData& polyline) {
    Points points;
    for (const auto& v : polyline.vertices) points.push_back(v.point);
    return points;
}

void ExpectPoints(const cad::PolylineData& polyline, const Points& expected) {
    const Points actual = PointsOf(polyline);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << "vertex " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << "vertex " << i;
    }
}

cad::PolylineData Line(const Points& points) {
    cad::PolylineData polyline;
    for (const auto& p : points) polyline.addVertex(p);
    return polyline;
}

const std::vector<double> kStations = {10, 11, 12, 13, 14};
const std::vector<double> kFlatReference = {1, 1, 1, 1, 1};

TEST(FurtherLineSegments, BreaksAtMissingPointsAndDropsLonePoints) {
    struct Case {
        const char* name;
        std::vector<double> heights;
        std::vector<Points> runs;
    };
    const Case cases[] = {
        {"above everywhere: one run", {2, 2, 3, 2, 2}, {{{0, 2}, {1, 2}, {2, 3}, {3, 2}, {4, 2}}}},
        {"gap not bridged", {2, 2, 0, 2, 2}, {{{0, 2}, {1, 2}}, {{3, 2}, {4, 2}}}},
        {"isolated point dropped", {0, 2, 0, 2, 2}, {{{3, 2}, {4, 2}}}},
        {"no point at all", {0, 0, 0, 0, 0}, {}},
        // Below the reference line at 12 and above at 13: the run ends at the
        // low point and the next one starts from it.
        {"dip below the reference", {2, 2, 0.5, 2, 2}, {{{0, 2}, {1, 2}, {2, 0.5}}, {{2, 0.5}, {3, 2}, {4, 2}}}},
        // Below twice in a row: the first low point ends its run alone.
        {"stays below", {2, 0.5, 0.5, 2, 2}, {{{0, 2}, {1, 0.5}}, {{2, 0.5}, {3, 2}, {4, 2}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto runs = FurtherLineSegments(kStations, kFlatReference, c.heights, 1, 0, 0);
        ASSERT_EQ(runs.size(), c.runs.size());
        for (std::size_t r = 0; r < runs.size(); ++r) ExpectPoints(runs[r], c.runs[r]);
    }
}

TEST(FurtherLineSegments, OnlyExactlyZeroIsAMissingPoint) {
    // A water level below 0 m over a terrain lower still.
    const auto runs = FurtherLineSegments(kStations, {-3, -3, -3, -3, -3}, {-1, -1, 0, -1, -1.5}, 1, 0, 0);
    ASSERT_EQ(runs.size(), 2u);
    ExpectPoints(runs[0], {{0, -1}, {1, -1}});
    ExpectPoints(runs[1], {{3, -1}, {4, -1.5}});
}

TEST(FurtherLineSegments, AppliesExaggerationAndOffsets) {
    const auto runs = FurtherLineSegments({5, 7}, {1, 1}, {2, 3}, 2, 10, -1);
    ASSERT_EQ(runs.size(), 1u);
    ExpectPoints(runs[0], {{10, 3}, {12, 5}});
    for (const auto& v : runs[0].vertices) {
        EXPECT_EQ(v.bulge, 0);
        EXPECT_EQ(v.startWidth, -1);
        EXPECT_EQ(v.endWidth, -1);
    }
}

TEST(PiecesOnOrAboveReference, KeepsOnlyWhatLiesAboveTheReferenceLine) {
    const cad::PolylineIndex reference(Line({{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}));
    // The two runs of the dip case: each is cut where it crosses y = 1.
    const auto first = PiecesOnOrAboveReference(Line({{0, 2}, {1, 2}, {2, 0.5}}), reference);
    ASSERT_EQ(first.size(), 1u);
    ExpectPoints(first[0], {{0, 2}, {1, 2}, {1 + 2.0 / 3, 1}});

    const auto second = PiecesOnOrAboveReference(Line({{2, 0.5}, {3, 2}, {4, 2}}), reference);
    ASSERT_EQ(second.size(), 1u);
    ExpectPoints(second[0], {{2 + 1.0 / 3, 1}, {3, 2}, {4, 2}});

    // No crossing: kept whole, also when it runs under the line (the runs
    // are made so that this does not happen).
    EXPECT_EQ(PiecesOnOrAboveReference(Line({{0, 3}, {4, 3}}), reference).size(), 1u);

    // Under the reference line between two crossings: only the outer parts.
    const cad::PolylineIndex hill(Line({{0, 0}, {2, 4}, {4, 0}}));
    const auto pieces = PiecesOnOrAboveReference(Line({{0, 1}, {4, 1}}), hill);
    ASSERT_EQ(pieces.size(), 2u);
    ExpectPoints(pieces[0], {{0, 1}, {0.5, 1}});
    ExpectPoints(pieces[1], {{3.5, 1}, {4, 1}});
}

}  // namespace
}  // namespace chvt
