#pragma once

// The host's main window: the drawing view of model space, the command line
// below it, the cursor's coordinates in the status bar, the File and View
// menus and one menu per loaded partial menu. Commands typed or picked run
// synchronously inside the event loop; their prompts wait in nested loops.

#include <QMainWindow>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cadhost/editor/commands.h"
#include "cadhost/editor/front_end.h"
#include "cadhost/geom/point.h"

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace cad {

class CommandLineWidget;
class DesktopFrontEnd;
class DrawingView;
class InteractiveInput;
class LayerPanel;
class PropertiesPanel;
class Session;
struct MenuItem;

// The group of the desktop's own file commands (OPEN, NEW, SAVE, SAVEAS,
// QUIT): they ask before unsaved changes are lost and keep the recent files.
inline constexpr const char* kDesktopCommandGroup = "CADHOST_DESKTOP";
// Where the recent files are kept, below HKEY_CURRENT_USER.
inline constexpr const char* kRecentFilesKey = "Software\\cadhost\\Recent File List";
inline constexpr int kRecentFileCount = 8;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(Session& session, DesktopFrontEnd& frontEnd, InteractiveInput& input);
    ~MainWindow() override;

    DrawingView& view() const { return *view_; }
    CommandLineWidget& commandLine() const { return *commandLine_; }
    QLabel& coordinates() const { return *coordinates_; }

    // Runs a command line as if typed while no command runs: the command
    // name, then answers to its prompts. An empty line repeats the last
    // command. Ignored (with a message) while a command runs.
    void runCommandLine(const std::string& line);

    // Whether the drawing changed since it was opened, made or saved (the
    // session compares the drawing's change counter).
    bool isModified() const;
    // Asks whether to save unsaved changes; false when the user cancels (or
    // saving failed), true when the drawing may go.
    bool confirmDiscardChanges();
    std::vector<std::filesystem::path> recentFiles() const;

    // The menus made from the session's partial menus (for tests).
    std::vector<QMenu*> partialMenus() const { return partialMenus_; }
    QMenu* fileMenu() const { return fileMenu_; }
    QMenu* editMenu() const { return editMenu_; }
    LayerPanel& layerPanel() const { return *layerPanel_; }
    PropertiesPanel& propertiesPanel() const { return *propertiesPanel_; }
    // The status bar's switches of the drawing aids (OFANG, ORTHO, RASTER,
    // FANG) and the lineweight display (LST), by their text.
    QAction* statusSwitch(const QString& text) const;

    // ---- Selection while no command runs (noun first, verb after) -------------
    // A pick at a point: the entity there joins the selection (with `remove`
    // it leaves it); on empty space the point starts a window that the next
    // pick ends (to the left a crossing window).
    void pickAt(const Point3d& point, bool remove = false);
    void selectAll();
    void clearSelection();

    // The user guide: the first file that exists of the guide's places (the
    // installation's share/doc/tiefmark, the source tree's docs). Empty when
    // there is none.
    static std::filesystem::path userGuidePath();
    // Shows the user guide in a window of its own, or says that it is missing.
    void showHelp();

    // Everything that depends on the session's state: view, title, menus,
    // command names. Called after every command.
    void refresh();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape anywhere in the window cancels the prompt that waits.
    void keyPressEvent(QKeyEvent* event) override;
    // A DXF file dropped on the window is opened.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenus();
    void rebuildPartialMenus();
    void addMenuItems(QMenu& menu, const std::vector<MenuItem>& items);
    void rebuildRecentFilesMenu();
    void registerFileCommands();
    void onLineEntered(const QString& line);
    void cancelPrompt();
    void setCommandRunning(bool running);
    void updateTitle();
    void buildStatusBar();
    void showSelection();
    void trackCursor(const Point3d& world);
    void showAbout();

    // The desktop's file commands.
    void newCommand();
    void openCommand();
    void saveCommand(bool askForName);
    void quitCommand();
    bool saveTo(const std::filesystem::path& path);
    FileDialogOptions saveAsOptions() const;
    bool openPath(const std::filesystem::path& path);
    void drawingReplaced();
    void rememberRecentFile(const std::filesystem::path& path);

    Session& session_;
    DesktopFrontEnd& frontEnd_;
    InteractiveInput& input_;
    DrawingView* view_;
    CommandLineWidget* commandLine_;
    QLabel* coordinates_;
    QMenu* fileMenu_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    std::vector<QAction*> statusSwitches_;
    LayerPanel* layerPanel_ = nullptr;
    PropertiesPanel* propertiesPanel_ = nullptr;
    std::optional<Point3d> windowStart_;  // the first corner of a window picked while idle
    QWidget* helpWindow_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    std::vector<QMenu*> partialMenus_;
    std::vector<QAction*> commandActions_;  // disabled while a command runs
    std::string lastCommand_;
    bool closeAfterCommand_ = false;
    bool quitConfirmed_ = false;
};

}  // namespace cad
