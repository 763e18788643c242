/*
 * Checks two independent ways of keeping profile labels readable: choosing which stations get one,
 * and shifting label positions so that texts do not overlap. Both work on plain vectors, so no
 * drawing or session is needed. Each test walks a table of cases and prints the name of a failing
 * one.
 */
#include "draw/label_placement.h"

#include <gtest/gtest.h>

namespace chvt {
namespace {

using Indices = std::vector<std::size_t>;

// `heights` runs parallel to `stations`; `expected` holds indices into both, not station values.
struct SelectionCase {
    const char* name;
    std::vector<double> stations;
    std::vector<double> heights;
    double spacing;
    Indices expected;
};

// With spacing 5, station 2 is too close to 0 and drops out. Station 7 is far enough, but the
// higher 8 takes its place; on equal heights 7 stays.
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

TEST(LabelPositions, PushesOverlappingLabelsApartButNotAway) {
    using Positions = std::vector<std::optional<double>>;
    constexpr auto out = std::nullopt;
    struct Case {
        const char* what;
        std::vector<double> x;
        double m;  // 0.35: a 2.5 mm text and 1 mm at 1:100
        double bandEnd;
        Positions positions;
    };
    // A push may be at most m and may not pass bandEnd. With m = 3.5, the label at 4 moves by 3 to
    // 7 and stays, while the one at 5 would need 10.5 and is left out.
    const Case cases[] = {
        {"far enough apart: each at its point", {0, 0.5, 2}, 0.35, 10, {0, 0.5, 2}},
        {"a close neighbour is pushed", {0, 0.1, 2.0}, 0.35, 10, {0, 0.35, 2.0}},
        // Pushed by a pushed one it would stand 0.5 from its point.
        {"a third in a crowd is left out", {0, 0.1, 0.2, 2.0}, 0.35, 10, {0, 0.35, out, 2.0}},
        {"the next after a left-out one goes by the last shown", {0, 0.1, 0.2, 0.5}, 0.35, 10, {0, 0.35, out, 0.7}},
        {"never past the band's end", {9.5, 9.8, 10}, 0.35, 10, {9.5, 9.85, out}},
        {"crowded at 1:1000: none runs away", {0, 1, 2, 3, 4, 5, 6, 7}, 3.5, 7, {0, 3.5, out, out, 7, out, out, out}},
        {"nothing to place", {}, 0.35, 10, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LabelPositions(c.x, true, c.m, c.bandEnd), c.positions) << c.what;
    }
    const std::vector<double> x = {0, 0.1, 0.2, 2.0};
    EXPECT_EQ(LabelPositions(x, false, 0.35, 10), (Positions{0, 0.1, 0.2, 2.0})) << "without the push: overlapping";
}

}  // namespace
}  // namespace chvt
