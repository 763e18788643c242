// The profile command of the real plug-in module, driven through the main
// window from start to end: module loaded, the example site plan opened from
// the File menu, the plug-in's menu picked, the profile file chosen in the
// file dialog, the settings dialog confirmed over the main window, the
// profile dragged with the mouse and placed with a click, the drawing saved.
//
// With DESKTOP_SCREENSHOT_DIR set, the window is saved as pictures while the
// profile is dragged and after it is placed.

#include <QFileDialog>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

#include "cadhost/base/script_words.h"
#include "cadhost/registry/registry.h"
#include "cadhost/ui/qt_backend.h"
#include "desktop_test_support.h"

namespace desktoptest {
namespace {

const std::filesystem::path kSource = TIEFMARK_SOURCE_DIR;

// The window, and a dialog over it where it stands on the screen.
void SaveScreenshot(QWidget& window, const char* name, QWidget* dialog = nullptr) {
    const QByteArray folder = qgetenv("DESKTOP_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    QPixmap picture = window.grab();
    if (dialog != nullptr) {
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), QColor(0, 0, 0, 60));
        const QPoint at = dialog->frameGeometry().topLeft() - window.frameGeometry().topLeft();
        painter.drawPixmap(at, dialog->grab());
    }
    picture.save(QString::fromUtf8(folder) + u'/' + QString::fromLatin1(name));
}

class PluginCommand : public DesktopTest {
protected:
    void SetUp() override {
        // The plug-in finds its installation through the registry.
        cad::Registry registry(folder.path() / "registry");
        cad::RegistryKey key = registry.createKey(cad::Hive::LocalMachine, "Software\\Lumar_Software\\Tiefmark_V5.0");
        ASSERT_TRUE(key) << registry.message();
        ASSERT_TRUE(key.writeString("InstallPath", (kSource / "examples" / "installation").string()));
        DesktopTest::SetUp();
        window().resize(1200, 800);
        backend = std::make_shared<cad::QtDialogBackend>();
        backend->setShownHook([this](QDialog& dialog) { settingsShown(dialog); });
        cad::SetCurrentDialogBackend(backend);
    }

    void settingsShown(QDialog& dialog) {
        ++settingsDialogs;
        EXPECT_EQ(dialog.windowTitle(), "Einstellungen für Profildarstellung");
        EXPECT_EQ(dialog.parentWidget(), &window()) << "the dialog is modal over the main window";
        EXPECT_TRUE(dialog.isModal());
        auto* create = dialog.findChild<QPushButton*>("control-1");
        ASSERT_NE(create, nullptr);
        EXPECT_EQ(create->text(), "Erstellen");
        SaveScreenshot(window(), "desktop-settings.png", &dialog);
        create->click();
    }

    QAction* menuAction(const QString& text) {
        std::vector<QMenu*> menus = window().partialMenus();
        menus.push_back(window().fileMenu());
        for (QMenu* menu : menus) {
            for (QAction* action : menu->actions()) {
                if (action->text() == text) return action;
            }
        }
        return nullptr;
    }

    std::shared_ptr<cad::QtDialogBackend> backend;
    int settingsDialogs = 0;
};

TEST_F(PluginCommand, WholeCommandThroughTheWindow) {
    window().runCommandLine("APPLOAD " + cad::QuoteScriptText(CHVT_MODULE));
    EXPECT_TRUE(Contains(history(), "** CHVT Tiefmark 5.0 wurde erfolgreich geladen")) << history();
    QAction* draw = menuAction("Wasserbau Profildatei zeichnen...");
    if (draw == nullptr) draw = menuAction("Wasserbauprofil zeichnen...");
    ASSERT_NE(draw, nullptr) << "the plug-in's partial menu is in the menu bar";
    EXPECT_EQ(window().partialMenus().front()->objectName(), "CHVT_Tiefmark_50");

    // A copy: the test saves the drawing, the example must stay as it is.
    const auto sitePlan = folder.path() / "Lageplan_Lauter.dxf";
    std::filesystem::copy_file(kSource / "examples" / "drawings" / "Lageplan_Lauter.dxf", sitePlan);
    dialogAnswers.push_back([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->windowTitle(), "Zeichnungsdatei öffnen:");
        files->setDirectory(QString::fromStdString(sitePlan.parent_path().string()));
        files->selectFile(QString::fromStdString(sitePlan.string()));
        static_cast<QDialog*>(files)->accept();
    });
    ASSERT_NE(menuAction("Ö&ffnen..."), nullptr);
    menuAction("Ö&ffnen...")->trigger();
    ASSERT_EQ(session().drawingPath(), sitePlan) << history();
    const std::size_t planEntities = session().drawing().modelSpace().entities().size();
    ASSERT_GT(planEntities, 0u);
    // The history held the paths of this machine: pictures must not show them.
    window().commandLine().history()->clear();
    view().zoomAt(QPointF(view().width() / 2.0, view().height() * 0.3), 0.6);

    const auto profile = kSource / "examples" / "profiles" / "Lauter_km_12+450.txt";
    dialogAnswers.push_back([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->windowTitle(), "Profildatei zum Öffnen auswählen:");
        EXPECT_EQ(files->selectedNameFilter(), "Wasserbau Profildatei (*.txt,*.dat)");
        EXPECT_EQ(files->defaultSuffix(), "txt");
        files->setDirectory(QString::fromStdString(profile.parent_path().string()));
        files->selectFile(QString::fromStdString(profile.string()));
        static_cast<QDialog*>(files)->accept();
    });

    cad::Point3d placed;
    SimulatedUser user(host->input());
    user.then([&] {
        EXPECT_EQ(window().commandLine().promptText(), "Einfügepunkt: ");
        const QPoint target(view().width() / 5, view().height() * 4 / 5);
        MoveMouse(view(), QPoint(200, 200));
        MoveMouse(view(), target);
        ASSERT_NE(view().transient(), nullptr) << "the profile follows the cursor";
        SaveScreenshot(window(), "desktop-placement.png");
        placed = view().toWorld(QPointF(target));
        Click(view(), target);
    });
    draw->trigger();
    EXPECT_TRUE(user.done()) << history();
    EXPECT_EQ(settingsDialogs, 1);

    EXPECT_TRUE(Contains(history(), "Profil zeichnen ...")) << history();
    cad::Database& drawing = session().drawing();
    const auto entities = drawing.modelSpace().entities();
    ASSERT_GT(entities.size(), planEntities + 50) << "the profile's lines, texts and solids";
    const std::vector<cad::Entity*> drawn(entities.begin() + static_cast<std::ptrdiff_t>(planEntities), entities.end());
    for (const cad::Entity* entity : drawn) {
        EXPECT_EQ(dynamic_cast<const cad::BlockReference*>(entity), nullptr) << "the reference is exploded";
    }
    EXPECT_FALSE(drawing.blocks().has("CHVT_TEMP_PROFILE_BLOCK"));
    // The profile's base point is the pick: the profile stands around it.
    cad::Extents3d box;
    for (const cad::Entity* entity : drawn) box.addExtents(entity->geomExtents());
    const double pixel = 1.0 / view().pixelsPerUnit();
    EXPECT_TRUE(box.contains(placed, cad::Tolerance{pixel, pixel})) << "the profile stands at the pick";
    EXPECT_TRUE(window().isModified());

    view().zoomExtents();
    MoveMouse(view(), QPoint(view().width() / 2, view().height() / 3));
    SaveScreenshot(window(), "desktop-main.png");

    // Saved, the drawing reads back with the profile in it.
    const auto out = folder.path() / "profil.dxf";
    window().runCommandLine("SAVEAS " + cad::QuoteScriptText(out.string()));
    EXPECT_FALSE(window().isModified()) << history();
    auto back = cad::Database::readDxf(out);
    ASSERT_TRUE(back) << back.error().describe();
    EXPECT_EQ(back.value()->modelSpace().entities().size(), entities.size());

    // A window dragged over the profile selects its parts, shown highlighted
    // with their properties beside the drawing (the history, which named the
    // test's folder, cleared for the picture).
    window().commandLine().history()->clear();
    const QPoint corner = view().toPixel(box.minPoint() - cad::Vector3d(pixel * 4, pixel * 4, 0)).toPoint();
    const QPoint other = view().toPixel(box.maxPoint() + cad::Vector3d(pixel * 4, pixel * 4, 0)).toPoint();
    Click(view(), QPoint(corner.x(), other.y()));
    MoveMouse(view(), QPoint(other.x(), corner.y()));
    Click(view(), QPoint(other.x(), corner.y()));
    EXPECT_EQ(session().pickSet().size(), drawn.size()) << "every part of the profile, nothing of the plan";
    SaveScreenshot(window(), "desktop-selection.png");

    // The whole run is one step: U takes the profile back, REDO draws it again.
    window().clearSelection();
    window().runCommandLine("U");
    EXPECT_EQ(session().drawing().modelSpace().entities().size(), planEntities) << history();
    EXPECT_FALSE(session().drawing().layers().has("CHVT_Profillinien"));
    window().runCommandLine("REDO");
    EXPECT_EQ(session().drawing().modelSpace().entities().size(), entities.size());
    EXPECT_FALSE(window().isModified()) << "redone, the drawing is as saved";
}

// On a real X server, with the real mouse and keys: F3 switches object snap
// on, the profile dragged near a line's end snaps to it and the click places
// it there.
TEST_F(PluginCommand, TheProfileSnapsToALinesEndWhileItIsDragged) {
    SKIP_WITHOUT_REAL_EVENTS();
    window().runCommandLine("APPLOAD " + cad::QuoteScriptText(CHVT_MODULE));
    const cad::Point3d end(0, 0, 0);
    session().drawing().modelSpace().append(std::make_unique<cad::Line>(end, cad::Point3d(100, 50, 0)));
    view().zoomExtents();
    view().zoomAt(QPointF(view().width() / 2.0, view().height() / 2.0), 0.5);
    const std::size_t before = session().drawing().modelSpace().entities().size();

    Xdotool(FocusOn(window()));
    ASSERT_FALSE(host->frontEnd().aids().objectSnap);
    Xdotool({"key", "F3"});
    ASSERT_TRUE(SettleUntil([&] { return host->frontEnd().aids().objectSnap; })) << "F3 switches object snap on";

    const auto profile = kSource / "examples" / "profiles" / "Lauter_km_12+450.txt";
    dialogAnswers.push_back([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_NE(files, nullptr);
        files->selectFile(QString::fromStdString(profile.string()));
        static_cast<QDialog*>(files)->accept();
    });
    SimulatedUser user(host->input());
    user.then([&] {
        // A few pixels beside the line's end, well inside the aperture.
        const QPoint at = view().toPixel(end).toPoint();
        Xdotool(PointerTo(view(), at + QPoint(9, -6)));
        Xdotool(PointerTo(view(), at + QPoint(5, -4)));
        SettleUntil([&] {
            const auto* shown = dynamic_cast<const cad::BlockReference*>(view().transient());
            return shown != nullptr && shown->position().distanceTo(end) < 1e-9;
        });
        const auto* dragged = dynamic_cast<const cad::BlockReference*>(view().transient());
        ASSERT_NE(dragged, nullptr) << "the profile follows the cursor";
        EXPECT_LT(dragged->position().distanceTo(end), 1e-9) << "it snapped to the line's end";
        Xdotool({"click", "1"});
    });
    window().runCommandLine("CHVTTIEFMARK");
    EXPECT_TRUE(user.done()) << history();
    const auto entities = session().drawing().modelSpace().entities();
    ASSERT_GT(entities.size(), before + 50) << history();
    cad::Extents3d box;
    for (std::size_t i = before; i < entities.size(); ++i) box.addExtents(entities[i]->geomExtents());
    EXPECT_TRUE(box.contains(end)) << "the profile stands at the line's end";
}

}  // namespace
}  // namespace desktoptest
