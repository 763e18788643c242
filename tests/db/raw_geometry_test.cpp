// The kinds kept as their groups, read once for extents, transformation and
// the renderer: one rule for a group's number, and boxes that follow what
// the groups say (attachment and direction of texts, planes of circles,
// the arcs of old polylines).

#include "cadhost/db/raw_geometry.h"

#include <gtest/gtest.h>

#include "cadhost/db/database.h"

namespace cad {
namespace {

TEST(RawGeometry, AGroupsNumberIsItsWholeValueForEveryUse) {
    struct Case {
        const char* what;
        const char* kind;
        std::vector<RawTag> tags;
        bool boxed;
    };
    const Case cases[] = {
        {"blanks around a number", "CIRCLE", {{10, " 5"}, {20, "6\t"}, {40, " 2 "}}, true},
        {"a radius with a tail", "CIRCLE", {{10, "5"}, {20, "6"}, {40, "2abc"}}, false},
        {"an angle out of range", "ARC", {{10, "0"}, {20, "0"}, {40, "1"}, {50, "1e999"}, {51, "90"}}, false},
        {"two numbers in one group", "POINT", {{10, "3 4"}, {20, "-4"}}, false},
        {"a ratio that is no number", "ELLIPSE", {{10, "0"}, {20, "0"}, {11, "4"}, {21, "0"}, {40, "nan"}}, false},
        {"a knot with two points", "SPLINE", {{71, "1"}, {40, ".5."}, {10, "0"}, {20, "0"}}, false},
        {"a degree that is no whole number", "SPLINE", {{71, "2.5"}, {10, "0"}, {20, "0"}}, false},
        {"a text height of letters", "MTEXT", {{10, "0"}, {20, "0"}, {40, "x"}, {1, "Text"}}, false},
        {"a corner with a doubled sign",
         "3DFACE",
         {{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "1"}, {22, "1"}, {13, "--1"}, {23, "1"}},
         false},
        {"a loop count that is no whole number",
         "HATCH",
         {{91, "1.5"}, {92, "2"}, {93, "2"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}},
         false},
    };
    for (const Case& c : cases) {
        RawEntity entity(c.kind, c.tags);
        EXPECT_EQ(!entity.geomExtents().isEmpty(), c.boxed) << c.what;
        EXPECT_EQ(entity.transformBy(Matrix3d::translation({1, 0, 0})), c.boxed) << c.what;
    }
}

// Two lines, "HH" over "H", 2 high: the box spans the lines' block placed
// by the attachment point and turned with the text's direction.
TEST(RawGeometry, AMultilineTextsBoxFollowsItsAttachmentAndDirection) {
    const std::vector<RawTag> lines = {{10, "10"}, {20, "20"}, {40, "2"}, {1, "HH\\PH"}};
    const double block = 2 + 5.0 / 3.0 * 2;
    const double wide = RawEntity("MTEXT", lines).geomExtents().width();  // top left: as wide as "HH"
    ASSERT_GT(wide, 2.0);
    struct Case {
        const char* what;
        std::vector<RawTag> more;
        double minX, minY, maxX, maxY;
    };
    const Case cases[] = {
        {"top left", {}, 10, 20 - block, 10 + wide, 20},
        {"middle centre", {{71, "5"}}, 10 - wide / 2, 20 - block / 2, 10 + wide / 2, 20 + block / 2},
        {"bottom right", {{71, "9"}}, 10 - wide, 20, 10, 20 + block},
        {"top left, turned a quarter", {{11, "0"}, {21, "1"}}, 10, 20, 10 + block, 20 + wide},
        {"top left, wider reference", {{41, "30"}}, 10, 20 - block, 40, 20},
    };
    for (const Case& c : cases) {
        std::vector<RawTag> tags = lines;
        tags.insert(tags.end(), c.more.begin(), c.more.end());
        const RawEntity text("MTEXT", tags);
        const Extents3d box = text.geomExtents();
        EXPECT_NEAR(box.minPoint().x, c.minX, 1e-9) << c.what;
        EXPECT_NEAR(box.minPoint().y, c.minY, 1e-9) << c.what;
        EXPECT_NEAR(box.maxPoint().x, c.maxX, 1e-9) << c.what;
        EXPECT_NEAR(box.maxPoint().y, c.maxY, 1e-9) << c.what;
        // Every line as drawn stands in it, but for its ink above the capitals'
        // height and below the base line.
        const auto geometry = ReadMultilineText(text);
        ASSERT_TRUE(geometry) << c.what;
        for (const Text& line : geometry->lineTexts(nullptr)) {
            const Extents3d ink = line.geomExtents();
            EXPECT_GE(ink.minPoint().x, box.minPoint().x - 0.5) << c.what;
            EXPECT_LE(ink.maxPoint().x, box.maxPoint().x + 0.5) << c.what;
            EXPECT_GE(ink.minPoint().y, box.minPoint().y - 0.5) << c.what;
            EXPECT_LE(ink.maxPoint().y, box.maxPoint().y + 0.5) << c.what;
        }
    }
}

TEST(RawGeometry, ACircleOfAnotherPlaneIsWhereItsPlanePutsItAndStaysThere) {
    // Seen from below, the plane's x axis runs to the left.
    RawEntity circle("CIRCLE", {{10, "5"}, {20, "6"}, {30, "0"}, {40, "2"}, {210, "0"}, {220, "0"}, {230, "-1"}});
    const Extents3d box = circle.geomExtents();
    EXPECT_NEAR(box.minPoint().x, -7, 1e-12);
    EXPECT_NEAR(box.maxPoint().x, -3, 1e-12);
    EXPECT_NEAR(box.minPoint().y, 4, 1e-12);
    EXPECT_NEAR(box.maxPoint().y, 8, 1e-12);
    EXPECT_FALSE(circle.transformBy(Matrix3d::translation({1, 0, 0}))) << "moving its groups would move it wrongly";
    EXPECT_EQ(circle.tags()[0].value, "5");
}

TEST(RawGeometry, OldPolylinesHaveExtentsWithTheirArcs) {
    std::string text;
    for (const auto& [code, value] : std::vector<std::pair<int, const char*>>{
             {0, "SECTION"}, {2, "ENTITIES"}, {0, "POLYLINE"}, {8, "0"},      {66, "1"},  {10, "0"},
             {20, "0"},      {30, "0"},       {70, "0"},       {0, "VERTEX"}, {8, "0"},   {10, "10"},
             {20, "10"},     {30, "0"},       {0, "VERTEX"},   {8, "0"},      {10, "40"}, {20, "10"},
             {30, "0"},      {42, "1"},       {0, "VERTEX"},   {8, "0"},      {10, "40"}, {20, "40"},
             {30, "0"},      {0, "SEQEND"},   {8, "0"},        {0, "ENDSEC"}, {0, "EOF"}})
        text += std::to_string(code) + "\n" + value + "\n";
    auto read = Database::readDxfText(text, "alt.dxf");
    ASSERT_TRUE(read) << read.error().describe();
    const Extents3d box = read.value()->extents();
    // The half circle from (40, 10) to (40, 40) bulges right to x = 55.
    EXPECT_NEAR(box.minPoint().x, 10, 1e-9);
    EXPECT_NEAR(box.minPoint().y, 10, 1e-9);
    EXPECT_NEAR(box.maxPoint().x, 55, 1e-9);
    EXPECT_NEAR(box.maxPoint().y, 40, 1e-9);
}

}  // namespace
}  // namespace cad
