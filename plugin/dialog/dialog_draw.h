#pragma once

#include <string>

#include "cadhost/ui/dialog.h"
#include "dialog/gs_preview_ctrl.h"

namespace chvt {

// Ids of the settings dialog's template and controls.
namespace dialog_draw {
inline constexpr int kTemplateId = 201;
inline constexpr int kLogoImageId = 218;
inline constexpr int kExportIconId = 216;
inline constexpr int kImportIconId = 214;
inline constexpr cad::ControlId kLengthScaleList = 203;
inline constexpr cad::ControlId kHeightScaleList = 204;
inline constexpr cad::ControlId kStationDecimals = 205;
inline constexpr cad::ControlId kStationSuppressZeros = 206;
inline constexpr cad::ControlId kHeightDecimals = 207;
inline constexpr cad::ControlId kHeightSuppressZeros = 208;
inline constexpr cad::ControlId kTitleText = 209;
inline constexpr cad::ControlId kKilometerText = 210;
inline constexpr cad::ControlId kLengthScalePrefix = 211;
inline constexpr cad::ControlId kHeightScalePrefix = 212;
inline constexpr cad::ControlId kExportButton = 213;
inline constexpr cad::ControlId kImportButton = 215;
inline constexpr cad::ControlId kPreview = 217;
inline constexpr cad::ControlId kProfileLengthLabel = 219;
inline constexpr cad::ControlId kExaggerationLabel = 220;
inline constexpr cad::ControlId kProfileHeightLabel = 221;
inline constexpr cad::ControlId kMinHeightLabel = 222;
inline constexpr cad::ControlId kPaperSizeLabel = 223;
inline constexpr cad::ControlId kPlaneDistanceLabel = 224;
inline constexpr cad::ControlId kPlaneHeightLabel = 225;
inline constexpr cad::ControlId kLowerPlane = 227;
inline constexpr cad::ControlId kRaisePlane = 228;
inline constexpr cad::ControlId kShowStationing = 229;
inline constexpr cad::ControlId kShowHeights = 230;
inline constexpr cad::ControlId kShowReferencePlane = 231;
inline constexpr cad::ControlId kShowHeightBar = 232;
inline constexpr cad::ControlId kShowVerticalGuides = 233;
inline constexpr cad::ControlId kShowHorizontalGuides = 234;
inline constexpr cad::ControlId kShowTitle = 235;
inline constexpr cad::ControlId kOriginShift = 236;
inline constexpr cad::ControlId kLogo = 237;
}  // namespace dialog_draw

// The settings dialog "Einstellungen für Profildarstellung" with its live
// preview. Every control writes straight into the current DisplaySettings
// (reference plane and origin shift into ProfileMeasures); the four texts
// and the origin shift are read back on "Erstellen". DoModal gives IDOK for
// "Erstellen" and IDCANCEL otherwise.
class DialogDraw : public cad::Dialog {
public:
    explicit DialogDraw(const cad::NativeWindow* parent);
    ~DialogDraw() override;

    int DoModal() { return doModal(); }
    GsPreviewCtrl& Preview() { return previewControl; }

    // The preview scene (each change rebuilds it and fits the view).
    bool InitPreview();
    void RebuildPreview();
    void FitPreviewView(bool repaint, bool applyView);

    void RefreshPreview();
    void UpdatePaperSize();
    void UpdateControlStates();

protected:
    bool onInitDialog() override;
    void onOk() override;
    void onDestroy() override;

private:
    void MapMessages();
    void WriteScaleLabels();
    void WriteMeasureLabels();

    void OnLengthScaleChanged();
    void OnHeightScaleChanged();
    void OnStationDecimalsChanged();
    void OnHeightDecimalsChanged();
    void OnElementSwitch(cad::ControlId id);
    void OnOriginShiftSelected();
    void OnOriginShiftEdited();
    void OnLowerPlane();
    void OnRaisePlane();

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
    GsPreviewCtrl previewControl{*this, dialog_draw::kPreview};
};

}  // namespace chvt
