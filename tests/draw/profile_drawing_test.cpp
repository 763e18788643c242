#include "draw/profile_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "draw/profile_canvas.h"
#include "draw/profile_records.h"
#include "drawing_fixture.h"
#include "profile/drawing_preparation.h"

namespace chvt {
namespace {

using testing::ColorOf;
using testing::EntitiesOf;
using testing::TextsOf;

constexpr double kEps = 1e-9;

class ProfileDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        testing::SetExampleRecords();
        drawing = cad::Database::createDefault();
        PrepareLayers(currentElementDefinitions, *drawing, cad::DefaultLinetypeFile(), [] {});
        PrepareTextStyles(currentElementDefinitions, *drawing);
    }

    std::unique_ptr<cad::BlockRecord> build() {
        auto block = BuildProfileBlock(*drawing, CurrentProfileRecords());
        EXPECT_TRUE(block);
        return block;
    }

    void allSwitches(bool on) {
        auto& s = currentDisplaySettings;
        s.showReferencePlane = s.showHeights = s.showStationing = s.showHeightBar = on;
        s.showTitle = s.showVerticalGuides = s.showHorizontalGuides = on;
    }

    cad::ObjectId layer(int index) const {
        return currentElementDefinitions.layers[static_cast<std::size_t>(index)].layerId;
    }

    std::unique_ptr<cad::Database> drawing;
};

void ExpectPoint(const cad::Point3d& p, double x, double y) {
    EXPECT_NEAR(p.x, x, kEps);
    EXPECT_NEAR(p.y, y, kEps);
    EXPECT_EQ(p.z, 0);
}

// The element kinds of the drawing and the definition entries each takes.
enum class Shape { Line, Solid, Outline, Polyline, Text };
enum class Part { ProfileLines, ReferencePlane, LabelBand, HeightBar, TitleBlock, VerticalGuides };

struct ElementKind {
    const char* name;
    Part part;
    Shape shape;
    int color;  // colorIndices entry (a line definition's colour for profile lines)
    int layer;  // layers entry
    // Texts: textStyles entry, textHeights entries in drawing order, rotation, modes.
    int style = -1;
    std::vector<int> heights = {};
    double rotation = 0;
    int horizontal = cad::Text::Left;
    int vertical = cad::Text::Baseline;
};

const std::vector<ElementKind>& ElementKinds() {
    using T = cad::Text;
    const double up = std::acos(-1.0) / 2;
    static const std::vector<ElementKind> kinds = {
        {"reference line", Part::ProfileLines, Shape::Polyline, 3, 0},
        {"water level", Part::ProfileLines, Shape::Polyline, 5, 0},
        {"reference plane line", Part::ReferencePlane, Shape::Line, ColorOf(1), 1},
        {"marker outline", Part::ReferencePlane, Shape::Outline, ColorOf(10), 1},
        {"marker fill", Part::ReferencePlane, Shape::Solid, ColorOf(10), 1},
        {"reference plane label", Part::ReferencePlane, Shape::Text, ColorOf(11), 1, 2, {2}, 0, T::Right, T::Baseline},
        {"band line", Part::LabelBand, Shape::Line, ColorOf(2), 2},
        {"row name", Part::LabelBand, Shape::Text, ColorOf(12), 2, 3, {3}, 0, T::Right, T::VMiddle},
        {"band tick or connector", Part::LabelBand, Shape::Line, ColorOf(3), 2},
        {"band value", Part::LabelBand, Shape::Text, ColorOf(8), 2, 0, {0}, up, T::Right, T::VMiddle},
        {"height bar line", Part::HeightBar, Shape::Line, ColorOf(4), 3},
        {"height bar block", Part::HeightBar, Shape::Solid, ColorOf(4), 3},
        {"height bar tick", Part::HeightBar, Shape::Line, ColorOf(5), 3},
        {"height bar label", Part::HeightBar, Shape::Text, ColorOf(8), 3, 1, {1}, 0, T::Right, T::VMiddle},
        {"horizontal guide", Part::HeightBar, Shape::Line, ColorOf(7), 5},
        {"zero line", Part::HeightBar, Shape::Line, ColorOf(14), 7},
        {"title texts", Part::TitleBlock, Shape::Text, ColorOf(13), 6, 4, {4, 5, 6}, 0, T::Left, T::Baseline},
        {"vertical guide", Part::VerticalGuides, Shape::Line, ColorOf(6), 4},
    };
    return kinds;
}

Shape ShapeOf(const cad::Entity& entity) {
    if (dynamic_cast<const cad::Line*>(&entity)) return Shape::Line;
    if (dynamic_cast<const cad::Solid*>(&entity)) return Shape::Solid;
    if (dynamic_cast<const cad::Text*>(&entity)) return Shape::Text;
    const auto* polyline = dynamic_cast<const cad::Polyline*>(&entity);
    return polyline && polyline->isClosed() ? Shape::Outline : Shape::Polyline;
}

TEST_F(ProfileDrawing, WithEverySwitchOffHoldsOnlyTheProfileLines) {
    allSwitches(false);
    const auto block = build();
    ASSERT_TRUE(block);
    EXPECT_EQ(block->name(), kTemporaryBlockName);
    EXPECT_EQ(block->origin(), cad::Point3d(0, 0, 0));

    const auto entities = block->entities();
    ASSERT_FALSE(entities.empty());
    for (const cad::Entity* entity : entities) {
        EXPECT_NE(dynamic_cast<const cad::Polyline*>(entity), nullptr);
        EXPECT_EQ(entity->layerId(), layer(0));
    }
    // The reference line first, by its line definition's colour, through
    // every point: lowest point 45.3 at y = 0 without band and plane.
    const auto* reference = dynamic_cast<const cad::Polyline*>(entities.front());
    EXPECT_EQ(reference->colorIndex(), 3);
    ASSERT_EQ(reference->numVertices(), 4u);
    EXPECT_NEAR(reference->vertices()[1].point.x, 10, kEps);
    EXPECT_NEAR(reference->vertices()[1].point.y, 0, kEps);
    EXPECT_NEAR(reference->vertices()[3].point.y, (49.5 - 45.3) * 2, kEps);

    // The water level at 47 is drawn only up to where the terrain rises
    // above it, between stations 20 and 30.
    const auto water = EntitiesOf<cad::Polyline>(*block, 5);
    ASSERT_EQ(water.size(), 1u);
    const auto& points = water[0]->vertices();
    EXPECT_NEAR(points.front().point.x, 0, kEps);
    EXPECT_NEAR(points.back().point.x, 20, kEps);
    EXPECT_NEAR(points.back().point.y, (47 - 45.3) * 2, kEps);
}

TEST_F(ProfileDrawing, ReferencePlaneLineMarkerAndLabel) {
    for (int height : {243, -4}) {
        profileMeasures.referencePlaneHeight = height;
        profileMeasures.minHeight = height + 2.3;  // keeps the layout of the example
        const auto block = build();
        ASSERT_TRUE(block);
        const auto labels = EntitiesOf<cad::Text>(*block, ColorOf(11));
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0]->textString(), "VE " + std::to_string(height));
        // d[13] = 0.3, d[14] = 0.4: tip at (-0.6, 3.5), right corner at (-0.3, 3.9).
        EXPECT_EQ(labels[0]->horizontalMode(), cad::Text::Right);
        EXPECT_EQ(labels[0]->verticalMode(), cad::Text::Baseline);
        ExpectPoint(labels[0]->alignmentPoint(), -0.3, 3.9 + 0.15);
        ExpectPoint(labels[0]->position(), -0.3, 3.9 + 0.15);
        EXPECT_NEAR(labels[0]->height(), 0.25, kEps);
        EXPECT_EQ(labels[0]->layerId(), layer(1));
        EXPECT_EQ(labels[0]->textStyleId(), currentElementDefinitions.textStyles[2].styleId);
    }
    EXPECT_EQ(TextsOf(*build(), ColorOf(11)), std::vector<std::string>{"VE -4"});

    const auto block = build();
    const auto lines = EntitiesOf<cad::Line>(*block, ColorOf(1));
    ASSERT_EQ(lines.size(), 1u);
    ExpectPoint(lines[0]->startPoint(), -0.5, 3.5);
    ExpectPoint(lines[0]->endPoint(), 32, 3.5);
    const auto outline = EntitiesOf<cad::Polyline>(*block, ColorOf(10));
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_TRUE(outline[0]->isClosed());
    ASSERT_EQ(outline[0]->numVertices(), 3u);
    const auto fill = EntitiesOf<cad::Solid>(*block, ColorOf(10));
    ASSERT_EQ(fill.size(), 1u);
    // Tip, left and right corner, the corners 0.75 marker heights to either side.
    const cad::Point3d marker[] = {{-0.6, 3.5, 0}, {-0.9, 3.9, 0}, {-0.3, 3.9, 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        const cad::Point2d& vertex = outline[0]->vertices()[i].point;
        ExpectPoint({vertex.x, vertex.y, 0}, marker[i].x, marker[i].y);
        EXPECT_EQ(outline[0]->vertices()[i].bulge, 0);
        ExpectPoint(fill[0]->corner(static_cast<int>(i)), marker[i].x, marker[i].y);
    }
    ExpectPoint(fill[0]->corner(3), -0.3, 3.9);

    // The band's connector lines (from the band top at 3 up) end exactly on
    // the line, also where its level computed back from the profile's base
    // would be rounded differently.
    profileMeasures.referencePlaneHeight = -4;
    profileMeasures.minHeight = -1.73;
    const auto rounded = build();
    const auto plane = EntitiesOf<cad::Line>(*rounded, ColorOf(1));
    ASSERT_EQ(plane.size(), 1u);
    int connectors = 0;
    for (const auto* line : EntitiesOf<cad::Line>(*rounded, ColorOf(3))) {
        if (line->endPoint().y > 3) {
            ++connectors;
            EXPECT_EQ(line->endPoint().y, plane[0]->startPoint().y);
        }
    }
    EXPECT_EQ(connectors, 4);
}

TEST_F(ProfileDrawing, TitleBlockStandsOnOneBaseLineWithMeasuredGaps) {
    currentDisplaySettings.lengthScalePrefix.clear();
    currentDisplaySettings.heightScalePrefix.clear();
    auto block = build();
    const auto texts = EntitiesOf<cad::Text>(*block, ColorOf(13));
    // In the drawing, the texts measure themselves with their style's font.
    ASSERT_FALSE(drawing->blocks().add(std::move(block)).isNull());
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->textString(), "Querprofil");
    EXPECT_EQ(texts[1]->textString(), "km 1+250");
    EXPECT_EQ(texts[2]->textString(), " 1:100 /  1:50");
    // Base line 0.3 above the profile's top (17.3 - 0.8).
    for (const auto* text : texts) {
        EXPECT_NEAR(text->position().y, 16.5 + 0.3, kEps);
        EXPECT_TRUE(text->isLeftBaseline());
        EXPECT_EQ(text->layerId(), layer(6));
        EXPECT_EQ(text->textStyleId(), currentElementDefinitions.textStyles[4].styleId);
    }
    EXPECT_NEAR(texts[0]->position().x, 0, kEps);
    EXPECT_NEAR(texts[0]->height(), 0.5, kEps);
    EXPECT_NEAR(texts[1]->height(), 0.35, kEps);
    EXPECT_NEAR(texts[2]->height(), 0.25, kEps);
    // Each text follows the previous one's ink after a gap of its own height.
    const double titleWidth = texts[0]->geomExtents().width();
    ASSERT_GT(titleWidth, 1.0);
    EXPECT_NEAR(texts[1]->position().x, titleWidth + 0.35, 1e-6);
    const double kmWidth = texts[1]->geomExtents().width();
    EXPECT_NEAR(texts[2]->position().x, texts[1]->position().x + kmWidth + 0.25, 1e-6);
}

TEST_F(ProfileDrawing, TitleAloneLiesItsGapAboveTheProfileLines) {
    allSwitches(false);
    currentDisplaySettings.showTitle = true;
    currentDisplaySettings.kilometerText.clear();
    const auto block = build();
    const auto texts = EntitiesOf<cad::Text>(*block, ColorOf(13));
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NEAR(texts[0]->position().y, 4.2 * 2 + 0.3, kEps);
    // An empty kilometre text takes no room: only its gap.
    EXPECT_NEAR(texts[2]->position().x, texts[1]->position().x + 0.25, 1e-9);
}

TEST_F(ProfileDrawing, LabelBandRowsValuesAndTicks) {
    const auto block = build();
    // Band lines at 0, 1, 2 and 3 across the whole width; no closing line
    // because the reference plane is drawn.
    std::vector<double> bandY;
    for (const auto* line : EntitiesOf<cad::Line>(*block, ColorOf(2))) {
        EXPECT_NEAR(line->startPoint().x, 0, kEps);
        EXPECT_NEAR(line->endPoint().x, 32, kEps);
        bandY.push_back(line->startPoint().y);
    }
    ASSERT_EQ(bandY.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(bandY[i], static_cast<double>(i), kEps);

    const auto names = EntitiesOf<cad::Text>(*block, ColorOf(12));
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0]->textString(), "Stationierung");
    ExpectPoint(names[0]->alignmentPoint(), -0.4, 2.5);
    EXPECT_EQ(names[1]->textString(), "Gelände");
    ExpectPoint(names[1]->alignmentPoint(), -0.4, 1.5);
    EXPECT_EQ(names[2]->textString(), "Wasserspiegel");
    ExpectPoint(names[2]->alignmentPoint(), -0.4, 0.5);

    // Stations, terrain heights and the water level where it is not below
    // the terrain (station 30 lies under it: its row stays empty there).
    EXPECT_EQ(TextsOf(*block, ColorOf(8)),
              (std::vector<std::string>{"0.00", "46.00", "47.00", "10.00", "45.30", "47.00", "20.00", "47.00", "47.00",
                                        "30.00", "49.50", "44", "45", "46", "47", "48", "49"}));
    const auto values = EntitiesOf<cad::Text>(*block, ColorOf(8));
    // The station of point 1 at x = 12, upright, ending d5 + d6 under the band top.
    EXPECT_NEAR(values[3]->rotation(), std::acos(-1.0) / 2, kEps);
    EXPECT_EQ(values[3]->horizontalMode(), cad::Text::Right);
    EXPECT_EQ(values[3]->verticalMode(), cad::Text::VMiddle);
    ExpectPoint(values[3]->alignmentPoint(), 12, 3 - 0.15 - 0.1);
    ExpectPoint(values[4]->alignmentPoint(), 12, 2 - 0.15 - 0.1);
    EXPECT_EQ(values[3]->layerId(), layer(2));

    // Per labelled point a connector and two ticks per filled row.
    const auto ticks = EntitiesOf<cad::Line>(*block, ColorOf(3));
    EXPECT_EQ(ticks.size(), 4u + 2 * 3 * 3 + 2 * 2);
    ExpectPoint(ticks[0]->startPoint(), 2, 3);
    ExpectPoint(ticks[0]->endPoint(), 2, 3.5);
}

TEST_F(ProfileDrawing, OverlappingLabelsArePushedApartWithSlantedConnectors) {
    // m = 0.35: the third point of the crowd would stand 0.5 from its own
    // tick and is left out with its ticks; its vertical guide stays.
    profileData.stations = {0, 0.1, 0.2, 30};
    std::map<bool, std::size_t> bandValues;
    for (bool avoid : {true, false}) {
        currentElementDefinitions.avoidLabelOverlap = avoid;
        const auto block = build();
        const auto lines = EntitiesOf<cad::Line>(*block, ColorOf(3));
        std::vector<const cad::Line*> connectors;
        for (const auto* line : lines) {
            if (std::abs(line->endPoint().y - 3.5) < kEps) connectors.push_back(line);
        }
        ASSERT_EQ(connectors.size(), avoid ? 3u : 4u);
        const double expected[] = {0, 0.35, 30};
        for (std::size_t k = 0; k < connectors.size(); ++k) {
            const double point = avoid ? (k == 2 ? 30 : 0.1 * k) : profileData.stations[k];
            EXPECT_NEAR(connectors[k]->startPoint().x, 2 + (avoid ? expected[k] : point), kEps);
            EXPECT_NEAR(connectors[k]->endPoint().x, 2 + point, kEps);
        }
        for (const auto* value : EntitiesOf<cad::Text>(*block, ColorOf(8)))
            bandValues[avoid] += value->layerId() == layer(2);
        EXPECT_EQ(EntitiesOf<cad::Line>(*block, ColorOf(6)).size(), 4u) << "every vertical guide";
    }
    // The left-out label's station, terrain and water level values.
    EXPECT_EQ(bandValues[true] + 3, bandValues[false]);
}

// At 1:1000 the push is 3.5 units: points a metre apart would push every
// following label along (the band's texts ran far past its end).
TEST_F(ProfileDrawing, CrowdedLabelsStayNearTheirTicksAndInsideTheBand) {
    currentDisplaySettings.lengthScale = 1000;
    currentDisplaySettings.heightScale = 100;
    profileData.stations.clear();
    profileData.heights[0].clear();
    profileData.heights[1].clear();
    for (int i = 0; i <= 30; ++i) {
        profileData.stations.push_back(i);
        profileData.heights[0].push_back(46 + 0.1 * (i % 3));
        profileData.heights[1].push_back(47);
    }
    const auto block = build();
    const ProfileLayout layout =
        ComputeProfileLayout(currentDisplaySettings, currentElementDefinitions, profileData, profileMeasures);
    const double m = (2.5 + 1) * 1.0;
    std::size_t labelled = 0;
    for (const auto* connector : EntitiesOf<cad::Line>(*block, ColorOf(3))) {
        if (std::abs(connector->endPoint().y - layout.yRef) > kEps) continue;  // a tick
        ++labelled;
        EXPECT_LE(connector->startPoint().x, layout.width + kEps);
        EXPECT_LE(connector->startPoint().x - connector->endPoint().x, m + kEps);
    }
    EXPECT_GT(labelled, 5u);
    EXPECT_LT(labelled, 31u);
    for (const auto* value : EntitiesOf<cad::Text>(*block, ColorOf(8))) {
        EXPECT_LE(value->alignmentPoint().x, layout.width + kEps) << value->textString();
    }
}

TEST_F(ProfileDrawing, NumberTextsSwitchZeroSuppressionOnlyForTheConversion) {
    cad::BlockRecord block("scratch");
    const ProfileCanvas canvas(*drawing, block, CurrentProfileRecords());
    struct Case {
        double value;
        int decimals;
        bool suppress;
        const char* text;
    };
    const Case cases[] =
        {
            {12.5, 2, false, "12.50"},       {12.5, 2, true, "12.5"},  {12.0, 2, true, "12"},
            {43.5, 1, false, "43.5"},        {44.0, 1, false, "44.0"}, {-4.0, 0, false, "-4"},
            {1.25, 12, false, "1.25000000"},  // more decimals than the conversion has: its most
        };
    for (int before : {0, 3, 12}) {
        drawing->setDimzin(before);
        for (const auto& c : cases) {
            EXPECT_EQ(canvas.number(c.value, c.decimals, c.suppress), c.text) << c.value << " " << c.decimals;
            EXPECT_EQ(drawing->dimzin(), before);
        }
    }
}

TEST_F(ProfileDrawing, StationLabelsCountFromTheOriginShift) {
    profileMeasures.originShift = 10;
    currentDisplaySettings.showHeights = false;
    currentDisplaySettings.stationSuppressZeros = true;
    drawing->setDimzin(3);
    const auto block = build();
    const auto texts = TextsOf(*block, ColorOf(8));
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 4),
              (std::vector<std::string>{"-10", "0", "10", "20"}));
    EXPECT_EQ(drawing->dimzin(), 3);

    // The zero line stands at the origin shift, from the bar's base to its top.
    const auto zero = EntitiesOf<cad::Line>(*block, ColorOf(14));
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_EQ(zero[0]->layerId(), layer(7));
    EXPECT_NEAR(zero[0]->startPoint().x, 12, kEps);

    for (double shift : {0.0, 30.0}) {
        profileMeasures.originShift = shift;
        EXPECT_TRUE(EntitiesOf<cad::Line>(*build(), ColorOf(14)).empty()) << shift;
    }
}

TEST_F(ProfileDrawing, NegativeHeightsAreDrawnAndLabelledAlike) {
    // Terrain below 0 m; the water level at -1 m stands above it except at
    // 20 m, where it has no point (0.0).
    profileData.heights[0] = {-2, -3, -2.5, -1.5};
    profileData.heights[1] = {-1, -1, 0, -1};
    profileMeasures.minHeight = -3;
    profileMeasures.maxHeight = -1;
    profileMeasures.profileHeight = 2;
    profileMeasures.referencePlaneHeight = -5;
    const auto block = build();
    const auto water = EntitiesOf<cad::Polyline>(*block, 5);
    ASSERT_EQ(water.size(), 1u) << "the run up to the gap; the last point stands alone";
    EXPECT_EQ(water[0]->numVertices(), 2u);
    // Band (before the height bar's labels): the station row, then terrain and
    // water level; the gap stays empty.
    const auto texts = TextsOf(*block, ColorOf(8));
    ASSERT_GE(texts.size(), 11u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 11),
              (std::vector<std::string>{"0.00", "-2.00", "-1.00", "10.00", "-3.00", "-1.00", "20.00", "-2.50", "30.00",
                                        "-1.50", "-1.00"}));
}

TEST_F(ProfileDrawing, HeightRowsWithoutStationing) {
    currentDisplaySettings.showStationing = false;
    profileData.lineNames = {"GEL", "XYZ"};
    const auto block = build();
    const auto names = TextsOf(*block, ColorOf(12));
    EXPECT_EQ(names, (std::vector<std::string>{"Gelände", "Unbekannt"}));
    const auto values = EntitiesOf<cad::Text>(*block, ColorOf(8));
    ExpectPoint(values[0]->alignmentPoint(), 2, 2 - 0.25);  // line 0 in the top row
    ExpectPoint(values[1]->alignmentPoint(), 2, 1 - 0.25);
}

TEST_F(ProfileDrawing, BandWithoutRowsLabelsNothing) {
    currentDisplaySettings.showStationing = false;
    currentDisplaySettings.showReferencePlane = false;
    profileData.lineCount = 0;
    const auto block = build();
    const auto lines = EntitiesOf<cad::Line>(*block, ColorOf(2));
    ASSERT_EQ(lines.size(), 2u);  // y = 0 and the closing line at the plane's level
    EXPECT_NEAR(lines[1]->startPoint().y, 0.5, kEps);
    EXPECT_TRUE(EntitiesOf<cad::Line>(*block, ColorOf(3)).empty());
    EXPECT_TRUE(EntitiesOf<cad::Text>(*block, ColorOf(12)).empty());
}

TEST_F(ProfileDrawing, HeightBarBlocksTicksAndLabels) {
    // Below the label height plus 1 mm (0.175 m at e = 2): 0.5 m steps.
    currentElementDefinitions.layoutDistances[10] = 0.1;
    const auto block = build();
    // Bar from 3.5 to 16.5: 13 units, 1 m blocks of 2 units: 6 whole ones and a half.
    const auto bar = EntitiesOf<cad::Line>(*block, ColorOf(4));
    ASSERT_EQ(bar.size(), 2u + 7);
    ExpectPoint(bar[0]->startPoint(), 0, 0);
    ExpectPoint(bar[0]->endPoint(), 0, 16.5);
    ExpectPoint(bar[1]->startPoint(), 0.15, 3.5);
    ExpectPoint(bar[2]->startPoint(), 0, 5.5);
    ExpectPoint(bar.back()->startPoint(), 0, 16.5);
    const auto fills = EntitiesOf<cad::Solid>(*block, ColorOf(4));
    ASSERT_EQ(fills.size(), 4u);
    ExpectPoint(fills[0]->corner(0), 0, 3.5);
    ExpectPoint(fills[0]->corner(3), 0.15, 5.5);
    ExpectPoint(fills[3]->corner(3), 0.15, 16.5);

    const auto labels = EntitiesOf<cad::Text>(*block, ColorOf(8));
    std::vector<const cad::Text*> barLabels;
    std::copy_if(labels.begin(), labels.end(), std::back_inserter(barLabels),
                 [&](const cad::Text* t) { return t->layerId() == layer(3); });
    ASSERT_EQ(barLabels.size(), 13u);
    EXPECT_EQ(barLabels[0]->textString(), "43.5");
    EXPECT_EQ(barLabels[1]->textString(), "44.0");
    ExpectPoint(barLabels[0]->alignmentPoint(), -0.3, 4.5);
    EXPECT_EQ(barLabels[0]->textStyleId(), currentElementDefinitions.textStyles[1].styleId);
    const auto ticks = EntitiesOf<cad::Line>(*block, ColorOf(5));
    ASSERT_EQ(ticks.size(), 13u);
    ExpectPoint(ticks[0]->endPoint(), -0.2, 4.5);

    currentElementDefinitions.layoutDistances[10] = 1;
    std::vector<std::string> whole;
    const auto wholeMetres = build();
    for (const auto* t : EntitiesOf<cad::Text>(*wholeMetres, ColorOf(8))) {
        if (t->layerId() == layer(3)) whole.push_back(t->textString());
    }
    EXPECT_EQ(whole, (std::vector<std::string>{"44", "45", "46", "47", "48", "49"}));
}

TEST_F(ProfileDrawing, HorizontalGuidesOnlyUnderTheReferenceLine) {
    // Terrain starts and ends high and dips under 47 m in between.
    profileData.heights[0] = {49.5, 45.3, 45.3, 49.5};
    profileData.lineCount = 1;
    const auto block = build();
    const auto guides = EntitiesOf<cad::Line>(*block, ColorOf(7));
    std::vector<const cad::Line*> at47;
    // One line: two band rows, the plane at 2.5; 47 m four metres above it.
    const double y47 = 2.5 + 4 * 2;
    for (const auto* g : guides) {
        EXPECT_EQ(g->layerId(), layer(5));
        if (std::abs(g->startPoint().y - y47) < kEps) at47.push_back(g);
    }
    ASSERT_EQ(at47.size(), 2u);
    // From x = 0 to the first crossing, from the second crossing to the end.
    const double cross = 10.0 * (49.5 - 47) / (49.5 - 45.3);
    EXPECT_NEAR(at47[0]->startPoint().x, 0, kEps);
    EXPECT_NEAR(at47[0]->endPoint().x, 2 + cross, 1e-9);
    EXPECT_NEAR(at47[1]->startPoint().x, 2 + 30 - cross, 1e-9);
    EXPECT_NEAR(at47[1]->endPoint().x, 32, kEps);
    // 44 and 45 m lie under the whole terrain: one guide across each.
    ASSERT_GE(guides.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_NEAR(guides[k]->startPoint().y, 2.5 + 2.0 * (k + 1), kEps);
        EXPECT_NEAR(guides[k]->startPoint().x, 0, kEps);
        EXPECT_NEAR(guides[k]->endPoint().x, 32, kEps);
    }

    currentDisplaySettings.showHorizontalGuides = false;
    EXPECT_TRUE(EntitiesOf<cad::Line>(*build(), ColorOf(7)).empty());
}

// Terrains with points exactly at a guide's height: the guide is drawn just
// where it lies under the terrain, never where it runs through the air or
// along a flat stretch at its own height.
TEST_F(ProfileDrawing, HorizontalGuidesThroughPointsAtTheirHeight) {
    using Spans = std::vector<std::pair<double, double>>;  // stations
    struct Case {
        const char* what;
        std::vector<double> stations, heights;
        double guide;
        Spans spans;
    };
    const Case cases[] = {
        {"start point at the guide's height", {0, 2, 4, 6}, {98, 97, 99, 100}, 98, {{3, 6}}},
        {"both bank tops at it", {0, 3, 6}, {100, 97, 100}, 100, {}},
        {"a low point touching it from above", {0, 3, 6}, {101, 100, 101}, 100, {{-2, 6}}},
        {"a zigzag touching it from below", {0, 1, 2, 3, 4}, {99, 100, 99, 100, 99}, 100, {}},
        {"a zigzag touching it from above", {0, 1, 2, 3, 4}, {101, 100, 101, 100, 101}, 100, {{-2, 4}}},
        {"a flat stretch at its height", {0, 2, 4, 6}, {101, 100, 100, 101}, 100, {{-2, 2}, {4, 6}}},
    };
    for (const Case& c : cases) {
        profileData.stations = c.stations;
        profileData.heights[0] = c.heights;
        profileData.lineCount = 1;
        profileMeasures.minHeight = *std::min_element(c.heights.begin(), c.heights.end());
        profileMeasures.maxHeight = *std::max_element(c.heights.begin(), c.heights.end());
        profileMeasures.profileHeight = profileMeasures.maxHeight - profileMeasures.minHeight;
        profileMeasures.profileLength = c.stations.back() - c.stations.front();
        profileMeasures.referencePlaneHeight = 95;
        const ProfileLayout layout =
            ComputeProfileLayout(currentDisplaySettings, currentElementDefinitions, profileData, profileMeasures);
        const double y = layout.profileBase + (c.guide - profileMeasures.minHeight) * layout.e;
        Spans spans;
        const auto block = build();
        for (const auto* guide : EntitiesOf<cad::Line>(*block, ColorOf(7))) {
            if (std::abs(guide->startPoint().y - y) > 1e-9) continue;
            spans.emplace_back(guide->startPoint().x - layout.profileLeft, guide->endPoint().x - layout.profileLeft);
        }
        ASSERT_EQ(spans.size(), c.spans.size()) << c.what;
        for (std::size_t k = 0; k < spans.size(); ++k) {
            EXPECT_NEAR(spans[k].first, c.spans[k].first, 1e-9) << c.what;
            EXPECT_NEAR(spans[k].second, c.spans[k].second, 1e-9) << c.what;
        }
    }
}

TEST_F(ProfileDrawing, HeightBarAgreesWithTheProfileWhenPlaneOrBandIsHidden) {
    currentDisplaySettings.showReferencePlane = false;
    const auto block = build();
    // The lowest point 45.3 lies at y = 4.0, so 46 m is drawn at 5.4: the
    // first whole metre above the bar's base at 3.5.
    std::vector<const cad::Line*> ticks = EntitiesOf<cad::Line>(*block, ColorOf(5));
    ASSERT_FALSE(ticks.empty());
    std::vector<std::string> labels;
    for (const auto* t : EntitiesOf<cad::Text>(*block, ColorOf(8))) {
        if (t->layerId() == layer(3)) labels.push_back(t->textString());
    }
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), "46");
    EXPECT_NEAR(ticks.front()->startPoint().y, 4.0 + (46 - 45.3) * 2, kEps);
    EXPECT_GT(ticks.front()->startPoint().y, 3.5);  // above the bar's base

    // Without the band the bar starts on the reference plane at y = 0.
    currentDisplaySettings.showReferencePlane = true;
    currentDisplaySettings.showStationing = currentDisplaySettings.showHeights = false;
    const auto unbanded = build();
    const auto frame = EntitiesOf<cad::Line>(*unbanded, ColorOf(4));
    ASSERT_GE(frame.size(), 2u);
    ExpectPoint(frame[1]->startPoint(), 0.15, 0);
    const auto unbandedTicks = EntitiesOf<cad::Line>(*unbanded, ColorOf(5));
    ASSERT_FALSE(unbandedTicks.empty());
    EXPECT_NEAR(unbandedTicks.front()->startPoint().y, (44 - 43) * 2, kEps);
}

TEST_F(ProfileDrawing, VerticalGuidesRunFromThePointDownToThePlane) {
    const auto block = build();
    const auto guides = EntitiesOf<cad::Line>(*block, ColorOf(6));
    ASSERT_EQ(guides.size(), 4u);
    ExpectPoint(guides[1]->startPoint(), 12, 8.1);
    ExpectPoint(guides[1]->endPoint(), 12, 3.5);
    EXPECT_EQ(guides[1]->layerId(), layer(4));

    currentDisplaySettings.showVerticalGuides = false;
    EXPECT_TRUE(EntitiesOf<cad::Line>(*build(), ColorOf(6)).empty());
    // Switched on, they still need the band they lead to.
    currentDisplaySettings.showVerticalGuides = true;
    currentDisplaySettings.showStationing = currentDisplaySettings.showHeights = false;
    EXPECT_TRUE(EntitiesOf<cad::Line>(*build(), ColorOf(6)).empty());
}

TEST_F(ProfileDrawing, ByLayerColoursPassUnchanged) {
    currentElementDefinitions.colorIndices[1] = 256;
    currentElementDefinitions.colorIndices[0] = 256;
    currentLineDefinitions = {};
    const auto block = build();
    const auto entities = block->entities();
    // The reference line stays by layer; the water level takes layer 0's colour.
    EXPECT_EQ(entities.front()->colorIndex(), 256);
    EXPECT_EQ(EntitiesOf<cad::Polyline>(*block, currentElementDefinitions.layers[0].colorIndex).size(), 1u);
    EXPECT_EQ(EntitiesOf<cad::Line>(*block, 256).size(), 1u);  // the reference plane line
}

TEST_F(ProfileDrawing, RefusesWhatCannotBeDrawn) {
    currentDisplaySettings.heightScale = 0;
    EXPECT_FALSE(BuildProfileBlock(*drawing, CurrentProfileRecords()));
    EXPECT_NE(ProfileDrawingRefusal(CurrentProfileRecords()).value_or("").find("Höhenmaßstab"), std::string::npos);
    currentDisplaySettings.heightScale = 50;
    currentDisplaySettings.lengthScale = -100;
    EXPECT_FALSE(BuildProfileBlock(*drawing, CurrentProfileRecords()));
    currentDisplaySettings.lengthScale = 100;
    profileData.stations.clear();
    profileData.heights[0].clear();
    EXPECT_FALSE(BuildProfileBlock(*drawing, CurrentProfileRecords()));
    EXPECT_TRUE(ProfileDrawingRefusal(CurrentProfileRecords()));
}

TEST_F(ProfileDrawing, ALeftoverTemporaryBlockIsReplaced) {
    auto first = build();
    const cad::ObjectId firstId = drawing->blocks().add(std::move(first));
    ASSERT_FALSE(firstId.isNull());
    auto second = build();
    EXPECT_EQ(drawing->get<cad::BlockRecord>(firstId), nullptr);  // erased
    EXPECT_FALSE(drawing->blocks().add(std::move(second)).isNull());
    EXPECT_TRUE(drawing->blocks().has(kTemporaryBlockName));
}

// Every element of a drawing with every switch on, as its kind: its shape,
// colour and layer name its kind (null for an element of no kind).
std::vector<const ElementKind*> KindsOf(const cad::BlockRecord& block, const ElementDefinitions& definitions) {
    std::vector<const ElementKind*> found;
    for (const cad::Entity* entity : block.entities()) {
        const ElementKind* match = nullptr;
        for (const ElementKind& kind : ElementKinds()) {
            if (ShapeOf(*entity) == kind.shape && entity->colorIndex() == kind.color &&
                entity->layerId() == definitions.layers[static_cast<std::size_t>(kind.layer)].layerId) {
                match = &kind;
            }
        }
        EXPECT_NE(match, nullptr) << "entity " << found.size() << " of colour " << entity->colorIndex()
                                  << " belongs to no element kind";
        found.push_back(match);
    }
    return found;
}

TEST_F(ProfileDrawing, EveryElementTakesTheDefinitionEntriesOfItsKind) {
    profileMeasures.originShift = 10;  // inside the profile: the zero line is drawn
    // One text height per entry, so that a text with another entry's height shows.
    currentElementDefinitions.textHeights = {2.1, 2.2, 2.3, 3, 5, 3.5, 2.4, 2};
    const auto block = build();
    ASSERT_TRUE(block);
    const auto kinds = KindsOf(*block, currentElementDefinitions);
    const auto entities = block->entities();
    std::map<const ElementKind*, std::size_t> seen;
    for (std::size_t k = 0; k < entities.size(); ++k) {
        const ElementKind* kind = kinds[k];
        if (!kind) continue;
        const std::size_t nth = seen[kind]++;
        const auto* text = dynamic_cast<const cad::Text*>(entities[k]);
        if (!text) continue;
        SCOPED_TRACE(std::string(kind->name) + " \"" + text->textString() + "\"");
        const int height = kind->heights[std::min(nth, kind->heights.size() - 1)];
        EXPECT_EQ(text->textStyleId(),
                  currentElementDefinitions.textStyles[static_cast<std::size_t>(kind->style)].styleId);
        EXPECT_NEAR(text->height(), 0.1 * currentElementDefinitions.textHeights[static_cast<std::size_t>(height)],
                    kEps);
        EXPECT_NEAR(text->rotation(), kind->rotation, kEps);
        EXPECT_EQ(text->horizontalMode(), kind->horizontal);
        EXPECT_EQ(text->verticalMode(), kind->vertical);
        EXPECT_EQ(text->position(), text->alignmentPoint());
    }
    for (const ElementKind& kind : ElementKinds()) EXPECT_GT(seen[&kind], 0u) << kind.name;
}

TEST_F(ProfileDrawing, PartsAreAppendedInDrawingOrder) {
    profileMeasures.originShift = 10;
    const auto block = build();
    ASSERT_TRUE(block);
    std::vector<Part> parts;
    for (const ElementKind* kind : KindsOf(*block, currentElementDefinitions)) {
        ASSERT_NE(kind, nullptr);
        if (parts.empty() || parts.back() != kind->part) parts.push_back(kind->part);
    }
    EXPECT_EQ(parts, (std::vector<Part>{Part::ProfileLines, Part::ReferencePlane, Part::LabelBand, Part::HeightBar,
                                        Part::TitleBlock, Part::VerticalGuides}));
}

}  // namespace
}  // namespace chvt
