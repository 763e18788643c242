/*
 * Checks how display settings and element definitions are kept in a drawing, each as one record of
 * typed items in a dictionary below the named objects. The tests store a known set, look at or
 * alter the raw items, and read them back. The readers fill a structure the caller has prepared,
 * so tests preset fields with marker values to tell what was taken from what was left alone.
 * Layers and text styles are stored as references to objects of the drawing, which is why the
 * definitions tests first build a drawing that has them.
 */
#include "config/drawing_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>

#include "cadhost/db/database.h"

namespace chvt {
namespace {

// Fields that could be mistaken for each other get different values, such as 2 and 3 decimals, LM
// and HM, or vertical guides on and horizontal ones off, so a swap in writer or reader breaks the
// comparison. The ü puts a non-ASCII character through the store.
DisplaySettings SampleSettings() {
    DisplaySettings settings;
    settings.scales = {100, 50, 0};
    settings.lengthScale = 50000;
    settings.heightScale = 250;
    settings.stationDecimals = 2;
    settings.heightDecimals = 3;
    settings.stationSuppressZeros = true;
    settings.heightSuppressZeros = false;
    settings.titleText = "Querprofil Süd";
    settings.kilometerText = "Km 12+450";
    settings.lengthScalePrefix = "LM";
    settings.heightScalePrefix = "HM";
    settings.showReferencePlane = true;
    settings.showHeights = false;
    settings.showStationing = true;
    settings.showHeightBar = false;
    settings.showTitle = true;
    settings.showVerticalGuides = true;
    settings.showHorizontalGuides = false;
    return settings;
}

// Gives null while the drawing has no applications dictionary. The record belongs to the drawing,
// so the pointer is good only as long as that lives.
const cad::Xrecord* StoredRecord(const cad::Database& drawing, const char* name) {
    auto* named = drawing.get<cad::Dictionary>(drawing.namedObjectsDictionaryId());
    auto* applications = named->getAt<cad::Dictionary>(kApplicationsDictionary);
    return applications ? applications->getAt<cad::Xrecord>(name) : nullptr;
}

TEST(StoredSettings, AbsentUntilWrittenThenReadBackWhole) {
    auto drawing = cad::Database::createDefault();
    DisplaySettings read;
    // A drawing without the record makes the reader return false and leave the structure at its
    // defaults.
    EXPECT_FALSE(ReadSettingsFromDrawing(*drawing, read));
    EXPECT_EQ(read, DisplaySettings{});

    const DisplaySettings stored = SampleSettings();
    ASSERT_TRUE(StoreSettingsInDrawing(*drawing, stored));
    const cad::Xrecord* record = StoredRecord(*drawing, kSettingsRecord);
    ASSERT_NE(record, nullptr);
    // One version text, ten values and seven switches: 1 + 10 + 7 = 18.
    ASSERT_EQ(record->items().size(), 18u);
    EXPECT_EQ(record->items()[0], cad::TypedValue(1, "Version_1.0"));
    // The switches are stored with the horizontal guides before the vertical ones.
    EXPECT_EQ(record->items()[15], cad::TypedValue(90, 0));
    EXPECT_EQ(record->items()[16], cad::TypedValue(90, 1));

    DisplaySettings back;
    back.scales = stored.scales;  // the offered scales are never stored
    EXPECT_TRUE(ReadSettingsFromDrawing(*drawing, back));
    EXPECT_EQ(back, stored);
}

TEST(StoredSettings, EachSwitchIsStoredAtItsOwnItem) {
    // Items 12 to 18 of the record, horizontal guides before vertical ones.
    const std::pair<bool DisplaySettings::*, std::size_t> switches[] = {
        {&DisplaySettings::showReferencePlane, 11},
        {&DisplaySettings::showStationing, 12},
        {&DisplaySettings::showHeights, 13},
        {&DisplaySettings::showHeightBar, 14},
        {&DisplaySettings::showHorizontalGuides, 15},
        {&DisplaySettings::showVerticalGuides, 16},
        {&DisplaySettings::showTitle, 17},
    };
    // Each round turns on one switch alone. For showHeights item 13 must be 1 and the other items
    // from 11 to 17 must be 0, so two switches stored in exchanged places are noticed. The table
    // counts items from 0.
    for (const auto& [field, item] : switches) {
        DisplaySettings stored = SampleSettings();
        for (const auto& [other, unused] : switches) stored.*other = false;
        stored.*field = true;
        auto drawing = cad::Database::createDefault();
        ASSERT_TRUE(StoreSettingsInDrawing(*drawing, stored));
        const cad::TypedValues& items = StoredRecord(*drawing, kSettingsRecord)->items();
        for (std::size_t i = 11; i < 18; ++i) EXPECT_EQ(items[i], cad::TypedValue(90, i == item ? 1 : 0)) << item;

        // Four switches are on in the sample, so the reader must also turn switches off, not just
        // set the one that is stored as 1.
        DisplaySettings back = SampleSettings();
        EXPECT_TRUE(ReadSettingsFromDrawing(*drawing, back));
        for (const auto& [other, unused] : switches) EXPECT_EQ(back.*other, other == field) << item;
    }
}

TEST(StoredSettings, VersionTextIsNotExamined) {
    auto drawing = cad::Database::createDefault();
    ASSERT_TRUE(StoreSettingsInDrawing(*drawing, SampleSettings()));
    // The cast is allowed because the record itself lives in a drawing that is not const. Its
    // items are then copied, changed and put back as a whole with setItems.
    auto* record = const_cast<cad::Xrecord*>(StoredRecord(*drawing, kSettingsRecord));
    cad::TypedValues items = record->items();
    // Code and value change together, so the item is a proper integer where the writer put a text,
    // and the reader still accepts the record.
    items[0].code = 90;
    items[0].value = std::int64_t{7};
    record->setItems(items);

    DisplaySettings back;
    EXPECT_TRUE(ReadSettingsFromDrawing(*drawing, back));
    EXPECT_EQ(back.lengthScale, 50000);
}

TEST(StoredSettings, StopsAtTheFirstItemOfAnotherKind) {
    auto drawing = cad::Database::createDefault();
    ASSERT_TRUE(StoreSettingsInDrawing(*drawing, SampleSettings()));
    auto* record = const_cast<cad::Xrecord*>(StoredRecord(*drawing, kSettingsRecord));
    cad::TypedValues items = record->items();
    items[7] = cad::TypedValue(90, 1);  // the title text as an integer
    record->setItems(items);

    DisplaySettings back;
    // Both presets differ from the stored values, a title of "Querprofil Süd" and true. Item 7
    // stops the walk, so the title and the switch at item 11 keep these presets, while items 1 to
    // 6 have already been taken.
    back.titleText = "aus der Datei";
    back.showReferencePlane = false;
    EXPECT_FALSE(ReadSettingsFromDrawing(*drawing, back));
    EXPECT_EQ(back.lengthScale, 50000);
    EXPECT_EQ(back.heightDecimals, 3);
    EXPECT_TRUE(back.stationSuppressZeros);
    EXPECT_EQ(back.titleText, "aus der Datei");
    EXPECT_FALSE(back.showReferencePlane);
}

TEST(StoredSettings, ShortChainTakesWhatIsThere) {
    auto drawing = cad::Database::createDefault();
    ASSERT_TRUE(StoreSettingsInDrawing(*drawing, SampleSettings()));
    auto* record = const_cast<cad::Xrecord*>(StoredRecord(*drawing, kSettingsRecord));
    // The chain ends after the length scale. That is taken as 200, the height scale keeps its
    // preset 100 rather than the 250 stored before, and the reader returns false although it
    // changed something.
    record->setItems({{1, "Version_1.0"}, {90, 200}});

    DisplaySettings back;
    back.heightScale = 100;
    EXPECT_FALSE(ReadSettingsFromDrawing(*drawing, back));
    EXPECT_EQ(back.lengthScale, 200);
    EXPECT_EQ(back.heightScale, 100);

    record->setItems({});
    EXPECT_FALSE(ReadSettingsFromDrawing(*drawing, back));
}

TEST(StoredSettings, ValuesTheProfileCannotBeDrawnWithStopTheWalk) {
    struct Case {
        std::size_t item;
        int value;
        int lengthScale;  // what the reader leaves
    };
    // The refused item stops the walk, and items before it stay taken. With item 1 at 0 the length
    // scale keeps its preset 100; with item 2 at -50 it is already the stored 50000.
    const Case cases[] = {
        {1, 0, 100},      // length scale 0: nothing taken
        {2, -50, 50000},  // height scale negative: the length scale was taken
        {3, 6, 50000},    // six decimals
        {4, -1, 50000},
    };
    for (const Case& c : cases) {
        auto drawing = cad::Database::createDefault();
        ASSERT_TRUE(StoreSettingsInDrawing(*drawing, SampleSettings()));
        auto* record = const_cast<cad::Xrecord*>(StoredRecord(*drawing, kSettingsRecord));
        cad::TypedValues items = record->items();
        items[c.item].code = 90;
        items[c.item].value = std::int64_t{c.value};
        record->setItems(items);

        DisplaySettings back;
        // The presets are values a profile can be drawn with. After a refused read each field
        // holds either its preset or a stored value that passed, so the structure stays usable:
        // with item 2 refused, the height scale is still 100.
        back.lengthScale = 100;
        back.heightScale = 100;
        back.stationDecimals = 1;
        back.heightDecimals = 1;
        EXPECT_FALSE(ReadSettingsFromDrawing(*drawing, back)) << c.item;
        EXPECT_EQ(back.lengthScale, c.lengthScale) << c.item;
        EXPECT_GT(back.heightScale, 0) << c.item;
        EXPECT_TRUE(IsDecimalsCount(back.stationDecimals) && IsDecimalsCount(back.heightDecimals)) << c.item;
    }
}

TEST(StoredSettings, WriterLeavesAForeignEntryAlone) {
    auto drawing = cad::Database::createDefault();
    // A record takes the name where the writer needs a dictionary. The writer must give up and
    // return false instead of replacing an entry it did not make.
    drawing->namedObjectsDictionary().setAt(kApplicationsDictionary, std::make_unique<cad::Xrecord>());
    EXPECT_FALSE(StoreSettingsInDrawing(*drawing, SampleSettings()));
    EXPECT_NE(drawing->namedObjectsDictionary().getAt<cad::Xrecord>(kApplicationsDictionary), nullptr);
}

// Builds a drawing holding the layers and text styles that the definitions refer to. The ids come
// from this drawing, so they mean nothing in another one, and each test starts with a new pair of
// drawing and definitions.
class StoredDefinitions : public ::testing::Test {
protected:
    void SetUp() override {
        drawing = cad::Database::createDefault();
        // Layer 7 is created like the others although the record has room for layers 0 to 6 alone;
        // the round trip relies on it to show that it is not stored.
        for (std::size_t k = 0; k < definitions.layers.size(); ++k) {
            LayerDefinition& layer = definitions.layers[k];
            layer.name = "CHVT_Ebene_" + std::to_string(k);
            layer.colorIndex = static_cast<int>(k) + 1;
            auto record = std::make_unique<cad::LayerRecord>(layer.name);
            record->setColorIndex(layer.colorIndex);
            layer.layerId = drawing->layers().add(std::move(record));
        }
        for (std::size_t k = 0; k < 6; ++k) {
            TextStyleDefinition& style = definitions.textStyles[k];
            style.name = "CHVT_Schrift_" + std::to_string(k);
            style.styleId = drawing->textStyles().add(std::make_unique<cad::TextStyleRecord>(style.name));
        }
        definitions.numberA = 11;
        definitions.numberB = 22;
        for (std::size_t k = 0; k < definitions.textHeights.size(); ++k)
            definitions.textHeights[k] = 2.5 + static_cast<double>(k) / 4;
        for (std::size_t k = 0; k < definitions.colorIndices.size(); ++k)
            definitions.colorIndices[k] = k == 0 ? 256 : static_cast<int>(k);
        // The numbers within a group all differ, so an item in the wrong place shows up. The
        // heights, distances and thinning values are multiples of 1/8, as in 0.5 * 14 + 0.125 =
        // 7.125, and so exact in binary, which lets the tests compare them with ==.
        for (std::size_t k = 0; k < definitions.layoutDistances.size(); ++k)
            definitions.layoutDistances[k] = 0.5 * static_cast<double>(k) + 0.125;
        definitions.thinningAngle = 5;
        definitions.thinningDistance = 0.5;
    }

    std::unique_ptr<cad::Database> drawing;
    ElementDefinitions definitions;
};

TEST_F(StoredDefinitions, RoundTripKeepsStoredFieldsAndLeavesTheRest) {
    ASSERT_TRUE(StoreDefinitionsInDrawing(*drawing, definitions));
    // 1 version text, 2 numbers, 7 layers, 6 text styles, 8 text heights, 14 colours, 15 distances
    // and 2 thinning values make 55.
    ASSERT_EQ(StoredRecord(*drawing, kDefinitionsRecord)->items().size(), 55u);

    ElementDefinitions fromFile;  // what the installation's file would give
    fromFile.colorIndices[14] = 99;
    fromFile.layoutDistances[15] = 77;
    fromFile.layers[7].name = "Ebene_aus_Datei";
    fromFile.minLabelSpacing = 3;
    EXPECT_TRUE(ReadDefinitionsFromDrawing(*drawing, fromFile));

    EXPECT_EQ(fromFile.numberA, 11);
    EXPECT_EQ(fromFile.numberB, 22);
    for (std::size_t k = 0; k < 7; ++k) {
        EXPECT_EQ(fromFile.layers[k].layerId, definitions.layers[k].layerId) << k;
        EXPECT_EQ(fromFile.layers[k].name, definitions.layers[k].name) << k;
        EXPECT_EQ(fromFile.layers[k].colorIndex, definitions.layers[k].colorIndex) << k;
    }
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(fromFile.textStyles[k].name, definitions.textStyles[k].name) << k;
    EXPECT_EQ(fromFile.textHeights, definitions.textHeights);
    EXPECT_EQ(fromFile.thinningAngle, 5);
    EXPECT_EQ(fromFile.thinningDistance, 0.5);
    // Not stored: layer 7, colour 14, distance 15, the label thresholds.
    EXPECT_EQ(fromFile.layers[7].name, "Ebene_aus_Datei");
    EXPECT_TRUE(fromFile.layers[7].layerId.isNull());
    EXPECT_EQ(fromFile.colorIndices[14], 99);
    EXPECT_EQ(fromFile.colorIndices[13], 13);
    EXPECT_EQ(fromFile.layoutDistances[15], 77);
    EXPECT_EQ(fromFile.layoutDistances[14], definitions.layoutDistances[14]);
    EXPECT_EQ(fromFile.minLabelSpacing, 3);
}

TEST_F(StoredDefinitions, EveryGroupStandsAtItsItems) {
    ASSERT_TRUE(StoreDefinitionsInDrawing(*drawing, definitions));
    const cad::TypedValues& items = StoredRecord(*drawing, kDefinitionsRecord)->items();
    ASSERT_EQ(items.size(), 55u);
    struct Case {
        std::size_t item;
        cad::TypedValue value;
    };
    // The table checks the first and last item of each longer group, which fixes its start and
    // length: layers begin at item 3, so layer 6 stands at 3 + 6 = 9 and the text styles follow at
    // 10.
    const Case cases[] = {
        {0, {1, "Version_1.0"}},
        {1, {90, 22}},  // numberB before numberA
        {2, {90, 11}},
        {3, {330, definitions.layers[0].layerId}},
        {9, {330, definitions.layers[6].layerId}},
        {10, {330, definitions.textStyles[0].styleId}},
        {15, {330, definitions.textStyles[5].styleId}},
        {16, {40, definitions.textHeights[0]}},
        {23, {40, definitions.textHeights[7]}},
        {24, {90, 256}},
        {37, {90, 13}},
        {38, {40, definitions.layoutDistances[0]}},
        {52, {40, definitions.layoutDistances[14]}},
        {53, {40, 5.0}},
        {54, {40, 0.5}},
    };
    for (const Case& c : cases) EXPECT_EQ(items[c.item], c.value) << c.item;
}

TEST_F(StoredDefinitions, FollowsRenamedAndRecolouredLayers) {
    ASSERT_TRUE(StoreDefinitionsInDrawing(*drawing, definitions));
    // The layer changes after the record was written. The record holds its id, so name and colour
    // have to come from the layer as it is now.
    auto* layer = drawing->get<cad::LayerRecord>(definitions.layers[2].layerId);
    layer->setName("Bandlinien_neu");
    layer->setColorIndex(42);

    ElementDefinitions fromFile;
    // The old name is preset, and no layer has it any longer. A reader that looked layers up by
    // name would miss the renamed one.
    fromFile.layers[2].name = definitions.layers[2].name;
    EXPECT_TRUE(ReadDefinitionsFromDrawing(*drawing, fromFile));
    EXPECT_EQ(fromFile.layers[2].name, "Bandlinien_neu");
    EXPECT_EQ(fromFile.layers[2].colorIndex, 42);
}

TEST_F(StoredDefinitions, ErasedLayerKeepsTheFilesDefinition) {
    ASSERT_TRUE(StoreDefinitionsInDrawing(*drawing, definitions));
    // The record still refers to the erased layer. Unlike an item of the wrong kind, this does not
    // stop the reader: it returns true, leaves entry 3 as preset with a null id, and goes on to
    // layer 4.
    drawing->get<cad::LayerRecord>(definitions.layers[3].layerId)->erase();

    ElementDefinitions fromFile;
    fromFile.layers[3].name = "Hoehenleiter";
    fromFile.layers[3].colorIndex = 5;
    EXPECT_TRUE(ReadDefinitionsFromDrawing(*drawing, fromFile));
    EXPECT_EQ(fromFile.layers[3].name, "Hoehenleiter");
    EXPECT_EQ(fromFile.layers[3].colorIndex, 5);
    EXPECT_TRUE(fromFile.layers[3].layerId.isNull());
    EXPECT_EQ(fromFile.layers[4].name, definitions.layers[4].name);
}

TEST_F(StoredDefinitions, ReferencesSurviveTheDrawingFile) {
    ASSERT_TRUE(StoreDefinitionsInDrawing(*drawing, definitions));
    ASSERT_TRUE(StoreSettingsInDrawing(*drawing, SampleSettings()));
    const auto path = std::filesystem::path(testing::TempDir()) / "stored_records.dxf";
    ASSERT_TRUE(drawing->saveDxf(path));

    // Reading the file builds a new database with objects of its own. Names are compared below
    // instead of ids, and a matching name shows that the reference was resolved to the right layer
    // there.
    auto reread = cad::Database::readDxf(path);
    ASSERT_TRUE(reread) << reread.error().describe();
    ElementDefinitions back;
    EXPECT_TRUE(ReadDefinitionsFromDrawing(*reread.value(), back));
    for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(back.layers[k].name, definitions.layers[k].name) << k;
    EXPECT_EQ(back.layoutDistances[14], definitions.layoutDistances[14]);

    DisplaySettings settings;
    // The scales are not part of the record, so they are copied from the sample to let the whole
    // structures be compared.
    settings.scales = SampleSettings().scales;
    EXPECT_TRUE(ReadSettingsFromDrawing(*reread.value(), settings));
    EXPECT_EQ(settings, SampleSettings());
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace chvt
