// Datei → Plotten ...: the plot dialog on the same engine as PLOT, driven as
// a user drives it (Qt's off-screen platform). With DESKTOP_SCREENSHOT_DIR
// set, the dialog over the window with the example site plan is saved as
// desktop-plot-dialog.png.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include "cadhost/base/script_words.h"
#include "cadhost/db/database.h"
#include "cadhost/db/layouts.h"
#include "cadhost/desktop/plot_dialog.h"
#include "cadhost/gfx/plot_service.h"
#include "desktop_test_support.h"

namespace desktoptest {
namespace {

// The search covers nested children and matches object name and type together, so a widget of the
// right name but another type counts as missing too. Throwing instead of returning null lets the
// tests chain calls on the result, and the message names the widget that was not found.
template <class Widget>
Widget& Child(QDialog& dialog, const char* name) {
    auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
    if (!widget) throw std::runtime_error(std::string("the dialog has no ") + name);
    return *widget;
}

// Red ink of the preview (a red line drawn on white paper).
int RedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Red has to lead both other channels by more than 60. White (255,255,255) fails,
            // since 255 is not above 315, and so does grey; a line's blended edge such as
            // (255,128,128) still counts, as 255 is above 188.
            if (qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60) ++count;
        }
    return count;
}

class PlotDialogTest : public DesktopTest {
protected:
    // The plot service is registered before the base fixture sets up and cleared only after it is
    // torn down, so it is there as long as the window is.
    void SetUp() override {
        cad::RegisterPlotService();
        DesktopTest::SetUp();
    }
    void TearDown() override {
        DesktopTest::TearDown();
        cad::SetPlotService(nullptr);
    }
    // A drawing of a red line 10 units long, and a sheet "Blatt 1" of A3
    // with a line of its own.
    void openDrawing() {
        // The drawing is built in memory, saved as DXF and opened through the OPEN command, so the
        // tests plot what was read back from a file. A failed ASSERT leaves only this helper, not
        // the test that called it.
        auto db = cad::Database::createDefault();
        auto red = std::make_unique<cad::Line>(cad::Point3d(0, 0, 0), cad::Point3d(10, 0, 0));
        // Colour index 1 is red, which RedPixels() counts. The line on the sheet gets no colour of
        // its own, so red in the preview can only come from model space.
        red->setColorIndex(1);
        db->modelSpace().append(std::move(red));
        auto sheet = cad::AddLayout(*db, "Blatt 1", 420, 297);
        ASSERT_TRUE(sheet);
        db->get<cad::BlockRecord>(sheet.value().blockId)
            ->append(std::make_unique<cad::Line>(cad::Point3d(20, 10, 0), cad::Point3d(410, 10, 0)));
        const auto path = folder.path() / "plan.dxf";
        ASSERT_TRUE(db->saveDxf(path));
        // Spaces separate the answers on the command line, so the path goes in quoted.
        window().runCommandLine("OPEN " + cad::QuoteScriptText(path.string()));
    }
    // The command runs inside trigger(), and the tests read what their dialog answers stored right
    // after this call. Dialog answers and simulated input must therefore be queued before it.
    void plotFromTheMenu() {
        QAction* plot = window().fileMenu()->findChild<QAction*>("plot");
        ASSERT_NE(plot, nullptr);
        EXPECT_EQ(plot->text(), QStringLiteral("&Plotten..."));
        plot->trigger();
    }
};

TEST_F(PlotDialogTest, AWindowOfModelSpacePlottedToScaleFromTheMenu) {
    openDrawing();
    const auto pdf = folder.path() / "fenster.pdf";
    // The -1 stands for "the answer never ran": if no dialog appears, the check for more than 20
    // red pixels fails.
    int redBefore = -1, redAfter = -1;
    dialogAnswers.push_back([&](QDialog& dialog) {
        // A failed ASSERT returns from the lambda, so the static_cast below is reached only by a
        // real PlotDialog.
        ASSERT_NE(dynamic_cast<cad::PlotDialog*>(&dialog), nullptr);
        auto& plot = static_cast<cad::PlotDialog&>(dialog);
        // It opens on the sheet that holds something, on its own paper, 1:1.
        EXPECT_TRUE(Child<QRadioButton>(dialog, "layoutArea").isChecked());
        EXPECT_EQ(Child<QComboBox>(dialog, "layouts").currentText(), QStringLiteral("Blatt 1"));
        EXPECT_EQ(Child<QLabel>(dialog, "pages").text(), QStringLiteral("1 Seite, 420 x 297 mm"));
        redBefore = RedPixels(plot.preview());
        EXPECT_EQ(redBefore, 0) << "the sheet shows no model space";

        Child<QRadioButton>(dialog, "windowArea").setChecked(true);
        // The red line runs from (0,0) to (10,0); this window of 20 x 10 units leaves 5 units free
        // on every side of it.
        const double corners[] = {-5, -5, 15, 5};
        const char* names[] = {"cornerX1", "cornerY1", "cornerX2", "cornerY2"};
        for (int i = 0; i < 4; ++i) Child<QDoubleSpinBox>(dialog, names[i]).setValue(corners[i]);
        QComboBox& paper = Child<QComboBox>(dialog, "paper");
        // The paper is looked up by the item's data, not by its label. An unknown key would give
        // -1, which leaves the box without a selection.
        paper.setCurrentIndex(paper.findData(QStringLiteral("A4")));
        Child<QRadioButton>(dialog, "landscape").setChecked(true);
        // Fitting is switched off so that the scale entered next is the one used; the history line
        // checked at the end reports it as 1:100.
        Child<QCheckBox>(dialog, "fit").setChecked(false);
        Child<QComboBox>(dialog, "scale").setCurrentText(QStringLiteral("1:100"));
        // Landscape puts the long side of A4 across: 297 wide and 210 high.
        EXPECT_EQ(Child<QDoubleSpinBox>(dialog, "paperWidth").value(), 297.0);
        EXPECT_EQ(Child<QLabel>(dialog, "pages").text(), QStringLiteral("1 Seite, 297 x 210 mm"));
        redAfter = RedPixels(plot.preview());
        Child<QLineEdit>(dialog, "outputFile").setText(QString::fromStdString(pdf.string()));
        Child<QPushButton>(dialog, "plot").click();
    });
    plotFromTheMenu();
    EXPECT_GT(redAfter, 20) << "the preview shows the line";
    EXPECT_TRUE(std::filesystem::exists(pdf));
    // The two escaped bytes are ß in UTF-8. The second escape ends before the "s" because that is
    // no hex digit.
    EXPECT_TRUE(
        Contains(history(), "Geplottet nach \"" + pdf.string() + "\": 1 Seite 297 x 210 mm, Ma\xC3\x9Fstab 1:100."))
        << history();
}

// "Wählen <": the dialog goes, the two corners come from the view (or the
// command line), the dialog comes back with them.
TEST_F(PlotDialogTest, TheWindowIsPickedInTheViewBetweenTwoShowings) {
    openDrawing();
    const auto pdf = folder.path() / "gewaehlt.pdf";
    // One answer is queued for each showing: this one leaves to pick, the next one checks the
    // corners and plots.
    dialogAnswers.push_back([](QDialog& dialog) { Child<QPushButton>(dialog, "pickWindow").click(); });
    SimulatedUser user(host->input());
    user.then([&] { type("1,-2"); });
    user.then([&] { type("9,3"); });
    // None of the four expected values is zero, so a second showing that never comes cannot pass
    // for a correct pick.
    double picked[4] = {};
    dialogAnswers.push_back([&](QDialog& dialog) {
        // The test never chooses this area itself; picking the corners has to select it.
        EXPECT_TRUE(Child<QRadioButton>(dialog, "windowArea").isChecked());
        const char* names[] = {"cornerX1", "cornerY1", "cornerX2", "cornerY2"};
        for (int i = 0; i < 4; ++i) picked[i] = Child<QDoubleSpinBox>(dialog, names[i]).value();
        Child<QLineEdit>(dialog, "outputFile").setText(QString::fromStdString(pdf.string()));
        Child<QPushButton>(dialog, "plot").click();
    });
    plotFromTheMenu();
    EXPECT_TRUE(user.done());
    EXPECT_EQ(picked[0], 1.0);
    EXPECT_EQ(picked[1], -2.0);
    EXPECT_EQ(picked[2], 9.0);
    EXPECT_EQ(picked[3], 3.0);
    EXPECT_TRUE(Contains(history(), "Entgegengesetzte Ecke:")) << history();
    EXPECT_TRUE(std::filesystem::exists(pdf)) << history();
}

// A dialog that cannot plot yet says why and stays; Abbrechen plots nothing.
TEST_F(PlotDialogTest, WhatCannotBePlottedIsSaidInTheDialog) {
    openDrawing();
    std::vector<std::string> problems;
    // The steps share one dialog and build on each other: each click must be refused, and its
    // message is read before the next change replaces it.
    dialogAnswers.push_back([&](QDialog& dialog) {
        auto& plot = static_cast<cad::PlotDialog&>(dialog);
        Child<QLineEdit>(dialog, "outputFile").clear();
        Child<QPushButton>(dialog, "plot").click();
        problems.push_back(plot.problem().toStdString());
        Child<QLineEdit>(dialog, "outputFile")
            .setText(QString::fromStdString((folder.path() / "fehlt" / "x.pdf").string()));
        Child<QPushButton>(dialog, "plot").click();
        problems.push_back(plot.problem().toStdString());
        Child<QLineEdit>(dialog, "outputFile").setText(QString::fromStdString((folder.path() / "x").string()));
        // With fitting off the scale matters, so 1:0 is what stops this attempt; the file's folder
        // exists now.
        Child<QCheckBox>(dialog, "fit").setChecked(false);
        Child<QComboBox>(dialog, "scale").setCurrentText(QStringLiteral("1:0"));
        Child<QPushButton>(dialog, "plot").click();
        problems.push_back(plot.problem().toStdString());
        // The scale is still 1:0 here, yet the message expected is the window's, so the window has
        // to be checked ahead of the scale.
        Child<QRadioButton>(dialog, "windowArea").setChecked(true);
        // Equal X values give a width of zero, whatever the Y values are.
        Child<QDoubleSpinBox>(dialog, "cornerX2").setValue(Child<QDoubleSpinBox>(dialog, "cornerX1").value());
        Child<QPushButton>(dialog, "plot").click();
        problems.push_back(plot.problem().toStdString());
        EXPECT_TRUE(dialog.isVisible());
        Child<QPushButton>(dialog, "cancel").click();
    });
    plotFromTheMenu();
    // This must be fatal: if the dialog never came up, the vector is empty and the indexing below
    // would run past its end.
    ASSERT_EQ(problems.size(), 4u);
    EXPECT_EQ(problems[0], "Bitte eine PDF-Datei angeben.");
    EXPECT_TRUE(Contains(problems[1], "ist nicht vorhanden")) << problems[1];
    EXPECT_TRUE(Contains(problems[2], "Ungültiger Maßstab")) << problems[2];
    EXPECT_EQ(problems[3], "Das Fenster hat keine Fläche.");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "x.pdf"));
    EXPECT_TRUE(Contains(history(), "*Abbruch*")) << history();
}

// Answers typed ahead go to the command line's PLOT, without the dialog.
TEST_F(PlotDialogTest, TypedAheadAnswersPlotWithoutTheDialog) {
    openDrawing();
    const auto pdf = folder.path() / "grenzen.pdf";
    // No dialog answer is queued. The words answer the command's prompts in order, beginning with
    // the plot area and ending with the file.
    window().runCommandLine("PLOT Grenzen A4 Quer Einpassen Nein " + cad::QuoteScriptText(pdf.string()));
    EXPECT_TRUE(std::filesystem::exists(pdf)) << history();
    EXPECT_TRUE(Contains(history(), "Plotbereich [Layout/Fenster/Grenzen] <Layout>: Grenzen")) << history();
}

// The picture of the dialog for the user guide: the example site plan.
// Enter in the file's field plots (and never goes off to pick a window).
TEST_F(PlotDialogTest, EnterPlots) {
    openDrawing();
    const auto pdf = folder.path() / "enter.pdf";
    dialogAnswers.push_back([&](QDialog& dialog) {
        auto& file = Child<QLineEdit>(dialog, "outputFile");
        file.setFocus();
        file.setText(QString::fromStdString(pdf.string()));
        EXPECT_TRUE(Child<QPushButton>(dialog, "plot").isDefault());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent() delivers at once, so the dialog's state can be read on the next line, and
        // the event may live on the stack. The line edit passes Return on to the dialog, which
        // clicks its default button.
        QApplication::sendEvent(&file, &enter);
        if (dialog.isVisible()) {
            ADD_FAILURE() << "Enter did not end the dialog";
            // Closing the dialog lets the command return, so the test fails instead of hanging.
            dialog.reject();
        } else if (dialog.result() == cad::PlotDialog::kPickWindow) {
            ADD_FAILURE() << "Enter went off to pick a window";
            // The command would now wait for a corner. The zero timer fires only once an event
            // loop runs again, after this answer has returned, so the cancel meets the waiting
            // prompt.
            QTimer::singleShot(0, [this] { host->input().cancel(); });
        }
    });
    plotFromTheMenu();
    EXPECT_TRUE(std::filesystem::exists(pdf)) << history();
}

TEST_F(PlotDialogTest, Screenshot) {
    const QByteArray shots = qgetenv("DESKTOP_SCREENSHOT_DIR");
    if (shots.isEmpty()) GTEST_SKIP() << "DESKTOP_SCREENSHOT_DIR not set";
    window().resize(1200, 800);
    // Opened without the command, so that no path of this machine shows.
    ASSERT_TRUE(session().openDrawing(TIEFMARK_SOURCE_DIR "/examples/drawings/Lageplan_Lauter.dxf"));
    // Opening through the session skips the command, so the window is refreshed by hand before the
    // view zooms.
    window().refresh();
    view().zoomExtents();
    dialogAnswers.push_back([&](QDialog& dialog) {
        Child<QRadioButton>(dialog, "extentsArea").setChecked(true);
        QComboBox& paper = Child<QComboBox>(dialog, "paper");
        paper.setCurrentIndex(paper.findData(QStringLiteral("A3")));
        Child<QRadioButton>(dialog, "landscape").setChecked(true);
        Child<QCheckBox>(dialog, "fit").setChecked(true);
        Child<QLineEdit>(dialog, "outputFile").setText(QStringLiteral("Lageplan_Lauter.pdf"));
        // Pending layout and paint events are handled first, so that both pictures show the
        // settings just made.
        QApplication::processEvents();
        QPixmap picture = window().grab();
        QPainter painter(&picture);
        // grab() on the window leaves out the dialog, a window of its own. The picture is darkened
        // by about a quarter (alpha 60 of 255) and the dialog drawn centred on it: 600 pixels wide
        // over 1200, it would start at x = 300.
        painter.fillRect(picture.rect(), QColor(0, 0, 0, 60));
        const QPixmap shown = dialog.grab();
        painter.drawPixmap((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2, shown);
        EXPECT_TRUE(picture.save(QString::fromUtf8(shots) + QStringLiteral("/desktop-plot-dialog.png")));
        Child<QPushButton>(dialog, "cancel").click();
    });
    plotFromTheMenu();
}

}  // namespace
}  // namespace desktoptest
