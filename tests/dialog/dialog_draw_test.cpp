/*
 * Runs the settings dialog headless and checks labels, control states, stored settings and the
 * preview drawing after scripted steps. The fixture first fills global records with fixed values;
 * a test may alter some of them before it builds a DialogDraw and hands it a list of steps. Action
 * lines operate controls by id, and probes between them read the dialog, the global measures and
 * the preview as they stand at that moment. The dialog writes into the same globals while it runs,
 * so a second dialog in a test starts from what the first one left unless SetDialogRecords is
 * called again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cadhost/db/entities.h"
#include "cadhost/editor/session.h"
#include "dialog/preview_scene.h"
#include "dialog_fixture.h"
#include "support/temp_folder.h"

namespace chvt::testing {
namespace {

using namespace dialog_draw;

// Fixture whose headless member is built before SetUp runs, so resources and the scripted backend
// are in place before a test creates its dialog. Its destructor installs a backend without a
// script again.
class DialogDrawTest : public ::testing::Test {
protected:
    // The records are globals that outlive a test, so they are rewritten here; otherwise the
    // outcome would depend on the order of the tests.
    void SetUp() override { SetDialogRecords(); }

    // Holds the output of the latest run only, since run() clears it at the start.
    HeadlessDialogRun headless;
};

// The x of the preview's zero line: the one vertical line coloured by block.
double ZeroLineX() {
    // Needs a live preview drawing, so call it from a probe while the dialog runs. The match goes
    // by the by-block colour alone and takes the first such line.
    for (cad::Entity* entity : previewDatabase->modelSpace().entities()) {
        if (auto* line = dynamic_cast<cad::Line*>(entity); line && line->colorIndex() == cad::kColorByBlock) {
            return line->startPoint().x;
        }
    }
    // A fatal assertion needs a void function, so the failure is recorded here and a plain value
    // returned. The test is marked failed even where 0.0 happens to be the expected x.
    ADD_FAILURE() << "no zero line in the preview";
    return 0.0;
}

TEST_F(DialogDrawTest, OpensWithTheSettingsLabelsAndLists) {
    DialogDraw dialog(nullptr);
    // With no steps the script holds just the dump, so this is the state right after opening; the
    // end of input then closes the dialog.
    const Dump dump = headless.dumpAfter(dialog, {});

    // The exaggeration is the length scale over the height scale: 1000 / 100 = 10.
    EXPECT_EQ(dump.text(kExaggerationLabel), "Überhöhung: 10.00");
    EXPECT_EQ(dump.text(kProfileLengthLabel), "Profillänge: 40.00 m");
    EXPECT_EQ(dump.text(kProfileHeightLabel), "Profilhöhe: 4.200 m");
    EXPECT_EQ(dump.text(kMinHeightLabel), "min. Höhe: 45.300 m");
    // The plane lies at least 20 mm below the lowest point on paper. At 1:100 that is 2 m, so 45.3
    // - 2 = 43.3 goes down to the whole metre 43. The distance in the next label is then (45.3 -
    // 43) m at 1:100 = 23 mm.
    EXPECT_EQ(dump.text(kPlaneHeightLabel), "Höhe VE: 43 m");
    EXPECT_EQ(dump.text(kPlaneDistanceLabel), "Abstand VE: 23.0 mm");
    // The 40 m of profile take 40 mm at 1:1000, plus 25 mm for the elements beside it. From plane
    // 43 to the top 49.5 are 65 mm at 1:100, plus 43 mm for the elements above and below.
    EXPECT_EQ(dump.text(kPaperSizeLabel), "65.0 x 108.0 mm");

    EXPECT_EQ(dump.items(kLengthScaleList), 6);
    EXPECT_EQ(dump.selected(kLengthScaleList), 0);
    // Selections count from 0: 1:100 is the fifth of the six scales 1000, 500, 250, 200, 100, 50.
    EXPECT_EQ(dump.selected(kHeightScaleList), 4);
    // The six entries stand for 0 to 5 decimals, so the index of an entry is its number of
    // decimals.
    EXPECT_EQ(dump.items(kStationDecimals), 6);
    EXPECT_EQ(dump.text(kStationDecimals), "0.00");
    EXPECT_EQ(dump.text(kHeightDecimals), "0.000");
    // One entry for each of the four stations, with the first station as the initial choice.
    EXPECT_EQ(dump.items(kOriginShift), 4);
    EXPECT_EQ(dump.selected(kOriginShift), 0);
    EXPECT_EQ(dump.text(kOriginShift), "100.000");

    EXPECT_TRUE(dump.checked(kStationSuppressZeros));
    EXPECT_FALSE(dump.checked(kHeightSuppressZeros));
    for (int id : {kShowStationing, kShowHeights, kShowReferencePlane, kShowHeightBar, kShowVerticalGuides,
                   kShowHorizontalGuides, kShowTitle}) {
        EXPECT_TRUE(dump.checked(id)) << id;
    }
    EXPECT_EQ(dump.text(kTitleText), "Querprofil");
    EXPECT_EQ(dump.text(kKilometerText), "km 1+250");
    EXPECT_EQ(dump.text(kLengthScalePrefix), "LM");
    EXPECT_EQ(dump.text(kHeightScalePrefix), "HM");
    EXPECT_NE(dump.line(kTitleText).find(" focus"), std::string::npos);
    EXPECT_NE(dump.line(kLogo).find("image=218"), std::string::npos);
    EXPECT_FALSE(dump.visible(kExportButton));
    EXPECT_FALSE(dump.visible(kImportButton));
    EXPECT_TRUE(dump.enabled(kRaisePlane));
    EXPECT_EQ(headless.output.find("line "), std::string::npos) << headless.output;
}

// The stale values set first must be overwritten by the first build. The probe then alters the
// profile behind the dialog's back, which shows whether a later build reads it again.
TEST_F(DialogDrawTest, FirstBuildComputesTheMeasuresAndLaterBuildsKeepThem) {
    profileMeasures.minHeight = -1;
    profileMeasures.originShift = 7;
    DialogDraw dialog(nullptr);
    headless.run(dialog, {[] {
                              EXPECT_DOUBLE_EQ(profileMeasures.minHeight, 45.3);
                              EXPECT_DOUBLE_EQ(profileMeasures.maxHeight, 49.5);
                              // 49.5 - 45.3 is not exactly 4.2 in binary floating point, hence the
                              // tolerance here and not for the neighbouring values.
                              EXPECT_NEAR(profileMeasures.profileHeight, 4.2, 1e-12);
                              EXPECT_DOUBLE_EQ(profileMeasures.profileLength, 40.0);
                              EXPECT_EQ(profileMeasures.referencePlaneHeight, 43);
                              EXPECT_DOUBLE_EQ(profileMeasures.originShift, 100.0);
                              EXPECT_TRUE(profileMeasures.autoReferencePlane);
                              // A rebuild must not read the profile again.
                              profileData.heights[0][1] = 40.0;
                          },
                          "select 204 \"1:50\"",
                          [] {
                              EXPECT_FALSE(profileMeasures.measuresPending);
                              EXPECT_DOUBLE_EQ(profileMeasures.minHeight, 45.3);
                              // From the kept minimum 45.3 the plane at 1:50 is 45.3 - 1 = 44.3,
                              // so 44. Had the changed height 40.0 been read, it would have come
                              // out at 39.
                              EXPECT_EQ(profileMeasures.referencePlaneHeight, 44);
                          }});
}

// At 1:50 the exaggeration is 1000 / 50 = 20 and the 20 mm gap is only 1 m, so the plane rises to
// 44. Its distance is 1.3 m = 26 mm, and the paper height is 5.5 m = 110 mm plus the same 43 mm.
TEST_F(DialogDrawTest, ScaleChangesRewriteTheirLabelsOnly) {
    DialogDraw dialog(nullptr);
    const Dump dump = headless.dumpAfter(dialog, {"select 204 \"1:50\"", "select 205 #5", "select 207 #0"});
    EXPECT_EQ(currentDisplaySettings.heightScale, 50);
    EXPECT_EQ(currentDisplaySettings.stationDecimals, 5);
    EXPECT_EQ(currentDisplaySettings.heightDecimals, 0);
    EXPECT_EQ(dump.text(kExaggerationLabel), "Überhöhung: 20.00");
    EXPECT_EQ(dump.text(kPlaneHeightLabel), "Höhe VE: 44 m");
    EXPECT_EQ(dump.text(kPlaneDistanceLabel), "Abstand VE: 26.0 mm");
    EXPECT_EQ(dump.text(kPaperSizeLabel), "65.0 x 153.0 mm");
    // Written once when the dialog opened.
    EXPECT_EQ(dump.text(kProfileLengthLabel), "Profillänge: 40.00 m");
    EXPECT_EQ(dump.text(kProfileHeightLabel), "Profilhöhe: 4.200 m");
    EXPECT_EQ(dump.text(kMinHeightLabel), "min. Höhe: 45.300 m");

    // Puts the height scale back to 1:100, so that the second dialog shows the effect of the
    // length scale alone: exaggeration 500 / 100 = 5 and width 80 + 25 = 105 mm.
    SetDialogRecords();
    DialogDraw second(nullptr);
    const Dump longer = headless.dumpAfter(second, {"select 203 \"1:500\""});
    EXPECT_EQ(currentDisplaySettings.lengthScale, 500);
    EXPECT_EQ(longer.text(kExaggerationLabel), "Überhöhung: 5.00");
    EXPECT_EQ(longer.text(kPaperSizeLabel), "105.0 x 108.0 mm");
}

// One list of offered scales with the stored length scale, the expected number of entries in both
// lists and the expected selection, -1 meaning none.
struct ScaleListCase {
    std::vector<int> scales;
    int lengthScale;
    int items;
    int selected;
};

TEST_F(DialogDrawTest, ScaleListsOfferTheScalesUpToTheFirstZero) {
    // A stored scale that is not offered, such as 250, gives no selection, and so does 1000 when
    // it stands behind a zero. A leading zero leaves the lists empty.
    const ScaleListCase cases[] = {
        {{100, 1000}, 100, 2, 0},  {{1000, 100}, 100, 2, 1},  // exact text: "1:100" is not "1:1000"
        {{1000, 100}, 250, 2, -1}, {{100, 0, 1000}, 1000, 1, -1}, {{0, 100, 1000}, 100, 0, -1},
    };
    for (const ScaleListCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.scales) + " lengthScale " + std::to_string(c.lengthScale));
        SetDialogRecords();
        // Zeroes the whole array first, so the zero that ends the list follows directly after the
        // copied scales and none of the fixture's six remain.
        currentDisplaySettings.scales = {};
        std::copy(c.scales.begin(), c.scales.end(), currentDisplaySettings.scales.begin());
        currentDisplaySettings.lengthScale = c.lengthScale;
        DialogDraw dialog(nullptr);
        const Dump dump = headless.dumpAfter(dialog, {});
        EXPECT_EQ(dump.items(kLengthScaleList), c.items);
        EXPECT_EQ(dump.items(kHeightScaleList), c.items);
        EXPECT_EQ(dump.selected(kLengthScaleList), c.selected);
        // Opening the dialog without a matching entry must not replace the stored scale.
        EXPECT_EQ(currentDisplaySettings.lengthScale, c.lengthScale);
    }
}

// A zero or negative scale yields no usable quotient, so the labels keep their caption without a
// number and the paper size shows placeholders.
TEST_F(DialogDrawTest, ScalesThatCannotDivideLeaveTheLabelsWithoutValues) {
    currentDisplaySettings.lengthScale = 0;
    currentDisplaySettings.heightScale = -5;
    DialogDraw dialog(nullptr);
    Dump dump = headless.dumpAfter(dialog, {});
    EXPECT_EQ(dump.text(kExaggerationLabel), "Überhöhung:");
    EXPECT_EQ(dump.text(kPlaneDistanceLabel), "Abstand VE:");
    EXPECT_EQ(dump.text(kPaperSizeLabel), "xxx x xxx mm");

    // The records are not reset here: this dialog opens with 0 and -5 still stored, and choosing
    // two valid scales must bring the values back.
    DialogDraw second(nullptr);
    dump = headless.dumpAfter(second, {"select 203 \"1:1000\"", "select 204 \"1:100\""});
    EXPECT_EQ(dump.text(kExaggerationLabel), "Überhöhung: 10.00");
    EXPECT_EQ(dump.text(kPlaneDistanceLabel), "Abstand VE: 23.0 mm");
}

// The steps to run and the controls they should leave disabled; the name identifies the case in a
// failure message.
struct EnablingCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> disabled;  // every other control of `watched` is enabled
};

TEST_F(DialogDrawTest, ElementSwitchesEnableTheirControls) {
    const std::vector<int> watched = {kTitleText,         kKilometerText,       kLengthScalePrefix,
                                      kHeightScalePrefix, kStationDecimals,     kStationSuppressZeros,
                                      kHeightDecimals,    kHeightSuppressZeros, kLowerPlane,
                                      kRaisePlane,        kPlaneHeightLabel,    kPlaneDistanceLabel,
                                      kShowVerticalGuides};
    // The switch for the vertical guides stays enabled while stationing or heights is on, and is
    // disabled only when both are off. The last case checks that switching back on undoes the
    // disabling.
    const EnablingCase cases[] = {
        {"all on", {}, {}},
        {"title off", {"click 235"}, {kTitleText, kKilometerText, kLengthScalePrefix, kHeightScalePrefix}},
        {"stationing off", {"click 229"}, {kStationDecimals, kStationSuppressZeros}},
        {"heights off", {"check 230 off"}, {kHeightDecimals, kHeightSuppressZeros}},
        {"stationing and heights off",
         {"check 229 off", "check 230 off"},
         {kStationDecimals, kStationSuppressZeros, kHeightDecimals, kHeightSuppressZeros, kShowVerticalGuides}},
        {"reference plane off", {"click 231"}, {kLowerPlane, kRaisePlane, kPlaneHeightLabel, kPlaneDistanceLabel}},
        {"reference plane off and on", {"click 231", "click 231"}, {}},
    };
    for (const EnablingCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetDialogRecords();
        DialogDraw dialog(nullptr);
        const Dump dump = headless.dumpAfter(dialog, c.steps);
        for (int id : watched) {
            // Checks both directions: a watched control missing from the case's list must be
            // enabled, so disabling too much fails as well.
            const bool disabled = std::find(c.disabled.begin(), c.disabled.end(), id) != c.disabled.end();
            EXPECT_EQ(dump.enabled(id), !disabled) << id;
        }
        // Disabling never changes a check state.
        EXPECT_TRUE(dump.checked(kShowVerticalGuides));
    }
}

TEST_F(DialogDrawTest, SwitchesWriteTheSettingsAndThePaperSize) {
    DialogDraw dialog(nullptr);
    std::vector<std::string> sizes;
    // Reads the label from the running dialog, which gives one size per stage where a final dump
    // would show only the last.
    auto paperSize = [&] { sizes.push_back(cad::Control(dialog, kPaperSizeLabel).text()); };
    headless.run(dialog, {"click 206", "click 208", "click 233", "click 234", "click 231", paperSize, "click 232",
                          paperSize, "click 235", paperSize, "click 229", paperSize, "click 230", paperSize});
    // Without the reference plane the height counts from the lowest point, so the 23 mm below it
    // vanish: 108 - 23 = 85. The height bar then takes 20 mm of width, the title 8 mm of height,
    // stationing 10 and heights 25. What remains is the bare profile, 40 m at 1:1000 by 4.2 m at
    // 1:100.
    EXPECT_EQ(sizes, (std::vector<std::string>{"60.0 x 85.0 mm", "40.0 x 85.0 mm", "40.0 x 77.0 mm", "40.0 x 67.0 mm",
                                               "40.0 x 42.0 mm"}));
    const DisplaySettings& s = currentDisplaySettings;
    EXPECT_FALSE(s.showReferencePlane || s.showHeightBar || s.showTitle || s.showStationing || s.showHeights);
    EXPECT_FALSE(s.stationSuppressZeros);
    EXPECT_TRUE(s.heightSuppressZeros);
    EXPECT_FALSE(s.showVerticalGuides);
    EXPECT_FALSE(s.showHorizontalGuides);
}

TEST_F(DialogDrawTest, RaisingStopsBelowTheLowestPoint) {
    // Lowest point 45.0, reference plane 44 (10 mm at 1:100): ">" stays
    // enabled, but a step would reach the lowest point.
    profileData.heights[0] = {46.0, 45.0, 47.1, 49.5};
    // A gap of 10 mm is 1 m at 1:100, so the automatic plane is 45.0 - 1 = 44, exactly one step
    // below the lowest point.
    currentElementDefinitions.layoutDistances[0] = 10;
    DialogDraw dialog(nullptr);
    Dump dump = headless.dumpAfter(dialog, {"click 228"});
    EXPECT_EQ(profileMeasures.referencePlaneHeight, 44);
    EXPECT_TRUE(dump.enabled(kRaisePlane));

    // Lowest point 45.3, plane 43: 44 keeps ">" enabled, 45 disables it.
    SetDialogRecords();
    DialogDraw second(nullptr);
    std::vector<bool> raiseEnabled;
    std::vector<int> heights;
    // Records the button state and the plane together after each click, because the dump at the
    // end shows only the last of the three states.
    auto probe = [&] {
        raiseEnabled.push_back(cad::Control(second, kRaisePlane).isEnabled());
        heights.push_back(profileMeasures.referencePlaneHeight);
    };
    dump = headless.dumpAfter(second, {"click 228", probe, "click 228", probe, "click 227", probe});
    EXPECT_EQ(heights, (std::vector<int>{44, 45, 44}));
    EXPECT_EQ(raiseEnabled, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(dump.text(kPlaneHeightLabel), "Höhe VE: 44 m");
    // (45.3 - 44) m at 1:100 is 13 mm, below the automatic gap of 20 mm: manual steps may go
    // closer than the automatic plane does.
    EXPECT_EQ(dump.text(kPlaneDistanceLabel), "Abstand VE: 13.0 mm");
    // Manual steps leave the automatic mode on, which is why the next change of a setting can
    // place the plane anew.
    EXPECT_TRUE(profileMeasures.autoReferencePlane);
}

TEST_F(DialogDrawTest, ManualStepsLastUntilTheNextOtherChange) {
    DialogDraw dialog(nullptr);
    double planeY = 0;
    // Finds the plane's line by its colour, 21 being the second of the fixture's colour indices,
    // which start at 20. The cast to a reference throws if an entity of that colour is not a line.
    auto planeLine = [&] {
        for (cad::Entity* entity : previewDatabase->modelSpace().entities()) {
            if (entity->colorIndex() == 21) planeY = dynamic_cast<cad::Line&>(*entity).startPoint().y;
        }
    };
    const Dump dump = headless.dumpAfter(dialog, {"click 227", "click 227", planeLine,
                                                  [&] {
                                                      // Two steps down from the automatic 43. Heights are
                                                      // drawn multiplied by the exaggeration, so 41 m lies
                                                      // at y = 410.
                                                      EXPECT_EQ(profileMeasures.referencePlaneHeight, 41);
                                                      EXPECT_DOUBLE_EQ(planeY, 410.0);
                                                  },
                                                  "select 204 \"1:50\"", planeLine});
    // The scale change discards the manual steps and computes the plane again: 44 at 1:50, not two
    // metres below that.
    EXPECT_EQ(profileMeasures.referencePlaneHeight, 44);
    EXPECT_DOUBLE_EQ(planeY, 20 * 44.0);
    EXPECT_EQ(dump.text(kPlaneHeightLabel), "Höhe VE: 44 m");
}

struct OriginShiftCase {
    std::string action;
    double originShift;
};

TEST_F(DialogDrawTest, OriginShiftFollowsTheComboAndMovesTheZeroLine) {
    // Typed text is read as a number from its start as far as it goes: "12,5" stops at the comma
    // and gives 12, leading blanks and a trailing unit are ignored, and text without a number
    // gives 0.
    const OriginShiftCase cases[] = {
        {"type 236 \"12,5\"", 12.0},        {"type 236 \"Mitte\"", 0.0},
        {"type 236 \"  -3.5e1 m\"", -35.0}, {"keys 236 \"7\"", 100.0007},  // appended to "100.000"
        {"select 236 \"110.500\"", 110.5},  {"select 236 #2", 125.25},
    };
    for (const OriginShiftCase& c : cases) {
        SCOPED_TRACE(c.action);
        // Each case needs the origin back at 100.0, since the case before it left its own shift in
        // the global measures.
        SetDialogRecords();
        DialogDraw dialog(nullptr);
        headless.run(dialog, {c.action, [&] {
                                  EXPECT_DOUBLE_EQ(profileMeasures.originShift, c.originShift);
                                  // The preview's x counts from the first station, 100.0. A shift
                                  // of 12 therefore puts the zero line at -88, and the third
                                  // station, 125.25, at 25.25.
                                  EXPECT_DOUBLE_EQ(ZeroLineX(), c.originShift - 100.0);
                              }});
    }
}

TEST_F(DialogDrawTest, OriginShiftStartsExactAndOkReadsTheTypedText) {
    // A station with more than the three decimals shown by the combo box, so that the exact value
    // and the displayed text differ.
    profileData.stations[0] = 100.0004;
    DialogDraw dialog(nullptr);
    headless.run(dialog, {[&] {
                              EXPECT_DOUBLE_EQ(profileMeasures.originShift, 100.0004);
                              EXPECT_EQ(cad::Control(dialog, kOriginShift).text(), "100.000");
                          },
                          "click 1"});
    // "Erstellen" reads the entry's text.
    EXPECT_DOUBLE_EQ(profileMeasures.originShift, 100.0);

    DialogDraw second(nullptr);
    EXPECT_EQ(headless.run(second, {"type 236 \"12,5\"", "click 1"}), cad::IDOK);
    // Accepting reads the typed text by the same rule as typing it, so the comma again ends the
    // number.
    EXPECT_DOUBLE_EQ(profileMeasures.originShift, 12.0);
}

TEST_F(DialogDrawTest, OkStoresTheTextsAndCancelDoesNot) {
    // With no stored text the field is filled from the profile's kilometre, "1+250". The setting
    // itself stays empty until the dialog is accepted.
    currentDisplaySettings.kilometerText.clear();
    DialogDraw dialog(nullptr);
    const Dump dump = headless.dumpAfter(dialog, {});
    EXPECT_EQ(dump.text(kKilometerText), "1+250");
    EXPECT_EQ(currentDisplaySettings.kilometerText, "");

    DialogDraw cancelled(nullptr);
    EXPECT_EQ(headless.run(cancelled, {"type 209 \"Entwurf\"", "click 2"}), cad::IDCANCEL);
    EXPECT_EQ(currentDisplaySettings.titleText, "Querprofil");
    EXPECT_EQ(currentDisplaySettings.kilometerText, "");

    DialogDraw accepted(nullptr);
    // Switching the title off disables the text fields, yet accepting still stores what they hold,
    // including the prefilled kilometre that was never edited.
    EXPECT_EQ(headless.run(accepted, {"type 209 \"Querschnitt Ä\"", "type 212 \"Höhen\"", "click 235", "click 1"}),
              cad::IDOK);
    EXPECT_EQ(currentDisplaySettings.titleText, "Querschnitt Ä");
    EXPECT_EQ(currentDisplaySettings.kilometerText, "1+250");
    EXPECT_EQ(currentDisplaySettings.lengthScalePrefix, "LM");
    EXPECT_EQ(currentDisplaySettings.heightScalePrefix, "Höhen");
    EXPECT_FALSE(currentDisplaySettings.showTitle);
    // The dialog object is still in scope here, so the preview drawing is released when the run
    // ends and not by the destructor.
    EXPECT_EQ(previewDatabase, nullptr) << "the preview drawing goes with the dialog";
}

// An empty profile gives nothing to compute from, so the measures set here must survive both the
// build and the scale change.
TEST_F(DialogDrawTest, WithoutStationsNothingIsDrawnAndTheMeasuresStay) {
    profileData.stations.clear();
    profileData.heights = {};
    profileData.lineCount = 0;
    profileMeasures.minHeight = 12.5;
    profileMeasures.referencePlaneHeight = 10;
    profileMeasures.originShift = 3;
    DialogDraw dialog(nullptr);
    // Starts at a value that cannot pass for the expected 0, so the check fails if the probe never
    // runs.
    std::size_t entities = 99;
    const Dump dump = headless.dumpAfter(dialog, {"select 204 \"1:50\"", "type 236 \"4\"", "click 228",
                                                  [&] { entities = previewDatabase->modelSpace().entities().size(); }});
    EXPECT_EQ(entities, 0u);
    EXPECT_DOUBLE_EQ(profileMeasures.minHeight, 12.5);
    // Raising still works on the stored values: 10 goes to 11, which is below the stored minimum
    // 12.5.
    EXPECT_EQ(profileMeasures.referencePlaneHeight, 11);
    EXPECT_EQ(dump.items(kOriginShift), 0);
    EXPECT_EQ(dump.text(kMinHeightLabel), "min. Höhe: 12.500 m");
}

TEST_F(DialogDrawTest, SelectionChangesWithoutSelectionChangeNothing) {
    currentDisplaySettings.lengthScale = 333;  // not offered: no selection
    DialogDraw dialog(nullptr);
    headless.run(dialog, {[&] {
                     const int before = currentDisplaySettings.heightScale;
                     // Sends the notification although the list has no selection. A handler that
                     // used -1 as an index or as a scale would change the setting.
                     dialog.notify(kLengthScaleList, cad::Notification::SelectionChange);
                     cad::ListBox(dialog, kHeightScaleList).setCurrentSelection(-1);
                     dialog.notify(kHeightScaleList, cad::Notification::SelectionChange);
                     cad::ComboBox(dialog, kOriginShift).setCurrentSelection(-1);
                     dialog.notify(kOriginShift, cad::Notification::SelectionChange);
                     EXPECT_EQ(currentDisplaySettings.lengthScale, 333);
                     EXPECT_EQ(currentDisplaySettings.heightScale, before);
                     EXPECT_DOUBLE_EQ(profileMeasures.originShift, 100.0);
                 }});
}

TEST_F(DialogDrawTest, LabelsKeepTrailingZerosAndRestoreTheDrawingsDimzin) {
    // Declared outside the inner block, so the session that keeps its registry in this folder ends
    // before the folder object is destroyed.
    const testing_support::TempFolder folder;
    {
        cad::SessionOptions options;
        options.registryFolder = folder.path() / "registry";
        cad::Session session(std::move(options));
        // DIMZIN 8 suppresses trailing zeros in decimal numbers. Labels that followed the
        // drawing's setting would read "20" and "65" here, so they must be formatted independently
        // of it, with the value 8 in force again afterwards.
        session.database().setDimzin(8);
        DialogDraw dialog(nullptr);
        const Dump dump = headless.dumpAfter(dialog, {"select 204 \"1:50\""});
        EXPECT_EQ(dump.text(kExaggerationLabel), "Überhöhung: 20.00");
        EXPECT_EQ(dump.text(kPaperSizeLabel), "65.0 x 153.0 mm");
        EXPECT_EQ(session.database().dimzin(), 8);
    }
}

TEST_F(DialogDrawTest, WithoutGraphicsThePreviewIsInertAndTheDialogWorks) {
    // This program has no GUI application, so the host gives no graphics.
    DialogDraw dialog(nullptr);
    // Sends wheel, button, move, resize and paint events to a preview that has no graphics, then
    // changes a scale to show that the rest of the dialog still responds.
    const int result =
        headless.run(dialog, {"preview wheel 1", "preview lbutton-down 3 3", "preview mbutton-down 3 3",
                              "preview move 9 9", "preview mbutton-up 9 9", "preview mbutton-dblclk 9 9",
                              "preview resize 50 20", "preview paint", "select 204 \"1:50\"",
                              [&] {
                                  EXPECT_FALSE(dialog.Preview().HasGraphics());
                                  // The preview drawing is built even though nothing can display
                                  // it.
                                  EXPECT_NE(previewDatabase, nullptr);
                                  EXPECT_EQ(cad::Control(dialog, kPlaneHeightLabel).text(), "Höhe VE: 44 m");
                              },
                              "click 1"});
    EXPECT_EQ(result, cad::IDOK);
    // No dump was requested, so anything printed would be a message from one of the steps.
    EXPECT_EQ(headless.output, "");
}

TEST_F(DialogDrawTest, AnswersTheKeepFocusQuery) {
    DialogDraw dialog(nullptr);
    headless.run(dialog, {"keepfocus"});
    EXPECT_NE(headless.output.find("keep focus: yes"), std::string::npos);
}

}  // namespace
}  // namespace chvt::testing
