// Template 201 realised by the Qt backend: every text readable in its
// control, and a picture of it for the documentation.

#include "resources/plugin_resources.h"

#include "cadhost/ui/dialog.h"
#include "cadhost/ui/headless_backend.h"
#include "cadhost/ui/qt_backend.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "support/qt_environment.h"

namespace chvt {
namespace {

// This handle ties together the registration, the guard around doModal() and the removal at the
// end, so all three have to name the same module.
constexpr cad::ModuleHandle kModule{0x201};

// Fills the controls the way the settings dialog does, with typical values.
class SampleSettingsDialog : public cad::Dialog {
public:
    SampleSettingsDialog() : cad::Dialog(IDD_DIALOG_DRAW, nullptr) {}

protected:
    bool onInitDialog() override {
        centreOnScreen();
        cad::Static(*this, IDC_LOGO).setImage(IDB_LOGO);
        // Both scale lists get the same seven entries, so the strings selected below have to be
        // among them.
        for (int id : {IDC_LENGTH_SCALE, IDC_HEIGHT_SCALE}) {
            cad::ListBox list(*this, id);
            for (const char* scale : {"1:50", "1:100", "1:200", "1:250", "1:500", "1:1000", "1:2500"})
                list.addString(scale);
        }
        cad::ListBox(*this, IDC_LENGTH_SCALE).selectString("1:1000");
        cad::ListBox(*this, IDC_HEIGHT_SCALE).selectString("1:100");
        for (int id : {IDC_STATION_DECIMALS, IDC_HEIGHT_DECIMALS}) {
            cad::ComboBox combo(*this, id);
            for (const char* text : {"0", "0.0", "0.00", "0.000", "0.0000", "0.00000"}) combo.addString(text);
            // Selections are counted from 0, so 2 picks "0.00" in both combo boxes.
            combo.setCurrentSelection(2);
        }
        for (int id : {IDC_STATION_SUPPRESS_ZEROS, IDC_SHOW_STATIONING, IDC_SHOW_HEIGHTS, IDC_SHOW_REFERENCE_PLANE,
                       IDC_SHOW_HEIGHT_BAR, IDC_SHOW_TITLE})
            cad::CheckBox(*this, id).setCheck(true);
        cad::Edit(*this, IDC_TITLE).setText("Querprofil Nr. 12");
        cad::Edit(*this, IDC_KILOMETER).setText("km 12+345.000");
        cad::Edit(*this, IDC_LENGTH_SCALE_PREFIX).setText("LM");
        cad::Edit(*this, IDC_HEIGHT_SCALE_PREFIX).setText("HM");
        cad::Static(*this, IDC_EXAGGERATION).setText("Überhöhung: 10.00");
        cad::Static(*this, IDC_PROFILE_LENGTH).setText("Profillänge: 1234.57 m");
        cad::Static(*this, IDC_PROFILE_HEIGHT).setText("Profilhöhe: 12.35 m");
        cad::Static(*this, IDC_MIN_HEIGHT).setText("min. Höhe: 245.37 m");
        cad::Static(*this, IDC_REFERENCE_PLANE_HEIGHT).setText("Höhe VE: 243 m");
        cad::Static(*this, IDC_REFERENCE_PLANE_DISTANCE).setText("Abstand VE: 23.7 mm");
        cad::Static(*this, IDC_PAPER_SIZE).setText("1234.6 x 184.5 mm");
        cad::ComboBox origin(*this, IDC_ORIGIN_SHIFT);
        for (const char* text : {"0.000", "12.500", "25.000"}) origin.addString(text);
        origin.setCurrentSelection(0);
        cad::Edit(*this, IDC_TITLE).setFocus();
        return true;
    }
};

TEST(SettingsDialogQt, EveryTextFitsItsControl) {
    QApplication::setStyle("Fusion");  // the same look on every machine
    RegisterPluginResources(kModule);
    // The local pointer is kept because the hook is set on the backend after it has been
    // installed.
    auto backend = std::make_shared<cad::QtDialogBackend>();
    cad::SetCurrentDialogBackend(backend);
    // Misfits are collected rather than asserted one by one, so a single run names all of them.
    // The hook holds a reference to this vector, which therefore has to outlive doModal().
    std::vector<std::string> clipped;
    backend->setShownHook([&](QDialog& window) {
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Einstellungen für Profildarstellung"));
        for (QWidget* w : window.findChildren<QWidget*>()) {
            // findChildren() descends into the inner widgets of composite controls too, and the
            // name prefix keeps those out. isHidden() is true only for widgets that were hidden
            // explicitly.
            if (!w->objectName().startsWith("control-") || w->isHidden()) continue;
            const QFontMetrics metrics(w->font());
            const std::string name = w->objectName().toStdString();
            // A widget without the property yields an empty string here, so the branches below can
            // tell the kinds apart mostly without casts.
            const QString title = w->property("title").toString();
            const QString text = w->property("text").toString();
            if (!title.isEmpty()) {  // a group box: the title starts 6 pixels in
                // The same margin is kept on the right, so a box 100 pixels wide has room for a
                // title of 88.
                if (metrics.horizontalAdvance(title) + 2 * 6 > w->width())
                    clipped.push_back(name + " " + title.toStdString());
            } else if (!text.isEmpty() && !qobject_cast<QPushButton*>(w)) {  // a static: its text wraps
                // The 1000 pixels of height let the text wrap freely. If it needs three lines of
                // 14 pixels, 42 in all, a control 40 high is reported. The width is compared as
                // well because a single long word cannot wrap and sticks out sideways.
                const QRect needed = metrics.boundingRect(QRect(0, 0, w->width(), 1000), Qt::TextWordWrap, text);
                if (needed.height() > w->height() || needed.width() > w->width())
                    clipped.push_back(name + " " + text.toStdString());
            } else if (auto* button = qobject_cast<QPushButton*>(w)) {
                // Buttons also have a text property and are kept out of the wrapping branch, since
                // their caption is measured as one line. In a button 50 pixels wide, 46 pixels of
                // text pass and 47 are reported.
                if (metrics.horizontalAdvance(button->text()) + 4 > button->width()) clipped.push_back(name);
            } else if (auto* label = w->findChild<QLabel*>()) {  // a check box's text
                // A wrapping label is judged by the height it needs at its present width, any
                // other by the length of its single line. Controls that match none of the branches
                // are passed over.
                if (label->wordWrap() ? label->heightForWidth(label->width()) > w->height()
                                      : metrics.horizontalAdvance(label->text()) > label->width())
                    clipped.push_back(name + " \"" + label->text().toStdString() + "\"");
            }
        }
        // The picture is taken while the window is still open, and also when texts were clipped,
        // because the list is only checked after the dialog has closed.
        const QImage shot = window.grab().toImage();
        EXPECT_TRUE(shot.save(QStringLiteral(TIEFMARK_BINARY_DIR "/settings-dialog-template.png")));
        // Ends the modal loop, which would otherwise wait for a user. The code given here is the
        // one doModal() is expected to return.
        window.done(cad::IDCANCEL);
    });
    SampleSettingsDialog dialog;
    {
        cad::ResourceModuleGuard resources(kModule);
        EXPECT_EQ(dialog.doModal(), cad::IDCANCEL);
    }
    // Comparing with an empty vector makes a failure print the names and texts that did not fit.
    EXPECT_EQ(clipped, std::vector<std::string>{});
    // Replaces the Qt backend, whose hook refers to locals of this test. The checks above are
    // EXPECTs, not ASSERTs, so a failed one does not skip this cleanup.
    cad::SetCurrentDialogBackend(std::make_shared<cad::HeadlessBackend>(cad::LineSource(), cad::PrintFunction()));
    RemovePluginResources(kModule);
}

}  // namespace
}  // namespace chvt
