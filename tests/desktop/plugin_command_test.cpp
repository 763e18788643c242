// The profile command of the real plug-in module, driven through the main
// window from start to end: module loaded, its menu picked, the profile file
// chosen in the file dialog, the settings dialog confirmed over the main
// window, the profile dragged with the mouse and placed with a click.
//
// With DESKTOP_SCREENSHOT_DIR set, the window is saved as pictures while the
// profile is dragged and after it is placed.

#include <QFileDialog>
#include <QMenu>
#include <QPushButton>

#include "cadhost/registry/registry.h"
#include "cadhost/ui/qt_backend.h"
#include "desktop_test_support.h"

namespace desktoptest {
namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

const std::filesystem::path kSource = TIEFMARK_SOURCE_DIR;

void SaveScreenshot(QWidget& window, const char* name) {
    const QByteArray folder = qgetenv("DESKTOP_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    window.grab().save(QString::fromUtf8(folder) + u'/' + QString::fromLatin1(name));
}

class PluginCommand : public DesktopTest {
protected:
    void SetUp() override {
        // The plug-in finds its installation through the registry.
        cad::Registry registry(folder.path() / "registry");
        cad::RegistryKey key;
        ASSERT_EQ(registry.createKey(cad::Hive::LocalMachine, "Software\\Lumar_Software\\Tiefmark_V5.0", key),
                  cad::RegistryStatus::Ok);
        ASSERT_EQ(key.writeString("InstallPath", (kSource / "examples" / "installation").string()),
                  cad::RegistryStatus::Ok);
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
        create->click();
    }

    QAction* menuAction(const QString& text) {
        for (QMenu* menu : window().partialMenus()) {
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
    window().runCommandLine("APPLOAD " + cad::QuotedAnswer(CHVT_MODULE));
    EXPECT_TRUE(Contains(history(), "** CHVT Tiefmark 5.0 wurde erfolgreich geladen")) << history();
    QAction* draw = menuAction("Wasserbau Profildatei zeichnen...");
    if (draw == nullptr) draw = menuAction("Wasserbauprofil zeichnen...");
    ASSERT_NE(draw, nullptr) << "the plug-in's partial menu is in the menu bar";
    EXPECT_EQ(window().partialMenus().front()->objectName(), "CHVT_Tiefmark_50");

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
        MoveMouse(view(), QPoint(200, 200));
        MoveMouse(view(), QPoint(320, 420));
        ASSERT_NE(view().transient(), nullptr) << "the profile follows the cursor";
        SaveScreenshot(window(), "desktop-placement.png");
        placed = view().toWorld(QPointF(320, 420));
        Click(view(), QPoint(320, 420));
    });
    draw->trigger();
    EXPECT_TRUE(user.done()) << history();
    EXPECT_EQ(settingsDialogs, 1);

    EXPECT_TRUE(Contains(history(), "Profil zeichnen ...")) << history();
    cad::Database& drawing = session().drawing();
    const auto entities = drawing.modelSpace().entities();
    EXPECT_GT(entities.size(), 50u) << "the profile's lines, texts and solids";
    for (const cad::Entity* entity : entities) {
        EXPECT_EQ(dynamic_cast<const cad::BlockReference*>(entity), nullptr) << "the reference is exploded";
    }
    EXPECT_FALSE(drawing.blocks().has("CHVT_TEMP_PROFILE_BLOCK"));
    // The profile's base point (the label band's lower left corner) is the pick.
    cad::Extents3d box;
    for (const cad::Entity* entity : entities) box.addExtents(entity->geomExtents());
    EXPECT_NEAR(box.minPoint().x, placed.x, 1e-6 + box.width());
    EXPECT_TRUE(box.contains(placed) || box.minPoint().y >= placed.y - 1e-6) << "the profile stands at the pick";
    EXPECT_TRUE(window().isModified());

    view().zoomExtents();
    SaveScreenshot(window(), "desktop-main.png");

    // Saved, the drawing reads back with the profile in it.
    const auto out = folder.path() / "profil.dxf";
    window().runCommandLine("SAVE " + cad::QuotedAnswer(out.string()));
    EXPECT_FALSE(window().isModified()) << history();
    auto back = cad::Database::ReadDxf(out);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.value()->modelSpace().entities().size(), entities.size());
}

}  // namespace
}  // namespace desktoptest
