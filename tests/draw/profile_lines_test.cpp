/*
 * Checks which colour a profile line gets and how the further profile lines are drawn as a
 * preview. Both tests work on the shared current records: SetExampleRecords is called first and
 * single fields are changed after it, so that order has to stay. The drawing test hands the
 * records over through CurrentProfileRecords and reads the result back from model space.
 */
#include "draw/profile_lines.h"

#include <gtest/gtest.h>

#include "draw/profile_records.h"
#include "drawing_fixture.h"

namespace chvt {
namespace {

TEST(ProfileLineColor, FromTheLineDefinitionsOrTheDefault) {
    testing::SetExampleRecords();
    currentElementDefinitions.layers[0].colorIndex = 4;
    struct Case {
        const char* code;
        int defaultColor;
        bool resolve;
        int expected;
    };
    const Case cases[] = {
        {"WSP", 7, true, 5},       // known code
        {"wsp", 7, true, 7},       // codes are case-sensitive
        {"XYZ", 7, false, 7},      // unknown: the default colour
        {"XYZ", 256, false, 256},  // by layer stays by layer
        {"XYZ", 256, true, 4},     // ... or becomes layer 0's colour
    };
    for (const auto& c : cases) {
        currentElementDefinitions.colorIndices[0] = c.defaultColor;
        EXPECT_EQ(ProfileLineColor(currentLineDefinitions, currentElementDefinitions, c.code, c.resolve), c.expected)
            << c.code << " " << c.defaultColor;
    }
}

TEST(DrawFurtherProfileLines, PreviewDrawsIntoModelSpaceWithoutALayer) {
    testing::SetExampleRecords();
    auto drawing = cad::Database::createDefault();
    cad::BlockRecord& modelSpace = drawing->modelSpace();
    cad::Polyline reference;
    for (std::size_t i = 0; i < profileData.stations.size(); ++i) {
        reference.addVertex({profileData.stations[i], 2 * profileData.heights[0][i]});
    }
    DrawFurtherProfileLines(CurrentProfileRecords(), std::nullopt, modelSpace, 0, 0, reference);
    const auto entities = modelSpace.entities();
    ASSERT_EQ(entities.size(), 1u);
    const auto* water = dynamic_cast<const cad::Polyline*>(entities[0]);
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->colorIndex(), 5);
    EXPECT_EQ(water->layerId(), drawing->layers().lookup("0"));
    // Offsets 0: the points at (station - first station, e * height).
    EXPECT_NEAR(water->vertices().front().point.y, 2 * 47.0, 1e-9);
    EXPECT_NEAR(water->vertices().back().point.x, 20, 1e-9);

    // A single line draws nothing.
    profileData.lineCount = 1;
    // Model space still holds the water line of the first call, so a count of 1 means that this
    // call added nothing.
    DrawFurtherProfileLines(CurrentProfileRecords(), std::nullopt, modelSpace, 0, 0, reference);
    EXPECT_EQ(modelSpace.entities().size(), 1u);
}

}  // namespace
}  // namespace chvt
