#include "draw/label_placement.h"

#include <gtest/gtest.h>

namespace chvt {
namespace {

using Indices = std::vector<std::size_t>;

struct SelectionCase {
    const char* name;
    std::vector<double> stations;
    std::vector<double> heights;
    double spacing;
    Indices expected;
};

TEST(SelectLabelStations, ThinsClosePointsKeepingTheHigherOne) {
    const SelectionCase cases[] = {
        {"zero spacing labels every point", {0, 2, 7, 8, 20}, {1, 1, 1, 3, 1}, 0, {0, 1, 2, 3, 4}},
        {"negative spacing labels every point", {0, 1, 2}, {1, 1, 1}, -1, {0, 1, 2}},
        {"higher of a close pair", {0, 2, 7, 8, 20}, {1, 1, 1, 3, 1}, 5, {0, 3, 4}},
        {"first of a close pair on equal heights", {0, 2, 7, 8, 20}, {1, 1, 1, 1, 1}, 5, {0, 2, 4}},
        {"last point only beyond the spacing", {0, 6, 9}, {1, 1, 1}, 5, {0, 1}},
        {"exactly the spacing is not beyond it", {0, 5, 10.5}, {1, 1, 1}, 5, {0, 2}},
        {"single point", {3}, {1}, 5, {0}},
        {"no points", {}, {}, 5, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SelectLabelStations(c.stations, c.heights, c.spacing), c.expected) << c.name;
    }
}

TEST(LabelPositions, PushesOverlappingLabelsApart) {
    const std::vector<double> x = {0, 0.1, 0.2, 2.0};
    const auto moved = LabelPositions(x, true, 0.35);
    ASSERT_EQ(moved.size(), 4u);
    EXPECT_DOUBLE_EQ(moved[0], 0);
    EXPECT_DOUBLE_EQ(moved[1], 0.35);
    EXPECT_DOUBLE_EQ(moved[2], 0.70);
    EXPECT_DOUBLE_EQ(moved[3], 2.0);  // far enough: back at its own x

    EXPECT_EQ(LabelPositions(x, false, 0.35), x);
    EXPECT_TRUE(LabelPositions({}, true, 0.35).empty());
}

}  // namespace
}  // namespace chvt
