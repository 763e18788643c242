// Working in the drawing through the window: selection by pick and window,
// the selection shown, editing with the mouse and keys, undo and redo, the
// drawing aids while a jig drags, the layer and properties panels, help and
// the file dialogs' folders.

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>

#include "cadhost/desktop/panels.h"
#include "desktop_test_support.h"
#include "support/dxf_groups.h"

namespace desktoptest {
namespace {

// A drawing view of two lines and a text on a layer "Wasser": a line
// (0,0)-(100,0), a line (0,50)-(100,50), the text "Pegel" at (10,20).
class EditingTest : public DesktopTest {
protected:
    // Builds the drawing directly in the database and not by commands. The base class goes first
    // because it makes the host that session() and window() reach into.
    void SetUp() override {
        DesktopTest::SetUp();
        cad::Database& db = session().drawing();
        auto water = std::make_unique<cad::LayerRecord>("Wasser");
        water->setColorIndex(5);
        const cad::ObjectId waterId = db.layers().add(std::move(water));
        // Ids are kept and not pointers, since the tests erase entities and bring them back; get()
        // on the id tells which is the case.
        lower = db.modelSpace().append(std::make_unique<cad::Line>(cad::Point3d(0, 0, 0), cad::Point3d(100, 0, 0)));
        upper = db.modelSpace().append(std::make_unique<cad::Line>(cad::Point3d(0, 50, 0), cad::Point3d(100, 50, 0)));
        auto label = std::make_unique<cad::Text>();
        label->setTextString("Pegel");
        label->setPosition({10, 20, 0});
        label->setHeight(5);
        label->setLayer(waterId);
        text = db.modelSpace().append(std::move(label));
        // Saving gives the drawing a file name and folder, which the file dialog test expects to
        // see proposed, and a saved state, against which isModified() is checked after undo.
        ASSERT_TRUE(session().saveDrawing(folder.path() / "plan.dxf"));
        window().refresh();
        // Brings the drawing into view, so that the pixels at() works out lie within the widget
        // and mouse events can hit the entities.
        view().zoomExtents();
        QApplication::processEvents();
    }
    // Rounds to a whole pixel under the present zoom, so a click lands near a drawing point and
    // seldom exactly on it. Tests that need exact coordinates type them or use a snap.
    QPoint at(double x, double y) { return view().toPixel({x, y, 0}).toPoint(); }
    // Plays a key as Qt would: the widget is first asked whether it wants the key for itself. If
    // not, an enabled action of the window with that shortcut runs and the key press is never
    // sent; otherwise the widget gets the press.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* to = nullptr) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QKeyEvent shortcut(QEvent::ShortcutOverride, key, modifiers);
        QWidget* target = to ? to : &view();
        target->setFocus();
        // A key goes to the shortcut map first, as QApplication does it.
        if (!QApplication::sendEvent(target, &shortcut) || !shortcut.isAccepted()) {
            QKeySequence sequence(key | static_cast<int>(modifiers));
            for (QAction* action : window().findChildren<QAction*>())
                if (action->shortcut() == sequence && action->isEnabled()) {
                    action->trigger();
                    return;
                }
        }
        QApplication::sendEvent(target, &press);
    }
    // A reference to the session's own selection, so a test can also set it by assignment; the
    // window has to be refreshed after that.
    std::vector<cad::ObjectId>& picked() { return session().pickSet(); }

    cad::ObjectId lower, upper, text;
};

TEST_F(EditingTest, PicksAndWindowsSelectAndTheSelectionIsShownUntilEscape) {
    Click(view(), at(50, 0));
    EXPECT_EQ(picked(), std::vector<cad::ObjectId>{lower}) << "a pick on the line";
    EXPECT_EQ(view().highlighted(), picked());
    EXPECT_EQ(window().propertiesPanel().count().text(), "1 Objekt(e) gewählt");

    // A window from left to right takes what lies wholly inside: the text.
    Click(view(), at(-5, 10));
    // The window from (-5, 10) to (60, 40) holds the text at (10, 20), while the lines at heights
    // 0 and 50 stay outside. The lower line picked before stays selected, as windows add to the
    // selection.
    MoveMouse(view(), at(60, 40));
    Click(view(), at(60, 40));
    EXPECT_EQ(picked(), (std::vector<cad::ObjectId>{lower, text}));
    // From right to left a crossing window: what it touches, the upper line.
    Click(view(), at(60, 55));
    // This window spans 40 to 60 across and 45 to 55 up. The upper line runs from 0 to 100 and so
    // only passes through; a window that takes what lies wholly inside would miss it.
    Click(view(), at(40, 45));
    EXPECT_EQ(picked().size(), 3u);
    // Shift with a pick takes an entity out again.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at(50, 50)), view().mapToGlobal(QPointF(at(50, 50))),
                      Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    QGuiApplication::sendEvent(&view(), &press);
    QApplication::processEvents();

    key(Qt::Key_Escape);
    EXPECT_TRUE(picked().empty());
    EXPECT_TRUE(view().highlighted().empty());
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(picked().size(), 3u) << "Ctrl+A selects all";
}

TEST_F(EditingTest, TheSelectionIsErasedByDeleteAndCtrlZBringsItBack) {
    const std::string before = session().drawing().writeDxfText();
    Click(view(), at(50, 0));
    key(Qt::Key_Delete);
    EXPECT_EQ(session().drawing().get(lower), nullptr) << history();
    EXPECT_TRUE(window().isModified());
    QAction* undo = window().editMenu()->findChild<QAction*>("undo");
    ASSERT_NE(undo, nullptr);
    // The action carries the name of the step it would take back, here that of the command Delete
    // ran.
    EXPECT_EQ(undo->text(), "&Rückgängig: ERASE");
    // Ctrl+Z in the empty command line is the window's undo.
    key(Qt::Key_Z, Qt::ControlModifier, window().commandLine().inputLine());
    // A Qt line edit normally claims Ctrl+Z for undoing its own text, so the empty command line
    // has to let the key through for the line to come back.
    EXPECT_NE(session().drawing().get(lower), nullptr);
    EXPECT_TRUE(testing_support::SameDxfGroups(before, session().drawing().writeDxfText()));
    EXPECT_FALSE(window().isModified()) << "back as saved";
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(session().drawing().get(lower), nullptr);
}

TEST_F(EditingTest, MoveAsksForPointsThatTheMouseGivesWithTheRubberBand) {
    Click(view(), at(50, 50));  // noun first: the upper line
    // Must exist before the command is typed: type("MOVE") returns only when the command has
    // ended, and until then the user's timer runs the steps, one for each waiting prompt.
    SimulatedUser user(host->input());
    user.then([&] {
        EXPECT_EQ(window().commandLine().promptText(), "Basispunkt: ");
        type("0,50");
    });
    user.then([&] {
        EXPECT_EQ(window().commandLine().promptText(), "Zweiter Punkt: ");
        MoveMouse(view(), at(0, 80));
        // Renders the view while the second prompt still waits, with the pointer at (0, 80), so
        // drawing in the middle of a command is exercised too.
        const QImage frame = view().grabFrame();
        EXPECT_FALSE(frame.isNull());
        type("0,80");
    });
    type("MOVE");
    EXPECT_TRUE(user.done());
    const auto* moved = session().drawing().get<cad::Line>(upper);
    ASSERT_NE(moved, nullptr);
    // From base point (0, 50) to (0, 80) is a shift of 30 upwards, which takes the start from (0,
    // 50) to (0, 80). The points were typed, so the comparison can be exact.
    EXPECT_EQ(moved->startPoint(), cad::Point3d(0, 80, 0)) << history();
    EXPECT_TRUE(picked().empty()) << "the command took the selection";
}

TEST_F(EditingTest, ObjectSnapAndOrthoGuideTheJigsPlacement) {
    // TESTPLACE comes with this module and is unknown to the session before.
    loadTestModule();
    window().statusSwitch("OFANG")->trigger();
    EXPECT_TRUE(host->frontEnd().aids().objectSnap);
    SimulatedUser user(host->input());
    cad::Point3d dragged;
    user.then([&] {
        // Near the line's end: the block hangs exactly at the end point.
        MoveMouse(view(), at(101, 1));
        const auto* reference = dynamic_cast<const cad::BlockReference*>(view().transient());
        // A failure here leaves just this step, without the click. The prompt then waits with no
        // step left until SimulatedUser cancels it after ten seconds, so the test still ends.
        ASSERT_NE(reference, nullptr);
        dragged = reference->position();
        Click(view(), at(101, 1));
    });
    type("TESTPLACE");
    ASSERT_TRUE(user.done());
    EXPECT_EQ(dragged, cad::Point3d(100, 0, 0));
    const auto entities = session().drawing().modelSpace().entities();
    // The line is looked for as the last but one entity of the model space; if the command
    // appended in another order, this index would have to change.
    const auto* placed = dynamic_cast<const cad::Line*>(entities[entities.size() - 2]);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->startPoint(), cad::Point3d(100, 0, 0)) << "the pick is the snapped point, exactly";

    // Grid snap: the nearest point of the 10-unit grid.
    window().statusSwitch("OFANG")->trigger();
    // Object snap was switched off just above, so the grid alone acts on the point: 23.4 goes down
    // to 20 and 36.8 up to 40.
    window().statusSwitch("FANG")->trigger();
    const cad::AidedPoint aided = host->frontEnd().aidedPoint(session(), {23.4, 36.8, 0});
    EXPECT_EQ(aided.point, cad::Point3d(20, 40, 0));
    // Ortho keeps a point level or plumb with the base point.
    host->frontEnd().aids().gridSnap = false;
    // Grid snap has to be off by now: it would itself turn (30, 4) into (30, 0), and the check
    // would show nothing about ortho.
    host->frontEnd().aids().ortho = true;
    // Seen from the base point (0, 0) the point lies 30 across and 4 up; the larger part stays and
    // the smaller becomes 0.
    const cad::AidedPoint level =
        host->frontEnd().aids().adjust(nullptr, {30, 4, 0}, 1.0, cad::Point3d(0, 0, 0), false);
    EXPECT_EQ(level.point, cad::Point3d(30, 0, 0));
}

TEST_F(EditingTest, TheLayerPanelSwitchesLayersAndEachChangeIsUndoneLikeACommand) {
    cad::LayerPanel& panel = window().layerPanel();
    QTableWidget& table = panel.table();
    // The row is found by the layer's name, so the test does not depend on how the table sorts its
    // layers.
    int row = -1;
    for (int r = 0; r < table.rowCount(); ++r)
        if (table.item(r, cad::LayerPanel::Name)->text() == "Wasser") row = r;
    ASSERT_GE(row, 0);
    // Changing the item's check state is what a click on its box does; the panel answers by
    // running a LAYER command, which makes the change a step for undo.
    table.item(row, cad::LayerPanel::On)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(session().drawing().layers().find("Wasser")->isOff()) << history();
    EXPECT_TRUE(Contains(history(), "Befehl: LAYER")) << "the panel runs the command";
    table.item(row, cad::LayerPanel::Locked)->setCheckState(Qt::Checked);
    EXPECT_TRUE(session().drawing().layers().find("Wasser")->isLocked());
    window().runCommandLine(panel.commandFor(row, cad::LayerPanel::Color, "3"));
    EXPECT_EQ(session().drawing().layers().find("Wasser")->colorIndex(), 3);
    window().runCommandLine(panel.commandFor(row, cad::LayerPanel::Name));
    EXPECT_EQ(std::get<std::string>(*session().variables().get("CLAYER")), "Wasser");
    EXPECT_EQ(table.item(row, cad::LayerPanel::Current)->text(), "\u2713") << "the panel shows the current layer";
    // Four steps, one for each change above: switched off, locked, recoloured and made current.
    // Colour 5, expected below, is the one from SetUp().
    window().runCommandLine("UNDO 4");
    const cad::LayerRecord* water = session().drawing().layers().find("Wasser");
    EXPECT_FALSE(water->isOff());
    EXPECT_FALSE(water->isLocked());
    EXPECT_EQ(water->colorIndex(), 5);
    EXPECT_EQ(table.item(row, cad::LayerPanel::On)->checkState(), Qt::Checked) << "the panel follows undo";
}

TEST_F(EditingTest, ThePropertiesPanelChangesTheSelectionAndKeepsItSelected) {
    picked() = {text};
    window().refresh();
    cad::PropertiesPanel& panel = window().propertiesPanel();
    EXPECT_EQ(panel.layer().currentText(), "Wasser");
    EXPECT_EQ(panel.text().text(), "Pegel");
    EXPECT_EQ(panel.height().text(), "5");
    panel.text().setText("Hochwasser");
    // setText() clears the line edit's modified flag and does not send editingFinished, so both
    // are supplied by hand to look like a user's typing.
    panel.text().setModified(true);
    emit panel.text().editingFinished();
    panel.color().setCurrentText("1");
    // Qt sends activated only when a user chooses an entry, not for setCurrentText(), so the test
    // sends it.
    emit panel.color().activated(panel.color().currentIndex());
    const auto* changed = session().drawing().get<cad::Text>(text);
    EXPECT_EQ(changed->textString(), "Hochwasser") << history();
    EXPECT_EQ(changed->colorIndex(), 1);
    EXPECT_EQ(picked(), std::vector<cad::ObjectId>{text});
    // Takes back the colour alone, as the new text was an earlier step. The fixture gave the text
    // no colour of its own, hence by layer.
    window().runCommandLine("U");
    EXPECT_EQ(session().drawing().get<cad::Text>(text)->colorIndex(), cad::kColorByLayer);

    // A selection of different kinds: text and height are for texts only.
    picked() = {text, lower};
    window().refresh();
    EXPECT_FALSE(panel.text().isEnabled());
    EXPECT_EQ(panel.layer().currentIndex(), -1) << "the two lie on different layers";
}

TEST_F(EditingTest, HelpShowsTheUserGuideOrSaysItIsMissing) {
    const std::filesystem::path guide = folder.path() / "benutzerhandbuch.md";
    // The unnamed stream is destroyed at the end of this statement, so the guide is fully written
    // before the window reads it.
    std::ofstream(guide) << "# Benutzerhandbuch\n\nSo zeichnen Sie ein Profil.\n";
    qputenv("CADHOST_USER_GUIDE", QByteArray::fromStdString(guide.string()));
    ASSERT_EQ(cad::MainWindow::userGuidePath(), guide);
    window().findChild<QAction*>("help")->trigger();
    auto* browser = window().findChild<QTextBrowser*>("userGuide");
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_TRUE(browser->toPlainText().contains("So zeichnen Sie ein Profil."));
    // The variable belongs to the process and would otherwise reach tests that run later.
    qunsetenv("CADHOST_USER_GUIDE");

    std::string about;
    // The answer is queued before the action runs, because the dialog hook rejects a dialog
    // without one and fails the test.
    dialogAnswers.push_back([&](QDialog& dialog) {
        about = qobject_cast<QMessageBox*>(&dialog)->text().toStdString();
        dialog.accept();
    });
    window().findChild<QAction*>("about")->trigger();
    EXPECT_TRUE(Contains(about, "cadhost " CADHOST_VERSION)) << about;
}

TEST_F(EditingTest, FileDialogsRememberTheirFoldersPerKindAndSaveAsProposesTheDrawing) {
    const std::filesystem::path profiles = folder.path() / "profile";
    std::filesystem::create_directories(profiles);
    std::ofstream(profiles / "a.txt") << "x";
    cad::FileDialogOptions profile;
    profile.title = "Profildatei";
    profile.filter = "Profile (*.txt)|*.txt|";
    profile.defaultExtension = "txt";
    dialogAnswers.push_back([&](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        EXPECT_EQ(files.directory().absolutePath().toStdString(), folder.path().string())
            << "a first profile is looked for beside the drawing";
        files.selectFile(QString::fromStdString((profiles / "a.txt").string()));
        // accept() is protected in QFileDialog but public in QDialog; as it is virtual, the file
        // dialog's own version still runs.
        static_cast<QDialog&>(files).accept();
    });
    EXPECT_TRUE(host->frontEnd().selectFile(session(), profile));
    dialogAnswers.push_back([&](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        EXPECT_EQ(files.directory().absolutePath().toStdString(), profiles.string()) << "profiles: where the last was";
        files.reject();
    });
    // The second dialog was rejected, so no file comes back.
    EXPECT_FALSE(host->frontEnd().selectFile(session(), profile));

    // Saving a drawing is another kind of dialog: it opens in the drawing's folder, although the
    // last profile came from a different one.
    dialogAnswers.push_back([&](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        EXPECT_EQ(files.directory().absolutePath().toStdString(), folder.path().string());
        EXPECT_TRUE(files.selectedFiles().value(0).endsWith("plan.dxf"))
            << files.selectedFiles().value(0).toStdString();
        files.reject();
    });
    window().runCommandLine("SAVEAS");
}

}  // namespace
}  // namespace desktoptest
