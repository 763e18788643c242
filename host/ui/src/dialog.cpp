/*
 * Runs a dialog from a resource template and forwards what callers ask of it and its controls to a
 * peer made by the current backend. The peer exists from just before onInitDialog until just after
 * onDestroy; when the control wrappers find no peer, they answer with defaults and ignore changes.
 * Events come back through notify, which looks for a handler registered with on and otherwise
 * falls back to onOk or onCancel. A stack of running dialogs tells the cursor functions which
 * dialog is innermost.
 */
#include "cadhost/ui/dialog.h"

#include <algorithm>

namespace cad {

namespace {
// Dialogs in their modal loop, innermost last.
std::vector<Dialog*>& RunningDialogs() {
    static std::vector<Dialog*> running;
    return running;
}
}  // namespace

// The template is looked up in doModal and not here, so an unknown id shows up there as the result
// -1.
Dialog::Dialog(int templateId, const NativeWindow* parent) : templateId_(templateId), parent_(parent) {}

Dialog::~Dialog() = default;

// Blocks until the peer's modal loop ends and returns its code. The result is -1 when the dialog
// is already running, has no template or gets no peer; on those paths neither onInitDialog nor
// onDestroy is called.
int Dialog::doModal() {
    if (peer_) return -1;  // already running: a dialog runs once at a time
    resources_ = CurrentResourceModule();
    template_ = ResourceRegistry::instance().dialog(resources_, templateId_);
    if (!template_) return -1;
    peer_ = CurrentDialogBackend().createDialog(*this, *template_, resources_, parent_);
    if (!peer_) {
        // The teardown below is not set up yet, so this path has to reset template_ itself.
        template_ = nullptr;
        return -1;
    }
    // Tool tips added before the run are kept in the dialog and reach the new controls here; ids
    // without a control are skipped.
    for (const auto& [id, text] : toolTips_)
        if (ControlPeer* control = peer_->control(id)) control->setToolTip(text);

    RunningDialogs().push_back(this);
    // Every way out, including an exception from a handler, destroys the
    // dialog's controls after onDestroy has seen them.
    struct Teardown {
        Dialog& dialog;
        // Runs after the result of runModal has been computed. The stack entry goes before the
        // peer, so ActiveDialog does not return a dialog whose controls are gone. onDestroy must
        // not throw, since an exception leaving this destructor ends the program.
        ~Teardown() {
            dialog.onDestroy();
            std::erase(RunningDialogs(), &dialog);
            dialog.peer_.reset();
            dialog.template_ = nullptr;
        }
    } teardown{*this};

    // The peer is in place, so onInitDialog can fill the controls. If it calls endDialog, the code
    // reaches the peer before the loop starts, and HeadlessDialog then returns it without reading
    // a line.
    onInitDialog();
    return peer_->runModal();
}

void Dialog::endDialog(int code) {
    if (peer_) peer_->endModal(code);
}

// Keeps at most one entry per id and notification: registering again replaces the earlier handler.
void Dialog::on(ControlId id, Notification notification, std::function<void()> handler) {
    for (auto& entry : messageMap_) {
        if (entry.id == id && entry.notification == notification) {
            entry.handler = std::move(handler);
            return;
        }
    }
    messageMap_.push_back({id, notification, std::move(handler)});
}

void Dialog::onKeepFocusQuery(std::function<bool()> handler) { keepFocus_ = std::move(handler); }

bool Dialog::queryKeepFocus() { return keepFocus_ ? keepFocus_() : false; }

// A registered entry wins over the defaults even if its handler is empty, so an empty handler for
// a click on IDOK keeps onOk from running. Without an entry, clicks on IDOK and IDCANCEL reach
// onOk and onCancel, and other notifications are dropped.
void Dialog::notify(ControlId id, Notification notification) {
    for (const auto& entry : messageMap_) {
        if (entry.id == id && entry.notification == notification) {
            if (entry.handler) entry.handler();
            return;
        }
    }
    if (notification == Notification::Clicked) {
        if (id == IDOK) onOk();
        if (id == IDCANCEL) onCancel();
    }
}

// Goes past the message map, so a handler registered for a click on IDCANCEL does not run here.
void Dialog::closeRequested() { onCancel(); }

void Dialog::centreOverParent() {
    if (peer_) peer_->centre(parent_);
}

void Dialog::centreOnScreen() {
    if (peer_) peer_->centre(nullptr);
}

void Dialog::addToolTip(ControlId id, std::string text) {
    // The peer has to get the text first, because the code below moves it away.
    if (peer_)
        if (ControlPeer* control = peer_->control(id)) control->setToolTip(text);
    for (auto& entry : toolTips_) {
        if (entry.first == id) {
            entry.second = std::move(text);
            return;
        }
    }
    toolTips_.emplace_back(id, std::move(text));
}

void Dialog::activateToolTips(bool active) {
    if (peer_) peer_->setToolTipsActive(active);
}

ControlPeer* Dialog::controlPeer(ControlId id) { return peer_ ? peer_->control(id) : nullptr; }

// Control wrappers.

std::string Control::text() const { return peer() ? peer()->text() : std::string(); }
void Control::setText(std::string_view text) {
    if (auto* p = peer()) p->setText(text);
}
bool Control::isEnabled() const { return peer() && peer()->isEnabled(); }
void Control::enable(bool enabled) {
    if (auto* p = peer()) p->setEnabled(enabled);
}
bool Control::isVisible() const { return peer() && peer()->isVisible(); }
void Control::show(bool visible) {
    if (auto* p = peer()) p->setVisible(visible);
}
bool Control::hasFocus() const { return peer() && peer()->hasFocus(); }
void Control::setFocus() {
    if (auto* p = peer()) p->setFocus();
}

int ListBox::addString(std::string_view text) { return peer() ? peer()->addString(text) : -1; }
int ListBox::count() const { return peer() ? peer()->count() : 0; }
std::string ListBox::itemText(int index) const { return peer() ? peer()->itemText(index) : std::string(); }
void ListBox::resetContent() {
    if (auto* p = peer()) p->resetContent();
}
int ListBox::currentSelection() const { return peer() ? peer()->currentSelection() : -1; }
void ListBox::setCurrentSelection(int index) {
    if (auto* p = peer()) p->setCurrentSelection(index);
}
std::vector<int> ListBox::selectedItems() const { return peer() ? peer()->selectedItems() : std::vector<int>(); }
void ListBox::setSelected(int index, bool selected) {
    if (auto* p = peer()) p->setItemSelected(index, selected);
}
bool ListBox::isSelected(int index) const {
    const auto items = selectedItems();
    return std::find(items.begin(), items.end(), index) != items.end();
}
// Starts at the item after start and wraps round, so the item at start is tested last. With 3
// items and start 1, first is 2 and the indices tried are 2, 0, 1. A start of -1 or one outside
// the list begins at 0.
int ListBox::findStringExact(std::string_view text, int start) const {
    const int n = count();
    if (n == 0) return -1;
    const int first = (start < -1 || start >= n) ? 0 : start + 1;
    for (int step = 0; step < n; ++step) {
        const int index = (first + step) % n;
        if (itemText(index) == text) return index;
    }
    return -1;
}
// Without a match the index is -1, and passing that on clears the selection of a headless list.
int ListBox::selectString(std::string_view text) {
    const int index = findStringExact(text);
    setCurrentSelection(index);
    return index;
}

// Id 0 removes the icon. For other ids the lookup result is passed on, found or not, whereas
// Static::setImage keeps the old picture when there is no new one.
void Button::setIcon(int iconId) {
    ControlPeer* p = peer();
    if (!p) return;
    p->setIcon(iconId == 0 ? nullptr : ResourceRegistry::instance().icon(dialog().resourceModule(), iconId));
}

bool CheckBox::isChecked() const { return peer() && peer()->isChecked(); }
void CheckBox::setCheck(bool checked) {
    if (auto* p = peer()) p->setChecked(checked);
}

bool Static::setImage(int imageId) {
    ControlPeer* p = peer();
    if (!p) return false;
    const ImageResource* image = ResourceRegistry::instance().image(dialog().resourceModule(), imageId);
    if (!image) return false;
    p->setImage(image);
    return true;
}

// The peer gets the handler's address, so the handler has to live until detach or the end of the
// dialog.
bool PreviewControl::attach(PreviewEventHandler& handler) { return peer() && peer()->attachPreview(&handler); }
void PreviewControl::detach() {
    if (auto* p = peer()) p->detachPreview();
}
NativeWindow* PreviewControl::nativeWindow() const { return peer() ? peer()->previewWindow() : nullptr; }
PixelSize PreviewControl::clientSize() const {
    NativeWindow* window = nativeWindow();
    return window ? window->clientSize() : PixelSize{};
}
void PreviewControl::setClassCursor(CursorHandle cursor) {
    if (auto* p = peer()) p->setClassCursor(cursor);
}
CursorHandle PreviewControl::classCursor() const { return peer() ? peer()->classCursor() : nullptr; }
void PreviewControl::captureMouse() {
    if (auto* p = peer()) p->captureMouse(true);
}
void PreviewControl::releaseMouse() {
    if (auto* p = peer()) p->captureMouse(false);
}
bool PreviewControl::hasMouseCapture() const { return peer() && peer()->hasMouseCapture(); }
void PreviewControl::invalidate() {
    if (auto* p = peer()) p->invalidate();
}

Dialog* ActiveDialog() {
    auto& running = RunningDialogs();
    return running.empty() ? nullptr : running.back();
}

CursorHandle CurrentCursor() {
    auto& running = RunningDialogs();
    const CursorHandle shown =
        running.empty() || !running.back()->peer() ? nullptr : running.back()->peer()->currentCursor();
    // A handle, not null: taken as a class cursor it must show the arrow.
    return shown ? shown : StandardArrowCursor();
}

// Reaches the innermost running dialog; with none running the request is dropped and not
// remembered.
void ShowCursor(CursorHandle cursor) {
    auto& running = RunningDialogs();
    if (!running.empty() && running.back()->peer()) running.back()->peer()->showCursor(cursor);
}

CursorHandle LoadCursorResource(ModuleHandle module, int id) { return ResourceRegistry::instance().cursor(module, id); }

}  // namespace cad
