/*
 * Checks the resource layer without any dialog window: the guard that switches the current module,
 * the registry keyed by module and id, and cursors built from text patterns. Current module and
 * registry are shared by the whole process, so the tests use module handles of their own. The last
 * test asks for a dialog whose template does not exist.
 */
#include "cadhost/ui/resources.h"
#include "cadhost/ui/dialog.h"

#include <gtest/gtest.h>

namespace cad {
namespace {

TEST(ResourceModuleGuard, SwitchesAndRestoresOnEveryPathOut) {
    SetCurrentResourceModule(ModuleHandle{7});
    {
        ResourceModuleGuard outer(ModuleHandle{8});
        EXPECT_EQ(CurrentResourceModule(), ModuleHandle{8});
        try {
            ResourceModuleGuard inner(ModuleHandle{9});
            EXPECT_EQ(CurrentResourceModule(), ModuleHandle{9});
            // Unwinding destroys `inner` before the handler runs, so module 8 is current again
            // after the catch.
            throw 1;
        } catch (int) {}
        EXPECT_EQ(CurrentResourceModule(), ModuleHandle{8});
    }
    EXPECT_EQ(CurrentResourceModule(), ModuleHandle{7});
    // Resets the shared setting for the tests that run later.
    SetCurrentResourceModule(kHostModule);
}

TEST(ResourceRegistry, KeepsEachModulesResourcesApart) {
    auto& registry = ResourceRegistry::instance();
    // Both modules use id 5; the sizes of 3 bytes and 1 byte tell the two images apart.
    registry.addImage(ModuleHandle{101}, {5, {1, 2, 3}});
    registry.addImage(ModuleHandle{102}, {5, {4}});
    DialogTemplate dialog;
    dialog.id = 300;
    registry.addDialog(ModuleHandle{101}, dialog);
    ASSERT_NE(registry.image(ModuleHandle{101}, 5), nullptr);
    EXPECT_EQ(registry.image(ModuleHandle{101}, 5)->png.size(), 3u);
    EXPECT_EQ(registry.image(ModuleHandle{102}, 5)->png.size(), 1u);
    EXPECT_EQ(registry.dialog(ModuleHandle{102}, 300), nullptr);
    EXPECT_EQ(registry.image(ModuleHandle{103}, 5), nullptr);

    registry.removeModule(ModuleHandle{101});
    EXPECT_EQ(registry.image(ModuleHandle{101}, 5), nullptr);
    EXPECT_EQ(registry.dialog(ModuleHandle{101}, 300), nullptr);
    EXPECT_NE(registry.image(ModuleHandle{102}, 5), nullptr);
}

TEST(CursorResource, BuildsBothPlanesFromAPattern) {
    std::string error;
    // `X` is drawn black, `o` is drawn but not black, and `.` is not drawn. The hot spot (9, 2) is
    // the last column and row, so it is still inside.
    const auto cursor = CursorResource::fromPattern(77, {"X.o.......", "..........", ".........X"}, 9, 2, &error);
    ASSERT_TRUE(cursor) << error;
    EXPECT_EQ(cursor->width, 10);
    EXPECT_EQ(cursor->height, 3);
    // One bit per pixel: 10 columns need two bytes.
    EXPECT_EQ(cursor->bytesPerRow(), 2);
    EXPECT_TRUE(cursor->isDrawn(0, 0) && cursor->isBlack(0, 0));
    EXPECT_TRUE(cursor->isDrawn(2, 0) && !cursor->isBlack(2, 0));
    EXPECT_FALSE(cursor->isDrawn(1, 0));
    EXPECT_TRUE(cursor->isBlack(9, 2));  // a bit in the second byte of a row
    // Column 10 lies outside the picture and counts as not drawn.
    EXPECT_FALSE(cursor->isDrawn(10, 2));
}

TEST(CursorResource, RejectsBadPatternsWithARowAndReason) {
    struct Case {
        std::vector<std::string_view> rows;
        int hotX, hotY;
        std::string_view message;
    };
    // Messages count rows and columns from 1, while the hot spot counts from 0, so 2 is outside a
    // row of two. The first row sets the expected width.
    const Case cases[] = {
        {{}, 0, 0, "empty pattern"},
        {{"XX", "X"}, 0, 0, "row 2: 1 characters, expected 2"},
        {{"X#"}, 0, 0, "row 1, column 2: unexpected character '#'"},
        {{"XX"}, 2, 0, "hot spot outside"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(CursorResource::fromPattern(5, c.rows, c.hotX, c.hotY, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(Dialog, MissingTemplateFailsWithMinusOne) {
    Dialog dialog(4711, nullptr);
    // -1 is distinct from IDOK and IDCANCEL, so a caller can tell a dialog that never ran from one
    // that was cancelled.
    EXPECT_EQ(dialog.doModal(), -1);
    EXPECT_FALSE(dialog.isRunning());
}

}  // namespace
}  // namespace cad
