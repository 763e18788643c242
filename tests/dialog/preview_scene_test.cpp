/*
 * Checks how BuildPreviewScene turns the global settings, definitions, profile and measures into
 * entities of a separate drawing. SetUp resets the records and makes an empty drawing; a test then
 * changes some records, calls Rebuild() and reads the result back by entity type or through the
 * drawing's extents. The build also writes to the measures, such as the reference plane height, so
 * several tests check those too. Scene x is the station minus the first station, and scene y is
 * the height times the exaggeration.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/db/entities.h"
#include "dialog/preview_scene.h"
#include "dialog_fixture.h"

namespace chvt::testing {
namespace {

class PreviewSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDialogRecords();
        profileMeasures.measuresPending = true;
        profileMeasures.autoReferencePlane = true;
        // The first station is 100, so the zero line of this shift stands at x = 110.5 - 100 =
        // 10.5.
        profileMeasures.originShift = 110.5;
        drawing = cad::Database::createDefault();
    }

    // Keeps the order in which the entities were appended, and tests rely on it to tell the lines
    // apart. The drawing owns the entities, so the pointers must not be used after the next
    // Rebuild().
    template <class T>
    std::vector<T*> all() const {
        std::vector<T*> found;
        for (cad::Entity* entity : drawing->modelSpace().entities()) {
            if (auto* typed = dynamic_cast<T*>(entity)) found.push_back(typed);
        }
        return found;
    }

    static std::vector<cad::Point2d> Vertices(const cad::Polyline& polyline) {
        std::vector<cad::Point2d> points;
        for (const auto& vertex : polyline.vertices()) points.push_back(vertex.point);
        return points;
    }

    // The scene of the current records.
    void Rebuild() {
        BuildPreviewScene(*drawing, currentDisplaySettings, currentElementDefinitions, currentLineDefinitions,
                          profileData, profileMeasures);
    }

    std::unique_ptr<cad::Database> drawing;
};

TEST_F(PreviewSceneTest, DrawsTheLinesInPreviewCoordinates) {
    Rebuild();

    const auto polylines = all<cad::Polyline>();
    ASSERT_EQ(polylines.size(), 2u);
    // Reference line: x from the first station, heights exaggerated 10 times.
    EXPECT_EQ(polylines[0]->colorIndex(), 3);
    // Heights 46, 45.3, 47.1 and 49.5 times 10 give the y values. The products are not exact in
    // floating point, hence the tolerance below.
    const std::vector<cad::Point2d> reference = {{0, 460}, {10.5, 453}, {25.25, 471}, {40, 495}};
    ASSERT_EQ(polylines[0]->numVertices(), reference.size());
    for (std::size_t i = 0; i < reference.size(); ++i) {
        EXPECT_NEAR(polylines[0]->vertices()[i].point.x, reference[i].x, 1e-9) << i;
        EXPECT_NEAR(polylines[0]->vertices()[i].point.y, reference[i].y, 1e-9) << i;
        EXPECT_EQ(polylines[0]->vertices()[i].bulge, 0.0);
    }
    // The water level exists only at the two middle stations.
    EXPECT_EQ(polylines[1]->colorIndex(), 5);
    ASSERT_EQ(polylines[1]->numVertices(), 2u);
    EXPECT_NEAR(polylines[1]->vertices()[0].point.y, 470, 1e-9);
    EXPECT_NEAR(polylines[1]->vertices()[1].point.x, 25.25, 1e-9);

    const auto lines = all<cad::Line>();
    ASSERT_EQ(lines.size(), 2u);
    // Zero line at the origin shift, from the reference plane to the top.
    EXPECT_EQ(lines[0]->colorIndex(), cad::kColorByBlock);
    EXPECT_DOUBLE_EQ(lines[0]->startPoint().x, 10.5);
    // The reference plane at 43 gives 43 * 10 = 430, and the highest point gives 49.5 * 10 = 495.
    EXPECT_DOUBLE_EQ(lines[0]->startPoint().y, 430);
    EXPECT_DOUBLE_EQ(lines[0]->endPoint().x, 10.5);
    EXPECT_DOUBLE_EQ(lines[0]->endPoint().y, 495);
    // Reference plane across the whole profile, in its element colour.
    EXPECT_EQ(lines[1]->colorIndex(), 21);
    EXPECT_DOUBLE_EQ(lines[1]->startPoint().x, 0);
    EXPECT_DOUBLE_EQ(lines[1]->endPoint().x, 40);
    EXPECT_DOUBLE_EQ(lines[1]->endPoint().y, 430);
}

// One row sets a line code and two element colours and names the colours expected in the scene. A
// code found in the line definitions takes its colour from there; an unknown one takes the
// fallback. Colour 256 means "by layer" in AutoCAD and is replaced by the layer's own colour: 30
// for the first element and 31 for the plane.
struct ColourCase {
    const char* name;
    const char* referenceCode;
    int fallbackColour;  // colorIndices[0]
    int planeColour;     // colorIndices[1]
    int expectedReference;
    int expectedPlane;
};

TEST_F(PreviewSceneTest, ColoursByLayerAreResolved) {
    const ColourCase cases[] = {
        {"known code", "GEL", 256, 256, 3, 31},
        {"unknown code", "XYZ", 44, 45, 44, 45},
        {"unknown code by layer", "XYZ", 256, 45, 30, 45},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the records and the drawing for each row, so that no colour or line code carries
        // over from the row before.
        SetUp();
        profileData.lineNames[0] = c.referenceCode;
        currentElementDefinitions.colorIndices[0] = c.fallbackColour;
        currentElementDefinitions.colorIndices[1] = c.planeColour;
        Rebuild();
        EXPECT_EQ(all<cad::Polyline>().front()->colorIndex(), c.expectedReference);
        // The plane line is appended after the zero line, so it is the last one.
        EXPECT_EQ(all<cad::Line>().back()->colorIndex(), c.expectedPlane);
    }
}

TEST_F(PreviewSceneTest, HalvingTheHeightScaleDoublesTheVerticalExtent) {
    currentDisplaySettings.showReferencePlane = false;
    Rebuild();
    const cad::Extents3d at100 = drawing->extents();
    EXPECT_EQ(profileMeasures.referencePlaneHeight, 43);

    currentDisplaySettings.heightScale = 50;
    // The second build runs without pending measures, yet the reference plane still moves from 43
    // to 44. Its automatic height follows the height scale and not this flag alone.
    profileMeasures.measuresPending = false;
    Rebuild();
    const cad::Extents3d at50 = drawing->extents();
    EXPECT_EQ(profileMeasures.referencePlaneHeight, 44);
    // The zero line runs from the plane (430, then 880) to the top (495, 990).
    EXPECT_DOUBLE_EQ(at100.height(), 495 - 430);
    EXPECT_DOUBLE_EQ(at50.height(), 990 - 880);
    EXPECT_DOUBLE_EQ(at50.maxPoint().y, 2 * at100.maxPoint().y);
    EXPECT_DOUBLE_EQ(at50.width(), at100.width());
    // Without the plane switched on there is no plane line, the zero line
    // still starts at its height.
    EXPECT_EQ(all<cad::Line>().size(), 1u);
}

TEST_F(PreviewSceneTest, ARebuildReplacesOnlyThePreviewDrawingsEntities) {
    // A second drawing stands in for the user's own. Its single line must survive the rebuilds.
    auto user = cad::Database::createDefault();
    user->modelSpace().append(std::make_unique<cad::Line>(cad::Point3d{0, 0, 0}, cad::Point3d{1, 1, 0}));

    Rebuild();
    const std::size_t first = drawing->modelSpace().entities().size();
    profileMeasures.originShift = 300;  // outside the stations
    Rebuild();

    // An equal count shows that the second build removed the first scene instead of adding to it.
    EXPECT_EQ(drawing->modelSpace().entities().size(), first);
    EXPECT_EQ(user->modelSpace().entities().size(), 1u);
    // The zero line stands at 300 - 100 = 200, far right of the profile's end at 40, and widens
    // the extents.
    EXPECT_DOUBLE_EQ(drawing->extents().maxPoint().x, 200) << "the zero line lies outside the profile";
}

TEST_F(PreviewSceneTest, OneStationGivesAOneVertexLineAndNoStationsNothing) {
    profileData.stations = {100};
    profileData.heights[0] = {46};
    profileData.heights[1] = {47};
    Rebuild();
    // Both lines have a height at the one station, yet only one polyline comes out, and it has a
    // single vertex.
    ASSERT_EQ(all<cad::Polyline>().size(), 1u);
    EXPECT_EQ(all<cad::Polyline>()[0]->numVertices(), 1u);
    EXPECT_DOUBLE_EQ(profileMeasures.profileLength, 0);

    profileData.stations.clear();
    profileData.heights = {};
    profileData.lineCount = 0;
    profileMeasures.measuresPending = true;
    // A marker value that no profile produced. With no stations the build must leave it alone,
    // even though measures are pending.
    profileMeasures.minHeight = 7;
    Rebuild();
    EXPECT_TRUE(drawing->modelSpace().entities().empty());
    EXPECT_DOUBLE_EQ(profileMeasures.minHeight, 7);
}

TEST_F(PreviewSceneTest, ScalesThatCannotBeDrawnGiveAnEmptyScene) {
    // A height scale of zero gives no usable exaggeration, so nothing may be drawn. The measures
    // still hold the profile's lowest height, 45.3.
    currentDisplaySettings.heightScale = 0;
    Rebuild();
    EXPECT_TRUE(drawing->modelSpace().entities().empty());
    EXPECT_DOUBLE_EQ(profileMeasures.minHeight, 45.3);
}

}  // namespace
}  // namespace chvt::testing
