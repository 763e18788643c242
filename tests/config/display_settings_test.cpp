/*
 * Checks the reading of the settings file, whose items count by position and not by label. The
 * helpers build a valid file from a header, 34 label and value items, a marker and a list of
 * scales, and each test changes one part of it. The fixture points the global installPath at a
 * temporary folder, writes the file there and runs ReadSettingsFile, which fills the settings or a
 * failure with file, line and reason. A shifted item shows itself at the marker, which must be
 * item 35.
 */
#include "config/display_settings.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "config/install_path.h"
#include "support/temp_folder.h"

namespace {

using Items = std::vector<std::string>;

// Split so that the "be" after \xE4 is not taken for hex digits. The file holds the single byte
// E4, while failure messages show the marker decoded to UTF-8.
const std::string kMarker =
    "*Maszst\xE4"
    "be*";  // code page 1252

// Items 1 to 34 of a settings file: label and value pairs.
Items Settings() {
    // Item n sits at index n - 1, so values have odd indexes here and even item numbers in the
    // reader's messages.
    return {"Laengenmassstab",
            "100",
            "Hoehenmassstab",
            "50",
            "Nachkomma_Station",
            "2",
            "Nachkomma_Hoehe",
            "3",
            "Null_Station",
            "1",
            "Null_Hoehe",
            "0",
            "Titel",
            "Querprofil\\Lauter",
            "Kilometer",
            "-",
            "Vortext_LM",
            "LM",
            "Vortext_HM",
            "H-M",
            "Vergleichsebene",
            "1",
            "Stationierung",
            "0",
            "Hoehen",
            "2",
            "Hoehenleiter",
            "-1",
            "vert_Hilfslinien",
            "yes",
            "horiz_Hilfslinien",
            "0",
            "Ueberschrift",
            "7"};
}

// A whole file: header line, the given items two to a line, then the marker,
// the scales and "EOF".
std::string SettingsFile(Items items, const Items& scales, const std::string& header = "CHVT Einstellungen") {
    std::string file = header + "\r\n";
    for (std::size_t i = 0; i < items.size(); ++i) file += items[i] + (i % 2 ? "\r\n" : "\t");
    file += kMarker + "\r\n";
    for (const auto& scale : scales) file += scale + "\r\n";
    return file + "EOF\r\n";
}

Items Scales(int count) {
    Items scales;
    for (int i = 1; i <= count; ++i) scales.push_back(std::to_string(i * 10));
    return scales;
}

class SettingsFileTest : public ::testing::Test {
protected:
    // The reader finds its file through this global. Setting it before each test also undoes the
    // test that clears it.
    void SetUp() override { chvt::installPath = folder_.path().string(); }
    bool read(const std::string& bytes) {
        folder_.write("System/CHVTSettings.ini", bytes);
        // Fresh settings for each read, so that values from an earlier file in the same test
        // cannot satisfy a check. failure_ is not reset and means something only after a read that
        // failed.
        settings_ = chvt::DisplaySettings{};
        return chvt::ReadSettingsFile(settings_, &failure_);
    }

    testing_support::TempFolder folder_;
    chvt::DisplaySettings settings_;
    chvt::ReadFailure failure_;
};

TEST_F(SettingsFileTest, ReadsEveryFieldInTheFilesOrder) {
    ASSERT_TRUE(read(SettingsFile(Settings(), Scales(20))));
    const auto& s = settings_;
    EXPECT_EQ(s.lengthScale, 100);
    EXPECT_EQ(s.heightScale, 50);
    EXPECT_EQ(s.stationDecimals, 2);
    EXPECT_EQ(s.heightDecimals, 3);
    EXPECT_TRUE(s.stationSuppressZeros);
    EXPECT_FALSE(s.heightSuppressZeros);
    EXPECT_EQ(s.titleText, "Querprofil Lauter");  // backslash for a blank
    EXPECT_EQ(s.kilometerText, "");               // a lone hyphen is empty
    EXPECT_EQ(s.lengthScalePrefix, "LM");
    EXPECT_EQ(s.heightScalePrefix, "HM");  // hyphens are deleted
    // Switches: 1, 0, 2, -1, yes, 0, 7 in the file's order.
    EXPECT_TRUE(s.showReferencePlane);
    EXPECT_FALSE(s.showStationing);
    EXPECT_TRUE(s.showHeights);
    EXPECT_TRUE(s.showHeightBar);
    // "yes" is not a number and counts as 0, so the switch is off, while 2, -1 and 7 switch on
    // like 1.
    EXPECT_FALSE(s.showVerticalGuides);
    EXPECT_FALSE(s.showHorizontalGuides);
    EXPECT_TRUE(s.showTitle);
    for (int k = 0; k < 20; ++k) EXPECT_EQ(s.scales[k], (k + 1) * 10) << k;
    // The entry where "EOF" stands reads as 0 like a word would, and so ends the list.
    for (int k = 20; k < 40; ++k) EXPECT_EQ(s.scales[k], 0) << k;
}

// One switch is on per round and the other six are off, so two fields that had changed places
// would fail here even though the mixed values of the test above might hide it.
TEST_F(SettingsFileTest, EachSwitchComesFromItsOwnItem) {
    // Items 22 to 34, vertical guides before horizontal ones.
    const std::pair<bool chvt::DisplaySettings::*, std::size_t> switches[] = {
        {&chvt::DisplaySettings::showReferencePlane, 22}, {&chvt::DisplaySettings::showStationing, 24},
        {&chvt::DisplaySettings::showHeights, 26},        {&chvt::DisplaySettings::showHeightBar, 28},
        {&chvt::DisplaySettings::showVerticalGuides, 30}, {&chvt::DisplaySettings::showHorizontalGuides, 32},
        {&chvt::DisplaySettings::showTitle, 34},
    };
    for (const auto& [field, item] : switches) {
        Items items = Settings();
        // One character each (a short literal assigned trips GCC 12's -Wrestrict).
        for (const auto& [other, otherItem] : switches) items[otherItem - 1].assign(1, '0');
        items[item - 1].assign(1, '1');
        ASSERT_TRUE(read(SettingsFile(items, Scales(15)))) << item;
        // Compares the value of each field with whether it is the one switched on in this round.
        for (const auto& [other, unused] : switches) EXPECT_EQ(settings_.*other, other == field) << item;
    }
}

TEST_F(SettingsFileTest, ScaleListRules) {
    struct Case {
        const char* what;
        Items scales;
        std::vector<std::int32_t> expected;  // leading entries; the rest must be 0
    };
    Items withWord = Scales(16);
    // A word in the middle becomes 0 in its own place; the scales behind it are still read and do
    // not move up.
    withWord[3] = "gross";
    Items negativeAfterEnd = Scales(16);
    negativeAfterEnd[3] = "0";
    negativeAfterEnd[4] = "-5";  // after the end of the offered list: no harm
    const Case cases[] = {
        // 52 items with item 51 "EOF": 15 scales, then 0
        {"fifteen", Scales(15), {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150}},
        {"word", withWord, {10, 20, 30, 0, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160}},
        {"negative after 0", negativeAfterEnd, {10, 20, 30, 0, -5, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160}},
        // more than 60 items: read on, up to the 30 entries the list takes
        {"thirty-five", Scales(35),
         [] {
             // 35 scales make 72 items with header, labels and values, marker and "EOF". Entries 0
             // to 29 are filled with 10 to 300, and the last five scales are dropped.
             std::vector<std::int32_t> v;
             for (int i = 1; i <= 30; ++i) v.push_back(i * 10);
             return v;
         }()},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(read(SettingsFile(Settings(), c.scales)))
            << c.what << ": " << failure_.reason.in(cad::Language::English);
        // Runs over all 40 entries, so whatever lies behind the expected ones must be 0.
        for (std::size_t k = 0; k < 40; ++k) {
            EXPECT_EQ(settings_.scales[k], k < c.expected.size() ? c.expected[k] : 0) << c.what << " " << k;
        }
    }
}

TEST_F(SettingsFileTest, MissingItemsAfterTheMarkerReadAsZero) {
    // Without "EOF" the list runs to the end of the file; no item, no scale.
    std::string file = SettingsFile(Settings(), Scales(16));
    file.resize(file.size() - 5);  // drop "EOF\r\n"
    ASSERT_TRUE(read(file));
    EXPECT_EQ(settings_.scales[15], 160);
    EXPECT_EQ(settings_.scales[16], 0);
}

TEST_F(SettingsFileTest, HeaderLineIsItemZeroWhateverItHolds) {
    // An empty first line still takes the header's place, so the length scale remains item 2.
    EXPECT_TRUE(read(SettingsFile(Settings(), Scales(15), "")));
    EXPECT_EQ(settings_.lengthScale, 100);
    // The rest of a header longer than 255 characters is read as items, here
    // one item too many: every item moves by one and the marker check fails.
    EXPECT_FALSE(read(SettingsFile(Settings(), Scales(15), std::string(255, 'x') + "y")));
    EXPECT_EQ(failure_.line, 18);
}

TEST_F(SettingsFileTest, RejectsBrokenFilesAndSaysWhy) {
    Items blankInLabel = Settings();
    // The blank splits the label into two items, with the same shift by one as an overlong header.
    blankInLabel[0] = "Laengen massstab";
    Items zeroLength = Settings();
    zeroLength[1] = "0";
    Items negativeHeight = Settings();
    negativeHeight[3] = "-50";
    Items negativeScale = Scales(16);
    // No 0 stands before this entry, so unlike the -5 in the scale list test it belongs to the
    // offered list and is refused.
    negativeScale[2] = "-1";
    Items sixDecimals = Settings();
    sixDecimals[5] = "6";
    Items negativeDecimals = Settings();
    negativeDecimals[7] = "-1";
    // Holds a complete valid file, not just the marker; the lambda below exchanges the marker in a
    // copy of it.
    const std::string marker = SettingsFile(Settings(), Scales(15));
    auto replaced = [&](const std::string& with) {
        std::string file = marker;
        return file.replace(file.find(kMarker), kMarker.size(), with);
    };
    struct Case {
        const char* what;
        std::string file;
        int line;
        std::string reason;
    };
    const Case cases[] = {
        {"empty", "", 0, "the file is empty"},
        {"short", SettingsFile(Settings(), Scales(14)), 34, "the file holds 51 items, at least 52 are needed"},
        {"case",
         replaced("*MASZST\xC4"
                  "BE*"),
         19,
         "item 35 is \"*MASZST\xC3\x84"
         "BE*\" where \"*Maszst\xC3\xA4"
         "be*\" must stand"},
        {"utf-8",
         replaced("*Maszst\xC3\xA4"
                  "be*"),
         19,
         "item 35 is \"*Maszst\xC3\x83\xC2\xA4"
         "be*\" where \"*Maszst\xC3\xA4"
         "be*\" must stand"},
        {"blank", SettingsFile(blankInLabel, Scales(15)), 18,
         "item 35 is \"7\" where \"*Maszst\xC3\xA4"
         "be*\" must stand"},
        {"long", SettingsFile(Settings(), {std::string(256, '1')}), 20, "item 36 is longer than 255 characters"},
        {"length 0", SettingsFile(zeroLength, Scales(15)), 2, "the length scale denominator 0 is not positive"},
        {"height -50", SettingsFile(negativeHeight, Scales(15)), 3, "the height scale denominator -50 is not positive"},
        {"scale -1", SettingsFile(Settings(), negativeScale), 22, "the scale denominator -1 is negative"},
        {"6 decimals", SettingsFile(sixDecimals, Scales(15)), 4, "the station decimals 6 are not 0 to 5"},
        {"-1 decimals", SettingsFile(negativeDecimals, Scales(15)), 5, "the height decimals -1 are not 0 to 5"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(read(c.file)) << c.what;
        EXPECT_EQ(failure_.line, c.line) << c.what;
        EXPECT_EQ(failure_.reason.in(cad::Language::English), c.reason) << c.what;
        // The name is reported as it was put together, with backslashes, on any platform.
        EXPECT_EQ(failure_.file, chvt::installPath + "\\System\\CHVTSettings.ini") << c.what;
    }
}

TEST_F(SettingsFileTest, MissingFileOrInstallationIsRejected) {
    chvt::DisplaySettings settings;
    // read() has not run in this test, so the folder holds no settings file. The failure argument
    // may be left out.
    EXPECT_FALSE(chvt::ReadSettingsFile(settings));
    EXPECT_FALSE(chvt::ReadSettingsFile(settings, &failure_));
    EXPECT_EQ(failure_.reason.in(cad::Language::English), "the file does not exist");
    chvt::installPath.clear();
    EXPECT_FALSE(chvt::ReadSettingsFile(settings, &failure_));
    // With an empty installation path the name consists of the fixed part alone, and the read
    // still has to fail.
    EXPECT_EQ(failure_.file, "\\System\\CHVTSettings.ini");
}

}  // namespace
