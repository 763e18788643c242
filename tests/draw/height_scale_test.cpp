#include "draw/height_scale.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace chvt {
namespace {

struct StepCase {
    double textHeight;
    int lengthScale;
    double exaggeration;
    double preferred;
    double step;
    int decimals;
};

TEST(HeightBarLabelStep, PreferredStepOrTheNextRoundStepAboveTheTextHeight) {
    const StepCase cases[] = {
        {2.5, 100, 1, 0.25, 0.5, 1},    // t = 0.35: preferred too small
        {2.5, 100, 1, 1, 1, 0},         // preferred taken
        {2.5, 100, 10, 0.25, 0.25, 1},  // t = 0.035: preferred taken
        {2.5, 100, 10, 0, 0.5, 1},      // no preferred step
        {2.5, 100, 1, 0.35, 0.5, 1},    // equal to t is not greater
        {11, 1000, 1, 10, 100, 0},      // t = 12: no round step is enough
        {3, 1000, 1, 0, 5, 0},          // t = 4
        {-2, 100, 1, 0, 0.5, 1},        // nonsense text height never gives a zero step
    };
    for (const auto& c : cases) {
        const double step = HeightBarLabelStep(c.textHeight, c.lengthScale, c.exaggeration, c.preferred);
        EXPECT_DOUBLE_EQ(step, c.step) << c.textHeight << " " << c.preferred;
        EXPECT_EQ(HeightBarLabelDecimals(step), c.decimals);
    }
}

TEST(HeightBarBlocks, AlternateFromTheBaseAndCutOffAtTheTop) {
    // 1 m blocks at e = 2 on a bar 9 units long: four whole blocks and a
    // last one of 1 unit; blocks 0, 2 and 4 filled.
    const HeightBarGeometry bar{0, 9, 0, 43, 2};
    const auto blocks = HeightBarBlocks(bar, 1);
    ASSERT_EQ(blocks.size(), 5u);
    for (std::size_t b = 0; b < 4; ++b) {
        EXPECT_DOUBLE_EQ(blocks[b].yLow, 2.0 * b);
        EXPECT_DOUBLE_EQ(blocks[b].yHigh, 2.0 * b + 2);
        EXPECT_EQ(blocks[b].filled, b % 2 == 0);
    }
    EXPECT_DOUBLE_EQ(blocks[4].yLow, 8);
    EXPECT_DOUBLE_EQ(blocks[4].yHigh, 9);
    EXPECT_TRUE(blocks[4].filled);

    // A bar of exactly whole blocks gets no empty block at its top.
    EXPECT_EQ(HeightBarBlocks({0, 8, 0, 43, 2}, 1).size(), 4u);
    EXPECT_EQ(HeightBarBlocks({0, 8 - 1e-12, 0, 43, 2}, 1).size(), 4u);  // ... also short by rounding
    EXPECT_EQ(HeightBarBlocks({0, 8 + 1e-12, 0, 43, 2}, 1).size(), 4u);
    EXPECT_TRUE(HeightBarBlocks(bar, 0).empty());
    EXPECT_TRUE(HeightBarBlocks(bar, 1e-9).empty());  // a mistyped block height
    EXPECT_TRUE(HeightBarBlocks({5, 5, 5, 43, 2}, 1).empty());
}

TEST(HeightBarBlocks, AnchoredBelowTheBaseStartWithAPartBlock) {
    // The anchor height lies 3 units under the base: the first block boundary
    // above the base is at 4 (two 2-unit blocks above the anchor).
    const auto blocks = HeightBarBlocks({3, 9, 0, 43, 2}, 1);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_DOUBLE_EQ(blocks[0].yLow, 3);
    EXPECT_DOUBLE_EQ(blocks[0].yHigh, 4);
    EXPECT_FALSE(blocks[0].filled);  // block 1 counted from the anchor
    EXPECT_TRUE(blocks[1].filled);
    EXPECT_DOUBLE_EQ(blocks[3].yHigh, 9);
}

TEST(HeightBarMarks, CountUpFromTheAnchorAboveTheBase) {
    const auto marks = HeightBarMarks({3.5, 13.9, 3.5, 43, 2}, 1);
    ASSERT_EQ(marks.size(), 5u);  // 10.4 units of bar at 2 units per metre
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_DOUBLE_EQ(marks[i].y, 3.5 + 2.0 * (i + 1));
        EXPECT_DOUBLE_EQ(marks[i].value, 44.0 + i);
    }

    // Anchored under the base: a label stands where its height is drawn.
    const auto shifted = HeightBarMarks({4, 9, 0, 43, 2}, 1);
    ASSERT_EQ(shifted.size(), 2u);
    EXPECT_DOUBLE_EQ(shifted[0].y, 6);
    EXPECT_DOUBLE_EQ(shifted[0].value, 46);
    EXPECT_DOUBLE_EQ(shifted[1].y, 8);

    // A bar n steps tall but for rounding keeps its label at the top.
    const auto rounded = HeightBarMarks({3.5, 5.5 - 1e-13, 3.5, 43, 2}, 1);
    ASSERT_EQ(rounded.size(), 1u);
    EXPECT_DOUBLE_EQ(rounded[0].value, 44);

    EXPECT_TRUE(HeightBarMarks({0, 1.9, 0, 43, 2}, 1).empty());
    EXPECT_TRUE(HeightBarMarks({0, 10, 0, 43, 2}, 0).empty());
    EXPECT_TRUE(HeightBarMarks({0, 10, 0, 43, 2}, 1e-9).empty());
}

// An anchor as far off as heights of 1e308 put it: no division can be
// placed, and nothing is counted through the gap (the blocks were counted
// from an undefined conversion, and without end).
TEST(HeightBarScale, AnAnchorFarOffGivesNoDivisions) {
    for (double anchorY :
         {-1e308, 1e308, -1e15, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_TRUE(HeightBarBlocks({0, 10, anchorY, 43, 2}, 1).empty()) << anchorY;
        EXPECT_TRUE(HeightBarMarks({0, 10, anchorY, 43, 2}, 1).empty()) << anchorY;
    }
    // Far, but each division still stands where its height is drawn.
    const auto marks = HeightBarMarks({0, 4, -2e9, 43, 2}, 1);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_DOUBLE_EQ(marks[0].y, 2);
    EXPECT_DOUBLE_EQ(marks[0].value, 43 + 1e9 + 1);
    EXPECT_EQ(HeightBarBlocks({0, 4, -2e9, 43, 2}, 1).size(), 2u);
}

TEST(GuideSpansUnderLine, KeepsThePiecesUnderTheReferenceLine) {
    using Spans = std::vector<std::pair<double, double>>;
    // The reference line begins at x = 2 (right of the height bar's strip);
    // `above` tells where it runs above the guide.
    struct Case {
        const char* what;
        std::vector<double> crossings;
        bool startsAbove;
        std::function<bool(double)> above;
        Spans spans;
    };
    const Case cases[] = {
        {"starts and ends above, dips under in between",
         {6, 9},
         true,
         [](double x) { return x < 6 || x > 9; },
         {{0, 6}, {9, 12}}},
        {"starts under the guide and rises above it once", {6}, false, [](double x) { return x > 6; }, {{6, 12}}},
        {"crossings in any order", {9, 6}, true, [](double x) { return x < 6 || x > 9; }, {{0, 6}, {9, 12}}},
        {"no crossing, wholly under", {}, true, [](double) { return true; }, {{0, 12}}},
        {"no crossing, wholly above", {}, false, [](double) { return false; }, {}},
        // Touching points cut the guide but do not change the side.
        {"touching from above at 5 and 8: one guide", {5, 8}, true, [](double) { return true; }, {{0, 12}}},
        {"touching from below at 5 and 8: nothing", {5, 8}, false, [](double) { return false; }, {}},
        // A start point on the guide: the strip follows the start, the rest
        // goes by the pieces.
        {"start on the guide, dip, rise", {2, 7}, false, [](double x) { return x > 7; }, {{7, 12}}},
        {"start on the guide, bank at the end", {2, 12}, false, [](double) { return false; }, {}},
        {"crossing inside the strip's first piece", {3}, true, [](double x) { return x < 3; }, {{0, 3}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GuideSpansUnderLine(c.crossings, 12, 2, c.startsAbove, c.above), c.spans) << c.what;
    }
}

}  // namespace
}  // namespace chvt
