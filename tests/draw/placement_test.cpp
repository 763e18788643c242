/*
 * Runs the whole drawing command in a headless session: the profile is built as a temporary block,
 * dragged to a point, inserted and exploded into model space. Scripted answers stand in for the
 * user, and the results are read from the drawing, the printed command line and the recorded
 * message boxes. The tests share global settings and definitions, which the fixture sets anew
 * before each one. The last test drives the drag jig alone, without a session.
 */
#include "draw/placement_jig.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cadhost/editor/session.h"
#include "draw/profile_drawing.h"
#include "drawing_fixture.h"
#include "profile/drawing_preparation.h"

namespace chvt {
namespace {

// A test must call start() before it uses `session` or modelSpace(), since the pointer is null
// until then. Changes to the global records that should affect the drawing come before
// DrawProfile().
class Placement : public ::testing::Test {
protected:
    void SetUp() override { testing::SetExampleRecords(); }

    // A headless session whose drags read `answers`, with the profile's
    // layers and styles in its drawing.
    void start(const std::string& answers) {
        cad::SessionOptions options;
        options.registryFolder = std::filesystem::path(TIEFMARK_BINARY_DIR) / "tests" / "draw" / "placement-registry";
        options.input = std::make_unique<cad::TextInput>(answers);
        session = std::make_unique<cad::Session>(std::move(options));
        // Layers and styles must exist in this session's drawing before anything is drawn, because
        // the definitions keep the ids that the entities then take.
        PrepareLayers(currentElementDefinitions, session->database(), cad::DefaultLinetypeFile(), [] {});
        PrepareTextStyles(currentElementDefinitions, session->database());
    }

    std::vector<cad::Entity*> modelSpace() { return session->database().modelSpace().entities(); }

    std::unique_ptr<cad::Session> session;
};

TEST_F(Placement, PlacedProfileBecomesPlainEntitiesAtThePickedPoint) {
    start("5,5\n");
    // Starts at 1, so that the check after the run can tell a restored value from the 0 used
    // during the explode.
    session->variables().setShort("CMDECHO", 1);
    DrawProfile();

    const auto entities = modelSpace();
    ASSERT_GT(entities.size(), 10u);
    // A block reference left here would mean that the insert was not exploded.
    for (const cad::Entity* entity : entities) {
        EXPECT_EQ(dynamic_cast<const cad::BlockReference*>(entity), nullptr);
    }
    // The reference line, moved by the insertion point, keeps its layer.
    const auto* reference = dynamic_cast<const cad::Polyline*>(entities.front());
    ASSERT_NE(reference, nullptr);
    // Point 1 lies at station 10, drawn at 2 + 10 = 12. Its height 45.3 is 2.3 m above the plane
    // at 3.5, so 3.5 + 2.3 * 2 = 8.1. The pick adds 5 to each.
    EXPECT_NEAR(reference->vertices()[1].point.x, 12 + 5, 1e-9);
    EXPECT_NEAR(reference->vertices()[1].point.y, 8.1 + 5, 1e-9);
    EXPECT_EQ(reference->layerId(), currentElementDefinitions.layers[0].layerId);

    EXPECT_FALSE(session->database().blocks().has(kTemporaryBlockName));
    EXPECT_EQ(session->variables().getShort("CMDECHO"), 1);
    const std::string& printed = session->commandLine().text();
    EXPECT_NE(printed.find("\nProfil zeichnen ..."), std::string::npos);
    EXPECT_NE(printed.find("\nEinfügepunkt: "), std::string::npos);
    // The explode runs with CMDECHO 0: neither it nor its answer is echoed.
    EXPECT_EQ(printed.find("explode"), std::string::npos);
    EXPECT_EQ(printed.find("_l"), std::string::npos);
}

TEST_F(Placement, CancelledDragLeavesTheDefinitionForTheNextRun) {
    // One answer per run: the first drag reads the cancel, the second reads 1,1.
    start("*Cancel*\n1,1\n");
    DrawProfile();
    EXPECT_TRUE(modelSpace().empty());
    const auto* left = session->database().blocks().find(kTemporaryBlockName);
    ASSERT_NE(left, nullptr);
    EXPECT_FALSE(left->entities().empty());

    // The second run has to cope with the leftover definition of the same name, and removes it
    // once the profile is placed.
    DrawProfile();
    EXPECT_FALSE(modelSpace().empty());
    EXPECT_FALSE(session->database().blocks().has(kTemporaryBlockName));
}

TEST_F(Placement, RefusedDrawingSaysWhyAndDrawsNothing) {
    // A valid point is ready, so an empty model space comes from the refusal and not from a lack
    // of input.
    start("5,5\n");
    currentDisplaySettings.lengthScale = 0;
    DrawProfile();
    EXPECT_TRUE(modelSpace().empty());
    EXPECT_FALSE(session->database().blocks().has(kTemporaryBlockName));
    EXPECT_NE(session->commandLine().text().find("Höhenmaßstab"), std::string::npos);
}

TEST_F(Placement, LinetypeThatCannotBeLoadedIsShownInAMessageBox) {
    start("");
    currentElementDefinitions.layers[4].linetype = "NO_SUCH_LINETYPE";
    // start() has already prepared the layers under their example names; the new name asks for one
    // that this drawing does not have yet.
    currentElementDefinitions.layers[4].name = "P4b";
    PrepareLayers(currentElementDefinitions);
    // The cast is unchecked and holds only while the session runs with the headless front end.
    const auto& boxes = static_cast<cad::HeadlessFrontEnd&>(session->frontEnd()).messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "CHVT Tiefmark 5.0");
    EXPECT_EQ(boxes[0].text, "Linientyp f\xC3\xBCr Layer konnte aus acadiso.lin nicht geladen werden.");
    EXPECT_EQ(boxes[0].icon, cad::MessageBoxIcon::Exclamation);
    EXPECT_EQ(boxes[0].buttons, cad::MessageBoxButtons::Ok);
    EXPECT_EQ(boxes[0].owner, nullptr);
    // The layer is still created when its linetype fails to load.
    EXPECT_FALSE(currentElementDefinitions.layers[4].layerId.isNull());
}

TEST(CHVTBlockReferenceJig, SamplesReportNoChangeAtTheSamePosition) {
    CHVTBlockReferenceJig jig{cad::ObjectId()};
    EXPECT_FALSE(jig.accepted());
    EXPECT_EQ(jig.position(), cad::Point3d(0, 0, 0));

    // The jig starts at the origin, so a first sample there counts as no movement.
    jig.setCurrentSample(cad::DragStatus::Normal, {0, 0, 0});
    EXPECT_EQ(jig.sample(), cad::DragStatus::NoChange);
    EXPECT_EQ(jig.userInputControls(), 0x60u);
    EXPECT_EQ(jig.specialCursorType(), cad::CursorType::Crosshair);

    jig.setCurrentSample(cad::DragStatus::Normal, {3, 4, 0});
    EXPECT_EQ(jig.sample(), cad::DragStatus::Normal);
    EXPECT_EQ(jig.position(), cad::Point3d(3, 4, 0));
    EXPECT_TRUE(jig.update());

    // Another status at the same point is passed on.
    jig.setCurrentSample(cad::DragStatus::Cancel, {3, 4, 0});
    EXPECT_EQ(jig.sample(), cad::DragStatus::Cancel);
    EXPECT_EQ(jig.entity(), nullptr);  // only while dragging
}

}  // namespace
}  // namespace chvt
