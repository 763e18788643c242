#pragma once

// The panels beside the drawing: the layers of the drawing, and the
// properties of the selected entities. They show what the drawing holds and
// change it only through commands (LAYER, CHPROP) that the window runs, so
// that every change is a step of the undo journal and shows on the command
// line as if typed.

#include <QDockWidget>

#include <functional>
#include <string>
#include <vector>

#include "cadhost/db/object_id.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace cad {

class Session;

// Runs a command line (name and answers) as if typed.
using CommandRunner = std::function<void(const std::string& line)>;

// The layer panel: one row a layer with the current mark, the name, the
// switches on, frozen and locked, the colour, linetype and lineweight.
// Double-clicking a row's name or mark makes it current; the switches are
// check boxes; colour, linetype and lineweight open a choice on a double
// click; "Neuer Layer" asks for a name.
class LayerPanel : public QDockWidget {
    Q_OBJECT

public:
    enum Column { Current, Name, On, Frozen, Locked, Color, Linetype, Lineweight, ColumnCount };

    LayerPanel(Session& session, CommandRunner run, QWidget* parent = nullptr);
    // Shows the drawing's layers as they are now.
    void refresh();
    QTableWidget& table() const { return *table_; }
    QPushButton& newLayerButton() const { return *newLayer_; }
    // The LAYER command line a change of a cell asks for (for tests and the
    // choices that open on a double click); empty when there is nothing to do.
    std::string commandFor(int row, int column, const std::string& value = {}) const;

private:
    void cellChanged(QTableWidgetItem* item);
    void cellDoubleClicked(int row, int column);

    Session& session_;
    CommandRunner run_;
    QTableWidget* table_;
    QPushButton* newLayer_;
    bool filling_ = false;
};

// The properties panel: how many entities are selected, and their layer,
// colour, linetype, lineweight and (for texts) content and height; a value
// the selected entities do not share shows empty. A change runs CHPROP on
// the selection, which stays selected.
class PropertiesPanel : public QDockWidget {
    Q_OBJECT

public:
    PropertiesPanel(Session& session, CommandRunner run, QWidget* parent = nullptr);
    void refresh();

    QLabel& count() const { return *count_; }
    QComboBox& layer() const { return *layer_; }
    QComboBox& color() const { return *color_; }
    QComboBox& linetype() const { return *linetype_; }
    QComboBox& lineweight() const { return *lineweight_; }
    QLineEdit& text() const { return *text_; }
    QLineEdit& height() const { return *height_; }

private:
    void change(const char* option, const std::string& value);

    Session& session_;
    CommandRunner run_;
    QLabel* count_;
    QComboBox* layer_;
    QComboBox* color_;
    QComboBox* linetype_;
    QComboBox* lineweight_;
    QLineEdit* text_;
    QLineEdit* height_;
    bool filling_ = false;
};

// A lineweight as the panels show it ("0.35 mm", "Vorgabe", "VonLayer").
std::string LineweightText(int weight);

}  // namespace cad
