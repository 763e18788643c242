/*
 * Checks the step that readies a drawing for a profile: PrepareLayers and PrepareTextStyles look
 * up each definition's record by name, create it where it is missing and write its id back into
 * the definition. Tests change a copy of the example definitions, prepare a fresh drawing and
 * follow the stored ids to the records. Linetypes that cannot be loaded are counted through a
 * callback. One test goes on to build the profile block, because the linetype scale of its
 * entities depends on the scale the preparation leaves in the drawing.
 */
#include "profile/drawing_preparation.h"

#include <gtest/gtest.h>

#include "cadhost/db/database.h"
#include "draw/profile_drawing.h"
#include "draw/profile_records.h"
#include "drawing_fixture.h"

namespace chvt {
namespace {

class DrawingPreparation : public ::testing::Test {
protected:
    void SetUp() override {
        testing::SetExampleRecords();
        // A copy, so that the global definitions stay unchanged and a test can return to them with
        // a plain assignment.
        definitions = currentElementDefinitions;
        drawing = cad::Database::createDefault();
        // A fixed start value, against which a change to kLoadedLinetypeScale can be seen.
        drawing->setLtscale(1.0);
    }

    void prepareLayers() {
        // The callback runs once for each layer whose linetype could not be loaded.
        PrepareLayers(definitions, *drawing, cad::DefaultLinetypeFile(), [this] { ++notLoaded; });
    }

    ElementDefinitions definitions;
    std::unique_ptr<cad::Database> drawing;
    int notLoaded = 0;
};

TEST_F(DrawingPreparation, MakesMissingLayersFromTheirDefinitions) {
    // A new drawing does not have this linetype, so it must come from the linetype file. Loading
    // it is what changes the drawing's linetype scale further down.
    definitions.layers[2].linetype = "DASHED";
    definitions.layers[3].colorIndex = 0x10003;  // only the low 16 bits count
    definitions.layers[4].plottable = false;
    definitions.layers[4].plotStyle = "Normal";
    definitions.layers[5].lineWeight = 35;
    prepareLayers();
    EXPECT_EQ(notLoaded, 0);
    for (std::size_t i = 0; i < definitions.layers.size(); ++i) {
        // Looks the layer up through the id that the preparation wrote back, so a missing id fails
        // here as well.
        const auto* layer = drawing->get<cad::LayerRecord>(definitions.layers[i].layerId);
        ASSERT_NE(layer, nullptr) << i;
        EXPECT_EQ(layer->name(), definitions.layers[i].name);
    }
    const auto* dashed = drawing->get<cad::LayerRecord>(definitions.layers[2].layerId);
    const auto* linetype = drawing->get<cad::LinetypeRecord>(dashed->linetypeId());
    ASSERT_NE(linetype, nullptr);
    EXPECT_EQ(linetype->name(), "DASHED");
    EXPECT_DOUBLE_EQ(drawing->ltscale(), kLoadedLinetypeScale);
    // 0x10003 without its upper bits is 0x0003, so the colour is 3.
    EXPECT_EQ(drawing->get<cad::LayerRecord>(definitions.layers[3].layerId)->colorIndex(), 3);
    const auto* notPlotted = drawing->get<cad::LayerRecord>(definitions.layers[4].layerId);
    EXPECT_FALSE(notPlotted->isPlottable());
    EXPECT_EQ(notPlotted->plotStyleName(), "Normal");
    EXPECT_EQ(drawing->get<cad::LayerRecord>(definitions.layers[5].layerId)->lineweight(), 35);
}

TEST_F(DrawingPreparation, LinetypeScaleStaysForLinetypesTheDrawingHas) {
    prepareLayers();  // every layer "Continuous", which a new drawing has
    EXPECT_DOUBLE_EQ(drawing->ltscale(), 1.0);
}

// A user's drawing keeps its linetype scale (its dashed lines stay dashed);
// the profile's entities carry the scale that gives them the look they have
// in a new drawing.
TEST_F(DrawingPreparation, ADrawingWithContentKeepsItsLinetypeScale) {
    definitions.layers[4].linetype = "DASHED";
    struct Case {
        const char* what;
        bool content;
        double ltscale;
        double afterPreparation;
        double entityScale;
    };
    // In every row the drawing's scale after preparation times the entity scale gives
    // kLoadedLinetypeScale. At LTSCALE 0.5, for example, the entities carry kLoadedLinetypeScale /
    // 0.5, and the two factors cancel.
    const Case cases[] = {
        {"new drawing", false, 1.0, kLoadedLinetypeScale, 1.0},
        {"a site plan at LTSCALE 1", true, 1.0, 1.0, kLoadedLinetypeScale},
        {"a site plan at LTSCALE 0.5", true, 0.5, 0.5, kLoadedLinetypeScale / 0.5},
        {"a drawing that holds a profile", true, kLoadedLinetypeScale, kLoadedLinetypeScale, 1.0},
    };
    for (const Case& c : cases) {
        drawing = cad::Database::createDefault();
        drawing->setLtscale(c.ltscale);
        if (c.content)
            drawing->modelSpace().append(std::make_unique<cad::Line>(cad::Point3d{0, 0, 0}, cad::Point3d{1, 0, 0}));
        definitions = currentElementDefinitions;
        definitions.layers[4].linetype = "DASHED";
        prepareLayers();
        EXPECT_DOUBLE_EQ(drawing->ltscale(), c.afterPreparation) << c.what;
        // Preparation itself must not count as content: new layers and linetypes leave an empty
        // drawing empty.
        EXPECT_EQ(HoldsContent(*drawing), c.content) << c.what;

        // The profile block is built from the global records, so the definitions with their new
        // layer ids have to be stored there first. The text style ids are then filled in directly.
        currentElementDefinitions = definitions;
        PrepareTextStyles(currentElementDefinitions, *drawing);
        const auto block = BuildProfileBlock(*drawing, CurrentProfileRecords());
        ASSERT_TRUE(block) << c.what;
        for (const cad::Entity* entity : block->entities())
            EXPECT_DOUBLE_EQ(entity->linetypeScale(), c.entityScale) << c.what;
    }
    // Content in a paper space layout counts as well.
    drawing = cad::Database::createDefault();
    drawing->get<cad::BlockRecord>(drawing->paperSpaceId())
        ->append(std::make_unique<cad::Line>(cad::Point3d{0, 0, 0}, cad::Point3d{1, 0, 0}));
    EXPECT_TRUE(HoldsContent(*drawing));
}

TEST_F(DrawingPreparation, UnknownLinetypeIsReportedPerLayerAndTheLayerStillMade) {
    definitions.layers[1].linetype = "NO_SUCH_LINETYPE";
    definitions.layers[6].linetype = "NO_SUCH_LINETYPE";
    prepareLayers();
    // Two layers name the same missing linetype, and each one is reported.
    EXPECT_EQ(notLoaded, 2);
    const auto* layer = drawing->get<cad::LayerRecord>(definitions.layers[1].layerId);
    ASSERT_NE(layer, nullptr);
    // The layer exists but refers to no linetype. As nothing was loaded, the drawing's linetype
    // scale stays at 1.0 too.
    EXPECT_TRUE(layer->linetypeId().isNull());
    EXPECT_DOUBLE_EQ(drawing->ltscale(), 1.0);

    // Also when the linetype library itself is missing.
    definitions = currentElementDefinitions;
    // The layer P0 already exists from the first preparation and would be used as it is. Only a
    // new name makes the code try to load the linetype.
    definitions.layers[0].name = "OTHER";
    definitions.layers[0].linetype = "DASHED";
    notLoaded = 0;
    PrepareLayers(definitions, *drawing, "missing.lin", [this] { ++notLoaded; });
    EXPECT_EQ(notLoaded, 1);
    EXPECT_FALSE(definitions.layers[0].layerId.isNull());
}

TEST_F(DrawingPreparation, ExistingLayersAreUsedAsTheyAre) {
    auto own = std::make_unique<cad::LayerRecord>("P3");
    own->setColorIndex(200);
    // The drawing takes over the record, so from here on the test reaches it only through its id.
    const cad::ObjectId ownId = drawing->layers().add(std::move(own));
    definitions.layers[5].name = "P3";  // a second definition of the same name
    definitions.layers[5].colorIndex = 9;
    prepareLayers();
    EXPECT_EQ(definitions.layers[3].layerId, ownId);
    EXPECT_EQ(definitions.layers[5].layerId, ownId);
    // Neither the colour 4 of definition 3 nor the 9 of definition 5 may overwrite the layer's own
    // 200.
    EXPECT_EQ(drawing->get<cad::LayerRecord>(ownId)->colorIndex(), 200);
    // There are eight definitions, and two of them share the name P3.
    EXPECT_EQ(drawing->layers().size(), 1u + 7u);  // "0" and seven names
}

TEST_F(DrawingPreparation, MakesTextStylesZeroToFive) {
    definitions.textStyles[1].obliqueAngle = 1;
    definitions.textStyles[2].textSize = 2.5;
    definitions.textStyles[2].widthFactor = 0.8;
    // This style exists beforehand with another font. The preparation must take its id and leave
    // the font alone.
    auto own = std::make_unique<cad::TextStyleRecord>("S4");
    own->setFontFile("romans.shx");
    const cad::ObjectId ownId = drawing->textStyles().add(std::move(own));
    PrepareTextStyles(definitions, *drawing);

    const auto* oblique = drawing->get<cad::TextStyleRecord>(definitions.textStyles[1].styleId);
    ASSERT_NE(oblique, nullptr);
    EXPECT_DOUBLE_EQ(oblique->obliquingAngle(), 1.0);  // radians, unconverted
    const auto* upright = drawing->get<cad::TextStyleRecord>(definitions.textStyles[0].styleId);
    EXPECT_DOUBLE_EQ(upright->obliquingAngle(), 0.0);
    EXPECT_EQ(upright->fontFile(), "arial.ttf");
    const auto* sized = drawing->get<cad::TextStyleRecord>(definitions.textStyles[2].styleId);
    EXPECT_DOUBLE_EQ(sized->textSize(), 2.5);
    EXPECT_DOUBLE_EQ(sized->widthFactor(), 0.8);
    EXPECT_EQ(definitions.textStyles[4].styleId, ownId);
    EXPECT_EQ(drawing->get<cad::TextStyleRecord>(ownId)->fontFile(), "romans.shx");

    // Definition 6 has a name like the others, but only the first six styles are made, so its id
    // stays null.
    EXPECT_TRUE(definitions.textStyles[6].styleId.isNull());
    EXPECT_FALSE(drawing->textStyles().has("S6"));
}

}  // namespace
}  // namespace chvt
