// The platform dialog on screen: Qt widgets on the offscreen platform.

#include <gtest/gtest.h>
#include "cadhost/ui/headless_backend.h"
#include "cadhost/ui/qt_backend.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "platforms_dialog.h"
#include "support/qt_environment.h"

namespace veltrup::linux_host {
namespace {

// Fixture that shows the dialog in real Qt widgets and acts on it with mouse clicks. The first of
// the two installations starts selected and the second does not, so a click on either row makes a
// visible change.
class PlatformsDialogQtTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPlatformsDialog();
        backend = std::make_shared<cad::QtDialogBackend>();
        cad::SetCurrentDialogBackend(backend);
        state.installations = {{"AutoCAD 2020 - Deutsch", "a", true}, {"Bricscad V20 - de_DE", "b", false}};
    }
    void TearDown() override {
        // The current backend outlasts the fixture, so the Qt one is replaced by a headless one
        // without input or output.
        cad::SetCurrentDialogBackend(std::make_shared<cad::HeadlessBackend>(cad::LineSource(), cad::PrintFunction()));
    }

    // Runs the dialog, `drive` acting on its list and buttons once it shows.
    int Run(const std::function<void(QListWidget&, QDialog&)>& drive) {
        CPlatformsDlg dialog(state);
        // The hook refers to locals of this call, which is sound because doModal returns only
        // after the dialog has ended.
        backend->setShownHook([&](QDialog& window) {
            auto* list = qobject_cast<QListWidget*>(cad::QtDialogBackend::widgetOf(dialog, IDC_PLATFORM_LIST));
            EXPECT_TRUE(list);
            // EXPECT_TRUE does not leave the function, hence the second check before the list is
            // used.
            if (list) drive(*list, window);
            // A failed ASSERT in drive returns from drive alone and leaves the dialog open. The
            // result -2 then matches neither button.
            if (dialog.isRunning()) window.done(-2);  // never hang
        });
        return dialog.doModal();
    }

    static void Click(QListWidget& list, int row) {
        // visualItemRect is in viewport coordinates, so the click must go to the viewport and not
        // to the list widget.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
    }

    static QPushButton* Button(QDialog& window, cad::ControlId id) {
        return window.findChild<QPushButton*>(QStringLiteral("control-%1").arg(id));
    }

    std::shared_ptr<cad::QtDialogBackend> backend;
    RegistrarState state;
};

TEST_F(PlatformsDialogQtTest, ClicksToggleItemsAndOkStoresThem) {
    const int result = Run([](QListWidget& list, QDialog& window) {
        ASSERT_EQ(list.count(), 2);
        EXPECT_EQ(list.item(0)->text(), "AutoCAD 2020 - Deutsch");
        EXPECT_TRUE(list.item(0)->isSelected());
        EXPECT_FALSE(list.item(1)->isSelected());
        // A plain click toggles its row and leaves the other one alone: row 0 goes off, row 1 goes
        // on.
        Click(list, 0);
        Click(list, 1);
        QTest::mouseClick(Button(window, cad::IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(result, cad::IDOK);
    EXPECT_FALSE(state.installations[0].selected);
    EXPECT_TRUE(state.installations[1].selected);
}

TEST_F(PlatformsDialogQtTest, CancelKeepsTheFlags) {
    const int result = Run([](QListWidget& list, QDialog& window) {
        // This changes the list only; the flags in the state must still be the old ones after
        // Cancel.
        Click(list, 1);
        QTest::mouseClick(Button(window, cad::IDCANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(result, cad::IDCANCEL);
    EXPECT_TRUE(state.installations[0].selected);
    EXPECT_FALSE(state.installations[1].selected);
}

}  // namespace
}  // namespace veltrup::linux_host
