/*
 * Checks the platform dialog without a screen: first its template, control by control, then its
 * behaviour on the headless backend. Each run feeds a script of action lines to the dialog,
 * collects the printed text and returns the dialog's result. The dialog works on the fixture's
 * state, so the tests read the outcome from the selected flags there.
 */
#include "platforms_dialog.h"

#include <gtest/gtest.h>
#include "cadhost/ui/headless_backend.h"

#include <deque>

#include "veltrup/registrar_run.h"

namespace veltrup::linux_host {
namespace {

TEST(PlatformsDialogTemplateTest, IsDialogResource101) {
    const cad::DialogTemplate dialog = PlatformsDialogTemplate();
    EXPECT_EQ(dialog.id, 101);
    EXPECT_EQ(dialog.caption, "Lumar Kaltor 5 .0");
    EXPECT_EQ(dialog.width, 235);
    EXPECT_EQ(dialog.height, 114);
    EXPECT_EQ(dialog.fontName, "MS Sans Serif");
    EXPECT_EQ(dialog.fontPoints, 8);
    EXPECT_EQ(dialog.flags,
              cad::DialogCaption | cad::DialogSystemMenu | cad::DialogModalFrame | cad::DialogShowInTaskbar);

    struct Expected {
        cad::ControlId id;
        cad::ControlKind kind;
        const char* text;
        cad::DialogRect rect;
    };
    // Order matters, since the controls are compared index by index. The umlaut is written as
    // UTF-8 bytes.
    const Expected expected[] = {
        {cad::IDC_STATIC,
         cad::ControlKind::GroupBox,
         "Bitte w\xC3\xA4hlen Sie die CAD Platformen aus",
         {7, 7, 221, 100}},
        {1000, cad::ControlKind::ListBox, "", {16, 21, 140, 76}},
        {cad::IDOK, cad::ControlKind::DefaultPushButton, "OK", {168, 82, 50, 14}},
        {cad::IDCANCEL, cad::ControlKind::PushButton, "Abbrechen", {168, 55, 50, 14}},
    };
    // An assertion that ends the test, because the loop and the access to controls[1] below rely
    // on the size.
    ASSERT_EQ(dialog.controls.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(dialog.controls[i].id, expected[i].id) << i;
        EXPECT_EQ(dialog.controls[i].kind, expected[i].kind) << i;
        EXPECT_EQ(dialog.controls[i].text, expected[i].text) << i;
        EXPECT_EQ(dialog.controls[i].rect, expected[i].rect) << i;
    }
    const cad::ControlTemplate& list = dialog.controls[1];
    for (auto style : {cad::StyleMultipleSelection, cad::StyleNotify, cad::StyleBorder, cad::StyleVerticalScroll,
                       cad::StyleNoIntegralHeight}) {
        EXPECT_TRUE(list.has(style)) << style;
    }
    // The scripts below address rows by the installation's index, so the list must keep the order
    // in which it is filled.
    EXPECT_FALSE(list.has(cad::StyleSorted));
}

// Runs the dialog on the headless backend with the given action lines and
// returns what it printed.
class PlatformsDialogTest : public ::testing::Test {
protected:
    // Only the middle installation starts selected, so a test can see one flag being cleared and
    // another being set.
    PlatformsDialogTest() {
        RegisterPlatformsDialog();
        state.installations = {{"AutoCAD 2020 - Deutsch", "a", false},
                               {"AutoCAD 2020 - English", "b", true},
                               {"Bricscad V20 - de_DE", "c", false}};
    }

    // Each run gets its own backend, script and dialog, but the state carries over from one run to
    // the next within a test.
    int Run(std::deque<std::string> actions) {
        output.clear();
        cad::SetCurrentDialogBackend(std::make_shared<cad::HeadlessBackend>(
            [actions]() mutable -> std::optional<std::string> {
                // An empty optional tells the backend that the script has ended. The lambda is
                // mutable because it takes lines off its own copy.
                if (actions.empty()) return std::nullopt;
                std::string line = actions.front();
                actions.pop_front();
                return line;
            },
            [this](std::string_view text) { output += text; }));
        CPlatformsDlg dialog(state);
        return dialog.doModal();
    }

    std::vector<bool> Flags() const {
        std::vector<bool> flags;
        for (const HostInstallation& installation : state.installations) flags.push_back(installation.selected);
        return flags;
    }

    RegistrarState state;
    std::string output;
};

TEST_F(PlatformsDialogTest, ShowsTheInstallationsWithTheirSelection) {
    EXPECT_EQ(Run({"dump", "cancel"}), cad::IDCANCEL);
    // Row numbers count from zero, so #1 is the English installation that the constructor
    // selected.
    EXPECT_NE(output.find("control 1000 list-box \"\" enabled visible items=3 selected=#1"), std::string::npos)
        << output;
}

TEST_F(PlatformsDialogTest, OkStoresTheListSelectionIntoTheFlags) {
    // Rows can be named by their text or by number. Control 1 is the OK button, and the flags go
    // from {false, true, false} to {false, false, true}.
    EXPECT_EQ(Run({"select 1000 \"Bricscad V20 - de_DE\"", "deselect 1000 #1", "click 1"}), cad::IDOK);
    EXPECT_EQ(Flags(), (std::vector<bool>{false, false, true}));
}

TEST_F(PlatformsDialogTest, CancellingLeavesTheFlags) {
    // Three ways to cancel after a changed selection: clicking control 2, the cancel action, and a
    // script that simply ends. The state is shared by the three runs, so a flag changed by one of
    // them would also show in the next.
    for (const std::deque<std::string>& actions :
         {std::deque<std::string>{"select 1000 #0", "click 2"}, std::deque<std::string>{"select 1000 #0", "cancel"},
          std::deque<std::string>{"select 1000 #0"}}) {
        EXPECT_EQ(Run(actions), cad::IDCANCEL);
        EXPECT_EQ(Flags(), (std::vector<bool>{false, true, false}));
    }
}

}  // namespace
}  // namespace veltrup::linux_host
