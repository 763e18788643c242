#pragma once

// What differs between a session without a window (driven by a script) and
// one on screen: how points, drags, file choices and message boxes reach the
// user. The session holds one front end; the desktop window implements the
// same interface.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cadhost/db/geometry.h"
#include "cadhost/editor/jig.h"

namespace cad {

class NativeWindow;
class Session;

enum class PromptStatus { Ok, Cancel, None, Keyword };

// What a point prompt offers beyond the point itself.
struct PointRequest {
    // The point the answer relates to: a rubber band runs from it, ortho
    // keeps the answer level or plumb with it.
    std::optional<Point3d> base;
    // The rubber band is a window with `base` as one corner.
    bool window = false;
    // A word typed instead of a point is an answer too (PromptStatus::Keyword).
    bool keywords = false;
    // The point picks objects ("Objekte wählen: "): no object snap.
    bool picksObjects = false;
};

// Options of an open-file or save-file choice.
struct FileDialogOptions {
    std::string title;
    // Filter string of the platform: pairs of description and patterns,
    // each followed by '|': "Profile (*.txt,*.dat)|*.txt;*.dat|".
    std::string filter;
    int filterIndex = 1;
    std::string defaultExtension;  // "txt" or "*.txt"
    std::string initialFile;
    bool save = false;           // a file to write instead of one to open
    bool hideReadOnly = true;    // no read-only check box
    bool pathMustExist = true;   // the folder of the typed path must exist
    bool fileMustExist = false;  // the file itself must exist
};

// The file choice of the host's drawing commands: OPEN (a DXF drawing that
// exists) and SAVEAS (a DXF drawing to write).
const FileDialogOptions& DrawingFileOptions(bool save);

enum class MessageBoxIcon { None, Stop, Exclamation, Question, Information };
enum class MessageBoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MessageBoxResult { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct MessageBoxOptions {
    std::string caption;
    std::string text;
    MessageBoxIcon icon = MessageBoxIcon::None;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    const NativeWindow* owner = nullptr;  // null: no owner window
};

class EditorFrontEnd {
public:
    virtual ~EditorFrontEnd();

    // Asks for a point; the prompt is already on the command line. A word
    // where the request takes one comes back in `keyword`.
    virtual PromptStatus getPoint(Session& session, const PointRequest& request, Point3d& point,
                                  std::string& keyword) = 0;
    // Runs the drag loop of a jig; the jig's prompt is already shown.
    virtual DragStatus drag(Session& session, Jig& jig) = 0;
    // A file dialog; nothing when the user cancels. Not called with FILEDIA 0.
    virtual std::optional<std::string> selectFile(Session& session, const FileDialogOptions& options) = 0;
    virtual MessageBoxResult messageBox(Session& session, const MessageBoxOptions& options) = 0;
    // The host's main window, parent of modal dialogs; null without a window.
    virtual const NativeWindow* mainWindow() const = 0;
};

// The front end of a session without a window: everything comes from the
// session's input and goes to its command line.
//  - points and drags read "x,y" or "x,y,z"; "*Cancel*" or the end of the
//    input cancels, an empty answer "" is None; where the request takes
//    words, anything else is a Keyword;
//  - a file selection is a command line prompt for the path;
//  - a message box is printed as "\n[caption] text" (with the icon's word),
//    kept in messageBoxes(), and answered at once with its first button.
class HeadlessFrontEnd : public EditorFrontEnd {
public:
    PromptStatus getPoint(Session& session, const PointRequest& request, Point3d& point, std::string& keyword) override;
    DragStatus drag(Session& session, Jig& jig) override;
    std::optional<std::string> selectFile(Session& session, const FileDialogOptions& options) override;
    MessageBoxResult messageBox(Session& session, const MessageBoxOptions& options) override;
    const NativeWindow* mainWindow() const override { return mainWindow_; }

    // A window that stands in for the main window (an offscreen one), or null.
    void setMainWindow(const NativeWindow* window) { mainWindow_ = window; }
    const std::vector<MessageBoxOptions>& messageBoxes() const { return messageBoxes_; }

private:
    const NativeWindow* mainWindow_ = nullptr;
    std::vector<MessageBoxOptions> messageBoxes_;
};

// "x,y" or "x,y,z" (blanks around the numbers allowed); nothing otherwise.
std::optional<Point3d> ParsePoint(std::string_view text);

}  // namespace cad
