/*
 * Checks the reader of the element definitions by writing whole files into a temporary folder and
 * comparing what lands in the fixture's definitions_. Definitions() builds the items,
 * DefinitionsFile() lays them out as text, and read() stores that text where the reader looks and
 * calls it. The tests take the good list as it is or change a place or two in it, so a failure
 * points at the change. SetUp() must have set the global install path before read(), since the
 * reader is given no path.
 */
#include "config/element_definitions.h"

#include <vector>

#include <gtest/gtest.h>

#include "config/install_path.h"
#include "support/temp_folder.h"

namespace {

using Items = std::vector<std::string>;

// Items 1 to 189 of an element definitions file; every value tells where it
// stands so that a mix-up shows.
Items Definitions() {
    // The order of the groups below is the file's format, and the count must come to 189: 4 items
    // here, 8 x 7 for the layers, 7 x 6 for the text styles, 8 x 2, 15 x 2 and 16 x 2 for the
    // pairs of label and value, and 9 at the end.
    Items items = {"Nummer_B", "2", "Nummer_A", "1"};
    for (int k = 0; k < 8; ++k) {
        const std::string n = std::to_string(k);
        items.insert(items.end(), {"Layer" + n, "CHVT_Layer" + n, std::to_string(k + 1), "DASHED" + n,
                                   std::to_string(k * 5), "Stil" + n,
                                   k == 3   ? "0"
                                   : k == 4 ? "5"
                                            : "1"});
    }
    for (int k = 0; k < 7; ++k) {
        const std::string n = std::to_string(k);
        items.insert(items.end(),
                     {"Textstil" + n, "CHVT_Text" + n, "arial" + n + ".ttf", n + ".5", "0." + n, k == 2 ? "12.7" : n});
    }
    for (int k = 0; k < 8; ++k) items.insert(items.end(), {"Texthoehe", std::to_string(k) + ".25"});
    for (int k = 0; k < 15; ++k) items.insert(items.end(), {"Farbe", std::to_string(k + 240)});
    // Written with an exponent, so 3e1 must come back as 30.
    for (int k = 0; k < 16; ++k) items.insert(items.end(), {"Abstand", std::to_string(k) + "e1"});
    items.insert(items.end(),
                 {"Winkel", "4.5", "Abstand", "0,5", "Beschriftung", "-1.5", "Ueberlappen", "0.1", "Ende"});
    return items;
}

std::string DefinitionsFile(const Items& items) {
    std::string file = "CHVT Elemente\n";
    for (std::size_t i = 0; i < items.size(); ++i) file += items[i] + (i % 2 ? "\n" : " ");
    return file;
}

class ElementDefinitionsFileTest : public ::testing::Test {
protected:
    void SetUp() override { chvt::installPath = folder_.path().string(); }
    bool read(const Items& items) {
        folder_.write("System/CHVTProfiles.ini", DefinitionsFile(items));
        return chvt::ReadElementDefinitionsFile(definitions_, &failure_);
    }

    testing_support::TempFolder folder_;
    chvt::ElementDefinitions definitions_;
    chvt::ReadFailure failure_;
};

TEST_F(ElementDefinitionsFileTest, ReadsEveryGroupInTheFilesOrder) {
    const cad::ObjectId id(nullptr, 7);
    // Set before reading, to show further down that the reader leaves it alone.
    definitions_.layers[2].layerId = id;
    ASSERT_EQ(Definitions().size(), 189u);
    ASSERT_TRUE(read(Definitions())) << failure_.reason.in(cad::Language::English);
    const auto& d = definitions_;
    EXPECT_EQ(d.numberB, 2);
    EXPECT_EQ(d.numberA, 1);
    for (int k = 0; k < 8; ++k) {
        const auto& layer = d.layers[k];
        const std::string n = std::to_string(k);
        EXPECT_EQ(layer.name, "CHVT_Layer" + n);
        EXPECT_EQ(layer.colorIndex, k + 1);
        EXPECT_EQ(layer.linetype, "DASHED" + n);
        EXPECT_EQ(layer.lineWeight, k * 5);  // stands before the plot style in the file
        EXPECT_EQ(layer.plotStyle, "Stil" + n);
        EXPECT_EQ(layer.plottable, k != 3) << k;  // 0 is off; 1 and 5 are on
    }
    EXPECT_EQ(d.layers[2].layerId, id);  // ids are not the file's business
    for (int k = 0; k < 7; ++k) {
        const auto& style = d.textStyles[k];
        EXPECT_EQ(style.name, "CHVT_Text" + std::to_string(k));
        EXPECT_EQ(style.fontFile, "arial" + std::to_string(k) + ".ttf");
        EXPECT_DOUBLE_EQ(style.textSize, k + 0.5);
        EXPECT_DOUBLE_EQ(style.widthFactor, k / 10.0);
        EXPECT_EQ(style.obliqueAngle, k == 2 ? 12 : k);  // 12.7 gives 12
    }
    for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(d.textHeights[k], k + 0.25);
    for (int k = 0; k < 15; ++k) EXPECT_EQ(d.colorIndices[k], k + 240);
    for (int k = 0; k < 16; ++k) EXPECT_DOUBLE_EQ(d.layoutDistances[k], k * 10.0);
    EXPECT_DOUBLE_EQ(d.thinningAngle, 4.5);
    EXPECT_DOUBLE_EQ(d.thinningDistance, 0.0);  // no comma decimals in this file
    EXPECT_DOUBLE_EQ(d.minLabelSpacing, -1.5);
    EXPECT_TRUE(d.avoidLabelOverlap);  // a real: 0.1 is not zero
}

TEST_F(ElementDefinitionsFileTest, RejectsAnyOtherItemCountOrALongItem) {
    Items short_ = Definitions();
    short_.pop_back();
    Items long_ = Definitions();
    long_.push_back("mehr");
    Items longItem = Definitions();
    longItem[5] = std::string(256, 'L');
    struct Case {
        const char* what;
        Items items;
        int line;
        std::string reason;
    };
    const Case cases[] = {
        {"189", short_, 95, "the file holds 189 items, exactly 190 are needed"},
        {"191", long_, 96, "the file holds 191 items, exactly 190 are needed"},
        {"256 characters", longItem, 4, "item 6 is longer than 255 characters"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(read(c.items)) << c.what;
        EXPECT_EQ(failure_.line, c.line) << c.what;
        EXPECT_EQ(failure_.reason.in(cad::Language::English), c.reason) << c.what;
    }
    folder_.write("System/CHVTProfiles.ini", "");
    EXPECT_FALSE(chvt::ReadElementDefinitionsFile(definitions_, &failure_));
    EXPECT_EQ(failure_.reason.in(cad::Language::English), "the file is empty");
}

TEST_F(ElementDefinitionsFileTest, AcceptsAnyLabelsAndAnyClosingItem) {
    Items items = Definitions();
    items[0] = "123";
    items.back() = "-";
    EXPECT_TRUE(read(items));
    EXPECT_EQ(definitions_.numberB, 2);
}

}  // namespace
