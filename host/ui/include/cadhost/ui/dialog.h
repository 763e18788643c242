#pragma once
// The dialog base class and the control wrappers that dialog code uses. All
// of it is backend-free: the current DialogBackend shows the dialog.

#include "cadhost/ui/backend.h"
#include "cadhost/ui/dialog_template.h"
#include "cadhost/ui/native_window.h"
#include "cadhost/ui/resources.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cad {

// What a control tells its dialog about the user's doing.
enum class Notification {
    Clicked,          // button or check box clicked (after an auto check box toggled)
    SelectionChange,  // list box or combo box: the user chose another item
    EditChange,       // edit field, or the edit field of a combo box: the user changed the text
    DoubleClick,      // list box item double clicked
};

class Dialog {
public:
    // The template is looked up in the current resource module when doModal
    // runs. parent may be null (the dialog then centres on the screen).
    Dialog(int templateId, const NativeWindow* parent);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Builds the dialog on the current backend, runs onInitDialog and the modal
    // loop, then onDestroy. Returns the code given to endDialog (IDOK, IDCANCEL,
    // ...), or -1 when the template is missing or the backend cannot show it.
    int doModal();
    void endDialog(int code);
    bool isRunning() const { return peer_ != nullptr; }

    int templateId() const { return templateId_; }
    const NativeWindow* parent() const { return parent_; }
    // The template in use; null outside doModal.
    const DialogTemplate* dialogTemplate() const { return template_; }
    ModuleHandle resourceModule() const { return resources_; }

    // Message map: handler for one notification of one control. A later entry
    // for the same pair replaces the earlier one.
    void on(ControlId id, Notification notification, std::function<void()> handler);
    // The host's query whether the dialog keeps the keyboard focus (while a
    // modal dialog runs, the host asks before taking it back).
    void onKeepFocusQuery(std::function<bool()> handler);

    void centreOverParent();
    void centreOnScreen();

    // Tooltips: a tool is a control with its text.
    void addToolTip(ControlId id, std::string text);
    void activateToolTips(bool active);

    // Called by backends. notify dispatches the message map; a click of IDOK or
    // IDCANCEL without an entry runs onOk or onCancel.
    void notify(ControlId id, Notification notification);
    bool queryKeepFocus();
    // The user closed the dialog (close box, Escape): runs onCancel.
    void closeRequested();

    DialogPeer* peer() { return peer_.get(); }
    ControlPeer* controlPeer(ControlId id);

protected:
    // Runs after every control exists. The return value follows the host's
    // convention (true: put the focus on the first control) and has no other
    // effect.
    virtual bool onInitDialog() { return true; }
    virtual void onOk() { endDialog(IDOK); }
    virtual void onCancel() { endDialog(IDCANCEL); }
    // Runs before the controls go away, on every way out of doModal.
    virtual void onDestroy() {}

private:
    struct Entry {
        ControlId id;
        Notification notification;
        std::function<void()> handler;
    };
    int templateId_;
    const NativeWindow* parent_;
    const DialogTemplate* template_ = nullptr;
    ModuleHandle resources_{};
    std::unique_ptr<DialogPeer> peer_;
    std::vector<Entry> messageMap_;
    std::function<bool()> keepFocus_;
    std::vector<std::pair<ControlId, std::string>> toolTips_;
};

// Wrappers bound to a control by id. They may be members of the dialog and
// are usable while it runs; outside that every operation does nothing and
// queries return empty values.
class Control {
public:
    Control(Dialog& dialog, ControlId id) : dialog_(&dialog), id_(id) {}
    ControlId id() const { return id_; }
    bool exists() const { return peer() != nullptr; }

    std::string text() const;
    void setText(std::string_view text);
    bool isEnabled() const;
    void enable(bool enabled = true);
    bool isVisible() const;
    void show(bool visible = true);
    bool hasFocus() const;
    void setFocus();

protected:
    ControlPeer* peer() const { return dialog_->controlPeer(id_); }
    Dialog& dialog() const { return *dialog_; }

private:
    Dialog* dialog_;
    ControlId id_;
};

class ListBox : public Control {
public:
    using Control::Control;
    int addString(std::string_view text);
    int count() const;
    std::string itemText(int index) const;
    void resetContent();
    int currentSelection() const;  // -1 when none
    void setCurrentSelection(int index);
    std::vector<int> selectedItems() const;  // multiple selection
    void setSelected(int index, bool selected);
    bool isSelected(int index) const;
    // Index of the item whose text equals text exactly, from start + 1 on and
    // wrapping around; -1 when none.
    int findStringExact(std::string_view text, int start = -1) const;
    // Selects the item with exactly this text; returns its index or -1 (the
    // selection is then cleared).
    int selectString(std::string_view text);
};

class ComboBox : public ListBox {
public:
    using ListBox::ListBox;
};

class Edit : public Control {
public:
    using Control::Control;
};

class Button : public Control {
public:
    using Control::Control;
    // An icon of the module the dialog's template came from; 0 removes it.
    void setIcon(int iconId);
};

class CheckBox : public Button {
public:
    using Button::Button;
    bool isChecked() const;
    void setCheck(bool checked);
};

class Static : public Control {
public:
    using Control::Control;
    // Shows an image of the module the dialog's template came from; false
    // when there is no such image.
    bool setImage(int imageId);
};

struct PreviewMouse {
    int x = 0;  // client pixels
    int y = 0;
};

// What a window of the graphics system receives. Implemented by the dialog
// code that hosts a view; every handler has a do-nothing default.
class PreviewEventHandler {
public:
    virtual ~PreviewEventHandler() = default;
    virtual void onPaint() {}
    virtual void onResize(PixelSize size) { (void)size; }
    // delta in wheel units, 120 per notch, negative towards the user; returns
    // whether the message was handled.
    virtual bool onMouseWheel(int delta, PreviewMouse at) {
        (void)delta;
        (void)at;
        return false;
    }
    virtual void onLButtonDown(PreviewMouse at) { (void)at; }
    virtual void onMButtonDown(PreviewMouse at) { (void)at; }
    virtual void onMButtonUp(PreviewMouse at) { (void)at; }
    virtual void onMButtonDoubleClick(PreviewMouse at) { (void)at; }
    virtual void onMouseMove(PreviewMouse at) { (void)at; }
    virtual void onSetFocus() {}
    virtual void onKillFocus() {}
};

// A static control turned into a window of its own for a graphics view.
class PreviewControl : public Control {
public:
    using Control::Control;
    // Routes the control's window messages to handler; false when the control
    // is missing or cannot host a view.
    bool attach(PreviewEventHandler& handler);
    void detach();
    NativeWindow* nativeWindow() const;
    PixelSize clientSize() const;
    void setClassCursor(CursorHandle cursor);
    CursorHandle classCursor() const;
    void captureMouse();
    void releaseMouse();
    bool hasMouseCapture() const;
    void invalidate();
};

// The innermost dialog in its modal loop, or null: the host asks it the
// keep-focus query before it takes the focus back.
Dialog* ActiveDialog();

// The pointer of the dialog that is running now (the innermost one); the
// standard arrow (StandardArrowCursor) when it shows no other or none runs.
CursorHandle CurrentCursor();
// Sets the pointer until the next mouse move shows a window's class cursor.
void ShowCursor(CursorHandle cursor);
// A cursor resource of a module; null when it has none of that id.
CursorHandle LoadCursorResource(ModuleHandle module, int id);

}  // namespace cad
