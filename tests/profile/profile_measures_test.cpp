/*
 * Checks how the extent of a height profile and the reference plane below it are computed. Most
 * tests fill the shared globals for profile data, display settings and element definitions, run a
 * computation on them and read the result from the global measures, so the fixture resets these
 * before each test. The measures come first: the plane is derived from the stored minimum height,
 * the height scale and the first layout distance. The inverse, from a wanted plane back to a
 * distance, is tested on plain values without the globals.
 */
#include "profile/profile_measures.h"

#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "profile/profile_data.h"

namespace {

class ProfileMeasuresTest : public ::testing::Test {
protected:
    void SetUp() override {
        chvt::ClearProfileData();
        chvt::profileMeasures = chvt::ProfileMeasures{};
        // Scale 100 and distance 20 put the wanted plane 20 * 100 / 1000 = 2 below the minimum
        // height, the offset behind the expected planes further down.
        chvt::currentDisplaySettings.heightScale = 100;
        chvt::currentElementDefinitions.layoutDistances[0] = 20;
    }
    // Overwrites just the lines it is given. Heights from an earlier case stay in the later slots
    // and are hidden by lineCount alone: the single station case still has -6.5 and -0.5 in slot
    // 1, yet expects 50 for both limits.
    static void SetProfile(std::vector<double> stations, std::vector<std::vector<double>> lines) {
        chvt::profileData.stations = std::move(stations);
        for (std::size_t k = 0; k < lines.size(); ++k) chvt::profileData.heights[k] = lines[k];
        chvt::profileData.lineCount = static_cast<std::int32_t>(lines.size());
    }
};

TEST_F(ProfileMeasuresTest, MeasuresSpanAllLinesButIgnoreMissingPoints) {
    struct Case {
        const char* what;
        std::vector<double> stations;
        std::vector<std::vector<double>> lines;
        double minHeight, maxHeight, profileLength;
    };
    const Case cases[] = {
        {"reference only", {2, 5, 12.5}, {{245.3, 244.1, 246}}, 244.1, 246, 10.5},
        {"zeros of further lines do not lower the minimum", {0, 10}, {{45.3, 46}, {0, 47.5}}, 45.3, 47.5, 10},
        {"a further line may lower the minimum", {0, 10}, {{45.3, 46}, {0, 45.1}}, 45.1, 46, 10},
        // A reach below 0 m: the missing point (0.0) raises nothing.
        {"a zero does not raise the maximum of negative heights", {0, 1}, {{-5.3, -4}, {0, -4.5}}, -5.3, -4, 1},
        {"negative further heights count", {0, 1}, {{-2, -1.5}, {-6.5, -0.5}}, -6.5, -0.5, 1},
        {"a single station has no length", {7}, {{50}}, 50, 50, 0},
        {"lines beyond lineCount are not read", {0, 1}, {{10, 11}}, 10, 11, 1},
    };
    for (const auto& c : cases) {
        SetProfile(c.stations, c.lines);
        // The value 1 lies outside the height range of every case, so reading this slot would
        // shift a minimum or a maximum.
        chvt::profileData.heights[5] = {1, 1};  // never counted
        ASSERT_TRUE(chvt::ComputeProfileMeasures(chvt::profileData, chvt::profileMeasures)) << c.what;
        const auto& m = chvt::profileMeasures;
        EXPECT_DOUBLE_EQ(m.minHeight, c.minHeight) << c.what;
        EXPECT_DOUBLE_EQ(m.maxHeight, c.maxHeight) << c.what;
        EXPECT_DOUBLE_EQ(m.profileHeight, c.maxHeight - c.minHeight) << c.what;
        // The length runs from the first station to the last, not from zero: 12.5 - 2 = 10.5.
        EXPECT_DOUBLE_EQ(m.profileLength, c.profileLength) << c.what;
    }
}

TEST_F(ProfileMeasuresTest, ReferencePlaneIsRoundedDown) {
    // Needed only so that there are stations, without which no plane is computed. The heights have
    // no effect here, as the loop sets the minimum directly.
    SetProfile({0, 1}, {{45.3, 46}});
    struct Case {
        double minHeight;
        std::int32_t heightScale;
        std::int32_t expected;
    };
    // The last two rows lie far outside the 32-bit range, where the result is held at the nearest
    // limit.
    const Case cases[] = {
        {45.3, 100, 43},  // 45.3 - 2 = 43.3
        {-5.3, 100, -8},  // -7.3: below, never nearer than the wanted distance
        {-0.3, 25, -1},   // -0.8, not 0 above the band
        {-2.0, 100, -4},  // a whole number stays
        {45.3, 50, 44},   // a new height scale moves it at the next computation
        {1.0, 50, 0},
        {1e300, 100, std::numeric_limits<std::int32_t>::max()},
        {-1e300, 100, std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& c : cases) {
        chvt::profileMeasures.minHeight = c.minHeight;
        chvt::currentDisplaySettings.heightScale = c.heightScale;
        ASSERT_TRUE(chvt::ComputeAutoReferencePlane(chvt::profileData, chvt::currentDisplaySettings,
                                                    chvt::currentElementDefinitions, chvt::profileMeasures));
        EXPECT_EQ(chvt::profileMeasures.referencePlaneHeight, c.expected) << c.minHeight;
    }
}

TEST(ReferencePlaneDistance, PutsTheAutomaticPlaneAtTheWantedHeight) {
    struct Case {
        double minHeight;
        std::int32_t heightScale;
        std::int32_t plane;
        bool reached;
    };
    const Case cases[] = {
        {45.3, 100, 43, true},
        {45.3, 50, 40, true},
        {-5.3, 100, -10, true},
        {244.07, 1000, std::numeric_limits<std::int32_t>::min(), true},
        {-1e308, 100, std::numeric_limits<std::int32_t>::min(), false},  // the distance overflows
    };
    for (const auto& c : cases) {
        const std::optional<double> distance = chvt::DistanceForReferencePlane(c.minHeight, c.heightScale, c.plane);
        ASSERT_EQ(distance.has_value(), c.reached) << c.minHeight << " " << c.plane;
        // The overflowing case passes the assertion above without a value, so the distance may be
        // read only behind this check. The round trip must give exactly the wanted plane back,
        // whichever distance was chosen.
        if (distance) {
            EXPECT_EQ(chvt::AutoReferencePlaneHeight(c.minHeight, c.heightScale, *distance), c.plane);
        }
    }
}

TEST_F(ProfileMeasuresTest, WithoutStationsNothingIsComputed) {
    chvt::profileData.heights[0] = {99};  // must not be read without a station
    // Distinct marks that a computation would overwrite. Both functions must return false and
    // leave them as they are.
    chvt::profileMeasures.minHeight = 1;
    chvt::profileMeasures.maxHeight = 2;
    chvt::profileMeasures.referencePlaneHeight = 3;
    const chvt::ProfileMeasures before = chvt::profileMeasures;
    EXPECT_FALSE(chvt::ComputeProfileMeasures(chvt::profileData, chvt::profileMeasures));
    EXPECT_FALSE(chvt::ComputeAutoReferencePlane(chvt::profileData, chvt::currentDisplaySettings,
                                                 chvt::currentElementDefinitions, chvt::profileMeasures));
    EXPECT_EQ(chvt::profileMeasures.minHeight, before.minHeight);
    EXPECT_EQ(chvt::profileMeasures.maxHeight, before.maxHeight);
    EXPECT_EQ(chvt::profileMeasures.referencePlaneHeight, before.referencePlaneHeight);
}

}  // namespace
