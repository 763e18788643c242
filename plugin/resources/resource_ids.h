/*
 * Numbers that tie the registered resources, the dialog template and its controls together.
 * Resources and controls share the range from 201 to 237 without a repeated value, so a new id
 * there has to avoid both groups; the cursors stand apart at 5000 and 5001.
 */
#pragma once
// Ids of the plug-in's resources and of the settings dialog's controls.

namespace chvt {

inline constexpr int IDD_DIALOG_DRAW = 201;
inline constexpr int IDB_LOGO = 218;  // PNG, 70 x 25
// Shown on button IDC_SETTINGS_EXPORT (213), while icon 214 belongs to button 215: neighbouring
// numbers do not pair up.
inline constexpr int IDI_SETTINGS_EXPORT = 216;
inline constexpr int IDI_SETTINGS_IMPORT = 214;
// RegisterPluginResources passes the hot spots as literals of its own, so they have to be changed
// there too.
inline constexpr int IDC_CURSOR_PAN = 5000;     // hand, hot spot (8, 7)
inline constexpr int IDC_CURSOR_ACTIVE = 5001;  // crosshair with a circle, hot spot (15, 16)

// Controls of dialog 201.
inline constexpr int IDC_LENGTH_SCALE = 203;
inline constexpr int IDC_HEIGHT_SCALE = 204;
inline constexpr int IDC_STATION_DECIMALS = 205;
inline constexpr int IDC_STATION_SUPPRESS_ZEROS = 206;
inline constexpr int IDC_HEIGHT_DECIMALS = 207;
inline constexpr int IDC_HEIGHT_SUPPRESS_ZEROS = 208;
inline constexpr int IDC_TITLE = 209;
inline constexpr int IDC_KILOMETER = 210;
inline constexpr int IDC_LENGTH_SCALE_PREFIX = 211;
inline constexpr int IDC_HEIGHT_SCALE_PREFIX = 212;
inline constexpr int IDC_SETTINGS_EXPORT = 213;
inline constexpr int IDC_SETTINGS_IMPORT = 215;
inline constexpr int IDC_PREVIEW = 217;
inline constexpr int IDC_PROFILE_LENGTH = 219;
inline constexpr int IDC_EXAGGERATION = 220;
inline constexpr int IDC_PROFILE_HEIGHT = 221;
inline constexpr int IDC_MIN_HEIGHT = 222;
inline constexpr int IDC_PAPER_SIZE = 223;
inline constexpr int IDC_REFERENCE_PLANE_DISTANCE = 224;
inline constexpr int IDC_REFERENCE_PLANE_HEIGHT = 225;
inline constexpr int IDC_REFERENCE_PLANE_LOWER = 227;  // "<"
inline constexpr int IDC_REFERENCE_PLANE_RAISE = 228;  // ">"
inline constexpr int IDC_SHOW_STATIONING = 229;
inline constexpr int IDC_SHOW_HEIGHTS = 230;
inline constexpr int IDC_SHOW_REFERENCE_PLANE = 231;
inline constexpr int IDC_SHOW_HEIGHT_BAR = 232;
inline constexpr int IDC_SHOW_VERTICAL_GUIDES = 233;
inline constexpr int IDC_SHOW_HORIZONTAL_GUIDES = 234;
inline constexpr int IDC_SHOW_TITLE = 235;
inline constexpr int IDC_ORIGIN_SHIFT = 236;
// The control that holds the picture; IDB_LOGO (218) is the picture itself.
inline constexpr int IDC_LOGO = 237;

}  // namespace chvt
