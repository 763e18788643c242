/*
 * Declares a modal settings dialog whose members are wrappers, each tying one control of the
 * dialog template to this object, and one of them is a graphics view. Handlers take the control
 * events, the build and fit methods turn the current records into a picture, and the write methods
 * put values into the static labels. The preview control keeps its own camera fields and graphics
 * objects, while the scene lives in a separate drawing. The graphics need the control's window, so
 * the preview can start only after the dialog's windows exist.
 */
#pragma once

#include <string>

#include "cadhost/ui/dialog.h"
#include "dialog/gs_preview_ctrl.h"
#include "resources/resource_ids.h"

namespace chvt {

// Short names of the settings dialog's resource and control ids.
namespace dialog_draw {
// Template, bitmap and icon ids stay plain int because they name resources, while the ids that
// follow have the type the control wrappers take.
inline constexpr int kTemplateId = IDD_DIALOG_DRAW;
inline constexpr int kLogoImageId = IDB_LOGO;
inline constexpr int kExportIconId = IDI_SETTINGS_EXPORT;
inline constexpr int kImportIconId = IDI_SETTINGS_IMPORT;
inline constexpr cad::ControlId kLengthScaleList = IDC_LENGTH_SCALE;
inline constexpr cad::ControlId kHeightScaleList = IDC_HEIGHT_SCALE;
inline constexpr cad::ControlId kStationDecimals = IDC_STATION_DECIMALS;
inline constexpr cad::ControlId kStationSuppressZeros = IDC_STATION_SUPPRESS_ZEROS;
inline constexpr cad::ControlId kHeightDecimals = IDC_HEIGHT_DECIMALS;
inline constexpr cad::ControlId kHeightSuppressZeros = IDC_HEIGHT_SUPPRESS_ZEROS;
inline constexpr cad::ControlId kTitleText = IDC_TITLE;
inline constexpr cad::ControlId kKilometerText = IDC_KILOMETER;
inline constexpr cad::ControlId kLengthScalePrefix = IDC_LENGTH_SCALE_PREFIX;
inline constexpr cad::ControlId kHeightScalePrefix = IDC_HEIGHT_SCALE_PREFIX;
inline constexpr cad::ControlId kExportButton = IDC_SETTINGS_EXPORT;
inline constexpr cad::ControlId kImportButton = IDC_SETTINGS_IMPORT;
inline constexpr cad::ControlId kPreview = IDC_PREVIEW;
inline constexpr cad::ControlId kProfileLengthLabel = IDC_PROFILE_LENGTH;
inline constexpr cad::ControlId kExaggerationLabel = IDC_EXAGGERATION;
inline constexpr cad::ControlId kProfileHeightLabel = IDC_PROFILE_HEIGHT;
inline constexpr cad::ControlId kMinHeightLabel = IDC_MIN_HEIGHT;
inline constexpr cad::ControlId kPaperSizeLabel = IDC_PAPER_SIZE;
inline constexpr cad::ControlId kPlaneDistanceLabel = IDC_REFERENCE_PLANE_DISTANCE;
inline constexpr cad::ControlId kPlaneHeightLabel = IDC_REFERENCE_PLANE_HEIGHT;
inline constexpr cad::ControlId kLowerPlane = IDC_REFERENCE_PLANE_LOWER;
inline constexpr cad::ControlId kRaisePlane = IDC_REFERENCE_PLANE_RAISE;
inline constexpr cad::ControlId kShowStationing = IDC_SHOW_STATIONING;
inline constexpr cad::ControlId kShowHeights = IDC_SHOW_HEIGHTS;
inline constexpr cad::ControlId kShowReferencePlane = IDC_SHOW_REFERENCE_PLANE;
inline constexpr cad::ControlId kShowHeightBar = IDC_SHOW_HEIGHT_BAR;
inline constexpr cad::ControlId kShowVerticalGuides = IDC_SHOW_VERTICAL_GUIDES;
inline constexpr cad::ControlId kShowHorizontalGuides = IDC_SHOW_HORIZONTAL_GUIDES;
inline constexpr cad::ControlId kShowTitle = IDC_SHOW_TITLE;
inline constexpr cad::ControlId kOriginShift = IDC_ORIGIN_SHIFT;
inline constexpr cad::ControlId kLogo = IDC_LOGO;
}  // namespace dialog_draw

// The settings dialog "Einstellungen für Profildarstellung" with its live
// preview. Every control writes straight into the current DisplaySettings
// (reference plane and origin shift into ProfileMeasures); the four texts
// and the origin shift are read back on "Erstellen". DoModal gives IDOK for
// "Erstellen" and IDCANCEL otherwise.
class DialogDraw : public cad::Dialog {
public:
    // Explicit, so that a window pointer never turns into a dialog through an implicit conversion.
    explicit DialogDraw(const cad::NativeWindow* parent);
    ~DialogDraw() override;

    int DoModal() { return doModal(); }
    // Hands out the member itself, so the reference ends with the dialog. Its camera fields and
    // graphics pointers are public and can be set through it.
    GsPreviewCtrl& Preview() { return previewControl; }

    // The preview scene (each change rebuilds it and fits the view).
    // InitPreview attaches the graphics, makes the preview drawing and builds
    // the first scene (computing the measures); true when a view shows it.
    bool InitPreview();
    // BuildPreviewScene empties the model space before it draws, so building again replaces the
    // picture instead of adding to it.
    void RebuildPreview();
    // ResetToExtents of the control only reads viewPosition, viewTarget, viewUp, viewWidth and
    // viewHeight, which start at zero. A fit has to be stored there before a middle double click
    // can return to it.
    void FitPreviewView(bool repaint, bool applyView);

    void RefreshPreview();
    void UpdatePaperSize();
    void UpdateControlStates();

protected:
    // AttachGraphics gives up when the preview control has no native window, so the preview cannot
    // be set up as early as the constructor.
    bool onInitDialog() override;
    void onOk() override;
    // The graphics device is bound to the control's window. DetachGraphics may run here and again
    // from the control's destructor, because the second run finds only empty pointers.
    void onDestroy() override;

private:
    void MapMessages();
    // The scene of the current records into the preview drawing.
    void BuildCurrentPreviewScene();
    void WriteScaleLabels();
    void WriteMeasureLabels();

    // Either scale changes the exaggeration that UnitsForScales derives from the pair. In the
    // preview x stays in station units and y is stretched, and a pair without units leaves the
    // picture empty.
    void OnLengthScaleChanged();
    void OnHeightScaleChanged();
    void OnStationDecimalsChanged();
    void OnHeightDecimalsChanged();
    // The id tells which check box was switched, so one handler can serve several of them.
    // BuildPreviewScene itself tests just showReferencePlane.
    void OnElementSwitch(cad::ControlId id);
    void OnOriginShiftSelected();
    // Typed text and a picked list entry have separate handlers. In the preview the shift moves
    // the vertical line at the origin.
    void OnOriginShiftEdited();
    // While autoReferencePlane is set in the measures, each scene build calls
    // ComputeAutoReferencePlane, so a height stepped by hand depends on that flag.
    void OnLowerPlane();
    void OnRaisePlane();

    // These initialisers run in declaration order, after the cad::Dialog base is built and before
    // the constructor's body, so each wrapper is given a dialog whose base is ready.
    cad::ListBox lengthScaleList{*this, dialog_draw::kLengthScaleList};
    cad::ListBox heightScaleList{*this, dialog_draw::kHeightScaleList};
    cad::ComboBox stationDecimalsCombo{*this, dialog_draw::kStationDecimals};
    cad::CheckBox stationSuppressZerosCheck{*this, dialog_draw::kStationSuppressZeros};
    cad::ComboBox heightDecimalsCombo{*this, dialog_draw::kHeightDecimals};
    cad::CheckBox heightSuppressZerosCheck{*this, dialog_draw::kHeightSuppressZeros};
    cad::Edit titleEdit{*this, dialog_draw::kTitleText};
    cad::Edit kilometerEdit{*this, dialog_draw::kKilometerText};
    cad::Edit lengthScalePrefixEdit{*this, dialog_draw::kLengthScalePrefix};
    cad::Edit heightScalePrefixEdit{*this, dialog_draw::kHeightScalePrefix};
    cad::Button exportButton{*this, dialog_draw::kExportButton};
    cad::Button importButton{*this, dialog_draw::kImportButton};
    cad::Static profileLengthLabel{*this, dialog_draw::kProfileLengthLabel};
    cad::Static exaggerationLabel{*this, dialog_draw::kExaggerationLabel};
    cad::Static profileHeightLabel{*this, dialog_draw::kProfileHeightLabel};
    cad::Static minHeightLabel{*this, dialog_draw::kMinHeightLabel};
    cad::Static paperSizeLabel{*this, dialog_draw::kPaperSizeLabel};
    cad::Static planeDistanceLabel{*this, dialog_draw::kPlaneDistanceLabel};
    cad::Static planeHeightLabel{*this, dialog_draw::kPlaneHeightLabel};
    cad::Button lowerPlaneButton{*this, dialog_draw::kLowerPlane};
    cad::Button raisePlaneButton{*this, dialog_draw::kRaisePlane};
    cad::CheckBox showStationingCheck{*this, dialog_draw::kShowStationing};
    cad::CheckBox showHeightsCheck{*this, dialog_draw::kShowHeights};
    cad::CheckBox showReferencePlaneCheck{*this, dialog_draw::kShowReferencePlane};
    cad::CheckBox showHeightBarCheck{*this, dialog_draw::kShowHeightBar};
    cad::CheckBox showVerticalGuidesCheck{*this, dialog_draw::kShowVerticalGuides};
    cad::CheckBox showHorizontalGuidesCheck{*this, dialog_draw::kShowHorizontalGuides};
    cad::CheckBox showTitleCheck{*this, dialog_draw::kShowTitle};
    cad::ComboBox originShiftCombo{*this, dialog_draw::kOriginShift};
    cad::Static logo{*this, dialog_draw::kLogo};
    // Declared last and so destroyed first: its destructor releases the graphics objects while the
    // other wrappers and the dialog base still exist.
    GsPreviewCtrl previewControl{*this, dialog_draw::kPreview};
};

}  // namespace chvt
