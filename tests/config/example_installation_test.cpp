/*
 * Reads the three files of the bundled example installation through the global install path and
 * spot-checks values from each, so that an edit of the example which a reader would reject or read
 * differently shows up here.
 */
#include <gtest/gtest.h>

#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "config/install_path.h"
#include "config/line_definitions.h"

namespace {

// The bundled installation must be accepted by every reader: it is what
// `./run` and the tests of the later stages draw with.
TEST(ExampleInstallation, EveryFileIsAccepted) {
    chvt::installPath = TIEFMARK_SOURCE_DIR "/examples/installation";
    chvt::ReadFailure failure;

    chvt::DisplaySettings settings;
    ASSERT_TRUE(chvt::ReadSettingsFile(settings, &failure)) << failure.reason.in(cad::Language::English);
    EXPECT_EQ(settings.lengthScale, 100);
    EXPECT_EQ(settings.heightScale, 50);
    EXPECT_EQ(settings.scales[0], 1);
    EXPECT_EQ(settings.scales[19], 10000);
    EXPECT_EQ(settings.scales[20], 0);

    chvt::ElementDefinitions definitions;
    ASSERT_TRUE(chvt::ReadElementDefinitionsFile(definitions, &failure)) << failure.reason.in(cad::Language::English);
    // The bytes C3 B6 are ö in UTF-8: names come out of the reader as UTF-8. The escapes keep the
    // check free of the encoding this source is saved in.
    EXPECT_EQ(definitions.layers[3].name, "CHVT_H\xC3\xB6henleiter");
    EXPECT_EQ(definitions.layers[4].linetype, "DASHED");
    EXPECT_EQ(definitions.textStyles[4].fontFile, "arialbd.ttf");
    EXPECT_DOUBLE_EQ(definitions.layoutDistances[0], 20);
    EXPECT_DOUBLE_EQ(definitions.thinningDistance, 0.25);
    EXPECT_TRUE(definitions.avoidLabelOverlap);

    chvt::LineDefinitionTable table;
    ASSERT_TRUE(chvt::ReadLineDefinitionsFile(table, &failure)) << failure.reason.in(cad::Language::English);
    const auto terrain = chvt::FindLineDefinition(table, "GOK");
    // The index is dereferenced below, so a missing code has to end the test here.
    ASSERT_TRUE(terrain.has_value());
    EXPECT_EQ(table.labels[*terrain], "Gel\xC3\xA4nde");
    EXPECT_TRUE(chvt::FindLineDefinition(table, "HQ100").has_value());
    EXPECT_EQ(table.codes.back(), "HQ1000");
}

}  // namespace
