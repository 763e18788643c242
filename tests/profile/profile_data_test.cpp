#include "profile/profile_data.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "config/element_definitions.h"
#include "support/temp_folder.h"

namespace {

using Heights = std::vector<double>;

// One point line as an export writes it: kilometre, comma, name, tab, a
// blank that the reader skips, station, tab, height.
std::string Point(const std::string& name, const std::string& station, const std::string& height,
                  const std::string& kilometre = "1+250") {
    return kilometre + "," + name + "\t " + station + "\t" + height + "\n";
}

class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        chvt::ClearProfileData();
        chvt::profileData.kilometre = "alt";
        // No thinning unless a test asks for it.
        chvt::currentElementDefinitions.thinningDistance = 0.0;
        chvt::currentElementDefinitions.thinningAngle = 0.0;
    }
    const chvt::ProfileData& read(const std::string& bytes) {
        chvt::ClearProfileData();
        EXPECT_TRUE(chvt::ReadProfileFile(folder_.write("profil.txt", bytes)));
        return chvt::profileData;
    }

    testing_support::TempFolder folder_;
};

TEST_F(ProfileFileTest, SplitsALineFieldByField) {
    const auto& data = read("1+250,Line A\t#12,50\t35,5\n");
    EXPECT_EQ(data.kilometre, "1+250");
    EXPECT_EQ(data.lineNames, std::vector<std::string>{"Line A"});
    EXPECT_EQ(data.stations, Heights{12.5});
    EXPECT_EQ(data.heights[0], Heights{35.5});
    EXPECT_EQ(data.lineCount, 1);
}

TEST_F(ProfileFileTest, FieldRules) {
    struct Case {
        const char* what;
        std::string line;
        double station;
        double height;
    };
    const Case cases[] = {
        {"point decimals", "k,A\t 12.5\t35.25\n", 12.5, 35.25},
        {"third column ignored", "k,A\t 12,5\t35,25\t99\n", 12.5, 35.25},
        {"character after the tab dropped even if a digit", "k,A\t12.5\t35\n", 2.5, 35},
        {"a non-ASCII character after the tab is one character",
         "k,A\t\xB0"
         "7\t35\n",
         7, 35},
        {"height trimmed, CR LF", " k , A \t 3\t  40.5 \r\n", 3, 40.5},
        {"no second tab: station 0, height is the rest", "k,A\t 41.5\n", 0, 41.5},
        {"no number", "k,A\t x\tnn\n", 0, 0},
        {"exponent", "k,A\t 1e1\t2,5E1\n", 10, 25},
    };
    for (const auto& c : cases) {
        const auto& data = read(c.line);
        ASSERT_EQ(data.stations.size(), 1u) << c.what;
        EXPECT_EQ(data.stations[0], c.station) << c.what;
        EXPECT_EQ(data.heights[0][0], c.height) << c.what;
    }
}

TEST_F(ProfileFileTest, NamesAreTrimmedCaseSensitiveAndCutAtAComma) {
    // Names are compared trimmed and exactly; a comma after the first
    // character ends the name on every line but the first.
    const auto& data = read(Point("GOK", "0", "10") + Point("  GOK ", "1", "11") + Point("GOK,alt", "2", "12") +
                            Point("gok", "0", "13") + Point("Gel\xE4nde", "1", "14") + Point(",x", "1", "15"));
    EXPECT_EQ(data.lineNames, (std::vector<std::string>{"GOK", "gok", "Gel\xC3\xA4nde", ",x"}));
    EXPECT_EQ(data.stations, (Heights{0, 1, 2}));
    EXPECT_EQ(data.heights[1], (Heights{13, 0, 0}));
    EXPECT_EQ(data.heights[2], (Heights{0, 14, 0}));
    EXPECT_EQ(data.heights[3], (Heights{0, 15, 0}));
    EXPECT_EQ(data.lineCount, 4);
}

TEST_F(ProfileFileTest, FirstNameIsNotCutAtAComma) {
    // So the very same text on the next line is another name: the reference
    // line stays without points and nothing is counted.
    const auto& data = read(Point("A,x", "0", "10") + Point("A,x", "1", "11"));
    EXPECT_EQ(data.lineNames, (std::vector<std::string>{"A,x", "A"}));
    EXPECT_TRUE(data.stations.empty());
    EXPECT_EQ(data.lineCount, 0);
}

TEST_F(ProfileFileTest, BlankLinesAreSkippedAndDoNotEndALine) {
    const auto& data = read("\n" + Point("GOK", "0", "10") + "   \t \r\n\n" + Point("GOK", "1", "11") + "\v\f\n" +
                            Point("MW", "1", "12") + "\n\n");
    EXPECT_EQ(data.lineNames, (std::vector<std::string>{"GOK", "MW"}));
    EXPECT_EQ(data.heights[0], (Heights{10, 11}));
    EXPECT_EQ(data.heights[1], (Heights{0, 12}));
}

TEST_F(ProfileFileTest, LaterLinesAreMatchedToTheReferenceStations) {
    const auto& data =
        read(Point("GOK", "0", "100") + Point("GOK", "2", "98") + Point("GOK", "4", "95") + Point("GOK", "6", "99") +
             Point("MW", "2", "99.5") + Point("MW", "3", "99.5") + Point("MW", "4", "94") + Point("HQ", "6", "101"));
    EXPECT_EQ(data.kilometre, "1+250");
    EXPECT_EQ(data.lineCount, 3);
    // 3 matches no station and is dropped; 94 lies below the lowest reference
    // height 95 and becomes 0.0; unfilled stations are 0.0.
    EXPECT_EQ(data.heights[1], (Heights{0, 99.5, 0, 0}));
    EXPECT_EQ(data.heights[2], (Heights{0, 0, 0, 101}));
}

TEST_F(ProfileFileTest, StationsMatchByExactEqualityAndTheFirstMatchWins) {
    const auto& data = read(Point("GOK", "-0", "10") + Point("GOK", "0.1", "10") + Point("GOK", "0.1", "12") +
                            Point("GOK", "0.3", "10") + Point("MW", "0.0", "11") + Point("MW", "0.10", "11.5") +
                            Point("MW", "0.30000000000000001", "11.7") + Point("MW", "0.29999999", "11.9"));
    // -0 and 0 are equal; 0.1 stands twice and the first index takes the
    // point; 0.30000000000000001 is the same double as 0.3; 0.29999999 is not.
    EXPECT_EQ(data.heights[1], (Heights{11, 11.5, 0, 11.7}));
}

TEST_F(ProfileFileTest, ReferenceMinimumStartsUnsetAtZero) {
    // The first height 0.0 leaves the minimum unset, so 50 becomes it even
    // though 0.0 is lower, and a later line's 40 is cut off.
    const auto& data = read(Point("GOK", "0", "0") + Point("GOK", "1", "50") + Point("GOK", "2", "60") +
                            Point("MW", "0", "40") + Point("MW", "2", "55"));
    EXPECT_EQ(data.heights[1], (Heights{0, 0, 55}));
}

TEST_F(ProfileFileTest, OutOfOrderPointsAreAppendedAtTheEnd) {
    const auto& data = read(Point("GOK", "0", "10") + Point("GOK", "1", "10") + Point("GOK", "2", "10") +
                            Point("MW", "2", "11") + Point("MW", "0", "11"));
    EXPECT_EQ(data.heights[1], (Heights{0, 0, 11, 11}));
    EXPECT_EQ(data.stations.size(), 3u);
}

TEST_F(ProfileFileTest, AnyNameChangeStartsALineAndASeventhStopsReading) {
    std::string file = Point("A", "0", "10") + Point("B", "0", "11") + Point("A", "0", "12");
    const auto& data = read(file);
    EXPECT_EQ(data.lineNames, (std::vector<std::string>{"A", "B", "A"}));
    EXPECT_EQ(data.lineCount, 3);

    file.clear();
    for (const char* name : {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7"}) file += Point(name, "0", "10");
    const auto& seven = read(file);
    EXPECT_EQ(seven.lineCount, 6);
    EXPECT_EQ(seven.lineNames.size(), 7u);
    EXPECT_EQ(seven.lineNames.back(), "L6");
}

TEST_F(ProfileFileTest, CountingAndPaddingAtTheEnd) {
    const std::string reference = Point("GOK", "0", "10") + Point("GOK", "1", "10") + Point("GOK", "2", "10");
    // A last line that stops early is padded to the stations.
    const auto& early = read(reference + Point("MW", "0", "11"));
    EXPECT_EQ(early.heights[1], (Heights{11, 0, 0}));
    EXPECT_EQ(early.lineCount, 2);
    // A last line without a single match is not counted, though named.
    const auto& unmatched = read(reference + Point("MW", "0", "11") + Point("HQ", "7", "12"));
    EXPECT_EQ(unmatched.lineCount, 2);
    EXPECT_EQ(unmatched.lineNames.size(), 3u);
    EXPECT_TRUE(unmatched.heights[2].empty());
    // A middle line without a match is counted, all 0.0.
    const auto& middle = read(reference + Point("MW", "7", "11") + Point("HQ", "1", "12"));
    EXPECT_EQ(middle.lineCount, 3);
    EXPECT_EQ(middle.heights[1], (Heights{0, 0, 0}));
    EXPECT_EQ(middle.heights[2], (Heights{0, 12, 0}));
}

TEST_F(ProfileFileTest, ThinningRunsWhenTheSecondLineStarts) {
    chvt::currentElementDefinitions.thinningDistance = 0.5;
    chvt::currentElementDefinitions.thinningAngle = 5;
    const std::string reference =
        Point("GOK", "0", "10") + Point("GOK", "0.3", "10.1") + Point("GOK", "0.6", "10.2") + Point("GOK", "10", "11");
    // Alone, the reference line is not thinned.
    EXPECT_EQ(read(reference).stations, (Heights{0, 0.3, 0.6, 10}));
    // 0.3 lies on the straight line and goes; 0.6 moves into its place and is
    // not examined in that pass. The later point at 0.3 finds no station.
    const auto& data = read(reference + Point("MW", "0.3", "10.5") + Point("MW", "0.6", "10.5"));
    EXPECT_EQ(data.stations, (Heights{0, 0.6, 10}));
    EXPECT_EQ(data.heights[0], (Heights{10, 10.2, 11}));
    EXPECT_EQ(data.heights[1], (Heights{0, 10.5, 0}));
}

TEST_F(ProfileFileTest, ThinningKeepsBendsDistantPointsAndUndefinedSlopes) {
    chvt::currentElementDefinitions.thinningDistance = 0.5;
    chvt::currentElementDefinitions.thinningAngle = 5;
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> points;
        Heights stations;
    };
    const Case cases[] = {
        {"a bend of 45 degrees stays", {{"0", "10"}, {"0.3", "10"}, {"0.6", "10.3"}}, {0, 0.3, 0.6}},
        {"slopes of opposite sign stay", {{"0", "10"}, {"0.3", "10.01"}, {"0.6", "10"}}, {0, 0.3, 0.6}},
        {"far apart on both sides stays", {{"0", "10"}, {"1", "10"}, {"2", "10"}}, {0, 1, 2}},
        {"equal stations stay", {{"0", "10"}, {"0", "10"}, {"0.2", "10"}}, {0, 0, 0.2}},
        {"falling straight run thins every other point",
         {{"0", "10"}, {"0.2", "9.9"}, {"0.4", "9.8"}, {"0.6", "9.7"}, {"0.8", "9.6"}, {"1.0", "9.5"}},
         {0, 0.4, 0.8, 1.0}},
    };
    for (const auto& c : cases) {
        std::string file;
        for (const auto& [station, height] : c.points) file += Point("GOK", station, height);
        EXPECT_EQ(read(file + Point("MW", "0", "11")).stations, c.stations) << c.what;
    }
}

TEST_F(ProfileFileTest, LinesBelowTheReferenceAreHidden) {
    // MW runs below the terrain at stations 0 to 3 and above it at 4 and 5.
    const auto& data =
        read(Point("GOK", "0", "12") + Point("GOK", "1", "12") + Point("GOK", "2", "12") + Point("GOK", "3", "12") +
             Point("GOK", "4", "10") + Point("GOK", "5", "13") + Point("MW", "0", "11") + Point("MW", "1", "11") +
             Point("MW", "2", "11") + Point("MW", "3", "11") + Point("MW", "4", "11") + Point("MW", "5", "11"));
    // 0 and 1 need no left neighbour; 2 is hidden as its left neighbour (by
    // then 0.0) lies below as well; 3 is followed by a point above the
    // terrain; the last station is never hidden.
    EXPECT_EQ(data.heights[1], (Heights{0, 0, 0, 11, 11, 11}));
    EXPECT_EQ(data.heights[0], (Heights{12, 12, 12, 12, 10, 13}));
}

TEST_F(ProfileFileTest, NegativeHeightsArePointsAndHideLikeAnyOther) {
    // A coastal reach below 0 m: the water level lies under the terrain at
    // stations 0 to 2 and above it from 3 on; only 0.0 marks a missing point.
    const auto& data =
        read(Point("GOK", "0", "-1") + Point("GOK", "1", "-1") + Point("GOK", "2", "-1") + Point("GOK", "3", "-4") +
             Point("GOK", "4", "-4") + Point("MW", "0", "-2") + Point("MW", "1", "-2") + Point("MW", "2", "-2") +
             Point("MW", "3", "-2") + Point("MW", "4", "-2"));
    EXPECT_EQ(data.heights[1], (Heights{0, 0, -2, -2, -2}));
}

TEST_F(ProfileFileTest, EmptyFileGivesEmptyData) {
    for (const std::string& bytes : {std::string(), std::string("\n\n  \r\n\t\n")}) {
        const auto& data = read(bytes);
        EXPECT_EQ(data, chvt::ProfileData{});  // the old kilometre is gone as well
    }
}

TEST_F(ProfileFileTest, UnopenableFileLeavesTheDataUntouched) {
    const auto before = read(Point("GOK", "0", "10"));
    chvt::ReadFailure failure;
    EXPECT_FALSE(chvt::ReadProfileFile((folder_.path() / "fehlt.txt").string(), &failure));
    EXPECT_EQ(failure.reason.in(cad::Language::English), "the file does not exist");
    EXPECT_FALSE(chvt::ReadProfileFile(folder_.path().string()));
    EXPECT_EQ(chvt::profileData, before);
}

TEST_F(ProfileFileTest, LongLinesAndLongFilesAreReadWhole) {
    // A line longer than 255 characters is one point, not several.
    const auto& longLine = read("k,GOK\t 1\t10\t" + std::string(400, 'x') + "\n" + Point("GOK", "2", "11"));
    EXPECT_EQ(longLine.stations, (Heights{1, 2}));
    EXPECT_EQ(longLine.lineNames.size(), 1u);
    // More than 8192 lines: every point is kept.
    std::string file;
    for (int i = 0; i < 9000; ++i) file += Point("GOK", std::to_string(i), "10");
    for (int i = 0; i < 1000; ++i) file += Point("MW", std::to_string(i * 9), "11");
    const auto& big = read(file);
    EXPECT_EQ(big.stations.size(), 9000u);
    EXPECT_EQ(big.heights[1][8991], 11);
    EXPECT_EQ(big.heights[1].size(), 9000u);
}

}  // namespace
