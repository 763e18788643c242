#pragma once
// The dialog backend with Qt 6 widgets: each control of the template becomes
// a widget at its place, dialog units converted from the dialog's font.

#include "cadhost/ui/backend.h"
#include "cadhost/ui/headless_backend.h"

#include <QFont>
#include <QRect>

#include <functional>

class QDialog;
class QWidget;

namespace cad {

// Pixels per dialog unit as the platform computes them for a font: the
// horizontal base unit is the average width of the Latin letters, the
// vertical one the font's height; x and width are multiplied by the
// horizontal base / 4, y and height by the vertical base / 8.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
    QRect toPixels(const DialogRect& rect) const;
};
DialogBaseUnits BaseUnitsOf(const QFont& font);

// The font a template asks for, mapped to an installed one ("MS Sans Serif"
// and "MS Shell Dlg" become the system's sans serif font).
QFont DialogFontOf(const DialogTemplate& dialogTemplate);

class QtDialogBackend : public DialogBackend {
public:
    // Needs a QApplication that lives as long as the dialogs.
    QtDialogBackend() = default;

    std::string_view name() const override { return "qt"; }
    std::unique_ptr<DialogPeer> createDialog(Dialog& dialog, const DialogTemplate& dialogTemplate,
                                             ModuleHandle resources, const NativeWindow* parent) override;

    // Runs once a dialog is shown, inside its modal loop (tests drive the
    // dialog from here; a dialog that is still open afterwards keeps running).
    void setShownHook(std::function<void(QDialog&)> hook) { shownHook_ = std::move(hook); }

    // The widget of a control of a running dialog, or null; its object name is
    // "control-" followed by the id.
    static QWidget* widgetOf(Dialog& dialog, ControlId id);

private:
    std::function<void(QDialog&)> shownHook_;
};

// Whether Qt dialogs can be shown in this process (a QApplication exists).
bool QtDialogsAvailable();

// The backend a host session uses: Qt widgets when the session has a screen
// (not headless, and Qt dialogs are available), otherwise the headless
// backend reading the session's input.
std::shared_ptr<DialogBackend> MakeDialogBackend(bool headlessSession, LineSource lines, PrintFunction print,
                                                 std::function<std::string()> location = {});

}  // namespace cad
