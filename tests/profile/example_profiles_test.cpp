/*
 * Reads the bundled example profiles with the definitions of the bundled installation and compares
 * names, counts and heights with what they are meant to hold. The results land in the globals
 * profileData and profileMeasures. Each read therefore starts with ClearProfileData, and the
 * measures are computed only after the read succeeded.
 */
#include <gtest/gtest.h>

#include "config/element_definitions.h"
#include "config/install_path.h"
#include "profile/profile_check.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"

namespace {

// The bundled profiles read as intended with the bundled installation.
TEST(ExampleProfiles, ReadAsIntended) {
    chvt::installPath = TIEFMARK_SOURCE_DIR "/examples/installation";
    ASSERT_TRUE(chvt::ReadElementDefinitionsFile(chvt::currentElementDefinitions));
    struct Case {
        const char* file;
        const char* kilometre;
        std::vector<std::string> names;
        double lowest, highest;  // bounds of the heights
    };
    const Case cases[] = {
        {"Lauter_km_12+450.txt", "12+450", {"GOK", "MW", "HQ100"}, 243.9, 249.8},
        {"Wernitz_km_3+120.txt", "3+120", {"GOK", "MNW", "MW", "HQ100"}, 418.6, 422.2},
        {"Sulzbach_km_0+875.txt", "0+875", {"GOK", "MW", "HQ10"}, 248.5, 251.4},
        {"Altmuehl_km_48+200_gross.txt", "48+200", {"GOK", "MNW", "MW", "MHW", "HQ10", "HQ100"}, 241.0, 247.3},
    };
    for (const auto& c : cases) {
        chvt::ClearProfileData();
        const std::string path = TIEFMARK_SOURCE_DIR "/examples/profiles/" + std::string(c.file);
        ASSERT_TRUE(chvt::ReadProfileFile(path)) << c.file;
        // Reading alone is not enough, since the reader also takes files that it turns into a
        // wrong profile; the check finds those.
        EXPECT_TRUE(chvt::CheckProfileFile(path).empty()) << c.file;
        const auto& data = chvt::profileData;
        EXPECT_EQ(data.kilometre, c.kilometre) << c.file;
        EXPECT_EQ(data.lineNames, c.names) << c.file;
        EXPECT_EQ(data.lineCount, static_cast<std::int32_t>(c.names.size())) << c.file;
        ASSERT_TRUE(chvt::ComputeProfileMeasures(chvt::profileData, chvt::profileMeasures));
        // The bounds lie just outside the real heights. A height misread as 0 would pull the
        // minimum of the Lauter profile below 243.9 and fail here.
        EXPECT_GT(chvt::profileMeasures.minHeight, c.lowest) << c.file;
        EXPECT_LT(chvt::profileMeasures.maxHeight, c.highest) << c.file;
    }
}

TEST(ExampleProfiles, DenseSurveyIsThinned) {
    chvt::installPath = TIEFMARK_SOURCE_DIR "/examples/installation";
    ASSERT_TRUE(chvt::ReadElementDefinitionsFile(chvt::currentElementDefinitions));
    chvt::ClearProfileData();
    ASSERT_TRUE(chvt::ReadProfileFile(TIEFMARK_SOURCE_DIR "/examples/profiles/Sulzbach_km_0+875.txt"));
    // The file holds 112 terrain points, many of them 0.2 m apart on straight runs.
    EXPECT_LT(chvt::profileData.stations.size(), 112u);
    // Fewer than 112 stations shows that points were dropped; more than 60 shows that the thinning
    // did not take away too much of the terrain.
    EXPECT_GT(chvt::profileData.stations.size(), 60u);
}

}  // namespace
