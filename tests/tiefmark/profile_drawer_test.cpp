// ProfileDrawer in the test's own process: one session drawing profile after
// profile, as tiefmark sheets draws a reach.
#include <gtest/gtest.h>

#include "draw_command.h"
#include "installation.h"

namespace {

const std::string kInstallation = TIEFMARK_SOURCE_DIR "/examples/installation";
const std::string kLauter = TIEFMARK_SOURCE_DIR "/examples/profiles/Lauter_km_12+450.txt";

// Options refused for one profile leave nothing behind for the next: the
// next profile's answers are its own (they were read after the refused
// profile's file answer, so its dialog took the next file name for an
// action and the profile was not placed).
TEST(ProfileDrawer, ProfileAfterRefusedOptionsIsDrawn) {
    ASSERT_FALSE(tiefmark::LoadInstallation(kInstallation).has_value());
    ASSERT_FALSE(tiefmark::LoadProfile(kLauter).has_value());
    tiefmark::ProfileDrawer drawer(kInstallation, false);

    tiefmark::DrawOptions refused;
    refused.profile = kLauter;
    refused.referencePlane = 250;  // not below the lowest point
    EXPECT_THROW(drawer.draw(refused, {0, 0, 0}), tiefmark::UsageError);

    tiefmark::DrawOptions good;
    good.profile = kLauter;
    EXPECT_TRUE(drawer.draw(good, {0, 0, 0})) << drawer.whyItEnded() << "\n" << drawer.takeOutput();
    EXPECT_TRUE(drawer.draw(good, {0, -100, 0})) << drawer.whyItEnded() << "\n" << drawer.takeOutput();
}

}  // namespace
