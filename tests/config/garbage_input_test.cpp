/*
 * Feeds the same random bytes to the three settings readers and to the profile reader, runs the
 * profile calculations on whatever came of them, and checks that parallel arrays keep matching
 * lengths.
 */
#include <random>

#include <gtest/gtest.h>

#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "config/install_path.h"
#include "config/line_definitions.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"
#include "support/temp_folder.h"

namespace {

// Whatever a file holds, no reader may crash or read out of range (the
// sanitizer build runs this as well). Bytes are drawn mostly from the
// characters that steer the readers.
TEST(GarbageInput, ReadersNeverCrash) {
    testing_support::TempFolder folder;
    chvt::installPath = folder.path().string();
    // A fixed seed, since std::mt19937 gives the same numbers on every platform: a round that
    // fails will fail again on the next run.
    std::mt19937 random(20261218);
    const std::string alphabet = ",;\t\n\r \v\f-\\.0123456789eE+EOFx\xE4\x80*";
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const int length = static_cast<int>(random() % 600);
        for (int i = 0; i < length; ++i) {
            // One byte in eight, on average, is drawn from all 256 values, the others from the
            // alphabet.
            bytes += random() % 8 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
        }
        for (const char* file : {"CHVTSettings.ini", "CHVTProfiles.ini", "CHVTLinedef.ini"}) {
            folder.write(std::string("System/") + file, bytes);
        }
        chvt::DisplaySettings settings;
        chvt::ElementDefinitions definitions;
        chvt::LineDefinitionTable table;
        chvt::ReadFailure failure;
        chvt::ReadSettingsFile(settings, &failure);
        chvt::ReadElementDefinitionsFile(definitions, &failure);
        // Unlike the two calls above, whose result is left open, this reader has to accept
        // whatever bytes the file holds.
        EXPECT_TRUE(chvt::ReadLineDefinitionsFile(table, &failure));
        EXPECT_EQ(table.codes.size(), table.labels.size());
        EXPECT_EQ(table.codes.size(), table.colorIndices.size());

        chvt::currentElementDefinitions.thinningDistance = (random() % 3) * 0.5;
        chvt::currentElementDefinitions.thinningAngle = 5;
        // The profile data is global and outlives the round, so it is emptied before the next
        // file.
        chvt::ClearProfileData();
        ASSERT_TRUE(chvt::ReadProfileFile(folder.write("profil.txt", bytes)));
        const auto& data = chvt::profileData;
        ASSERT_EQ(data.stations.size(), data.heights[0].size());
        for (std::int32_t k = 1; k < data.lineCount; ++k) EXPECT_GE(data.heights[k].size(), data.stations.size());
        // False is expected when no station was read; the call below runs even then.
        EXPECT_EQ(chvt::ComputeProfileMeasures(chvt::profileData, chvt::profileMeasures), !data.stations.empty());
        chvt::ComputeAutoReferencePlane(chvt::profileData, chvt::currentDisplaySettings,
                                        chvt::currentElementDefinitions, chvt::profileMeasures);
    }
}

}  // namespace
