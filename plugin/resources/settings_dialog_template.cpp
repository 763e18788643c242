/*
 * Lays out the settings dialog as plain data: shared style sets come first, then the dialog's own
 * properties, then one entry per control. It creates no window; RegisterPluginResources hands the
 * result to the host's registry. Controls with an id of their own can be told apart by it, whereas
 * frames and fixed captions share IDC_STATIC. Positions are literals, so moving a group means
 * moving its frame and the controls inside it.
 */
#include "resources/plugin_resources.h"

namespace chvt {

cad::DialogTemplate SettingsDialogTemplate() {
    using cad::ControlKind;
    using cad::IDC_STATIC;
    // For the two scale lists. Without integral height a list keeps the 50 units given to it
    // instead of shrinking to a whole number of rows, so both stay aligned within their frames.
    constexpr cad::ControlStyles kList =
        cad::StyleNotify | cad::StyleNoIntegralHeight | cad::StyleVerticalScroll | cad::StyleBorder | cad::StyleTabStop;
    // For the three combo boxes. Their rectangle height takes in the opened list, which is why the
    // decimals boxes reach from 99 to 192 although their frames end at 137. Cutting the height
    // down to the visible field would leave no room for the list.
    constexpr cad::ControlStyles kComboList = cad::StyleVerticalScroll | cad::StyleTabStop;
    // Horizontal scrolling lets a text grow longer than the 74 units its field is wide.
    constexpr cad::ControlStyles kEdit = cad::StyleBorder | cad::StyleAutoHorizontalScroll | cad::StyleTabStop;
    // The two "Null unterdrücken" boxes add StyleMultiLine to this, because their label has to
    // wrap within 60 units; their height of 21 leaves room for it.
    constexpr cad::ControlStyles kCheck = cad::StyleTabStop;
    // For the frames on the left and in the middle; those around the preview, the elements and the
    // origin shift go without it. The "Einstellungen" frame adds StyleHidden, as do its two icon
    // buttons, so showing that group means clearing the flag on all three.
    constexpr cad::ControlStyles kFrame = cad::StyleTransparent;

    cad::DialogTemplate t;
    t.id = IDD_DIALOG_DRAW;
    t.caption = "Einstellungen für Profildarstellung";
    // The outermost frames end at 269 + 230 = 499 and 140 + 81 = 221, which leaves a margin of 7
    // units to the right and below, the same as on the left. A wider or lower group needs a larger
    // dialog.
    t.width = 506;
    t.height = 228;
    t.fontName = "MS Sans Serif";
    t.fontPoints = 8;
    // An entry below gives id, kind, text and rectangle (x, y, width, height), then optionally
    // styles and an image id. The OK button at 373 is 52 wide and so ends at 425, 16 units before
    // "Abbrechen" at 441.
    t.flags = cad::DialogCaption | cad::DialogSystemMenu | cad::DialogModalFrame;
    // Template order is tab and stacking order.
    t.controls = {
        {cad::IDOK, ControlKind::DefaultPushButton, "Erstellen", {373, 199, 52, 16}, cad::StyleTabStop},
        {cad::IDCANCEL, ControlKind::PushButton, "Abbrechen", {441, 199, 52, 16}, cad::StyleTabStop},
        {IDC_STATIC, ControlKind::GroupBox, "Längenmaßstab", {7, 4, 75, 69}, kFrame},
        {IDC_LENGTH_SCALE, ControlKind::ListBox, "", {14, 17, 61, 50}, kList},
        {IDC_STATIC, ControlKind::GroupBox, "Höhenmaßstab", {89, 4, 75, 69}, kFrame},
        {IDC_HEIGHT_SCALE, ControlKind::ListBox, "", {96, 17, 61, 50}, kList},
        {IDC_STATIC, ControlKind::GroupBox, "Stationierung", {7, 77, 75, 60}, kFrame},
        {IDC_STATIC, ControlKind::StaticText, "Nachkomma:", {15, 89, 60, 10}},
        {IDC_STATION_DECIMALS, ControlKind::ComboDropDownList, "", {15, 99, 60, 93}, kComboList},
        {IDC_STATION_SUPPRESS_ZEROS,
         ControlKind::AutoCheckBox,
         "Null unterdrücken",
         {15, 114, 60, 21},
         cad::StyleMultiLine | kCheck},
        {IDC_STATIC, ControlKind::GroupBox, "Höhen", {89, 77, 75, 60}, kFrame},
        {IDC_STATIC, ControlKind::StaticText, "Nachkomma:", {97, 89, 60, 10}},
        {IDC_HEIGHT_DECIMALS, ControlKind::ComboDropDownList, "", {97, 99, 60, 93}, kComboList},
        {IDC_HEIGHT_SUPPRESS_ZEROS,
         ControlKind::AutoCheckBox,
         "Null unterdrücken",
         {97, 114, 60, 21},
         cad::StyleMultiLine | kCheck},
        {IDC_STATIC, ControlKind::GroupBox, "Profilüberschrift", {172, 4, 90, 133}, kFrame},
        {IDC_STATIC, ControlKind::StaticText, "Titel:", {180, 18, 74, 10}},
        {IDC_TITLE, ControlKind::Edit, "", {180, 27, 74, 14}, kEdit},
        {IDC_STATIC, ControlKind::StaticText, "Kilometer", {180, 48, 74, 10}},
        {IDC_KILOMETER, ControlKind::Edit, "", {180, 57, 74, 14}, kEdit},
        {IDC_STATIC, ControlKind::StaticText, "Vortext LM", {180, 77, 74, 10}},
        {IDC_LENGTH_SCALE_PREFIX, ControlKind::Edit, "", {180, 87, 74, 14}, kEdit},
        {IDC_STATIC, ControlKind::StaticText, "Vortext HM", {180, 107, 74, 10}},
        {IDC_HEIGHT_SCALE_PREFIX, ControlKind::Edit, "", {180, 116, 74, 14}, kEdit},
        {IDC_STATIC, ControlKind::GroupBox, "Einstellungen", {7, 141, 75, 42}, cad::StyleHidden | kFrame},
        {IDC_SETTINGS_EXPORT,
         ControlKind::IconButton,
         "",
         {18, 156, 18, 18},
         cad::StyleHidden | cad::StyleTabStop,
         IDI_SETTINGS_EXPORT},
        {IDC_SETTINGS_IMPORT,
         ControlKind::IconButton,
         "",
         {52, 156, 18, 18},
         cad::StyleHidden | cad::StyleTabStop,
         IDI_SETTINGS_IMPORT},
        {IDC_PREVIEW, ControlKind::StaticText, "GS Preview", {275, 17, 218, 103}, cad::StyleSunken | cad::StyleTabStop},
        {IDC_STATIC, ControlKind::GroupBox, "Voransicht - mit Linksklick aktivieren", {269, 4, 230, 177}},
        {IDC_PROFILE_LENGTH, ControlKind::StaticText, "Profillänge:", {287, 154, 84, 13}},
        {IDC_EXAGGERATION, ControlKind::StaticText, "Überhöhung:", {287, 128, 83, 13}},
        {IDC_PROFILE_HEIGHT, ControlKind::StaticText, "Profilhöhe:", {287, 167, 83, 13}},
        {IDC_MIN_HEIGHT, ControlKind::StaticText, "min. Höhe:", {287, 142, 84, 13}},
        {IDC_REFERENCE_PLANE_HEIGHT, ControlKind::StaticText, "Höhe VE:", {387, 129, 56, 13}},
        {IDC_STATIC, ControlKind::StaticText, "Profilgröße am Papier:", {387, 155, 85, 13}},
        {IDC_PAPER_SIZE, ControlKind::StaticText, "xxx x xxx mm", {387, 168, 86, 13}},
        {IDC_REFERENCE_PLANE_DISTANCE, ControlKind::StaticText, "Abstand VE:", {387, 142, 85, 13}},
        {IDC_REFERENCE_PLANE_LOWER, ControlKind::PushButton, "<", {471, 128, 13, 11}},
        {IDC_REFERENCE_PLANE_RAISE, ControlKind::PushButton, ">", {455, 128, 13, 11}},
        {IDC_SHOW_STATIONING, ControlKind::AutoCheckBox, "Stationierung", {99, 153, 73, 16}, kCheck},
        {IDC_SHOW_HEIGHTS, ControlKind::AutoCheckBox, "Höhen", {99, 169, 72, 16}, kCheck},
        {IDC_SHOW_REFERENCE_PLANE, ControlKind::AutoCheckBox, "Vergleichsebene", {99, 185, 71, 16}, kCheck},
        {IDC_SHOW_HEIGHT_BAR, ControlKind::AutoCheckBox, "Höhenleiter", {99, 201, 79, 16}, kCheck},
        {IDC_SHOW_VERTICAL_GUIDES, ControlKind::AutoCheckBox, "vertikale Hilfslinien", {178, 169, 76, 16}, kCheck},
        {IDC_SHOW_HORIZONTAL_GUIDES, ControlKind::AutoCheckBox, "horizont. Hilfslinien", {178, 153, 77, 16}, kCheck},
        {IDC_SHOW_TITLE, ControlKind::AutoCheckBox, "Überschrift", {178, 185, 77, 16}, kCheck},
        {IDC_STATIC, ControlKind::GroupBox, "darzustellende Elemente", {89, 140, 172, 81}},
        {IDC_STATIC, ControlKind::GroupBox, "Nullpunktverschiebung", {269, 186, 84, 35}},
        {IDC_STATIC, ControlKind::StaticText, "[m]", {334, 203, 14, 12}},
        {IDC_ORIGIN_SHIFT, ControlKind::ComboDropDown, "", {278, 201, 49, 27}, kComboList},
        // A text static with a centred image: the dialog shows the logo in it.
        {IDC_LOGO, ControlKind::StaticText, "Statisch", {15, 196, 60, 16}, cad::StyleImageCentred},
    };
    return t;
}

}  // namespace chvt
