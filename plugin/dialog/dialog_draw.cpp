/*
 * Runs the dialog in which the user sets the scales, labels and visible parts of a profile drawing
 * beside a live preview. Most controls write straight into currentDisplaySettings or
 * profileMeasures, which the scene build also takes, while the title, kilometre and prefix texts
 * wait for onOk. Changes of scale, decimals, origin and plane height go through RefreshPreview,
 * which rebuilds the scene, refits the view and then rewrites the labels. The refit also updates
 * the paper size, which is calculated from the profile records and not from the view. The preview
 * starts in onInitDialog and is taken apart in onDestroy, graphics before database.
 */
#include "dialog/dialog_draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "cadhost/db/tables.h"
#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "config/line_definitions.h"
#include "dialog/label_format.h"
#include "dialog/preview_scene.h"
#include "draw/drawing_units.h"
#include "draw/profile_records.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"

namespace chvt {

using namespace dialog_draw;

namespace {

// Entry i shows i decimals, so a list position is the decimals count itself: position 3 is "0.000"
// and is stored as 3.
constexpr std::array<const char*, 6> kDecimalsTexts{"0", "0.0", "0.00", "0.000", "0.0000", "0.00000"};
constexpr double kFitZoomFactor = 0.95;
// What the labels show while a scale cannot be divided by (a denominator of
// 0 or less): their caption without a value.
constexpr const char* kExaggerationCaption = "Überhöhung:";
constexpr const char* kPlaneDistanceCaption = "Abstand VE:";
constexpr const char* kPaperSizePlaceholder = "xxx x xxx mm";

// Used both to fill the scale lists and to find the current scale in them, so the two texts always
// match: 250 gives "1:250".
std::string ScaleText(int denominator) { return "1:" + std::to_string(denominator); }

// The lists are filled from scales[0] up to this count, and the scale handlers refuse a position
// at or beyond it.
std::size_t OfferedScaleCount() { return OfferedScales(currentDisplaySettings).size(); }

// The profile's size on paper as the label shows it, in millimetres;
// nothing while a scale cannot be divided by.
struct PaperSize {
    double width = 0;
    double height = 0;
};

// Adds up the parts that are switched on. Measures of the profile itself go through
// ToPaperMillimetres with their scale, while layout distances and text heights are already paper
// sizes and are added as they are.
std::optional<PaperSize> PaperSizeOf(const ProfileRecords& records) {
    const DisplaySettings& settings = records.settings;
    const ElementDefinitions& definitions = records.definitions;
    const ProfileMeasures& measures = records.measures;
    if (!UnitsForScales(settings.lengthScale, settings.heightScale)) return std::nullopt;
    auto distance = [&](layout_distance::Index index) { return definitions.layoutDistances[index]; };
    auto textHeight = [&](text_height::Index index) { return definitions.textHeights[index]; };
    using namespace layout_distance;

    PaperSize size;
    // The strip between the lowest point and the reference plane counts only while the plane is
    // shown: a lowest point of 103.4 over a plane at 100 adds 3.4 before scaling.
    const double planeDepth = settings.showReferencePlane ? measures.minHeight - measures.referencePlaneHeight : 0.0;
    size.height = ToPaperMillimetres(measures.profileHeight + planeDepth, settings.heightScale);
    // The gap above the label band is added once, whichever of the two kinds of row is shown. With
    // stationing, heights and two profile lines the band is kBandToPlane plus three times
    // kRowHeight.
    if (settings.showStationing || settings.showHeights) size.height += distance(kBandToPlane);
    if (settings.showStationing) size.height += distance(kRowHeight);
    if (settings.showHeights) size.height += records.profile.lineCount * distance(kRowHeight);
    // The title texts share one row, so the tallest of the three sets its height.
    if (settings.showTitle)
        size.height += std::max({textHeight(text_height::kTitle), textHeight(text_height::kKilometre),
                                 textHeight(text_height::kScales)}) +
                       distance(kTitleGap);

    size.width = ToPaperMillimetres(measures.profileLength, settings.lengthScale);
    if (settings.showReferencePlane) size.width += distance(kPlaneOverhang);
    if (settings.showHeightBar) size.width += distance(kHeightBarColumn);
    return size;
}

}  // namespace

// The handlers are registered here, before onInitDialog fills the controls.
DialogDraw::DialogDraw(const cad::NativeWindow* parent) : cad::Dialog(kTemplateId, parent) { MapMessages(); }

DialogDraw::~DialogDraw() = default;

void DialogDraw::MapMessages() {
    using cad::Notification;
    onKeepFocusQuery([] { return true; });
    on(kLengthScaleList, Notification::SelectionChange, [this] { OnLengthScaleChanged(); });
    on(kHeightScaleList, Notification::SelectionChange, [this] { OnHeightScaleChanged(); });
    on(kLowerPlane, Notification::Clicked, [this] { OnLowerPlane(); });
    on(kRaisePlane, Notification::Clicked, [this] { OnRaisePlane(); });
    // The id is captured by value because the loop variable is gone by the time a click arrives;
    // each handler keeps its own.
    for (cad::ControlId id : {kShowHeights, kShowReferencePlane, kShowHeightBar, kShowHorizontalGuides,
                              kShowVerticalGuides, kShowTitle, kShowStationing}) {
        on(id, Notification::Clicked, [this, id] { OnElementSwitch(id); });
    }
    // The two zero suppression switches just record their state; unlike the decimals lists they
    // start no rebuild.
    on(kStationSuppressZeros, Notification::Clicked,
       [this] { currentDisplaySettings.stationSuppressZeros = stationSuppressZerosCheck.isChecked(); });
    on(kHeightSuppressZeros, Notification::Clicked,
       [this] { currentDisplaySettings.heightSuppressZeros = heightSuppressZerosCheck.isChecked(); });
    on(kHeightDecimals, Notification::SelectionChange, [this] { OnHeightDecimalsChanged(); });
    on(kStationDecimals, Notification::SelectionChange, [this] { OnStationDecimalsChanged(); });
    // The settings buttons stay hidden and do nothing.
    on(kExportButton, Notification::Clicked, [] {});
    on(kImportButton, Notification::Clicked, [] {});
    // The origin can be picked from the list or typed, and each way has its own notification and
    // handler.
    on(kOriginShift, Notification::SelectionChange, [this] { OnOriginShiftSelected(); });
    on(kOriginShift, Notification::EditChange, [this] { OnOriginShiftEdited(); });
}

bool DialogDraw::onInitDialog() {
    DisplaySettings& settings = currentDisplaySettings;

    centreOverParent();
    logo.setImage(kLogoImageId);
    // Without the preview control the set-up ends here, before any list or edit field is filled.
    if (!previewControl.Subclass()) return false;
    addToolTip(kExportButton, "Einstellungen exportieren");
    addToolTip(kImportButton, "Einstellungen importieren");
    activateToolTips(true);

    // Both lists get the scales in the same order as the array, because the handlers use the
    // selected position as an index into scales.
    for (std::size_t i = 0; i < OfferedScaleCount(); ++i) {
        const std::string text = ScaleText(settings.scales[i]);
        lengthScaleList.addString(text);
        heightScaleList.addString(text);
    }
    lengthScaleList.selectString(ScaleText(settings.lengthScale));
    heightScaleList.selectString(ScaleText(settings.heightScale));

    for (const char* text : kDecimalsTexts) {
        stationDecimalsCombo.addString(text);
        heightDecimalsCombo.addString(text);
    }
    stationDecimalsCombo.setCurrentSelection(settings.stationDecimals);
    heightDecimalsCombo.setCurrentSelection(settings.heightDecimals);

    stationSuppressZerosCheck.setCheck(settings.stationSuppressZeros);
    heightSuppressZerosCheck.setCheck(settings.heightSuppressZeros);
    showStationingCheck.setCheck(settings.showStationing);
    showHeightsCheck.setCheck(settings.showHeights);
    showReferencePlaneCheck.setCheck(settings.showReferencePlane);
    showHeightBarCheck.setCheck(settings.showHeightBar);
    showHorizontalGuidesCheck.setCheck(settings.showHorizontalGuides);
    showVerticalGuidesCheck.setCheck(settings.showVerticalGuides);
    showTitleCheck.setCheck(settings.showTitle);

    titleEdit.setText(settings.titleText);
    lengthScalePrefixEdit.setText(settings.lengthScalePrefix);
    heightScalePrefixEdit.setText(settings.heightScalePrefix);
    // The field shows what KilometreShown makes of the settings and the profile, and onOk then
    // stores the field's text as kilometerText.
    kilometerEdit.setText(KilometreShown(settings, profileData));
    titleEdit.setFocus();

    WriteScaleLabels();
    // This flag and the origin shift below must be set before InitPreview, which passes
    // profileMeasures to the scene build.
    profileMeasures.autoReferencePlane = true;

    for (double station : profileData.stations) originShiftCombo.addString(FormatLabelNumber(station, 3));
    originShiftCombo.setCurrentSelection(0);
    // A profile without stations leaves the origin shift as it was.
    if (!profileData.stations.empty()) profileMeasures.originShift = profileData.stations[0];

    // The result is not used, so the dialog still opens when no preview can be shown. The labels
    // that follow read profileMeasures after the scene build has had it.
    InitPreview();

    profileLengthLabel.setText(
        "Profillänge: " + FormatLabelNumber(profileMeasures.profileLength, settings.stationDecimals) + " m");
    profileHeightLabel.setText(
        "Profilhöhe: " + FormatLabelNumber(profileMeasures.profileHeight, settings.heightDecimals) + " m");
    minHeightLabel.setText("min. Höhe: " + FormatLabelNumber(profileMeasures.minHeight, settings.heightDecimals) +
                           " m");
    WriteMeasureLabels();
    UpdateControlStates();
    return true;
}

void DialogDraw::WriteScaleLabels() {
    const DisplaySettings& settings = currentDisplaySettings;
    if (const auto units = UnitsForScales(settings.lengthScale, settings.heightScale)) {
        exaggerationLabel.setText("Überhöhung: " + FormatLabelNumber(units->exaggeration, 2));
    } else {
        exaggerationLabel.setText(kExaggerationCaption);
    }
}

// Tests the height scale alone instead of calling UnitsForScales, since the distance needs no
// length scale: a length scale of 0 still leaves the distance shown.
void DialogDraw::WriteMeasureLabels() {
    const ProfileMeasures& measures = profileMeasures;
    planeHeightLabel.setText("Höhe VE: " + FormatLabelNumber(measures.referencePlaneHeight, 0) + " m");
    const int heightScale = currentDisplaySettings.heightScale;
    if (heightScale > 0) {
        const double distance = ToPaperMillimetres(measures.minHeight - measures.referencePlaneHeight, heightScale);
        planeDistanceLabel.setText("Abstand VE: " + FormatLabelNumber(distance, 1) + " mm");
    } else {
        planeDistanceLabel.setText(kPlaneDistanceCaption);
    }
}

// The rebuild comes first because the scene build is handed profileMeasures, from which the
// measure labels are then written. The paper size needs no call here: the refit inside
// RebuildPreview updates it when there is a database.
void DialogDraw::RefreshPreview() {
    RebuildPreview();
    WriteScaleLabels();
    WriteMeasureLabels();
}

void DialogDraw::UpdatePaperSize() {
    if (const auto size = PaperSizeOf(CurrentProfileRecords())) {
        paperSizeLabel.setText(FormatLabelNumber(size->width, 1) + " x " + FormatLabelNumber(size->height, 1) + " mm");
    } else {
        paperSizeLabel.setText(kPaperSizePlaceholder);
    }
}

// Derives the enabled state from the settings, not from the check boxes, so a handler has to store
// its switch before calling this.
void DialogDraw::UpdateControlStates() {
    const DisplaySettings& settings = currentDisplaySettings;
    for (cad::Control* text :
         {static_cast<cad::Control*>(&titleEdit), static_cast<cad::Control*>(&kilometerEdit),
          static_cast<cad::Control*>(&lengthScalePrefixEdit), static_cast<cad::Control*>(&heightScalePrefixEdit)}) {
        text->enable(settings.showTitle);
    }
    stationDecimalsCombo.enable(settings.showStationing);
    stationSuppressZerosCheck.enable(settings.showStationing);
    heightDecimalsCombo.enable(settings.showHeights);
    heightSuppressZerosCheck.enable(settings.showHeights);
    lowerPlaneButton.enable(settings.showReferencePlane);
    raisePlaneButton.enable(settings.showReferencePlane);
    planeHeightLabel.enable(settings.showReferencePlane);
    planeDistanceLabel.enable(settings.showReferencePlane);
    // Must come after the plane buttons are enabled above, as it overrides that for a plane with
    // less than one step left. With a lowest point of 103.4, a plane at 102 may still rise, but at
    // 103 the button goes off because 104 is above 103.4.
    if (profileMeasures.referencePlaneHeight + 1.0 > profileMeasures.minHeight) raisePlaneButton.enable(false);
    // Vertical guides can be chosen as long as at least one kind of label row is shown.
    showVerticalGuidesCheck.enable(settings.showHeights || settings.showStationing);
}

void DialogDraw::OnLengthScaleChanged() {
    const int selected = lengthScaleList.currentSelection();
    // A negative position means that nothing is selected; the upper bound keeps the index within
    // the offered scales.
    if (selected < 0 || static_cast<std::size_t>(selected) >= OfferedScaleCount()) return;
    currentDisplaySettings.lengthScale = currentDisplaySettings.scales[static_cast<std::size_t>(selected)];
    RefreshPreview();
}

void DialogDraw::OnHeightScaleChanged() {
    const int selected = heightScaleList.currentSelection();
    if (selected < 0 || static_cast<std::size_t>(selected) >= OfferedScaleCount()) return;
    currentDisplaySettings.heightScale = currentDisplaySettings.scales[static_cast<std::size_t>(selected)];
    RefreshPreview();
}

void DialogDraw::OnStationDecimalsChanged() {
    const int selected = stationDecimalsCombo.currentSelection();
    if (selected < 0) return;
    // The position is the number of decimals, as the lists are filled from kDecimalsTexts.
    currentDisplaySettings.stationDecimals = selected;
    RefreshPreview();
}

void DialogDraw::OnHeightDecimalsChanged() {
    const int selected = heightDecimalsCombo.currentSelection();
    if (selected < 0) return;
    currentDisplaySettings.heightDecimals = selected;
    RefreshPreview();
}

// Stores the clicked switch and updates what depends on it. Of these switches the reference plane
// alone rebuilds the preview; the guides change neither the paper size nor the state of other
// controls.
void DialogDraw::OnElementSwitch(cad::ControlId id) {
    DisplaySettings& settings = currentDisplaySettings;
    switch (id) {
        case kShowStationing:
            settings.showStationing = showStationingCheck.isChecked();
            UpdateControlStates();
            UpdatePaperSize();
            break;
        case kShowHeights:
            settings.showHeights = showHeightsCheck.isChecked();
            UpdateControlStates();
            UpdatePaperSize();
            break;
        case kShowReferencePlane:
            settings.showReferencePlane = showReferencePlaneCheck.isChecked();
            UpdateControlStates();
            RefreshPreview();
            // RebuildPreview returns early without a database and then skips the paper size, so it
            // is updated here as well.
            UpdatePaperSize();
            break;
        case kShowHeightBar:
            settings.showHeightBar = showHeightBarCheck.isChecked();
            UpdatePaperSize();
            break;
        case kShowVerticalGuides:
            settings.showVerticalGuides = showVerticalGuidesCheck.isChecked();
            break;
        case kShowHorizontalGuides:
            settings.showHorizontalGuides = showHorizontalGuidesCheck.isChecked();
            break;
        case kShowTitle:
            settings.showTitle = showTitleCheck.isChecked();
            UpdatePaperSize();
            UpdateControlStates();
            break;
        default:
            break;
    }
}

void DialogDraw::OnOriginShiftSelected() {
    const int selected = originShiftCombo.currentSelection();
    if (selected < 0) return;
    // Reads the chosen entry by its position, whereas OnOriginShiftEdited reads the text of the
    // field.
    profileMeasures.originShift = ReadLabelNumber(originShiftCombo.itemText(selected));
    RefreshPreview();
}

void DialogDraw::OnOriginShiftEdited() {
    profileMeasures.originShift = ReadLabelNumber(originShiftCombo.text());
    RefreshPreview();
}

void DialogDraw::OnLowerPlane() {
    ProfileMeasures& measures = profileMeasures;
    // The plane moves in whole steps; the test keeps the decrement from overflowing at the
    // smallest 32-bit value.
    if (measures.referencePlaneHeight > std::numeric_limits<std::int32_t>::min()) --measures.referencePlaneHeight;
    // Off for this one rebuild, which runs with the height just set, and on again afterwards, so
    // that rebuilds started by other controls find it on.
    measures.autoReferencePlane = false;
    RefreshPreview();
    measures.autoReferencePlane = true;
    // Enabled without a test of the height, because OnRaisePlane checks the limit itself before it
    // moves the plane.
    raisePlaneButton.enable(true);
}

void DialogDraw::OnRaisePlane() {
    ProfileMeasures& measures = profileMeasures;
    // The plane must stay below the lowest point after the step. With a lowest point of 103.4 it
    // goes from 102 to 103 and no further, since 104 would lie above.
    if (measures.minHeight > measures.referencePlaneHeight + 1.0) {
        ++measures.referencePlaneHeight;
        measures.autoReferencePlane = false;
        RefreshPreview();
        measures.autoReferencePlane = true;
    }
    if (measures.referencePlaneHeight + 1.0 > measures.minHeight) raisePlaneButton.enable(false);
}

// Collects the texts that no handler has stored yet; scales, decimals and switches are already in
// the settings. The fields are read before the base class gets control.
void DialogDraw::onOk() {
    DisplaySettings& settings = currentDisplaySettings;
    settings.titleText = titleEdit.text();
    settings.kilometerText = kilometerEdit.text();
    settings.lengthScalePrefix = lengthScalePrefixEdit.text();
    settings.heightScalePrefix = heightScalePrefixEdit.text();
    profileMeasures.originShift = ReadLabelNumber(originShiftCombo.text());
    cad::Dialog::onOk();
}

void DialogDraw::onDestroy() {
    // The view holds the model space of the preview database, so the graphics are detached before
    // the database is released.
    previewControl.DetachGraphics();
    previewControl.detach();
    previewDatabase.reset();
    cad::Dialog::onDestroy();
}

// ---- Preview scene -------------------------------------------------------

void DialogDraw::BuildCurrentPreviewScene() {
    // Dereferences the database, so callers must have made sure that there is one; InitPreview and
    // RebuildPreview both return first if not.
    BuildPreviewScene(*previewDatabase, currentDisplaySettings, currentElementDefinitions, currentLineDefinitions,
                      profileData, profileMeasures);
}

// Creates the database and builds the first scene. Returns true when the scene was added to a
// view, false without a database or a view.
bool DialogDraw::InitPreview() {
    previewControl.AttachGraphics(resourceModule(), true);
    previewDatabase = cad::Database::createDefault();
    // Marks the first build; RebuildPreview clears the flag for the later ones.
    profileMeasures.measuresPending = true;
    if (!previewDatabase) return false;
    BuildCurrentPreviewScene();
    const bool shown = previewControl.gsView &&
                       previewControl.gsView->add(&previewDatabase->modelSpace(), previewControl.gsModel.get());
    // Without a view the fit still keeps the paper size label right.
    FitPreviewView(false, true);
    return shown;
}

void DialogDraw::RebuildPreview() {
    profileMeasures.measuresPending = false;
    if (!previewDatabase) return;
    BuildCurrentPreviewScene();
    if (previewControl.gsView) {
        // The view still holds the model space from the build before, so it is emptied before the
        // new scene is added.
        previewControl.gsView->eraseAll();
        previewControl.gsView->add(&previewDatabase->modelSpace(), previewControl.gsModel.get());
    }
    FitPreviewView(true, true);
}

// Centres the view on the scene's extents and sizes it to them. Empty extents leave the previous
// view values in place.
void DialogDraw::FitPreviewView(bool repaint, bool applyView) {
    if (previewDatabase) {
        const cad::Extents3d extents = previewDatabase->extents();
        if (!extents.isEmpty()) {
            const cad::Point3d& low = extents.minPoint();
            const cad::Point3d& high = extents.maxPoint();
            // The middle of the extents: from (0, 90) to (200, 110) the target is (100, 100), the
            // width 200 and the height 20.
            previewControl.viewTarget = low + 0.5 * (high - low);
            // One unit above the target along z, with y pointing up, the drawing is seen straight
            // from above; in a parallel projection that distance does not affect the size.
            previewControl.viewPosition = previewControl.viewTarget + cad::Vector3d(0, 0, 1);
            previewControl.viewUp = cad::Vector3d(0, 1, 0);
            previewControl.viewWidth = std::abs(high.x - low.x);
            previewControl.viewHeight = std::abs(high.y - low.y);
            if (applyView && previewControl.gsView) {
                previewControl.gsView->setView(previewControl.viewPosition, previewControl.viewTarget,
                                               previewControl.viewUp, previewControl.viewWidth,
                                               previewControl.viewHeight, cad::Projection::Parallel);
                // Applied after setView, which has just set the view to the exact extents.
                previewControl.gsView->zoom(kFitZoomFactor);
            }
        }
    }
    if (repaint) previewControl.onPaint();
    // Outside the tests above, so the label is updated even when there is no database or the scene
    // is empty.
    UpdatePaperSize();
}

}  // namespace chvt
