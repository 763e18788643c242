/*
 * Shows the drawing's layers and the selected entities' properties in two dock panels, and turns
 * user edits into command lines instead of writing to the database directly. Data flows one way in
 * each panel: refresh() copies records from the session's drawing into the widgets, and an edit
 * becomes a LAYER or CHPROP text that goes to the run_ callback. Widget contents are therefore a
 * snapshot that stays as it is until refresh() runs again. While refresh() is filling widgets,
 * filling_ is true, and the handlers that react to changed values return early, so loading data
 * doesn't send commands back. Lineweights are integers in hundredths of a millimetre and become
 * text through shared helpers.
 */
#include "cadhost/desktop/panels.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

#include "cadhost/base/numbers.h"
#include "cadhost/base/script_words.h"
#include "cadhost/editor/session.h"
#include "cadhost/gfx/renderer.h"

namespace cad {

namespace {

// Widths in hundredths of a millimetre, so 25 stands for 0.25 mm. Both panels build their choice
// lists from this table, in this order.
constexpr int kLineweights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

QString Qs(const std::string& text) { return QString::fromStdString(text); }

QIcon Swatch(int color) {
    QPixmap swatch(12, 12);
    swatch.fill(QColor::fromRgb(AciColor(color, 0x212830)));
    return QIcon(swatch);
}

// Gives the bare number with two decimals and no unit: 5 becomes "0.05" and 211 becomes "2.11".
// The layer panel offers this form, so the chosen text can go into the command as it is.
std::string Millimetres(int weight) { return FormatReal(weight / 100.0, std::chars_format::fixed, 2); }

}  // namespace

// The three symbolic weights must be caught before the division, since they are markers and not
// widths. Any other value gets the unit: 35 becomes "0.35 mm". PropertiesPanel uses this function
// both for its list entries and for the entity's value, so the two texts match exactly.
std::string LineweightText(int weight) {
    switch (weight) {
        case kLineweightByLayer:
            return "VonLayer";
        case kLineweightByBlock:
            return "VonBlock";
        case kLineweightDefault:
            return "Vorgabe";
        default:
            return Millimetres(weight) + " mm";
    }
}

// ---- Layers -------------------------------------------------------------------

LayerPanel::LayerPanel(Session& session, CommandRunner run, QWidget* parent)
    : QDockWidget(QStringLiteral("Layer"), parent),
      session_(session),
      run_(std::move(run)),
      table_(new QTableWidget(0, ColumnCount)),
      newLayer_(new QPushButton(QStringLiteral("Neuer Layer..."))) {
    setObjectName(QStringLiteral("layerPanel"));
    table_->setObjectName(QStringLiteral("layerTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Akt."), QStringLiteral("Name"), QStringLiteral("Ein"),
                                       QStringLiteral("Gefroren"), QStringLiteral("Gesperrt"), QStringLiteral("Farbe"),
                                       QStringLiteral("Linientyp"), QStringLiteral("Linienstärke")});
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Text cells can't be edited in place; a double click opens a dialog in cellDoubleClicked()
    // instead. Check boxes still toggle, because they depend on the item's flags and not on the
    // edit triggers.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(table_);
    layout->addWidget(newLayer_);
    setWidget(content);
    // itemChanged reports changes made by code as well as by the user, so cellChanged() has to
    // check filling_.
    connect(table_, &QTableWidget::itemChanged, this, &LayerPanel::cellChanged);
    connect(table_, &QTableWidget::cellDoubleClicked, this, &LayerPanel::cellDoubleClicked);
    connect(newLayer_, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QString name = QInputDialog::getText(
            this, QStringLiteral("Neuer Layer"), QStringLiteral("Name des Layers:"), QLineEdit::Normal, QString(), &ok);
        // The name is trimmed before both the test and the command, so a name of blanks creates
        // nothing. Quoting keeps a name with inner spaces together as one answer.
        if (ok && !name.trimmed().isEmpty()) run_("LAYER N " + QuoteScriptText(name.trimmed().toStdString()) + " \"\"");
    });
}

// Rebuilds all rows from the layer table. filling_ must be set before the first item is placed and
// cleared after the last, or placing the check boxes could send LAYER commands for values that
// were just read.
void LayerPanel::refresh() {
    filling_ = true;
    Database& db = session_.drawing();
    const std::vector<LayerRecord*> layers = db.layers().records();
    const TypedValues* clayer = db.headerVariable("$CLAYER");
    // An absent or empty $CLAYER counts as layer "0", so the current mark still has a name to look
    // for.
    const std::string current = clayer && !clayer->empty() ? clayer->front().text() : std::string("0");
    // Existing cells are not cleared first: setItem() below deletes the item it replaces, and
    // lowering the row count deletes the surplus rows.
    table_->setRowCount(static_cast<int>(layers.size()));
    const auto check = [](bool on) {
        auto* item = new QTableWidgetItem;
        // Setting the flags explicitly leaves out Qt::ItemIsEditable, so these cells offer a check
        // box and no text editing.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        return item;
    };
    for (int row = 0; row < static_cast<int>(layers.size()); ++row) {
        const LayerRecord& layer = *layers[static_cast<std::size_t>(row)];
        // The comparison is case-sensitive, so the header variable must spell the name just as the
        // record does to get the tick and bold type.
        const bool isCurrent = layer.name() == current;
        table_->setItem(row, Current, new QTableWidgetItem(isCurrent ? QStringLiteral("\u2713") : QString()));
        auto* name = new QTableWidgetItem(Qs(layer.name()));
        QFont font = name->font();
        font.setBold(isCurrent);
        name->setFont(font);
        table_->setItem(row, Name, name);
        // The record stores "off" while the column shows "on", hence the negation. Frozen and
        // locked are shown as stored.
        table_->setItem(row, On, check(!layer.isOff()));
        table_->setItem(row, Frozen, check(layer.isFrozen()));
        table_->setItem(row, Locked, check(layer.isLocked()));
        auto* color = new QTableWidgetItem(Swatch(layer.colorIndex()), QString::number(layer.colorIndex()));
        table_->setItem(row, Color, color);
        const auto* linetype = db.get<LinetypeRecord>(layer.linetypeId());
        // A linetype id that does not resolve to a record is shown as "Continuous", which also
        // keeps the null pointer from being read.
        table_->setItem(row, Linetype, new QTableWidgetItem(linetype ? Qs(linetype->name()) : "Continuous"));
        table_->setItem(row, Lineweight, new QTableWidgetItem(Qs(LineweightText(layer.lineweight()))));
    }
    filling_ = false;
}

// Builds the LAYER command for one cell, or returns an empty string when there is nothing to send;
// both callers test for that. The layer is identified by the text in its Name cell, so the row
// must still be the one refresh() filled.
std::string LayerPanel::commandFor(int row, int column, const std::string& value) const {
    const QTableWidgetItem* nameItem = table_->item(row, Name);
    if (nameItem == nullptr) return {};
    const std::string name = QuoteScriptText(nameItem->text().toStdString());
    const QTableWidgetItem* item = table_->item(row, column);
    // For the check box columns this is the state after the click, so it says what the user wants.
    // Unticking "Ein" for layer A reads false here and yields LAYER AUS with A as the name.
    const bool checked = item != nullptr && item->checkState() == Qt::Checked;
    switch (column) {
        case Current:
        case Name:
            return "LAYER S " + name + " \"\"";
        case On:
            return std::string("LAYER ") + (checked ? "EIN " : "AUS ") + name + " \"\"";
        case Frozen:
            return std::string("LAYER ") + (checked ? "F " : "T ") + name + " \"\"";
        case Locked:
            return std::string("LAYER ") + (checked ? "SP " : "EN ") + name + " \"\"";
        case Color:
            // Colour, linetype and lineweight need a value from a dialog. Without one the result
            // is empty and no command runs.
            return value.empty() ? std::string() : "LAYER FA " + value + " " + name + " \"\"";
        case Linetype:
            return value.empty() ? std::string() : "LAYER LT " + QuoteScriptText(value) + " " + name + " \"\"";
        case Lineweight:
            return value.empty() ? std::string() : "LAYER LS " + QuoteScriptText(value) + " " + name + " \"\"";
        default:
            return {};
    }
}

// Handles the three check box columns. Qt has already changed the tick by the time this runs, and
// commandFor() reads that new state.
void LayerPanel::cellChanged(QTableWidgetItem* item) {
    if (filling_ || item == nullptr) return;
    const int column = item->column();
    if (column != On && column != Frozen && column != Locked) return;
    const std::string line = commandFor(item->row(), column);
    if (!line.empty()) run_(line);
}

// Asks for a value where the column needs one, then shares the last two lines with Name and
// Current, which need none and make the layer current. Cancelling a dialog returns before any
// command is built.
void LayerPanel::cellDoubleClicked(int row, int column) {
    bool ok = false;
    std::string value;
    if (column == Color) {
        // The preset comes from the cell text, which refresh() wrote as a plain index number. The
        // dialog limits the answer to 1 to 255.
        const int current = table_->item(row, Color)->text().toInt();
        const int color = QInputDialog::getInt(this, QStringLiteral("Farbe"), QStringLiteral("Farbe (1-255):"), current,
                                               1, 255, 1, &ok);
        if (!ok) return;
        value = std::to_string(color);
    } else if (column == Linetype) {
        QStringList names;
        for (const LinetypeRecord* linetype : session_.drawing().linetypes().records()) {
            // ByLayer and ByBlock mean "take it from the layer or block", which is no linetype a
            // layer itself could have, so they are left out whatever their case.
            const QString name = Qs(linetype->name());
            if (name.compare(QStringLiteral("ByLayer"), Qt::CaseInsensitive) != 0 &&
                name.compare(QStringLiteral("ByBlock"), Qt::CaseInsensitive) != 0)
                names << name;
        }
        // Adds common names that the drawing has no record for yet. The check ignores case, so a
        // drawing that holds "dashed" does not get "DASHED" as a second entry.
        for (const char* library : {"DASHED", "HIDDEN", "CENTER", "DASHDOT", "DOT", "PHANTOM", "DIVIDE", "BORDER"})
            if (!names.contains(QString::fromLatin1(library), Qt::CaseInsensitive)) names << library;
        const QString chosen =
            QInputDialog::getItem(this, QStringLiteral("Linientyp"), QStringLiteral("Linientyp:"), names, 0, true, &ok);
        // The list is editable, so a name that is not in it can be typed; that is also why an
        // empty answer has to be rejected here.
        if (!ok || chosen.isEmpty()) return;
        value = chosen.toStdString();
    } else if (column == Lineweight) {
        // The entries carry no unit because the chosen text goes into the command unchanged, as
        // "Vorgabe" or for example "0.25".
        QStringList weights{QStringLiteral("Vorgabe")};
        for (int weight : kLineweights) weights << Qs(Millimetres(weight));
        const QString chosen = QInputDialog::getItem(this, QStringLiteral("Linienstärke"),
                                                     QStringLiteral("Linienstärke in mm:"), weights, 0, false, &ok);
        if (!ok) return;
        value = chosen.toStdString();
    } else if (column != Name && column != Current) {
        // The check box columns end here, since cellChanged() deals with their clicks.
        return;
    }
    const std::string line = commandFor(row, column, value);
    if (!line.empty()) run_(line);
}

// ---- Properties ------------------------------------------------------------------

PropertiesPanel::PropertiesPanel(Session& session, CommandRunner run, QWidget* parent)
    : QDockWidget(QStringLiteral("Eigenschaften"), parent),
      session_(session),
      run_(std::move(run)),
      count_(new QLabel),
      layer_(new QComboBox),
      color_(new QComboBox),
      linetype_(new QComboBox),
      lineweight_(new QComboBox),
      text_(new QLineEdit),
      height_(new QLineEdit) {
    setObjectName(QStringLiteral("propertiesPanel"));
    auto* content = new QWidget;
    auto* form = new QFormLayout(content);
    form->addRow(count_);
    form->addRow(QStringLiteral("Layer"), layer_);
    form->addRow(QStringLiteral("Farbe"), color_);
    form->addRow(QStringLiteral("Linientyp"), linetype_);
    form->addRow(QStringLiteral("Linienstärke"), lineweight_);
    form->addRow(QStringLiteral("Text"), text_);
    form->addRow(QStringLiteral("Texthöhe"), height_);
    setWidget(content);
    // The list only offers the colours 1 to 9 and one shared by the selection, so other index
    // numbers have to be typed.
    color_->setEditable(true);
    for (QComboBox* box : {layer_, color_, linetype_, lineweight_}) {
        // activated is emitted for a user's choice and not for setCurrentIndex(), so filling the
        // boxes does not come through here.
        connect(box, &QComboBox::activated, this, [this, box](int) {
            const char* option = box == layer_ ? "LA" : box == color_ ? "FA" : box == linetype_ ? "LT" : "LS";
            // Item data would take precedence over the visible text. The entries added by
            // refresh() carry none, so the text is what gets sent.
            std::string value = box->currentData().isValid() ? box->currentData().toString().toStdString()
                                                             : box->currentText().toStdString();
            // Takes the unit off again, "0.25 mm" becoming "0.25", while words such as "VonLayer"
            // pass unchanged.
            if (box == lineweight_ && value.size() > 3 && value.ends_with(" mm")) value.resize(value.size() - 3);
            change(option, value);
        });
    }
    connect(text_, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field merely loses focus. isModified() is true only
        // after typing, so tabbing through the field sends nothing.
        if (text_->isModified()) change("I", text_->text().toStdString());
    });
    connect(height_, &QLineEdit::editingFinished, this, [this] {
        if (height_->isModified() && !height_->text().isEmpty()) change("TH", height_->text().toStdString());
    });
}

// Sends one property change for the whole selection. An empty value is dropped, so clearing the
// text field does not empty the texts, and a mixed selection's blank field is not sent as a value.
void PropertiesPanel::change(const char* option, const std::string& value) {
    if (filling_ || value.empty() || session_.pickSet().empty()) return;
    // CHPROP takes the pick set; the selection stays selected afterwards.
    const std::vector<ObjectId> selection = session_.pickSet();
    run_(std::string("CHPROP ") + option + " " + QuoteScriptText(value) + " \"\"");
    session_.pickSet() = selection;
}

void PropertiesPanel::refresh() {
    filling_ = true;
    Database& db = session_.drawing();
    std::vector<const Entity*> entities;
    // Ids that no longer lead to an entity are skipped, so the count shown and the shared values
    // cover only entities that can be read.
    for (const ObjectId& id : session_.pickSet())
        if (const Entity* e = db.get<Entity>(id)) entities.push_back(e);
    count_->setText(entities.empty() ? QStringLiteral("Keine Auswahl")
                                     : QStringLiteral("%1 Objekt(e) gewählt").arg(entities.size()));
    // The value all entities share, or nothing.
    const auto shared = [&](auto valueOf) -> std::optional<decltype(valueOf(*entities.front()))> {
        // Must come before front() is called below; the front() in the return type is never
        // evaluated. A selection of one entity yields its own value.
        if (entities.empty()) return std::nullopt;
        auto first = valueOf(*entities.front());
        for (const Entity* e : entities)
            if (!(valueOf(*e) == first)) return std::nullopt;
        return first;
    };
    // Replaces the entries and selects the shared value. Index -1 leaves the box blank, both for a
    // mixed selection and for a value that is not in the list.
    const auto fill = [](QComboBox* box, const QStringList& items, const std::optional<QString>& current) {
        box->clear();
        box->addItems(items);
        box->setCurrentIndex(current ? static_cast<int>(items.indexOf(*current)) : -1);
    };
    QStringList layers;
    for (const LayerRecord* layer : db.layers().records()) layers << Qs(layer->name());
    const auto layerName = [&](const Entity& e) {
        const auto* layer = db.get<LayerRecord>(e.layerId());
        return layer ? Qs(layer->name()) : QStringLiteral("0");
    };
    fill(layer_, layers, shared(layerName));
    const auto colorText = [](const Entity& e) {
        const int c = e.colorIndex();
        return c == kColorByLayer   ? QStringLiteral("VonLayer")
               : c == kColorByBlock ? QStringLiteral("VonBlock")
                                    : QString::number(c);
    };
    QStringList colors{QStringLiteral("VonLayer"), QStringLiteral("VonBlock")};
    for (int c = 1; c <= 9; ++c) colors << QString::number(c);
    const std::optional<QString> color = shared(colorText);
    // Colours beyond 9 are not in the standard list. If the whole selection has colour 30, "30" is
    // appended so that fill() can find and show it.
    if (color && !colors.contains(*color)) colors << *color;
    fill(color_, colors, color);
    // Starts at 2 because the first two entries are words, which toInt() would turn into 0.
    for (int i = 2; i < color_->count(); ++i) color_->setItemIcon(i, Swatch(color_->itemText(i).toInt()));
    QStringList linetypes{QStringLiteral("VonLayer")};
    for (const LinetypeRecord* linetype : db.linetypes().records())
        if (linetype->name() != "ByLayer" && linetype->name() != "ByBlock") linetypes << Qs(linetype->name());
    fill(linetype_, linetypes, shared([&](const Entity& e) {
             const auto* linetype = db.get<LinetypeRecord>(e.linetypeId());
             // An unresolved linetype is shown like ByLayer, under the German word that the list
             // holds.
             return !linetype || linetype->name() == "ByLayer" ? QStringLiteral("VonLayer") : Qs(linetype->name());
         }));
    QStringList weights{QStringLiteral("VonLayer"), QStringLiteral("VonBlock"), QStringLiteral("Vorgabe")};
    for (int weight : kLineweights) weights << Qs(LineweightText(weight));
    fill(lineweight_, weights, shared([](const Entity& e) { return Qs(LineweightText(e.lineweight())); }));
    // Text and height belong to texts only.
    std::vector<const Text*> texts;
    for (const Entity* e : entities)
        if (const auto* t = dynamic_cast<const Text*>(e)) texts.push_back(t);
    // A single entity of another type disables both fields. When this is true each entity has
    // passed the dynamic_cast, which is what the static_casts below rely on.
    const bool onlyTexts = !entities.empty() && texts.size() == entities.size();
    text_->setEnabled(onlyTexts);
    height_->setEnabled(onlyTexts);
    // Texts with differing contents show an empty field, the same as no selection, but the field
    // stays enabled so that a common value can be typed.
    text_->setText(onlyTexts ? shared([](const Entity& e) {
                                   return Qs(static_cast<const cad::Text&>(e).textString());
                               }).value_or(QString())
                             : QString());
    height_->setText(onlyTexts ? shared([](const Entity& e) {
                                     // Up to twelve significant digits without padding, so a
                                     // height of 2.5 reads "2.5".
                                     return Qs(FormatReal(static_cast<const cad::Text&>(e).height(),
                                                          std::chars_format::general, 12));
                                 }).value_or(QString())
                               : QString());
    // Marks the loaded values as untouched; otherwise leaving a field could send them back as if
    // they had been typed.
    text_->setModified(false);
    height_->setModified(false);
    for (QWidget* w : std::initializer_list<QWidget*>{layer_, color_, linetype_, lineweight_})
        w->setEnabled(!entities.empty());
    filling_ = false;
}

}  // namespace cad
