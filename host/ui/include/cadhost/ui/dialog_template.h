#pragma once
// Dialog templates: a dialog described once as data in dialog units, realised
// later by whichever backend runs it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cad {

using ControlId = int;

inline constexpr ControlId IDOK = 1;
inline constexpr ControlId IDCANCEL = 2;
// Statics and group boxes that no handler addresses share this id.
inline constexpr ControlId IDC_STATIC = -1;

enum class ControlKind {
    PushButton,
    DefaultPushButton,
    GroupBox,
    StaticText,
    StaticImage,
    ListBox,
    ComboDropDownList,  // a fixed list to choose from
    ComboDropDown,      // a list with an edit field
    Edit,
    AutoCheckBox,
    IconButton,
};

// The stable name used in dumps and messages, e.g. "list-box".
std::string_view ControlKindName(ControlKind kind);

// Control styles, combinable with |.
enum ControlStyle : std::uint32_t {
    StyleNone = 0,
    StyleHidden = 1u << 0,
    StyleDisabled = 1u << 1,
    StyleTabStop = 1u << 2,
    StyleNotify = 1u << 3,
    StyleMultipleSelection = 1u << 4,  // a click toggles an item
    StyleSunken = 1u << 5,
    StyleTransparent = 1u << 6,  // extended style: painted after its siblings
    StyleMultiLine = 1u << 7,
    StyleVerticalScroll = 1u << 8,
    StyleBorder = 1u << 9,
    StyleNoIntegralHeight = 1u << 10,
    StyleAutoHorizontalScroll = 1u << 11,
    StyleSorted = 1u << 12,
    StyleImageCentred = 1u << 13,
};
using ControlStyles = std::uint32_t;

enum DialogFlag : std::uint32_t {
    DialogNone = 0,
    DialogCaption = 1u << 0,
    DialogSystemMenu = 1u << 1,
    DialogModalFrame = 1u << 2,
    DialogShowInTaskbar = 1u << 3,
};
using DialogFlags = std::uint32_t;

// A rectangle in dialog units: x and width in quarters of the dialog font's
// average character width, y and height in eighths of its height.
struct DialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const DialogRect&, const DialogRect&) = default;
};

struct ControlTemplate {
    ControlId id = IDC_STATIC;
    ControlKind kind = ControlKind::StaticText;
    std::string text;
    DialogRect rect;
    ControlStyles styles = StyleNone;
    // Icon resource of an icon button, image resource of a static image;
    // 0 when the dialog code sets it at run time.
    int resourceId = 0;

    bool has(ControlStyle style) const { return (styles & style) != 0; }
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    int width = 0;   // dialog units
    int height = 0;  // dialog units
    std::string fontName = "MS Sans Serif";
    int fontPoints = 8;
    DialogFlags flags = DialogCaption | DialogSystemMenu | DialogModalFrame;
    std::vector<ControlTemplate> controls;  // template order = tab and z order

    // The first control with this id, or null.
    const ControlTemplate* find(ControlId controlId) const;
};

}  // namespace cad
