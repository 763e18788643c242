/*
 * Runs dialogs without a screen: a modal loop reads action lines, carries them out on controls
 * kept in memory and notifies the Dialog as a window would. HeadlessBackend creates one
 * HeadlessDialog per run, which builds a HeadlessControl for each control of the template. A line
 * is split into words, perform picks the action, and the action checks its control, changes the
 * state, moves the focus and notifies. Refusals go through message, which can also end the dialog.
 * When the lines run out, the dialog is closed.
 */
#include "cadhost/ui/headless_backend.h"
#include "cadhost/base/script_words.h"
#include "cadhost/base/strings.h"
#include "cadhost/ui/dialog.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace cad {

namespace {

// Kinds that can hold items; addString and setCurrentSelection ignore the others, whose items_
// therefore stays empty.
bool IsList(ControlKind kind) {
    return kind == ControlKind::ListBox || kind == ControlKind::ComboDropDownList || kind == ControlKind::ComboDropDown;
}
// A check box counts as a button: it can be clicked, and click toggles it.
bool IsButton(ControlKind kind) {
    return kind == ControlKind::PushButton || kind == ControlKind::DefaultPushButton ||
           kind == ControlKind::IconButton || kind == ControlKind::AutoCheckBox;
}
bool IsStatic(ControlKind kind) { return kind == ControlKind::StaticText || kind == ControlKind::StaticImage; }

// Uses the same escape mode as SplitWords, so printed texts and texts in action lines follow the
// same rules.
std::string Quoted(std::string_view text) { return QuoteScriptText(text, ScriptEscapes::WithLineBreaks); }

class HeadlessDialog;

// One control kept in memory, which is also its own native window once a preview is attached.
// selected_ runs parallel to items_, so both must grow and shrink together. selection_ is -1 or a
// valid index, and outside multiple-selection lists no flag but the one at selection_ is set.
class HeadlessControl : public ControlPeer, public NativeWindow {
public:
    // The dialog and the template are kept by reference and have to outlive the control.
    HeadlessControl(HeadlessDialog& dialog, const ControlTemplate& control)
        : dialog_(dialog),
          template_(control),
          text_(control.text),
          enabled_(!control.has(StyleDisabled)),
          visible_(!control.has(StyleHidden)),
          imageId_(control.resourceId) {}

    const ControlTemplate& controlTemplate() const override { return template_; }
    ControlKind kind() const { return template_.kind; }

    std::string text() const override {
        // A drop-down list shows its selected item, so text_ and setText have no effect on what it
        // returns. An editable combo box does use text_, which may differ from every item.
        if (template_.kind == ControlKind::ComboDropDownList)
            return selection_ >= 0 ? items_[selection_] : std::string();
        return text_;
    }
    void setText(std::string_view text) override { text_ = std::string(text); }

    int addString(std::string_view text) override {
        if (!IsList(template_.kind)) return -1;
        // An unsorted list appends. In a sorted one upper_bound finds the place behind equal
        // texts, so those keep the order in which they were added.
        std::size_t at = items_.size();
        if (template_.has(StyleSorted)) {
            // A sorted list keeps its items in order, ignoring case.
            at = static_cast<std::size_t>(std::upper_bound(items_.begin(), items_.end(), text,
                                                           [](std::string_view t, const std::string& item) {
                                                               return LessIgnoringAsciiCase(t, item);
                                                           }) -
                                          items_.begin());
            // Inserting at or before the selected item pushes it up by one, and the index has to
            // follow. With Alpha and Gamma in the list and Gamma selected at 1, beta goes in at 1
            // and selection_ becomes 2.
            if (selection_ >= static_cast<int>(at)) ++selection_;
        }
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::string(text));
        selected_.insert(selected_.begin() + static_cast<std::ptrdiff_t>(at), false);
        return static_cast<int>(at);
    }
    int count() const override { return static_cast<int>(items_.size()); }
    std::string itemText(int index) const override { return valid(index) ? items_[index] : std::string(); }
    // text_ is left alone, so an editable combo box keeps its typed text when its items go.
    void resetContent() override {
        items_.clear();
        selected_.clear();
        selection_ = -1;
    }
    // In a multiple-selection list: the item chosen last.
    int currentSelection() const override { return selection_; }
    // An index outside the list clears the selection. No notification is sent from here:
    // SelectionChange comes from HeadlessDialog::select, so a handler may call this without
    // setting itself off again.
    void setCurrentSelection(int index) override {
        if (!IsList(template_.kind)) return;
        std::fill(selected_.begin(), selected_.end(), false);
        selection_ = valid(index) ? index : -1;
        if (selection_ >= 0) {
            selected_[selection_] = true;
            // Choosing an item copies it into the edit field, while clearing the selection leaves
            // the field as it was.
            if (template_.kind == ControlKind::ComboDropDown) text_ = items_[selection_];
        }
    }
    std::vector<int> selectedItems() const override {
        std::vector<int> out;
        for (int i = 0; i < count(); ++i)
            if (selected_[i]) out.push_back(i);
        return out;
    }
    void setItemSelected(int index, bool selected) override {
        if (!valid(index)) return;
        if (!multiple()) {
            // Deselecting an item other than the selected one must keep the selection: with
            // selection_ at 2, a call for index 0 and false sets 2 again.
            setCurrentSelection(selected ? index : (index == selection_ ? -1 : selection_));
            return;
        }
        selected_[index] = selected;
        // Deselecting clears just the flag; selection_ stays at the item chosen last.
        if (selected) selection_ = index;
    }

    bool isChecked() const override { return checked_; }
    void setChecked(bool checked) override {
        if (template_.kind == ControlKind::AutoCheckBox) checked_ = checked;
    }
    bool isEnabled() const override { return enabled_; }
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    bool isVisible() const override { return visible_; }
    void setVisible(bool visible) override { visible_ = visible; }
    bool hasFocus() const override;
    void setFocus() override;

    void setImage(const ImageResource* image) override {
        // Keeps the id alone, with 0 for no image, in which case dump leaves the entry out.
        if (IsStatic(template_.kind)) imageId_ = image ? image->id : 0;
    }
    void setIcon(const IconResource* icon) override {
        if (IsButton(template_.kind)) imageId_ = icon ? icon->id : 0;
    }
    int imageId() const override { return imageId_; }
    void setToolTip(std::string_view text) override { toolTip_ = std::string(text); }
    std::string toolTip() const override { return toolTip_; }

    bool attachPreview(PreviewEventHandler* handler) override {
        // Attaching again replaces the handler. The pointer is not owned, so the handler must
        // outlive the attachment.
        if (!IsStatic(template_.kind) || !handler) return false;
        handler_ = handler;
        return true;
    }
    void detachPreview() override { handler_ = nullptr; }
    NativeWindow* previewWindow() override { return handler_ ? this : nullptr; }
    void setClassCursor(CursorHandle cursor) override { classCursor_ = cursor; }
    CursorHandle classCursor() const override { return classCursor_; }
    void captureMouse(bool capture) override { capture_ = capture; }
    bool hasMouseCapture() const override { return capture_; }
    void invalidate() override { invalidated_ = true; }

    // NativeWindow of an attached preview.
    PixelSize clientSize() const override {
        // Until a resize sets a positive width, the size is derived from the template's rectangle.
        return size_.width > 0 ? size_ : HeadlessBackend::pixelSizeOf(template_.rect);
    }
    void present(const PixelImage& frame) override {
        frame_ = frame;
        ++presents_;
    }

    PreviewEventHandler* handler() const { return handler_; }
    void resize(PixelSize size) { size_ = size; }
    // A repaint requested by invalidate runs before the next action, as the
    // message loop would do it when it becomes idle.
    void paintIfInvalid() {
        // Without a handler the request stays pending until one is attached.
        if (invalidated_ && handler_) {
            // Cleared before the call, so an invalidate from inside onPaint asks for another
            // repaint before the next action instead of being lost.
            invalidated_ = false;
            handler_->onPaint();
        }
    }
    int presents() const { return presents_; }
    bool multiple() const { return template_.kind == ControlKind::ListBox && template_.has(StyleMultipleSelection); }
    bool valid(int index) const { return index >= 0 && index < count(); }

private:
    HeadlessDialog& dialog_;
    const ControlTemplate& template_;
    std::string text_;
    std::vector<std::string> items_;
    std::vector<bool> selected_;
    int selection_ = -1;
    bool checked_ = false;
    bool enabled_;
    bool visible_;
    int imageId_;
    std::string toolTip_;
    // Not owned. A non-null value is also what marks the control as a preview for previewWindow,
    // previewControl and dump.
    PreviewEventHandler* handler_ = nullptr;
    CursorHandle classCursor_ = nullptr;
    bool capture_ = false;
    bool invalidated_ = false;
    PixelSize size_;
    PixelImage frame_;
    int presents_ = 0;
};

// One action line split into words; quoted words keep their blanks and may
// hold line breaks.
using Word = ScriptWord;

// Returns nullopt and fills error when a quoted text is not closed. A blank or comment line gives
// an empty vector instead, which perform skips without a message.
std::optional<std::vector<Word>> SplitWords(std::string_view line, std::string& error) {
    std::vector<Word> words;
    std::size_t pos = 0;
    while (std::optional<Word> word = ReadScriptWord(line, pos, ScriptEscapes::WithLineBreaks)) {
        // Tested before closed, so an open quote inside a comment is no error. A quoted text that
        // begins with a semicolon is an ordinary word.
        if (!word->quoted && word->text.starts_with(';')) break;  // a comment to the end of the line
        if (!word->closed) {
            error = "einem Text fehlt das schließende Anführungszeichen";
            return std::nullopt;
        }
        words.push_back(std::move(*word));
    }
    return words;
}

// Takes an unquoted word that is an int from its first to its last character: 12 and -3 pass,
// while +3, 12a, an empty word and 99999999999 give nullopt. For 12a the number itself is read,
// and the test of ptr against end rejects the rest.
std::optional<int> ParseInt(const Word& word) {
    if (word.quoted) return std::nullopt;
    int value = 0;
    const char* begin = word.text.data();
    const char* end = begin + word.text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// UTF-8 text split into its characters (a malformed byte counts alone).
std::vector<std::string> Characters(std::string_view text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the length. The letter ä is the bytes C3 A4; C3
        // shifted right by 5 is 6, so two bytes are taken. A continuation byte in the lead
        // position matches no pattern and counts as one.
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 1;
        // A sequence cut off by the end of the text is split into single bytes, which keeps i from
        // running past the end.
        if (i + length > text.size()) length = 1;
        out.emplace_back(text.substr(i, length));
        i += length;
    }
    return out;
}

// What a list offers, for the message that refuses another choice.
std::string OfferedItems(const ControlPeer& list) {
    if (list.count() == 0) return "die Liste ist leer";
    std::string offered = "angeboten: ";
    for (int i = 0; i < list.count(); ++i) {
        if (i > 0) offered += ", ";
        offered += Quoted(list.itemText(i));
    }
    return offered;
}

// The peer for one run of a dialog. It owns the controls through pointers, so their addresses stay
// fixed for focus_ and for the pointers that control and controls hand out.
class HeadlessDialog : public DialogPeer {
public:
    HeadlessDialog(Dialog& dialog, const DialogTemplate& dialogTemplate, LineSource lines, PrintFunction print,
                   std::function<std::string()> location, RefusalFunction refused)
        : dialog_(dialog),
          template_(dialogTemplate),
          lines_(std::move(lines)),
          print_(std::move(print)),
          location_(std::move(location)),
          refused_(std::move(refused)) {
        controls_.reserve(dialogTemplate.controls.size());
        for (const auto& control : dialogTemplate.controls)
            controls_.push_back(std::make_unique<HeadlessControl>(*this, control));
    }

    ControlPeer* control(ControlId id) override { return find(id); }
    std::vector<ControlPeer*> controls() override {
        std::vector<ControlPeer*> out;
        for (auto& control : controls_) out.push_back(control.get());
        return out;
    }

    // Returns the code of the first endModal call. A dialog already ended in onInitDialog reads no
    // line at all, and none is read after the line that ended it.
    int runModal() override {
        while (!ended_) {
            paintPending();
            // An empty line source counts as the end of input.
            std::optional<std::string> line = lines_ ? lines_() : std::nullopt;
            if (!line) {
                // The end of input cancels, even when onCancel keeps the dialog open.
                dialog_.closeRequested();
                if (!ended_) endModal(IDCANCEL);
                break;
            }
            // Blank and comment lines count too, so the number in a message is the line's place
            // among those this dialog has read.
            ++lineNumber_;
            perform(*line);
        }
        return code_;
    }
    void endModal(int code) override {
        // The first code stays: closing a dialog that a handler has already ended does not change
        // its result.
        if (ended_) return;
        ended_ = true;
        code_ = code;
    }
    bool isEnded() const override { return ended_; }
    // Without a screen there is nothing to place and no pointer to hover.
    void centre(const NativeWindow*) override {}
    void setToolTipsActive(bool) override {}
    CursorHandle currentCursor() const override { return cursor_; }
    void showCursor(CursorHandle cursor) override { cursor_ = cursor; }

    HeadlessControl* focus() const { return focus_; }
    // Focusing the same control again sends no events. focus_ changes before the handlers run, so
    // inside onKillFocus hasFocus is already false for the control that lost it.
    void moveFocus(HeadlessControl* control) {
        if (control == focus_) return;
        HeadlessControl* previous = focus_;
        focus_ = control;
        if (previous && previous->handler()) previous->handler()->onKillFocus();
        if (focus_ && focus_->handler()) focus_->handler()->onSetFocus();
    }

private:
    // Takes the first match in template order, so with duplicate ids the later controls cannot be
    // addressed by number.
    HeadlessControl* find(ControlId id) {
        for (auto& control : controls_)
            if (control->controlTemplate().id == id) return control.get();
        return nullptr;
    }

    void paintPending() {
        for (auto& control : controls_) control->paintIfInvalid();
    }

    // An action refused: said on the command line; with a refusal function
    // the dialog then ends as cancelled, before another line is read.
    void message(std::string_view text) {
        // location_ can name the place of the line itself; when it is not set or returns nothing,
        // the count of lines read serves instead, as in "Aktionszeile 3".
        std::string where = location_ ? location_() : std::string();
        if (where.empty()) where = "Aktionszeile " + std::to_string(lineNumber_);
        const std::string line = "Dialog " + std::to_string(template_.id) + ", " + where + ": " + std::string(text);
        print_("\n" + line);
        // Without a refusal function the message is all that happens, and the next line is read.
        // With one, the dialog has ended when this method returns, so callers must stop their
        // action right after it.
        if (!refused_) return;
        refused_(line);
        dialog_.closeRequested();
        if (!ended_) endModal(IDCANCEL);
    }

    // The control an action is aimed at, when the user could reach it.
    HeadlessControl* target(const std::vector<Word>& words, std::size_t index) {
        // The failures are reported here, so callers just return on null.
        if (index >= words.size()) {
            message("die Nummer des Steuerelements fehlt");
            return nullptr;
        }
        const auto id = ParseInt(words[index]);
        if (!id) {
            message("\"" + words[index].text + "\" ist keine Nummer eines Steuerelements");
            return nullptr;
        }
        HeadlessControl* control = find(*id);
        if (!control) {
            message("es gibt kein Steuerelement " + std::to_string(*id));
            return nullptr;
        }
        if (!control->isVisible() || !control->isEnabled()) {
            message("Steuerelement " + std::to_string(*id) + " ist " +
                    (control->isVisible() ? "gesperrt" : "ausgeblendet") + ": nichts getan");
            return nullptr;
        }
        return control;
    }

    // count includes the action's name: "click 5" has 2 words. On a mismatch the usage has been
    // reported and the caller returns.
    bool expectCount(const std::vector<Word>& words, std::size_t count, std::string_view usage) {
        if (words.size() == count) return true;
        message("erwartet: " + std::string(usage));
        return false;
    }

    void perform(const std::string& line) {
        std::string error;
        const auto parsed = SplitWords(line, error);
        if (!parsed) {
            message(error);
            return;
        }
        const auto& words = *parsed;
        // At the start of a line # opens a comment, but further on it marks a position, as in
        // "select 5 #2"; that is why the first word alone is tested.
        if (words.empty() || (!words[0].quoted && words[0].text.starts_with('#'))) return;
        const std::string& action = words[0].text;
        if (words[0].quoted) {
            message("eine Aktion beginnt mit ihrem Namen, nicht mit einem Text");
        } else if (action == "select" || action == "deselect") {
            select(words, action == "select");
        } else if (action == "check") {
            check(words);
        } else if (action == "click") {
            if (!expectCount(words, 2, "click ID")) return;
            if (HeadlessControl* control = target(words, 1)) click(*control);
        } else if (action == "type" || action == "keys") {
            type(words, action == "keys");
        } else if (action == "focus") {
            if (!expectCount(words, 2, "focus ID")) return;
            if (HeadlessControl* control = target(words, 1)) moveFocus(control);
        } else if (action == "preview") {
            preview(words);
        } else if (action == "keepfocus") {
            print_(std::string("\nkeep focus: ") + (dialog_.queryKeepFocus() ? "yes" : "no"));
        } else if (action == "dump") {
            dump();
        } else if (action == "cancel") {
            dialog_.closeRequested();
        } else {
            message("unbekannte Aktion \"" + action + "\"");
        }
    }

    // Checks come first, so a refused action changes nothing. Then the selection is set, the focus
    // moved and the dialog notified, in that order, so a SelectionChange handler reads the new
    // selection. It is also notified when the item was selected before.
    void select(const std::vector<Word>& words, bool on) {
        if (!expectCount(words, 3,
                         on ? "select ID \"text\" oder select ID #N" : "deselect ID \"text\" oder deselect ID #N"))
            return;
        HeadlessControl* control = target(words, 1);
        if (!control) return;
        if (!IsList(control->kind())) {
            message("Steuerelement " + words[1].text + " hat keine Einträge zur Auswahl");
            return;
        }
        int index = -1;
        // #N is a position counted from 0, so #2 is the third item. A quoted "#2" is looked up as
        // a text instead.
        if (!words[2].quoted && words[2].text.starts_with('#')) {
            const auto position = ParseInt(Word{words[2].text.substr(1), false});
            if (!position || !control->valid(*position)) {
                message("Steuerelement " + words[1].text + " hat keinen Eintrag an Position " + words[2].text +
                        " (es hat " + std::to_string(control->count()) + ")");
                return;
            }
            index = *position;
        } else {
            for (int i = 0; i < control->count(); ++i) {
                // The comparison is exact and minds the case. Of several equal items the first is
                // taken; the others can be reached by position.
                if (control->itemText(i) == words[2].text) {
                    index = i;
                    break;
                }
            }
            if (index < 0) {
                message("Steuerelement " + words[1].text + " hat keinen Eintrag " + Quoted(words[2].text) + "; " +
                        OfferedItems(*control));
                return;
            }
        }
        if (!on && !control->multiple()) {
            message("nur ein Listenfeld mit Mehrfachauswahl kann einen Eintrag abwählen");
            return;
        }
        if (control->multiple())
            control->setItemSelected(index, on);
        else
            control->setCurrentSelection(index);
        moveFocus(control);
        dialog_.notify(control->controlTemplate().id, Notification::SelectionChange);
    }

    void check(const std::vector<Word>& words) {
        if (!expectCount(words, 3, "check ID on|off")) return;
        HeadlessControl* control = target(words, 1);
        if (!control) return;
        if (control->kind() != ControlKind::AutoCheckBox) {
            message("Steuerelement " + words[1].text + " ist kein Kontrollkästchen");
            return;
        }
        if (words[2].text != "on" && words[2].text != "off") {
            message("ein Kontrollkästchen wird \"on\" oder \"off\" gesetzt, nicht " + Quoted(words[2].text));
            return;
        }
        const bool wanted = words[2].text == "on";
        // Going through click gives the same focus change and Clicked notification as a click
        // action. When the box already has the wanted state, nothing happens, not even a focus
        // change.
        if (control->isChecked() != wanted) click(*control);
    }

    void click(HeadlessControl& control) {
        if (!IsButton(control.kind())) {
            message("Steuerelement " + std::to_string(control.controlTemplate().id) + " ist keine Schaltfläche");
            return;
        }
        // The box toggles before the notification, so a Clicked handler reads the new state from
        // isChecked.
        if (control.kind() == ControlKind::AutoCheckBox) control.setChecked(!control.isChecked());
        moveFocus(&control);
        dialog_.notify(control.controlTemplate().id, Notification::Clicked);
    }

    // type replaces the whole text and sends one EditChange; keys appends one character at a time
    // and notifies after each. With 3 in the field, keys with "12" gives 31 and then 312, so the
    // handler runs twice.
    void type(const std::vector<Word>& words, bool perCharacter) {
        if (!expectCount(words, 3, perCharacter ? "keys ID \"text\"" : "type ID \"text\"")) return;
        HeadlessControl* control = target(words, 1);
        if (!control) return;
        if (control->kind() != ControlKind::Edit && control->kind() != ControlKind::ComboDropDown) {
            message("Steuerelement " + words[1].text + " hat kein Eingabefeld");
            return;
        }
        moveFocus(control);
        const ControlId id = control->controlTemplate().id;
        if (!perCharacter) {
            control->setText(words[2].text);
            dialog_.notify(id, Notification::EditChange);
            return;
        }
        for (const std::string& character : Characters(words[2].text)) {
            // The text is read afresh for each character, so a change a handler made during
            // EditChange is kept and typed onto.
            control->setText(control->text() + character);
            dialog_.notify(id, Notification::EditChange);
            // A handler may end the dialog midway; the characters left over are then dropped.
            if (ended_) return;
        }
    }

    // Preview actions name no control, so the first one in template order with an attached handler
    // receives them.
    HeadlessControl* previewControl() {
        for (auto& control : controls_)
            if (control->handler()) return control.get();
        return nullptr;
    }

    void preview(const std::vector<Word>& words) {
        HeadlessControl* control = previewControl();
        if (!control) {
            message("kein Steuerelement zeigt eine Grafikansicht");
            return;
        }
        if (words.size() < 2) {
            message(
                "erwartet: preview wheel N, lbutton-down X Y, mbutton-down X Y, mbutton-up X Y, "
                "mbutton-dblclk X Y, move X Y, resize W H oder paint");
            return;
        }
        const std::string& event = words[1].text;
        std::vector<int> numbers;
        // The numbers are parsed before the event's name is looked at, so a word that is no
        // integer is reported first, whatever the event.
        for (std::size_t i = 2; i < words.size(); ++i) {
            const auto value = ParseInt(words[i]);
            if (!value) {
                message("\"" + words[i].text + "\" ist keine ganze Zahl");
                return;
            }
            numbers.push_back(*value);
        }
        // Counts the numbers alone, without "preview" and the event: "preview resize 300 200" has
        // 2.
        auto needs = [&](std::size_t count, std::string_view usage) {
            if (numbers.size() == count) return true;
            message("erwartet: preview " + std::string(usage));
            return false;
        };
        PreviewEventHandler& handler = *control->handler();
        if (event == "wheel") {
            // One wheel step counts as 120, so "preview wheel -2" hands the handler -240.
            if (needs(1, "wheel N")) handler.onMouseWheel(numbers[0] * 120, {});
        } else if (event == "paint") {
            if (needs(0, "paint")) handler.onPaint();
        } else if (event == "resize") {
            if (!needs(2, "resize W H")) return;
            // Negative values become 0. The handler is then told what clientSize reports, so the
            // event agrees with a later query.
            control->resize({std::max(numbers[0], 0), std::max(numbers[1], 0)});
            handler.onResize(control->clientSize());
        } else {
            // The remaining events need a point. This is tested before the name, so an unknown
            // event without two numbers gets the usage message, not the one for unknown events.
            const bool point = numbers.size() == 2;
            const PreviewMouse at = point ? PreviewMouse{numbers[0], numbers[1]} : PreviewMouse{};
            if (!point) {
                message("erwartet: preview " + event + " X Y");
                return;
            }
            if (event == "move") {
                // The pointer over a window shows its class cursor, if it has one.
                if (control->classCursor()) cursor_ = control->classCursor();
                // Called after the class cursor is set, so a cursor that the handler shows itself
                // replaces it.
                handler.onMouseMove(at);
            } else if (event == "lbutton-down") {
                handler.onLButtonDown(at);
            } else if (event == "mbutton-down") {
                handler.onMButtonDown(at);
            } else if (event == "mbutton-up") {
                handler.onMButtonUp(at);
            } else if (event == "mbutton-dblclk") {
                handler.onMButtonDoubleClick(at);
            } else {
                message("unbekanntes Vorschauereignis \"" + event + "\"");
            }
        }
    }

    // Prints one line for the dialog and one per control in template order, hidden ones included.
    // Selected items appear in the #N form that select reads: with items 0 and 2 of three chosen,
    // the line holds "items=3 selected=#0,#2".
    void dump() {
        print_("\ndialog " + std::to_string(template_.id) + " " + Quoted(template_.caption));
        for (auto& control : controls_) {
            const ControlTemplate& t = control->controlTemplate();
            std::string line = "\ncontrol " + std::to_string(t.id) + " " + std::string(ControlKindName(t.kind)) + " " +
                               Quoted(control->text()) + (control->isEnabled() ? " enabled" : " disabled") +
                               (control->isVisible() ? " visible" : " hidden");
            if (t.kind == ControlKind::AutoCheckBox) line += control->isChecked() ? " checked" : " unchecked";
            if (IsList(t.kind)) {
                line += " items=" + std::to_string(control->count()) + " selected=";
                const auto selected = control->selectedItems();
                if (selected.empty()) line += "none";
                for (std::size_t i = 0; i < selected.size(); ++i)
                    line += (i ? ",#" : "#") + std::to_string(selected[i]);
            }
            if (control.get() == focus_) line += " focus";
            if (control->imageId() != 0) line += " image=" + std::to_string(control->imageId());
            if (!control->toolTip().empty()) line += " tooltip=" + Quoted(control->toolTip());
            if (control->handler()) {
                const PixelSize size = control->clientSize();
                line += " view=" + std::to_string(size.width) + "x" + std::to_string(size.height);
                // Id 0 is printed while no cursor has been set in this dialog. The value belongs
                // to the dialog, not to the control's own class cursor.
                line += " cursor=" + std::to_string(cursor_ ? cursor_->id : 0);
                if (control->hasMouseCapture()) line += " capture";
            }
            print_(line);
        }
    }

    // Both references have to stay valid for the life of the peer; Dialog::doModal destroys the
    // peer before it clears its template pointer.
    Dialog& dialog_;
    const DialogTemplate& template_;
    // Copies: the dialog must not depend on the backend staying current.
    LineSource lines_;
    PrintFunction print_;
    std::function<std::string()> location_;
    RefusalFunction refused_;
    std::vector<std::unique_ptr<HeadlessControl>> controls_;
    // Points into controls_ and is null until an action or the program first sets the focus.
    HeadlessControl* focus_ = nullptr;
    CursorHandle cursor_ = nullptr;
    bool ended_ = false;
    int code_ = IDCANCEL;
    int lineNumber_ = 0;
};

// Defined after HeadlessDialog because the bodies need the complete class.
bool HeadlessControl::hasFocus() const { return dialog_.focus() == this; }
void HeadlessControl::setFocus() { dialog_.moveFocus(this); }

}  // namespace

HeadlessBackend::HeadlessBackend(LineSource lines, PrintFunction print, std::function<std::string()> location,
                                 RefusalFunction refused)
    : lines_(std::move(lines)), print_(std::move(print)), location_(std::move(location)), refused_(std::move(refused)) {
    // An empty print function is replaced here, so dialogs call print_ without a test. The other
    // three functions may stay empty and are tested where they are used.
    if (!print_) print_ = [](std::string_view) {};
}

// The module and the parent are not used: the template is already resolved, and without a screen
// there is nothing to centre over. The dialog and the template are kept by reference and have to
// outlive the returned peer.
std::unique_ptr<DialogPeer> HeadlessBackend::createDialog(Dialog& dialog, const DialogTemplate& dialogTemplate,
                                                          ModuleHandle, const NativeWindow*) {
    return std::make_unique<HeadlessDialog>(dialog, dialogTemplate, lines_, print_, location_, refused_);
}

PixelSize HeadlessBackend::pixelSizeOf(const DialogRect& rect) {
    // Base units of the platform's 8-point dialog font at 96 dpi.
    constexpr int kBaseX = 6;
    constexpr int kBaseY = 13;
    // Multiplying before dividing loses the fraction just once, at the end. A rectangle of 100 by
    // 50 gives 600 / 4 = 150 and 650 / 8 = 81 pixels.
    return {rect.width * kBaseX / 4, rect.height * kBaseY / 8};
}

}  // namespace cad
