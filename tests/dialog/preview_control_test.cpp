// The preview control with real graphics (an off-screen GUI application),
// driven through the headless backend's preview events.

#include <gtest/gtest.h>
#include <QApplication>

#include <vector>

#include "cadhost/gfx/graphics.h"
#include "cadhost/gfx/qt_graphics.h"
#include "dialog_fixture.h"
#include "support/qt_environment.h"

namespace chvt::testing {
namespace {

using namespace dialog_draw;

// Each test passes a list of steps that run while the dialog is open: strings are commands to the
// headless backend, and lambdas look at the live preview between them. A dump is the backend's
// text output, in which a control's line shows its focus, capture and cursor.
class PreviewControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        cad::UseQtGraphics();
        SetDialogRecords();
    }

    // Valid only while the preview has graphics, so the tests call it from steps inside a run and
    // not after the preview was detached.
    cad::GsView& view() { return *dialog.Preview().gsView; }

    HeadlessDialogRun headless;
    DialogDraw dialog{nullptr};
};

TEST_F(PreviewControlTest, ShowsTheFittedSceneAndDrawsIt) {
    headless.run(dialog, {[&] {
                     GsPreviewCtrl& preview = dialog.Preview();
                     ASSERT_TRUE(preview.HasGraphics());
                     // This factor belongs to the double-click reset. The first fit below divides
                     // by 0.95 instead, so the two views differ slightly: 40 / 0.9 is about 44.4,
                     // 40 / 0.95 about 42.1.
                     EXPECT_EQ(preview.resetZoomFactor, 0.9);
                     // Scene from (0, 430) to (40, 495): the fitted view is its box.
                     EXPECT_DOUBLE_EQ(preview.viewWidth, 40);
                     // The height is 495 - 430 = 65, and the target is the middle of the box: 40 /
                     // 2 = 20 and (430 + 495) / 2 = 462.5.
                     EXPECT_DOUBLE_EQ(preview.viewHeight, 65);
                     EXPECT_DOUBLE_EQ(preview.viewTarget.x, 20);
                     EXPECT_DOUBLE_EQ(preview.viewTarget.y, 462.5);
                     EXPECT_DOUBLE_EQ(preview.viewPosition.z, preview.viewTarget.z + 1);
                     EXPECT_DOUBLE_EQ(view().fieldWidth(), 40 / 0.95);
                     // The whole scene is attached as one drawable, not one for each entity.
                     EXPECT_EQ(view().drawables().size(), 1u);

                     // Renders straight from the device, so the check needs no widget that paints
                     // itself.
                     const cad::PixelImage frame = preview.gsDevice->render();
                     ASSERT_FALSE(frame.empty());
                     int ink = 0;
                     for (std::uint32_t pixel : frame.pixels) ink += (pixel & 0xFFFFFFu) != 0xFFFFFFu;
                     EXPECT_GT(ink, 100) << "the profile lines are drawn";
                 }});
}

TEST_F(PreviewControlTest, WheelZoomsByHalfAndOneAndAHalf) {
    double fitted = 0;
    std::vector<double> fields;
    // Used as a step after each wheel command, to record the field width at that moment.
    auto field = [&] { fields.push_back(view().fieldWidth()); };
    const Dump dump = headless.dumpAfter(dialog, {[&] { fitted = view().fieldWidth(); }, "preview lbutton-down 5 5",
                                                  "preview wheel -1", field, "preview wheel 1", field});
    // Guards the indexing below in case a step did not run.
    ASSERT_EQ(fields.size(), 2u);
    // The field width is the inverse of the picture size. From about 42.1 a step down (factor 0.5)
    // gives 84.2, and a step up from there (factor 1.5) gives 56.1.
    EXPECT_DOUBLE_EQ(fields[0], fitted / 0.5);
    // One step down and one up leave the picture at 0.75 of its size.
    EXPECT_DOUBLE_EQ(fields[1], fitted / 0.75);
    EXPECT_NE(dump.line(kPreview).find(" focus"), std::string::npos);
    EXPECT_NE(dump.line(kPreview).find("cursor=5001"), std::string::npos);
}

TEST_F(PreviewControlTest, MiddleButtonPansWithThePointerAndDoubleClickResets) {
    // A scene point whose device position is taken before and after the drag. The first reading
    // comes after the wheel step, so the difference holds the pan alone and not the zoom.
    const cad::Point3d mark(12, 470, 0);
    cad::Point3d before, after;
    std::string whilePanning;
    const Dump dump =
        headless.dumpAfter(dialog, {"preview wheel 1", [&] { before = view().worldToDeviceMatrix() * mark; },
                                    "preview mbutton-down 40 30", "preview move 50 40", "preview move 55 50", "dump",
                                    [&] {
                                        after = view().worldToDeviceMatrix() * mark;
                                        // Reads the output in the middle of the drag, because the
                                        // dump that dumpAfter returns shows the state after the
                                        // button was released.
                                        whilePanning = Dump(headless.output).line(kPreview);
                                        EXPECT_TRUE(dialog.Preview().panning);
                                    },
                                    "preview mbutton-up 55 50",
                                    [&] {
                                        EXPECT_FALSE(dialog.Preview().panning);
                                        EXPECT_EQ(dialog.Preview().classCursor(), dialog.Preview().activeCursor);
                                    },
                                    "preview move 56 50", "preview mbutton-dblclk 56 50",
                                    [&] {
                                        const GsPreviewCtrl& preview = dialog.Preview();
                                        // The reset goes to the fitted box with the factor 0.9,
                                        // whatever zoom and pan came before.
                                        EXPECT_DOUBLE_EQ(view().fieldWidth(), preview.viewWidth / 0.9);
                                        EXPECT_DOUBLE_EQ(view().target().x, preview.viewTarget.x);
                                        EXPECT_DOUBLE_EQ(view().target().y, preview.viewTarget.y);
                                    }});
    // The point under the pointer moves with it: 15 pixels right, 20 down
    // (device y grows upwards).
    EXPECT_NEAR(after.x - before.x, 15, 1e-6);
    // The drag arrives in two moves, (40,30) to (50,40) to (55,50). Their sum must be 15 and 20,
    // so each move may pan only by its own step and not again from the start.
    EXPECT_NEAR(after.y - before.y, -20, 1e-6);
    EXPECT_NE(whilePanning.find("cursor=5000"), std::string::npos) << whilePanning;
    EXPECT_NE(whilePanning.find(" capture"), std::string::npos) << whilePanning;
    EXPECT_NE(whilePanning.find(" focus"), std::string::npos) << whilePanning;
    // After the release the next move shows the crosshair again.
    EXPECT_NE(dump.line(kPreview).find("cursor=5001"), std::string::npos);
    // A capture left behind would keep sending pointer events to the preview after the drag.
    EXPECT_EQ(dump.line(kPreview).find(" capture"), std::string::npos);
}

// Focus lost, the pointer over the preview is the idle arrow again: the idle
// cursor is taken at attach time, when the dialog shows none of its own.
TEST_F(PreviewControlTest, LosingTheFocusGivesBackTheArrow) {
    std::string focused;
    const Dump dump = headless.dumpAfter(
        dialog, {"preview lbutton-down 5 5", "preview move 5 5", "dump",
                 [&] { focused = Dump(headless.output).line(kPreview); }, "focus 209", "preview move 6 6",
                 [&] {
                     // Without the focus, classCursor() falls back to the idle cursor, so a wrong
                     // cursor stored there would show up in both checks.
                     EXPECT_EQ(dialog.Preview().idleCursor, cad::StandardArrowCursor());
                     EXPECT_EQ(dialog.Preview().classCursor(), cad::StandardArrowCursor());
                 }});
    EXPECT_NE(focused.find("cursor=5001"), std::string::npos) << focused;
    EXPECT_EQ(dump.line(kPreview).find(" focus"), std::string::npos);
    // The plain arrow appears as 0 in the dump, while the crosshair is 5001 and the panning cursor
    // 5000.
    EXPECT_NE(dump.line(kPreview).find("cursor=0"), std::string::npos) << dump.line(kPreview);
}

TEST_F(PreviewControlTest, ResizeReachesTheDeviceAndRebuildsRefit) {
    headless.run(dialog, {"preview resize 200 100",
                          [&] {
                              EXPECT_EQ(dialog.Preview().gsDevice->size(), (cad::PixelSize{200, 100}));
                          },
                          "preview wheel 1", "preview wheel 1", "select 204 \"1:50\"",
                          [&] {
                              // A rebuild returns to the fitted view of the new scene.
                              EXPECT_DOUBLE_EQ(view().fieldHeight(), dialog.Preview().viewHeight / 0.95);
                              // At 1:50 heights are drawn 20 times enlarged: the top 49.5 becomes
                              // 990, and the reference plane, now at 44, becomes 880.
                              EXPECT_DOUBLE_EQ(dialog.Preview().viewHeight, 990 - 880);
                          }});
}

TEST_F(PreviewControlTest, DetachingTwiceIsHarmless) {
    headless.run(dialog, {[&] {
                              dialog.Preview().DetachGraphics();
                              // The second call meets pointers that are already null and must
                              // leave them so.
                              dialog.Preview().DetachGraphics();
                              EXPECT_FALSE(dialog.Preview().HasGraphics());
                              EXPECT_EQ(dialog.Preview().gsDevice, nullptr);
                              EXPECT_EQ(dialog.Preview().gsManager, nullptr);
                          },
                          // An inert preview ignores everything; the dialog goes on.
                          "preview wheel 1", "preview mbutton-down 1 1", "preview move 9 9", "preview paint",
                          "select 204 \"1:50\"", "click 1"});
    // The selection was made after the preview had been detached, so the stored scale shows that
    // the dialog's handlers still work without a picture.
    EXPECT_EQ(currentDisplaySettings.heightScale, 50);

    // This control was never attached to graphics, unlike the detached one above. Its handlers
    // must cope with null device and view pointers from the start.
    GsPreviewCtrl unattached(dialog, kPreview);
    unattached.onResize({10, 10});
    unattached.ResetToExtents();
    EXPECT_TRUE(unattached.onMouseWheel(120, {})) << "the wheel is always taken";
    EXPECT_EQ(unattached.gsDevice, nullptr);
}

}  // namespace
}  // namespace chvt::testing
