// The settings dialog on the Qt widgets backend, without a display.

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <cstdlib>
#include <string>

#include "cadhost/gfx/graphics.h"
#include "cadhost/gfx/qt_graphics.h"
#include "cadhost/ui/qt_backend.h"
#include "config/install_path.h"
#include "dialog_fixture.h"
#include "support/qt_environment.h"

namespace chvt::testing {
namespace {

using namespace dialog_draw;

// run() drives these tests: it hands a test's steps to the backend as a hook that fires once the
// dialog window is shown, then blocks in DoModal until the dialog closes. The steps therefore run
// inside DoModal, on live widgets, and what a test checks after run() is what the closed dialog
// left in the global records.
class QtDialogDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        cad::UseQtGraphics();
        SetDialogRecords();
        RegisterPluginResources(kPluginModule);
        // The fixture keeps its own pointer to the backend that it makes current, because run()
        // has to set the hook on that same object.
        backend = std::make_shared<cad::QtDialogBackend>();
        cad::SetCurrentDialogBackend(backend);
    }
    void TearDown() override {
        // The shown hook captures this fixture, so the backend that holds it must not stay current
        // once the test is over. A headless backend takes its place.
        cad::SetCurrentDialogBackend(std::make_shared<cad::HeadlessBackend>(cad::LineSource(), cad::PrintFunction()));
    }

    // Returns DoModal's result. The hook is set before DoModal is entered, since DoModal does not
    // return until the window has closed.
    int run(std::function<void(QDialog&)> drive) {
        backend->setShownHook([this, drive](QDialog& window) {
            // This is an EXPECT, so a timeout is recorded as a failure but the steps still run and
            // the dialog still gets closed.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
            drive(window);
            // Steps that click OK have already ended the dialog. For the others this call ends it,
            // as DoModal would otherwise keep waiting. A test that expects IDOK also notices when
            // its click did not close the dialog.
            if (dialog.isRunning()) window.done(-2);
        });
        // The guard is a named local so that it lives until DoModal has returned.
        const cad::ResourceModuleGuard resources(kPluginModule);
        return dialog.DoModal();
    }

    // Finds the widget of a control by id. If that widget is not itself a W, its first descendant
    // of type W is returned, which covers controls wrapped in a container. The result is null when
    // neither exists; most callers dereference it directly, so a wrong id ends the test run with a
    // crash.
    template <class W = QWidget>
    W* widget(cad::ControlId id) {
        QWidget* w = cad::QtDialogBackend::widgetOf(dialog, id);
        if (!w) return nullptr;
        if (auto* typed = qobject_cast<W*>(w)) return typed;
        return w->findChild<W*>();
    }
    // Reads the text through Qt's property system, so the widget class need not be known. A widget
    // without a "text" property gives an empty string.
    std::string label(cad::ControlId id) { return widget(id)->property("text").toString().toStdString(); }

    // Counts the pixels that are not pure white. The mask drops the alpha byte, so 0xFFFFFFFF and
    // 0x00FFFFFF both count as background.
    static int Ink(const QImage& image) {
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) ink += (image.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
        return ink;
    }

    std::shared_ptr<cad::QtDialogBackend> backend;
    DialogDraw dialog{nullptr};
};

TEST_F(QtDialogDrawTest, BuildsFromItsTemplateWithTheLabelsFilledIn) {
    run([&](QDialog& window) {
        const cad::DialogTemplate t = SettingsDialogTemplate();
        // The template's rectangles are in dialog units, whose pixel size depends on the dialog
        // font. The expected positions are therefore converted with the base units of the
        // template's own font.
        const cad::DialogBaseUnits units = cad::BaseUnitsOf(cad::DialogFontOf(t));
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Einstellungen für Profildarstellung"));
        for (const cad::ControlTemplate& control : t.controls) {
            // By Win32 convention static controls share this id, so it does not identify one
            // widget.
            if (control.id == cad::IDC_STATIC) continue;
            QWidget* w = cad::QtDialogBackend::widgetOf(dialog, control.id);
            // A failing ASSERT leaves only this lambda. Control returns to the hook, which still
            // closes the window.
            ASSERT_NE(w, nullptr) << control.id;
            EXPECT_EQ(w->pos(), units.toPixels(control.rect).topLeft()) << control.id;
        }
        EXPECT_EQ(label(kExaggerationLabel), "Überhöhung: 10.00");
        EXPECT_EQ(label(kPlaneHeightLabel), "Höhe VE: 43 m");
        EXPECT_EQ(label(kPaperSizeLabel), "65.0 x 108.0 mm");
        EXPECT_EQ(widget<QListWidget>(kHeightScaleList)->currentItem()->text(), "1:100");
        EXPECT_EQ(widget<QComboBox>(kOriginShift)->currentText(), "100.000");
        EXPECT_TRUE(widget<QLineEdit>(kTitleText)->hasFocus());
        // isHidden() is true only for a widget that is hidden itself, not for one whose parent is
        // invisible, so this proves the button was hidden explicitly. Its tooltip is set all the
        // same.
        EXPECT_TRUE(widget(kExportButton)->isHidden());
        EXPECT_EQ(widget(kExportButton)->toolTip(), "Einstellungen exportieren");
        EXPECT_EQ(widget(kImportButton)->toolTip(), "Einstellungen importieren");
    });
}

TEST_F(QtDialogDrawTest, UserActionsReachTheHandlers) {
    const int result = run([&](QDialog&) {
        auto* heights = widget<QListWidget>(kHeightScaleList);
        // A list view gets its mouse events on the viewport, and visualItemRect() is in viewport
        // coordinates. Item 5, the sixth entry, is 1:50: half the scale number of 1:100 doubles
        // the exaggeration from 10.00 to 20.00.
        QTest::mouseClick(heights->viewport(), Qt::LeftButton, {}, heights->visualItemRect(heights->item(5)).center());
        EXPECT_EQ(label(kExaggerationLabel), "Überhöhung: 20.00");

        QTest::mouseClick(widget<QCheckBox>(kShowReferencePlane), Qt::LeftButton);
        EXPECT_FALSE(widget(kLowerPlane)->isEnabled());

        QLineEdit* shift = widget<QComboBox>(kOriginShift)->lineEdit();
        shift->clear();
        QTest::keyClicks(shift, "12,5");
        // The comma does not act as a decimal point, so "12,5" gives 12.0. The value is checked
        // before OK is clicked, which shows that typing alone updates the measure.
        EXPECT_DOUBLE_EQ(profileMeasures.originShift, 12.0);
        QTest::mouseClick(widget<QPushButton>(cad::IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(result, cad::IDOK);
    EXPECT_EQ(currentDisplaySettings.heightScale, 50);
    EXPECT_FALSE(currentDisplaySettings.showReferencePlane);
    EXPECT_DOUBLE_EQ(profileMeasures.originShift, 12.0);
}

// The crosshair shows while the preview has the focus; once the title field
// takes it, the pointer over the preview is the arrow again.
TEST_F(QtDialogDrawTest, PreviewGivesBackTheArrowWhenItLosesTheFocus) {
    run([&](QDialog& window) {
        // Qt reports hasFocus() only for a widget in the active window, so the window has to be
        // active before the focus checks below.
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QWidget* preview = widget(kPreview);
        QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(20, 20));
        ASSERT_TRUE(preview->hasFocus());
        EXPECT_EQ(preview->cursor().shape(), Qt::BitmapCursor);
        QTest::mouseClick(widget<QLineEdit>(kTitleText), Qt::LeftButton);
        ASSERT_FALSE(preview->hasFocus());
        // The arrow is checked after a pointer move over the preview. For a move event Qt expects
        // NoButton as the button that caused it.
        QMouseEvent move(QEvent::MouseMove, QPointF(25, 25), preview->mapToGlobal(QPointF(25, 25)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(preview, &move);
        EXPECT_EQ(preview->cursor().shape(), Qt::ArrowCursor);
    });
}

// "Nullpunktverschiebung" keeps what the user types: typing "11" must not
// become the station 110.500 of its list.
TEST_F(QtDialogDrawTest, OriginShiftTakesTheTypedTextAsTyped) {
    const int result = run([&](QDialog& window) {
        auto* combo = widget<QComboBox>(kOriginShift);
        QLineEdit* shift = combo->lineEdit();
        // Completion works on the widget with the focus, in the active window.
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        combo->setFocus();
        // With the old text selected, the first key replaces it. Otherwise "11" would be added to
        // the station already in the field.
        shift->selectAll();
        QTest::keyClicks(shift, "11");
        EXPECT_EQ(shift->text(), "11");
        EXPECT_DOUBLE_EQ(profileMeasures.originShift, 11.0);
        QTest::keyClick(shift, Qt::Key_Return);
        // By default an editable QComboBox adds the typed text to its list on Return, so the count
        // guards against a fifth entry.
        EXPECT_EQ(combo->count(), 4) << "no entry added";
        // Return may already have closed the dialog, in which case there is no button left to
        // click. Both ways must end in IDOK.
        if (dialog.isRunning()) QTest::mouseClick(widget<QPushButton>(cad::IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(result, cad::IDOK);
    EXPECT_DOUBLE_EQ(profileMeasures.originShift, 11.0);
}

TEST_F(QtDialogDrawTest, PreviewDrawsAndFollowsWheelAndMiddleButton) {
    run([&](QDialog&) {
        QWidget* preview = widget(kPreview);
        // This has to hold before the next line dereferences the view pointer.
        ASSERT_TRUE(dialog.Preview().HasGraphics());
        cad::GsView& view = *dialog.Preview().gsView;
        preview->repaint();
        const QImage fitted = preview->grab().toImage();
        EXPECT_GT(Ink(fitted), 100);

        QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_TRUE(preview->hasFocus());
        const double field = view.fieldWidth();
        const QPointF at(30, 30);
        // An angle delta of -120 is one wheel notch towards the user. The zoom factor for it is
        // 0.5, so the visible field doubles and the picture shrinks to half its size.
        QWheelEvent down(at, preview->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(preview, &down);
        EXPECT_DOUBLE_EQ(view.fieldWidth(), field / 0.5);
        preview->repaint();
        EXPECT_LT(Ink(preview->grab().toImage()), Ink(fitted)) << "the picture got smaller";

        const cad::Point3d target = view.target();
        QTest::mousePress(preview, Qt::MiddleButton, {}, QPoint(50, 40));
        // The held button belongs in the buttons argument, which is how a drag differs from a
        // plain move. The pointer goes 20 pixels right at the same height, so only the target's x
        // may change.
        QMouseEvent move(QEvent::MouseMove, QPointF(70, 40), preview->mapToGlobal(QPointF(70, 40)), Qt::NoButton,
                         Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(preview, &move);
        QTest::mouseRelease(preview, Qt::MiddleButton, {}, QPoint(70, 40));
        EXPECT_LT(view.target().x, target.x) << "dragging right moves the camera left";
        EXPECT_DOUBLE_EQ(view.target().y, target.y);

        // Pending paints are finished first, so that the view is valid before the double-click.
        // The last check then tells whether the reset was painted as well.
        QApplication::processEvents();
        ASSERT_TRUE(view.isValid());
        QTest::mouseDClick(preview, Qt::MiddleButton, {}, QPoint(70, 40));
        EXPECT_DOUBLE_EQ(view.fieldWidth(), dialog.Preview().viewWidth / 0.9);
        QApplication::processEvents();
        EXPECT_TRUE(view.isValid()) << "the reset view is painted at once";
    });
}

// With TIEFMARK_DIALOG_SCREENSHOT set to a file name, saves a picture of the
// dialog with an example profile (for the documentation).
TEST_F(QtDialogDrawTest, ScreenshotWithAnExampleProfile) {
    const char* target = std::getenv("TIEFMARK_DIALOG_SCREENSHOT");
    if (!target) GTEST_SKIP() << "TIEFMARK_DIALOG_SCREENSHOT not set";
    installPath = TIEFMARK_SOURCE_DIR "/examples/installation";
    ASSERT_TRUE(ReadSettingsFile(currentDisplaySettings));
    ASSERT_TRUE(ReadElementDefinitionsFile(currentElementDefinitions));
    ASSERT_TRUE(ReadLineDefinitionsFile(currentLineDefinitions));
    // Drops the profile that SetUp stored, so that the picture shows only the example file.
    ClearProfileData();
    ASSERT_TRUE(ReadProfileFile(TIEFMARK_SOURCE_DIR "/examples/profiles/Lauter_km_12+450.txt"));
    run([&](QDialog& window) {
        // Lets pending paint events run before the window is grabbed.
        QApplication::processEvents();
        // No format is given, so Qt picks it from the suffix of the file name.
        window.grab().save(QString::fromUtf8(target));
    });
}

}  // namespace
}  // namespace chvt::testing
