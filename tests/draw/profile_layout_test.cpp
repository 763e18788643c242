/*
 * Checks the drawing layout computed for a longitudinal profile, and the conversion of map scales
 * to drawing units. One fixture holds a complete set of inputs, and its layout() passes them to
 * ComputeProfileLayout afresh on each call, so a test changes the inputs first and calls it
 * afterwards. The first test pins the full layout, the second changes the settings case by case,
 * and the third covers the scale conversion alone.
 */
#include "draw/profile_layout.h"

#include <gtest/gtest.h>

#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"

namespace chvt {
namespace {

// Length scale 1:100, height scale 1:50, gaps 5/10/20/3 mm, title texts
// 5/3.5/2.5 mm, two lines, lowest point 45.3 over a reference plane at 43,
// 4.2 m high and 30 m long, every element on.
struct LayoutFixture {
    DisplaySettings settings;
    ElementDefinitions definitions;
    ProfileData profile;
    ProfileMeasures measures;

    LayoutFixture() {
        settings.lengthScale = 100;
        settings.heightScale = 50;
        settings.showReferencePlane = settings.showStationing = settings.showHeights = true;
        settings.showHeightBar = settings.showTitle = true;
        definitions.layoutDistances[1] = 5;
        definitions.layoutDistances[2] = 10;
        definitions.layoutDistances[3] = 20;
        definitions.layoutDistances[4] = 3;
        definitions.textHeights[4] = 5;
        definitions.textHeights[5] = 3.5;
        definitions.textHeights[6] = 2.5;
        profile.lineCount = 2;
        measures.minHeight = 45.3;
        measures.referencePlaneHeight = 43;
        measures.profileHeight = 4.2;
        measures.profileLength = 30;
    }
    ProfileLayout layout() const { return ComputeProfileLayout(settings, definitions, profile, measures); }
};

TEST(ComputeProfileLayout, EveryElementShown) {
    const LayoutFixture f;
    const ProfileLayout l = f.layout();
    EXPECT_DOUBLE_EQ(l.s, 0.1);
    EXPECT_DOUBLE_EQ(l.e, 2);
    EXPECT_DOUBLE_EQ(l.profileLeft, 2);
    // The 30 m length plus the 2 units left of the profile, which match the 20 mm gap times 0.1.
    EXPECT_DOUBLE_EQ(l.width, 32);
    EXPECT_EQ(l.rows, 3);
    EXPECT_DOUBLE_EQ(l.bandTop, 3);
    // Three rows of 10 mm give the band top at 3, and the 5 mm gap adds 0.5.
    EXPECT_DOUBLE_EQ(l.yRef, 3.5);
    // The lowest point is 2.3 m above the reference plane, doubled to 4.6 by the exaggeration: 3.5
    // + 4.6 = 8.1.
    EXPECT_DOUBLE_EQ(l.profileBase, 8.1);
    EXPECT_DOUBLE_EQ(l.titleBandHeight, 0.8);
    // 8.1 + 4.2 * 2 + 0.8: base, exaggerated profile height and title band.
    EXPECT_DOUBLE_EQ(l.height, 17.3);
    // The reference plane lies where its height is drawn.
    EXPECT_NEAR(l.profileBase - (45.3 - 43) * l.e, l.yRef, 1e-12);
}

TEST(ComputeProfileLayout, SwitchesMoveTheParts) {
    struct Case {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing.
        void (*change)(LayoutFixture&);
        // The cases fill these by position, so two swapped doubles would still compile; keep the
        // order in step with the rows below.
        double profileLeft, width, yRef, profileBase, titleBandHeight, height;
        int rows;
    };
    const Case cases[] = {
        // The band's closing line at 3.5 and the lowest point one more gap up.
        {"no reference plane", [](LayoutFixture& f) { f.settings.showReferencePlane = false; }, 2, 32, 3.5, 4.0, 0.8,
         13.2, 3},
        // No band and no gap: the reference plane at y = 0.
        {"no band", [](LayoutFixture& f) { f.settings.showStationing = f.settings.showHeights = false; }, 2, 32, 0, 4.6,
         0.8, 13.8, 0},
        {"no height bar", [](LayoutFixture& f) { f.settings.showHeightBar = false; }, 0, 30, 3.5, 8.1, 0.8, 17.3, 3},
        {"no title", [](LayoutFixture& f) { f.settings.showTitle = false; }, 2, 32, 3.5, 8.1, 0, 16.5, 3},
        {"heights only", [](LayoutFixture& f) { f.settings.showStationing = false; }, 2, 32, 2.5, 7.1, 0.8, 16.3, 2},
        {"equal scales draw heights true to size", [](LayoutFixture& f) { f.settings.heightScale = 100; }, 2, 32, 3.5,
         5.8, 0.8, 10.8, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps one change from leaking into the next.
        LayoutFixture f;
        c.change(f);
        const ProfileLayout l = f.layout();
        EXPECT_EQ(l.rows, c.rows);
        EXPECT_NEAR(l.profileLeft, c.profileLeft, 1e-12);
        EXPECT_NEAR(l.width, c.width, 1e-12);
        EXPECT_NEAR(l.yRef, c.yRef, 1e-12);
        EXPECT_NEAR(l.profileBase, c.profileBase, 1e-12);
        EXPECT_NEAR(l.titleBandHeight, c.titleBandHeight, 1e-12);
        EXPECT_NEAR(l.height, c.height, 1e-12);
    }
}

TEST(UnitsForScales, RefusesScalesThatCannotBeDrawn) {
    const auto units = UnitsForScales(100, 50);
    // Stops the test here if there is no result, since the next lines dereference it.
    ASSERT_TRUE(units);
    EXPECT_DOUBLE_EQ(units->paper, 0.1);
    EXPECT_DOUBLE_EQ(units->exaggeration, 2);
    EXPECT_FALSE(UnitsForScales(0, 50));
    EXPECT_FALSE(UnitsForScales(100, 0));
    EXPECT_FALSE(UnitsForScales(-100, 50));
}

}  // namespace
}  // namespace chvt
