#pragma once

// The front end of a session on the desktop. Points come from a click in the
// drawing view or from coordinates typed into the command line; a jig's
// entity follows the mouse in the view (sample and update on every move), a
// click or typed "x,y" places it, Escape cancels; file choices are Qt file
// dialogs and message boxes Qt message boxes.
//
// Answers given by a command call (Session::command) or typed ahead on the
// command line ("OPEN plan.dxf") are taken as the headless front end takes
// them, without a dialog, as a host running a script does.

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cadhost/desktop/drawing_aids.h"
#include "cadhost/editor/front_end.h"
#include "cadhost/ui/native_window.h"

class QDialog;
class QWidget;

namespace cad {

class DrawingView;
class InteractiveInput;

// A widget as the window the graphics layer and the dialogs see.
class WidgetWindow : public NativeWindow {
public:
    explicit WidgetWindow(QWidget* widget) : widget_(widget) {}
    PixelSize clientSize() const override;
    void* toolkitHandle() const override { return widget_; }

private:
    QWidget* widget_;
};

// Where the file dialogs' folders are kept, below HKEY_CURRENT_USER: one
// value a kind of file ("dxf", "txt", ...).
inline constexpr const char* kFileDialogFoldersKey = "Software\\cadhost\\File Dialogs";

class DesktopFrontEnd : public EditorFrontEnd {
public:
    explicit DesktopFrontEnd(InteractiveInput& input);
    ~DesktopFrontEnd() override;

    // The window the front end works through: its drawing view takes the
    // picks and shows the drag, `main` parents the dialogs. Null detaches.
    void attach(QWidget* main, DrawingView* view);

    PromptStatus getPoint(Session& session, const PointRequest& request, Point3d& point, std::string& keyword) override;
    DragStatus drag(Session& session, Jig& jig) override;
    std::optional<std::string> selectFile(Session& session, const FileDialogOptions& options) override;
    MessageBoxResult messageBox(Session& session, const MessageBoxOptions& options) override;
    const NativeWindow* mainWindow() const override { return window_.get(); }

    // Runs once each file dialog or message box of the front end is shown,
    // inside its modal loop (tests answer it from here).
    void setDialogHook(std::function<void(QDialog&)> hook) { dialogHook_ = std::move(hook); }

    // True while a point prompt or a drag waits for the user.
    bool isPicking() const { return picking_; }

    // Object snap, ortho and the grid: what a click at a point prompt or in
    // a drag gives.
    DrawingAids& aids() { return aids_; }
    // The point the cursor at `world` gives now (the aids of the waiting
    // prompt applied), shown by the view and the status bar.
    AidedPoint aidedPoint(Session& session, const Point3d& world) const;

private:
    // Whether the answer must come from the user now (not from a command
    // call's answers or a line typed ahead).
    bool asksUser(Session& session) const;
    int runDialog(QDialog& dialog);

    InteractiveInput& input_;
    HeadlessFrontEnd lineAnswers_;  // answers as text, as a script gives them
    QWidget* main_ = nullptr;
    DrawingView* view_ = nullptr;
    std::unique_ptr<WidgetWindow> window_;
    std::function<void(QDialog&)> dialogHook_;
    // Where the file dialog of each kind (by its default extension: drawings,
    // profiles, ...) was last confirmed; kept in the registry between runs.
    QString folderOf(Session& session, const QString& kind) const;
    void rememberFolder(Session& session, const QString& kind, const QString& folder);
    bool picking_ = false;
    DrawingAids aids_;
    // What the waiting prompt asks for.
    std::optional<Point3d> base_;
    bool picksObjects_ = false;
};

// A point written so that reading it back gives the same doubles.
std::string FormatPointAnswer(const Point3d& point);
// A point picked in a view at this zoom, to a tenth of a pixel: the same
// point to the eye, with digits a user can read on the command line and in
// the drawing ("12.35,-4.1,0" rather than seventeen digits).
std::string FormatPickedPoint(const Point3d& point, double pixelsPerUnit);

}  // namespace cad
