// The window on a real X server, used with the real mouse and keys
// (xdotool): the layer panel opened from the menu, a layer turned off with
// its check box and another made current with a double click, each an
// undoable step; a plot through Datei → Plotten with the file typed into
// the dialog and Enter. Elsewhere (Qt's off-screen platform) the tests skip.

#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionViewItem>
#include <QTableWidget>

#include "cadhost/db/database.h"
#include "cadhost/desktop/panels.h"
#include "cadhost/gfx/plot_service.h"
#include "desktop_test_support.h"

namespace desktoptest {
namespace {

class RealEvents : public DesktopTest {
protected:
    int rowOf(const QString& layer) {
        QTableWidget& table = window().layerPanel().table();
        for (int row = 0; row < table.rowCount(); ++row)
            if (table.item(row, cad::LayerPanel::Name)->text() == layer) return row;
        ADD_FAILURE() << "no row of the layer " << layer.toStdString();
        return 0;
    }
    std::string currentLayer() { return std::get<std::string>(*session().variables().get("CLAYER")); }
};

TEST_F(RealEvents, TheLayerPanelTurnsALayerOffAndMakesAnotherCurrent) {
    SKIP_WITHOUT_REAL_EVENTS();
    window().runCommandLine("LAYER N Wasser,Boden \"\"");
    window().layerPanel().hide();
    Xdotool(FocusOn(window()));
    Xdotool({"key", "alt+a"});  // Ansicht
    Xdotool({"key", "l"});      // Layer
    ASSERT_TRUE(SettleUntil([&] { return window().layerPanel().isVisible(); })) << "Ansicht → Layer shows the panel";

    // The check box "Ein" of the layer Wasser.
    QTableWidget& table = window().layerPanel().table();
    const QTableWidgetItem* on = table.item(rowOf("Wasser"), cad::LayerPanel::On);
    QStyleOptionViewItem option;
    option.initFrom(table.viewport());
    option.rect = table.visualItemRect(on);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = table.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &table);
    Xdotool(PointerTo(*table.viewport(), box.center()) + QStringList{"click", "1"});
    const cad::LayerRecord* water = session().drawing().layers().find("Wasser");
    ASSERT_NE(water, nullptr);
    EXPECT_TRUE(SettleUntil([&] { return water->isOff(); })) << history();
    EXPECT_EQ(session().drawing().undoJournal().undoName(), "LAYER");

    // A double click on the name of Boden makes it current. Its two clicks
    // count as one double click however long a loaded machine holds xdotool
    // up between them.
    QStyleHints& hints = *QGuiApplication::styleHints();
    const int interval = hints.mouseDoubleClickInterval();
    hints.setMouseDoubleClickInterval(10000);
    const QRect name = table.visualItemRect(table.item(rowOf("Boden"), cad::LayerPanel::Name));
    Xdotool(PointerTo(*table.viewport(), name.center()) + QStringList{"click", "--repeat", "2", "--delay", "80", "1"});
    SettleUntil([&] { return currentLayer() == "Boden"; });
    hints.setMouseDoubleClickInterval(interval);
    EXPECT_EQ(currentLayer(), "Boden") << history();
    EXPECT_EQ(table.item(rowOf("Boden"), cad::LayerPanel::Current)->text(), QStringLiteral("\u2713"));

    // Ctrl+Z takes the steps back one by one.
    Xdotool(FocusOn(window()));
    Xdotool({"key", "ctrl+z"});
    SettleUntil([&] { return currentLayer() == "0"; });
    EXPECT_EQ(currentLayer(), "0");
    Xdotool({"key", "ctrl+z"});
    EXPECT_TRUE(SettleUntil([&] { return !session().drawing().layers().find("Wasser")->isOff(); }));
    EXPECT_EQ(table.item(rowOf("Wasser"), cad::LayerPanel::On)->checkState(), Qt::Checked) << "the panel follows";
}

TEST_F(RealEvents, DateiPlottenPlotsIntoTheFileTypedIntoTheDialog) {
    SKIP_WITHOUT_REAL_EVENTS();
    cad::RegisterPlotService();
    session().drawing().modelSpace().append(std::make_unique<cad::Line>(cad::Point3d(0, 0, 0), cad::Point3d(10, 5, 0)));
    const auto pdf = folder.path() / "plan.pdf";
    dialogAnswers.push_back([&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("plotDialog"));
        auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("outputFile"));
        ASSERT_NE(file, nullptr);
        // The file typed into its field, then Enter.
        Xdotool(FocusOn(dialog));
        Xdotool(PointerTo(*file, file->rect().center()) + QStringList{"click", "1"});
        Xdotool({"key", "ctrl+a"});
        Xdotool({"type", "--delay", "2", QString::fromStdString(pdf.string())});
        SettleUntil([&] { return file->text().toStdString() == pdf.string(); });
        EXPECT_EQ(file->text().toStdString(), pdf.string());
        XdotoolLater({"key", "Return"});
    });
    // Should the events go astray, the test fails instead of waiting.
    QTimer::singleShot(60000, &window(), [this] {
        ADD_FAILURE() << "the plot did not end";
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        host->input().cancel();
    });
    Xdotool(FocusOn(window()));
    Xdotool({"key", "alt+d"});  // Datei
    Xdotool({"key", "p"});      // Plotten...
    const std::string plotted = "Geplottet nach \"" + pdf.string() + "\"";
    EXPECT_TRUE(SettleUntil([&] { return Contains(history(), plotted); })) << history();
    EXPECT_TRUE(std::filesystem::exists(pdf)) << history();
    cad::SetPlotService(nullptr);
}

}  // namespace
}  // namespace desktoptest
