#pragma once
// The seam between the backend-free dialog code and the backend that shows a
// dialog (Qt widgets on screen, or a headless one driven by a script).

#include "cadhost/ui/dialog_template.h"
#include "cadhost/ui/native_window.h"
#include "cadhost/ui/resources.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cad {

class Dialog;
class PreviewEventHandler;

// The live state of one control, as the backend keeps it. Operations that do
// not fit the control's kind do nothing and return empty values. None of the
// setters sends a notification: only what the user does does.
class ControlPeer {
public:
    virtual ~ControlPeer() = default;
    virtual const ControlTemplate& controlTemplate() const = 0;

    virtual std::string text() const = 0;
    virtual void setText(std::string_view text) = 0;

    // Items of list boxes and combo boxes.
    virtual int addString(std::string_view text) = 0;  // index of the new item, -1 if none
    virtual int count() const = 0;
    virtual std::string itemText(int index) const = 0;
    virtual void resetContent() = 0;
    virtual int currentSelection() const = 0;            // -1 when none
    virtual void setCurrentSelection(int index) = 0;     // -1 clears; single selection
    virtual std::vector<int> selectedItems() const = 0;  // ascending
    virtual void setItemSelected(int index, bool selected) = 0;

    virtual bool isChecked() const = 0;
    virtual void setChecked(bool checked) = 0;

    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isVisible() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool hasFocus() const = 0;
    virtual void setFocus() = 0;

    // Picture of a static image or icon of an icon button; null removes it.
    virtual void setImage(const ImageResource* image) = 0;
    virtual void setIcon(const IconResource* icon) = 0;
    virtual int imageId() const = 0;  // id of the picture shown, 0 if none

    virtual void setToolTip(std::string_view text) = 0;
    virtual std::string toolTip() const = 0;

    // Turning a static into a window of its own (the graphics preview).
    // Returns false when the control cannot host one.
    virtual bool attachPreview(PreviewEventHandler* handler) = 0;
    virtual void detachPreview() = 0;
    virtual NativeWindow* previewWindow() = 0;  // null unless attached
    // The cursor of the control's window class, shown while the pointer is
    // over it; null keeps whatever pointer was set last.
    virtual void setClassCursor(CursorHandle cursor) = 0;
    virtual CursorHandle classCursor() const = 0;
    virtual void captureMouse(bool capture) = 0;
    virtual bool hasMouseCapture() const = 0;
    // Asks for a repaint (the preview's paint handler runs then).
    virtual void invalidate() = 0;
};

// One dialog while it exists on its backend.
class DialogPeer {
public:
    virtual ~DialogPeer() = default;
    // The first control with this id, or null.
    virtual ControlPeer* control(ControlId id) = 0;
    // Every control in template order.
    virtual std::vector<ControlPeer*> controls() = 0;

    // Shows the dialog and runs its modal loop until endModal; returns the code.
    virtual int runModal() = 0;
    virtual void endModal(int code) = 0;
    virtual bool isEnded() const = 0;

    // Centres the dialog over a window, or on the screen when over is null.
    virtual void centre(const NativeWindow* over) = 0;
    virtual void setToolTipsActive(bool active) = 0;

    // The pointer shown right now, and setting it until the next mouse move.
    virtual CursorHandle currentCursor() const = 0;
    virtual void showCursor(CursorHandle cursor) = 0;
};

class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    virtual std::string_view name() const = 0;
    // Builds the dialog from its template. Returns null when the backend
    // cannot (the dialog's doModal then fails with -1).
    virtual std::unique_ptr<DialogPeer> createDialog(Dialog& dialog, const DialogTemplate& dialogTemplate,
                                                     ModuleHandle resources, const NativeWindow* parent) = 0;
};

// The backend the host chose. Until the host sets one, a headless backend
// without input is current: every dialog is cancelled right after its
// initialisation.
DialogBackend& CurrentDialogBackend();
void SetCurrentDialogBackend(std::shared_ptr<DialogBackend> backend);

}  // namespace cad
