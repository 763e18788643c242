/*
 * Checks the resources of a plugin: the layout and styles of its settings dialog, and its images,
 * icons and cursors in the shared registry. The dialog tests work on a template built afresh by
 * SettingsDialogTemplate() and need neither registry nor window. Geometry is compared in dialog
 * units through two helpers, Shown() for the area a closed control covers and Overlap() for a pair
 * of such areas. The last test registers everything under one module handle, reads it back and
 * removes it again.
 */
#include "resources/plugin_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace chvt {
namespace {

constexpr cad::ModuleHandle kModule{0xC4F7};

// Whether two rectangles share more than a sliver: labels of 13 units
// standing 12 apart touch by one unit, which hides nothing.
bool Overlap(const cad::DialogRect& a, const cad::DialogRect& b) {
    // Negative when there is a gap between the rectangles. Labels at y 10 and 22, both 13 high,
    // give 23 - 22 = 1, which does not count as an overlap.
    const int across = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const int down = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return across > 1 && down > 1;
}

// The closed height of a combo box: its rectangle is the dropped-down list.
cad::DialogRect Shown(const cad::ControlTemplate& control) {
    // Works on a copy, so the template keeps the height of the dropped-down list.
    cad::DialogRect rect = control.rect;
    if (control.kind == cad::ControlKind::ComboDropDownList || control.kind == cad::ControlKind::ComboDropDown)
        rect.height = 12;
    return rect;
}

TEST(SettingsDialogTemplate, HoldsEveryControlOnceWithinTheDialog) {
    const cad::DialogTemplate t = SettingsDialogTemplate();
    EXPECT_EQ(t.id, 201);
    EXPECT_EQ(t.caption, "Einstellungen für Profildarstellung");
    EXPECT_EQ(t.width, 506);
    EXPECT_EQ(t.height, 228);
    EXPECT_EQ(t.fontName, "MS Sans Serif");
    EXPECT_EQ(t.fontPoints, 8);
    // A multiset keeps duplicates, so an id used twice makes the comparison fail. Controls with
    // IDC_STATIC share one id and are left out here.
    std::multiset<int> ids;
    for (const auto& control : t.controls) {
        if (control.id != cad::IDC_STATIC) ids.insert(control.id);
        EXPECT_GE(control.rect.x, 0) << control.id;
        EXPECT_GE(control.rect.y, 0) << control.id;
        EXPECT_LE(control.rect.x + control.rect.width, t.width) << control.id;
        // Uses the closed height, because the dropped-down list of a combo box may reach below the
        // dialog's edge.
        EXPECT_LE(control.rect.y + Shown(control).height, t.height) << control.id;
    }
    std::multiset<int> expected{1,   2,   203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 215, 217, 219, 220,
                                221, 222, 223, 224, 225, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237};
    EXPECT_EQ(ids, expected);
    // The 33 ids above plus 17 controls that carry IDC_STATIC.
    EXPECT_EQ(t.controls.size(), 50u);
}

// Rectangles that overlap would hide a control behind another; group boxes
// frame others and may.
TEST(SettingsDialogTemplate, NoTwoControlsOverlap) {
    const cad::DialogTemplate t = SettingsDialogTemplate();
    for (std::size_t i = 0; i < t.controls.size(); ++i) {
        const auto& a = t.controls[i];
        if (a.kind == cad::ControlKind::GroupBox || a.has(cad::StyleHidden)) continue;
        // Starting at i + 1 tests each pair once and no control against itself.
        for (std::size_t j = i + 1; j < t.controls.size(); ++j) {
            const auto& b = t.controls[j];
            if (b.kind == cad::ControlKind::GroupBox || b.has(cad::StyleHidden)) continue;
            EXPECT_FALSE(Overlap(Shown(a), Shown(b)))
                << a.id << " \"" << a.text << "\" and " << b.id << " \"" << b.text << "\"";
        }
    }
}

// The result of find() is dereferenced at once, so each id used here has to exist in the template.
TEST(SettingsDialogTemplate, KindsAndStylesTheDialogCodeReliesOn) {
    const cad::DialogTemplate t = SettingsDialogTemplate();
    using K = cad::ControlKind;
    EXPECT_EQ(t.find(1)->kind, K::DefaultPushButton);
    for (int id : {203, 204}) {
        EXPECT_EQ(t.find(id)->kind, K::ListBox);
        EXPECT_TRUE(t.find(id)->has(cad::StyleNotify));
        // An unsorted list keeps its entries in the order in which they were added.
        EXPECT_FALSE(t.find(id)->has(cad::StyleSorted));
    }
    EXPECT_EQ(t.find(205)->kind, K::ComboDropDownList);
    EXPECT_EQ(t.find(207)->kind, K::ComboDropDownList);
    EXPECT_EQ(t.find(236)->kind, K::ComboDropDown);
    for (int id : {206, 208, 229, 230, 231, 232, 233, 234, 235}) EXPECT_EQ(t.find(id)->kind, K::AutoCheckBox) << id;
    for (int id : {209, 210, 211, 212}) EXPECT_EQ(t.find(id)->kind, K::Edit) << id;
    for (int id : {213, 215}) EXPECT_TRUE(t.find(id)->has(cad::StyleHidden)) << id;
    EXPECT_TRUE(t.find(217)->has(cad::StyleSunken));
    // ">" stands to the left of "<".
    EXPECT_EQ(t.find(228)->text, ">");
    EXPECT_EQ(t.find(227)->text, "<");
    EXPECT_LT(t.find(228)->rect.x, t.find(227)->rect.x);
    // Collects the captions of the transparent group boxes and compares the whole set, so an
    // additional transparent box with another caption fails as well as a missing one. The order in
    // the template does not matter.
    std::set<std::string> transparent;
    for (const auto& control : t.controls)
        if (control.kind == K::GroupBox && control.has(cad::StyleTransparent)) transparent.insert(control.text);
    EXPECT_EQ(transparent, (std::set<std::string>{"Längenmaßstab", "Höhenmaßstab", "Stationierung", "Höhen",
                                                  "Profilüberschrift", "Einstellungen"}));
}

TEST(PluginResources, RegisteredForTheModuleAndRemovedAgain) {
    RegisterPluginResources(kModule);
    const auto& registry = cad::ResourceRegistry::instance();
    // ASSERT_ leaves the test on failure; for the images and cursors below, that keeps a null
    // result from being dereferenced.
    ASSERT_NE(registry.dialog(kModule, IDD_DIALOG_DRAW), nullptr);
    for (int id : {IDB_LOGO}) {
        ASSERT_NE(registry.image(kModule, id), nullptr);
        // A PNG signature.
        EXPECT_EQ(std::vector<std::uint8_t>(registry.image(kModule, id)->png.begin(),
                                            registry.image(kModule, id)->png.begin() + 4),
                  (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}));
    }
    EXPECT_NE(registry.icon(kModule, IDI_SETTINGS_EXPORT), nullptr);
    EXPECT_NE(registry.icon(kModule, IDI_SETTINGS_IMPORT), nullptr);
    struct Case {
        int id, hotX, hotY;
    };
    // Hot spots count from 0 within the 32 x 32 picture.
    for (const Case c : {Case{IDC_CURSOR_PAN, 8, 7}, Case{IDC_CURSOR_ACTIVE, 15, 16}}) {
        cad::CursorHandle cursor = registry.cursor(kModule, c.id);
        ASSERT_NE(cursor, nullptr) << c.id;
        EXPECT_EQ(cursor->width, 32);
        EXPECT_EQ(cursor->height, 32);
        EXPECT_EQ(cursor->hotSpotX, c.hotX);
        EXPECT_EQ(cursor->hotSpotY, c.hotY);
        EXPECT_TRUE(cursor->isDrawn(c.hotX, c.hotY)) << "the hot spot lies on the picture";
    }
    RemovePluginResources(kModule);
    // `registry` refers to the shared instance, so it shows the removal without being fetched
    // again.
    EXPECT_EQ(registry.dialog(kModule, IDD_DIALOG_DRAW), nullptr);
}

}  // namespace
}  // namespace chvt
