/*
 * Runs the test dialog in real Qt windows and checks placement, input, exceptions and the preview
 * control. doModal() blocks, so a test passes its steps as a function that the backend calls once
 * the window is shown; results are compared inside that function or after run() has returned.
 * Input goes to the widgets as Qt events and comes back as the events that the dialog or the
 * preview handler recorded. The fixture keeps its own pointer to the backend, because the hook is
 * set on the Qt class.
 */
#include "test_dialog.h"

#include "cadhost/ui/headless_backend.h"
#include "cadhost/ui/qt_backend.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "support/qt_environment.h"

namespace cad::testing {
namespace {

class QtDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestResources();
        backend = std::make_shared<QtDialogBackend>();
        SetCurrentDialogBackend(backend);
    }
    void TearDown() override {
        // Replaces the Qt backend as the current one, so that code run after this test does not
        // open windows through it.
        SetCurrentDialogBackend(std::make_shared<HeadlessBackend>(LineSource(), PrintFunction()));
    }
    int run(RecordingDialog& dialog, std::function<void(QDialog&)> drive) {
        // Must be set before doModal(), which returns only when the window is closed. `drive` is
        // copied into the hook, `dialog` is referred to and lives in the test.
        backend->setShownHook([&dialog, drive](QDialog& window) {
            // Keyboard focus needs an active window; without the wait, hasFocus() and typed keys
            // could fail by chance.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            drive(window);
            // Whatever the test left open ends here, so that no test hangs.
            if (dialog.isRunning()) window.done(-2);
        });
        ResourceModuleGuard resources(kTestModule);
        return dialog.doModal();
    }
    template <class W>
    static W* widget(RecordingDialog& dialog, ControlId id) {
        // Gives null if the control's widget is of another class than W.
        return qobject_cast<W*>(QtDialogBackend::widgetOf(dialog, id));
    }

    std::shared_ptr<QtDialogBackend> backend;
};

TEST_F(QtDialogTest, DialogUnitsFollowTheDialogFont) {
    const DialogTemplate t = TestDialogTemplate();
    const QFont font = DialogFontOf(t);
    EXPECT_EQ(font.family(), "Liberation Sans");
    EXPECT_EQ(font.pointSize(), 8);
    const DialogBaseUnits units = BaseUnitsOf(font);
    const QFontMetrics metrics(font);
    EXPECT_EQ(units.y, metrics.height());
    EXPECT_NEAR(units.x, metrics.averageCharWidth(), 1);
    // x * base / 4 and y * base / 8, rounded like the platform's MulDiv.
    const DialogBaseUnits six{6, 13};
    // 7 * 6 / 4 = 10.5 becomes 11, 4 * 13 / 8 = 6.5 becomes 7, 75 * 6 / 4 = 112.5 becomes 113, and
    // 69 * 13 / 8 = 112.125 becomes 112. Halves are thus rounded up, where integer division would
    // cut them off.
    EXPECT_EQ(six.toPixels({7, 4, 75, 69}), QRect(11, 7, 113, 112));
}

TEST_F(QtDialogTest, EveryControlStandsAtItsPlace) {
    RecordingDialog dialog;
    // Collects the deviations, so that one run names all the misplaced controls instead of the
    // first.
    std::vector<std::string> problems;
    run(dialog, [&](QDialog& window) {
        const DialogTemplate t = TestDialogTemplate();
        const DialogBaseUnits units = BaseUnitsOf(DialogFontOf(t));
        EXPECT_EQ(window.size(), units.toPixels({0, 0, t.width, t.height}).size());
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Prüfdialog für Größen"));
        for (const ControlTemplate& control : t.controls) {
            // Widgets are found by object name, "control-" and the id. The test dialog has a
            // single control with id -1, so that name is unique as well.
            QWidget* w = window.findChild<QWidget*>(QStringLiteral("control-%1").arg(control.id));
            if (!w) {
                problems.push_back("missing " + std::to_string(control.id));
                continue;
            }
            QRect expected = units.toPixels(control.rect);
            // geometry() is relative to the parent widget, so it equals the template's rectangle
            // only if that parent begins at the dialog's origin.
            QRect actual = w->geometry();
            if (control.kind == ControlKind::ComboDropDownList || control.kind == ControlKind::ComboDropDown) {
                // The template's height is that of the dropped-down list, so it cannot be
                // compared; the closed box only has to be lower than that.
                expected.setHeight(actual.height());  // closed height from the font
                EXPECT_LT(actual.height(), units.toPixels(control.rect).height());
            }
            if (actual != expected) problems.push_back("misplaced " + std::to_string(control.id));
            // isHidden() tells whether the widget itself was hidden, regardless of whether its
            // window is on screen.
            EXPECT_EQ(w->isHidden(), control.has(StyleHidden)) << control.id;
            EXPECT_EQ(w->isEnabled(), !control.has(StyleDisabled)) << control.id;
        }
        EXPECT_TRUE(widget<QPushButton>(dialog, IDOK)->isDefault());
        EXPECT_EQ(widget<QListWidget>(dialog, 11)->selectionMode(), QAbstractItemView::MultiSelection);
        EXPECT_TRUE(widget<QComboBox>(dialog, 13)->isEditable());
        EXPECT_FALSE(widget<QComboBox>(dialog, 12)->isEditable());
        EXPECT_TRUE(widget<QLineEdit>(dialog, 14)->hasFocus());
        EXPECT_EQ(widget<QPushButton>(dialog, 18)->toolTip(), "Einstellungen exportieren");
        // Initialisation set values without notifying anyone.
        EXPECT_EQ(widget<QListWidget>(dialog, 10)->currentRow(), 1);
        EXPECT_EQ(widget<QComboBox>(dialog, 13)->currentText(), "12.500");
    });
    EXPECT_EQ(problems, std::vector<std::string>{});
    // Still empty after the window was closed with -2, so neither the initialisation nor that way
    // of closing notified a handler.
    EXPECT_EQ(dialog.events, std::vector<std::string>{});
}

TEST_F(QtDialogTest, UserActionsReachTheHandlers) {
    RecordingDialog dialog;
    const int result = run(dialog, [&](QDialog&) {
        auto* scales = widget<QListWidget>(dialog, 10);
        // Item views receive mouse input on their viewport, and visualItemRect() is given in its
        // coordinates.
        QTest::mouseClick(scales->viewport(), Qt::LeftButton, {}, scales->visualItemRect(scales->item(2)).center());
        auto* platforms = widget<QListWidget>(dialog, 11);
        // In a list with multiple selection a plain click adds the entry, so Gamma stays selected
        // beside Alpha.
        QTest::mouseClick(platforms->viewport(), Qt::LeftButton, {},
                          platforms->visualItemRect(platforms->item(0)).center());
        auto* combo = widget<QComboBox>(dialog, 13);
        // clear() is a change by the program and records no event; the two typed characters record
        // one each, "7" and "7,".
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), "7,");
        // Puts the cursor behind "Titel", so that the "!" is appended.
        QTest::keyClick(widget<QLineEdit>(dialog, 14), Qt::Key_End);
        QTest::keyClicks(widget<QLineEdit>(dialog, 14), "!");
        // The widget of control 15 contains the QCheckBox instead of being one, so
        // widget<QCheckBox>() would give null.
        auto* check = QtDialogBackend::widgetOf(dialog, 15)->findChild<QCheckBox*>();
        QTest::mouseClick(check, Qt::LeftButton);
        QTest::mouseClick(widget<QPushButton>(dialog, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"10 selection 1:50", "11 selection Alpha,Gamma", "13 edit 7",
                                                       "13 edit 7,", "14 edit Titel!", "15 unchecked", "ok"}));
    EXPECT_TRUE(dialog.destroyed);
}

TEST_F(QtDialogTest, HeadlessSessionsGetTheHeadlessBackend) {
    EXPECT_EQ(MakeDialogBackend(false, {}, {})->name(), "qt");
    EXPECT_EQ(MakeDialogBackend(true, {}, {})->name(), "headless");
}

TEST_F(QtDialogTest, AHandlersExceptionEndsTheDialogAndReachesTheCaller) {
    RecordingDialog dialog;
    // The exception is thrown while Qt delivers the click, yet it has to come out of doModal(),
    // and only after the dialog was torn down, as `destroyed` shows.
    dialog.on(IDOK, Notification::Clicked, [] { throw std::runtime_error("kaputt"); });
    EXPECT_THROW(run(dialog, [&](QDialog&) { QTest::mouseClick(widget<QPushButton>(dialog, IDOK), Qt::LeftButton); }),
                 std::runtime_error);
    EXPECT_TRUE(dialog.destroyed);
    EXPECT_FALSE(dialog.isRunning());
}

TEST_F(QtDialogTest, AViewHandlersExceptionEndsTheDialogToo) {
    struct Throwing : PreviewEventHandler {
        bool onMouseWheel(int, PreviewMouse) override { throw std::runtime_error("kaputt"); }
    } handler;
    RecordingDialog dialog;
    EXPECT_THROW(run(dialog,
                     [&](QDialog&) {
                         // Leaves only the lambda on failure; run() would then close the dialog
                         // and EXPECT_THROW would fail too.
                         ASSERT_TRUE(dialog.preview.attach(handler));
                         QWidget* w = QtDialogBackend::widgetOf(dialog, 19);
                         // The fourth argument is the angle: 120 is one step of a common wheel.
                         // The third, the distance in pixels, stays empty.
                         QWheelEvent wheel(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                         // sendEvent() delivers at once, so the handler has thrown before the
                         // lambda returns.
                         QApplication::sendEvent(w, &wheel);
                     }),
                 std::runtime_error);
    EXPECT_TRUE(dialog.destroyed);
}

TEST_F(QtDialogTest, EscapeRunsTheCancelHandler) {
    RecordingDialog dialog;
    // The result can only come from the key, because the fallback in run() would give -2.
    const int result = run(dialog, [&](QDialog& window) { QTest::keyClick(&window, Qt::Key_Escape); });
    EXPECT_EQ(result, IDCANCEL);
}

// Calls nothing on the control, so apart from paints it records just what the test itself sets
// off.
class CountingPreview : public PreviewEventHandler {
public:
    std::vector<std::string> events;
    void onPaint() override { events.push_back("paint"); }
    bool onMouseWheel(int delta, PreviewMouse) override {
        events.push_back("wheel " + std::to_string(delta));
        return true;
    }
    void onLButtonDown(PreviewMouse at) override {
        events.push_back("lbutton " + std::to_string(at.x) + "," + std::to_string(at.y));
    }
    void onMButtonDown(PreviewMouse) override { events.push_back("mbutton-down"); }
    void onMButtonUp(PreviewMouse) override { events.push_back("mbutton-up"); }
    void onSetFocus() override { events.push_back("set-focus"); }
};

TEST_F(QtDialogTest, ThePreviewControlForwardsItsWindowMessages) {
    RecordingDialog dialog;
    CountingPreview handler;
    NativeWindow* window = nullptr;
    bool painted = false;
    run(dialog, [&](QDialog&) {
        ASSERT_TRUE(dialog.preview.attach(handler));
        window = dialog.preview.nativeWindow();
        ASSERT_NE(window, nullptr);
        QWidget* w = QtDialogBackend::widgetOf(dialog, 19);
        EXPECT_EQ(static_cast<QWidget*>(window->toolkitHandle()), w);
        // The client area excludes the widget's frame, as contentsRect() does.
        EXPECT_EQ(window->clientSize().width, w->contentsRect().width());
        QWheelEvent wheel(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(10, 12));
        QTest::mousePress(w, Qt::MiddleButton, {}, QPoint(10, 12));
        QTest::mouseRelease(w, Qt::MiddleButton, {}, QPoint(10, 12));
        // The presses before did not take the focus, so "set-focus" comes last.
        dialog.preview.setFocus();
        PixelImage frame(window->clientSize().width, window->clientSize().height, 0xFF0000FFu);
        window->present(frame);
        // repaint() paints immediately, unlike update(), so the handler's "paint" can be looked
        // for on the next line.
        w->repaint();
        painted = std::find(handler.events.begin(), handler.events.end(), "paint") != handler.events.end();
        const QImage shot = w->grab().toImage();
        // The mask drops the alpha byte, which leaves the blue of the presented frame.
        EXPECT_EQ(shot.pixel(w->width() / 2, w->height() / 2) & 0xFFFFFFu, 0x0000FFu);
    });
    EXPECT_TRUE(painted);
    // The window system may ask for paints at any time, so they are removed before events are
    // compared by position.
    std::erase(handler.events, "paint");
    const int border = 1;  // the sunken frame's width
    EXPECT_EQ(handler.events[0], "wheel -120");
    // Widget position (10, 12) arrives as (9, 11), because client coordinates begin inside the
    // frame.
    EXPECT_EQ(handler.events[1], "lbutton " + std::to_string(10 - border) + "," + std::to_string(12 - border));
    EXPECT_EQ(handler.events[2], "mbutton-down");
    EXPECT_EQ(handler.events[3], "mbutton-up");
    EXPECT_EQ(handler.events[4], "set-focus");
}

}  // namespace
}  // namespace cad::testing
