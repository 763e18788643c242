/*
 * Supplies dialog tests with a set of resources and a dialog that turns notifications into lines
 * of text. The template, an image and an icon are registered under one module handle, and the
 * dialog refers to its template by id, so registration has to come before the dialog is shown.
 * Opening it fills the controls with fixed values, and from then on the handlers append to a list
 * that a test can compare with what it expects. Template, handlers and control members are linked
 * only by the plain numbers 10 to 20, which have to be changed together.
 */
#pragma once
// A small dialog with one control of every kind, and a dialog class that
// records what reaches its handlers.

#include "cadhost/ui/dialog.h"

#include <string>
#include <vector>

namespace cad::testing {

inline constexpr ModuleHandle kTestModule{0x7e57};
inline constexpr int kTestDialogId = 900;
inline constexpr int kTestImageId = 901;
inline constexpr int kTestIconId = 902;

inline DialogTemplate TestDialogTemplate() {
    DialogTemplate t;
    t.id = kTestDialogId;
    t.caption = "Prüfdialog für Größen";
    t.width = 240;
    t.height = 150;
    // Rectangles are left, top, width and height: the second button spans 184 to 234 of the
    // dialog's 240 units and starts 4 units after the first one ends at 180. Only the icon button
    // carries a resource id as a last value.
    t.controls = {
        {IDOK, ControlKind::DefaultPushButton, "Erstellen", {130, 128, 50, 14}, StyleTabStop},
        {IDCANCEL, ControlKind::PushButton, "Abbrechen", {184, 128, 50, 14}, StyleTabStop},
        {IDC_STATIC, ControlKind::GroupBox, "Längenmaßstab", {4, 4, 70, 60}, StyleTransparent},
        {10,
         ControlKind::ListBox,
         "",
         {10, 16, 58, 44},
         StyleNotify | StyleVerticalScroll | StyleBorder | StyleTabStop},
        {11, ControlKind::ListBox, "", {80, 16, 58, 44}, StyleNotify | StyleMultipleSelection | StyleBorder},
        {12, ControlKind::ComboDropDownList, "", {150, 16, 60, 60}, StyleVerticalScroll},
        {13, ControlKind::ComboDropDown, "", {150, 36, 60, 60}, StyleVerticalScroll},
        {14, ControlKind::Edit, "", {10, 70, 80, 14}, StyleBorder | StyleAutoHorizontalScroll},
        {15, ControlKind::AutoCheckBox, "Null unterdrücken", {10, 90, 60, 21}, StyleMultiLine},
        {16, ControlKind::StaticText, "Überhöhung:", {100, 70, 80, 10}, StyleNone},
        {17, ControlKind::StaticImage, "Statisch", {100, 84, 60, 16}, StyleImageCentred},
        {18, ControlKind::IconButton, "", {10, 120, 18, 18}, StyleHidden, kTestIconId},
        {19, ControlKind::StaticText, "GS Preview", {170, 64, 60, 50}, StyleSunken | StyleTabStop},
        {20, ControlKind::PushButton, "<", {100, 110, 13, 11}, StyleDisabled},
    };
    return t;
}

// Adds to the shared registry. The image and the icon are entered with their ids but without any
// data, enough for the template and onInitDialog() to refer to them.
inline void RegisterTestResources() {
    auto& registry = ResourceRegistry::instance();
    registry.addDialog(kTestModule, TestDialogTemplate());
    registry.addImage(kTestModule, {kTestImageId, {}});
    registry.addIcon(kTestModule, {kTestIconId, {}});
}

class RecordingDialog : public Dialog {
public:
    // The handlers capture this and the control members are bound to *this, so the object has to
    // stay at one address.
    explicit RecordingDialog(const NativeWindow* parent = nullptr) : Dialog(kTestDialogId, parent) {
        for (ControlId id : {10, 11, 12, 13})
            on(id, Notification::SelectionChange, [this, id] { record(id, "selection " + selectionOf(id)); });
        on(13, Notification::EditChange, [this] { record(13, "edit " + combo.text()); });
        on(14, Notification::EditChange, [this] { record(14, "edit " + edit.text()); });
        on(15, Notification::Clicked, [this] { record(15, check.isChecked() ? "checked" : "unchecked"); });
        on(20, Notification::Clicked, [this] { record(20, "clicked"); });
        // Answers yes every time and, unlike the handlers above, leaves no entry in events.
        onKeepFocusQuery([] { return true; });
    }

    // Entries stand in the order of arrival, as the control id and what happened, for example "20
    // clicked". The entry from onOk() has no id.
    std::vector<std::string> events;
    // Set by onDestroy(), so a test can still read it from the object after the window is gone.
    bool destroyed = false;
    bool initialised = false;

    ListBox scales{*this, 10};
    ListBox platforms{*this, 11};
    ComboBox decimals{*this, 12};
    ComboBox combo{*this, 13};
    Edit edit{*this, 14};
    CheckBox check{*this, 15};
    Static label{*this, 16};
    Static logo{*this, 17};
    PreviewControl preview{*this, 19};

protected:
    // The handlers are already registered here, so any notification caused by filling the controls
    // would be recorded ahead of a user's first action.
    bool onInitDialog() override {
        initialised = true;
        centreOverParent();
        for (const char* text : {"1:100", "1:1000", "1:50"}) scales.addString(text);
        scales.selectString("1:1000");
        for (const char* text : {"Alpha", "Beta", "Gamma"}) platforms.addString(text);
        // Items are counted from 0, so this selects "Gamma". The list allows several selections,
        // which is why an item is switched on by itself.
        platforms.setSelected(2, true);
        for (const char* text : {"0", "0.0", "0.00"}) decimals.addString(text);
        decimals.setCurrentSelection(1);
        for (const char* text : {"12.500", "25.000"}) combo.addString(text);
        combo.setCurrentSelection(0);
        edit.setText("Titel");
        check.setCheck(true);
        logo.setImage(kTestImageId);
        addToolTip(18, "Einstellungen exportieren");
        edit.setFocus();
        return true;
    }
    void onOk() override {
        // Written before the base handler runs, so the active dialog is queried before that
        // handler can change anything. A mismatch shows up as a different text in events.
        events.push_back(ActiveDialog() == this ? "ok" : "ok, but another dialog is active");
        Dialog::onOk();
    }
    void onDestroy() override { destroyed = true; }

private:
    // Joins the selected texts with commas: "Alpha" and "Gamma" give "Alpha,Gamma". No selection
    // gives "none", and so does a single selected item whose text is empty.
    std::string selectionOf(ControlId id) {
        ListBox list(*this, id);
        std::string out;
        for (int index : list.selectedItems()) {
            if (!out.empty()) out += ',';
            out += list.itemText(index);
        }
        return out.empty() ? "none" : out;
    }
    void record(ControlId id, std::string what) { events.push_back(std::to_string(id) + " " + what); }
};

}  // namespace cad::testing
