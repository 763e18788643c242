/*
 * Lets the user set up a PDF plot in a dialog with a live preview, then runs it. A PlotJob is the
 * common currency: showJob() spreads one over the controls, current() collects one from them
 * without judging it, and job() validates that result before it is handed out. Changes to the plot
 * settings run updateControls() and then updatePreview(), in that order, because the first can
 * alter the paper values the second reads. RunDesktopPlot() drives the dialog, closing and
 * reopening the same object while the user picks a window in the drawing. It keeps the last
 * confirmed job for the next call.
 */
#include "cadhost/desktop/plot_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "cadhost/base/numbers.h"
#include "cadhost/db/database.h"
#include "cadhost/db/layouts.h"
#include "cadhost/desktop/desktop_front_end.h"
#include "cadhost/desktop/interactive_input.h"
#include "cadhost/editor/session.h"
#include "cadhost/gfx/plot_service.h"

namespace cad {

namespace {

// Marker values stored as item data, the first in the layout box and the others in the paper box.
// Decisions compare this data and not the visible text, so labels can change freely.
constexpr const char* kAllLayouts = "*";
constexpr const char* kLayoutPaper = "layout";
constexpr const char* kOwnPaper = "custom";

// A number for a label or a scale: up to three decimals, no trailing zeros.
QString Number(double value) {
    // Fixed format guarantees a decimal point, where the stripping of zeros stops. "420.000"
    // becomes "420." and then "420", keeping the zero that belongs to the number; "0.500" becomes
    // "0.5".
    std::string text = FormatReal(value, std::chars_format::fixed, 3);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return QString::fromStdString(text);
}

// Returns copies of the paper layouts with a usable size. Model space and layouts without a
// positive width and height are left out, so the dialog never offers them.
std::vector<LayoutInfo> PaperLayouts(const Database& drawing) {
    std::vector<LayoutInfo> sheets;
    for (LayoutInfo& layout : Layouts(drawing))
        if (!layout.isModel() && layout.paperWidth > 0.0 && layout.paperHeight > 0.0) sheets.push_back(layout);
    return sheets;
}

// A layout whose block id does not resolve counts as empty.
bool HoldsSomething(const Database& drawing, const LayoutInfo& layout) {
    const auto* block = drawing.get<BlockRecord>(layout.blockId);
    return block && !block->entityIds().empty();
}

QDoubleSpinBox* Spin(double low, double high, int decimals, const char* name) {
    auto* spin = new QDoubleSpinBox;
    spin->setRange(low, high);
    spin->setDecimals(decimals);
    spin->setObjectName(QString::fromLatin1(name));
    // Without keyboard tracking valueChanged waits until the entry is finished, so the preview is
    // not redrawn for each digit typed.
    spin->setKeyboardTracking(false);
    return spin;
}

// Where a dialog opened for the first time starts: the first layout that
// holds something on its own paper 1:1, else the extents fitted on A3; the
// file beside the drawing.
PlotJob FirstJob(Session& session) {
    Database& drawing = session.database();
    PlotJob job;
    for (const LayoutInfo& layout : PaperLayouts(drawing))
        if (HoldsSomething(drawing, layout)) {
            // One layout is enough: the loop stops at the first with content, and the test below
            // then skips the model space defaults.
            job.layouts = {layout.name};
            job.scale = 1.0;
            break;
        }
    if (job.layouts.empty()) {
        job.window = drawing.extents();
        job.paper = PaperSize{420, 297};
    }
    const std::filesystem::path path = session.drawingPath();
    // Works on a copy because replace_extension() alters the path it is called on. A drawing
    // plans/a.dwg suggests plans/a.pdf; one without a path gets a plain file name.
    job.output =
        path.empty() ? std::filesystem::path("Zeichnung1.pdf") : std::filesystem::path(path).replace_extension(".pdf");
    return job;
}

}  // namespace

// Builds the controls, fills them from the start job and only then connects the signals. The
// helpers called at the end use nearly all member widgets, so a new control must be created before
// showJob() runs.
PlotDialog::PlotDialog(Session& session, DesktopFrontEnd& frontEnd, const PlotJob& start, QWidget* parent)
    : QDialog(parent), session_(session), frontEnd_(frontEnd) {
    setWindowTitle(QStringLiteral("Plotten"));
    setObjectName(QStringLiteral("plotDialog"));

    // What to plot.
    auto* area = new QGroupBox(QStringLiteral("Plotbereich"));
    auto* areaGrid = new QGridLayout(area);
    layoutArea_ = new QRadioButton(QStringLiteral("&Layout"));
    layoutArea_->setObjectName(QStringLiteral("layoutArea"));
    layouts_ = new QComboBox;
    layouts_->setObjectName(QStringLiteral("layouts"));
    const std::vector<LayoutInfo> sheets = PaperLayouts(session_.database());
    for (const LayoutInfo& layout : sheets)
        layouts_->addItem(QString::fromStdString(layout.name), QString::fromStdString(layout.name));
    // "All layouts" is offered from two sheets on, as with one it would say the same as that
    // sheet's own entry.
    if (sheets.size() > 1) layouts_->addItem(QStringLiteral("Alle Layouts"), QString::fromLatin1(kAllLayouts));
    // showJob() reads this enabled state to decide whether a job's layouts can be shown at all, so
    // it has to be set before that call.
    layoutArea_->setEnabled(!sheets.empty());
    windowArea_ = new QRadioButton(QStringLiteral("&Fenster"));
    windowArea_->setObjectName(QStringLiteral("windowArea"));
    extentsArea_ = new QRadioButton(QStringLiteral("&Grenzen (alles im Modellbereich)"));
    extentsArea_->setObjectName(QStringLiteral("extentsArea"));
    const char* cornerNames[] = {"cornerX1", "cornerY1", "cornerX2", "cornerY2"};
    // The order x1, y1, x2, y2 is shared with showJob(), setWindow() and current(), which address
    // the corners by index.
    for (int i = 0; i < 4; ++i) corners_[i] = Spin(-1e9, 1e9, 3, cornerNames[i]);
    auto* pick = new QPushButton(QStringLiteral("&Wählen <"));
    pick->setObjectName(QStringLiteral("pickWindow"));
    pick->setToolTip(QStringLiteral("Das Fenster mit zwei Ecken in der Zeichnung wählen"));
    pick->setAutoDefault(false);  // Enter plots, whatever has the focus
    areaGrid->addWidget(layoutArea_, 0, 0);
    areaGrid->addWidget(layouts_, 0, 1, 1, 4);
    areaGrid->addWidget(windowArea_, 1, 0);
    areaGrid->addWidget(new QLabel(QStringLiteral("Ecke 1")), 1, 1);
    areaGrid->addWidget(corners_[0], 1, 2);
    areaGrid->addWidget(corners_[1], 1, 3);
    areaGrid->addWidget(pick, 1, 4, 2, 1);
    areaGrid->addWidget(new QLabel(QStringLiteral("Ecke 2")), 2, 1);
    areaGrid->addWidget(corners_[2], 2, 2);
    areaGrid->addWidget(corners_[3], 2, 3);
    areaGrid->addWidget(extentsArea_, 3, 0, 1, 5);

    // The paper.
    auto* paper = new QGroupBox(QStringLiteral("Papier"));
    auto* paperForm = new QFormLayout(paper);
    paper_ = new QComboBox;
    paper_->setObjectName(QStringLiteral("paper"));
    // This entry must stay first, because showJob() selects it by index 0.
    paper_->addItem(QStringLiteral("Format des Layouts"), QString::fromLatin1(kLayoutPaper));
    for (const char* name : kPlotPaperNames) {
        // The result is used without a test, so each name in kPlotPaperNames must be one that
        // PaperSizeByName() knows.
        const std::optional<PaperSize> size = PaperSizeByName(name);
        paper_->addItem(QStringLiteral("%1 (%2 x %3 mm)").arg(name, Number(size->width), Number(size->height)),
                        QString::fromLatin1(name));
    }
    paper_->addItem(QStringLiteral("Eigenes Format"), QString::fromLatin1(kOwnPaper));
    paperWidth_ = Spin(10, 5080, 1, "paperWidth");
    paperHeight_ = Spin(10, 5080, 1, "paperHeight");
    auto* size = new QHBoxLayout;
    size->addWidget(paperWidth_);
    size->addWidget(new QLabel(QStringLiteral("x")));
    size->addWidget(paperHeight_);
    size->addWidget(new QLabel(QStringLiteral("mm")));
    // Radio buttons exclude each other within one parent. These two end up in the paper box and
    // the three area buttons in theirs, so the two choices stay independent.
    portrait_ = new QRadioButton(QStringLiteral("&Hochformat"));
    portrait_->setObjectName(QStringLiteral("portrait"));
    landscape_ = new QRadioButton(QStringLiteral("&Querformat"));
    landscape_->setObjectName(QStringLiteral("landscape"));
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(portrait_);
    orientation->addWidget(landscape_);
    paperForm->addRow(QStringLiteral("Format:"), paper_);
    paperForm->addRow(QStringLiteral("Größe:"), size);
    paperForm->addRow(QStringLiteral("Ausrichtung:"), orientation);

    // Scale and look.
    auto* scale = new QGroupBox(QStringLiteral("Maßstab"));
    auto* scaleForm = new QFormLayout(scale);
    fit_ = new QCheckBox(QStringLiteral("&Einpassen"));
    fit_->setObjectName(QStringLiteral("fit"));
    scale_ = new QComboBox;
    scale_->setObjectName(QStringLiteral("scale"));
    scale_->setEditable(true);
    for (const char* offered :
         {"1:1", "1:2", "1:5", "1:10", "1:20", "1:25", "1:50", "1:100", "1:200", "1:250", "1:500", "1:1000", "1:2000"})
        scale_->addItem(QString::fromLatin1(offered));
    scale_->setToolTip(QStringLiteral("1:N oder Millimeter=Einheiten"));
    fitted_ = new QLabel;
    fitted_->setObjectName(QStringLiteral("fittedScale"));
    monochrome_ = new QCheckBox(QStringLiteral("&Monochrom (schwarze Linien und Texte)"));
    monochrome_->setObjectName(QStringLiteral("monochrome"));
    scaleForm->addRow(fit_, fitted_);
    scaleForm->addRow(QStringLiteral("Plotmaßstab:"), scale_);
    scaleForm->addRow(monochrome_);

    // The file.
    auto* file = new QHBoxLayout;
    output_ = new QLineEdit;
    output_->setObjectName(QStringLiteral("outputFile"));
    output_->setMinimumWidth(280);
    auto* choose = new QPushButton(QStringLiteral("..."));
    choose->setObjectName(QStringLiteral("chooseFile"));
    choose->setToolTip(QStringLiteral("PDF-Datei wählen"));
    choose->setAutoDefault(false);
    auto* fileLabel = new QLabel(QStringLiteral("PDF-&Datei:"));
    fileLabel->setBuddy(output_);
    file->addWidget(fileLabel);
    file->addWidget(output_, 1);
    file->addWidget(choose);

    // The preview of the first page.
    previewLabel_ = new QLabel;
    previewLabel_->setObjectName(QStringLiteral("preview"));
    // With a fixed size updatePreview() can rely on size() in the constructor, before any layout
    // has been carried out.
    previewLabel_->setFixedSize(360, 260);
    previewLabel_->setAlignment(Qt::AlignCenter);
    pages_ = new QLabel;
    pages_->setObjectName(QStringLiteral("pages"));
    pages_->setAlignment(Qt::AlignCenter);
    auto* previewBox = new QGroupBox(QStringLiteral("Vorschau"));
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewLayout->addWidget(previewLabel_);
    previewLayout->addWidget(pages_);

    problem_ = new QLabel;
    problem_->setObjectName(QStringLiteral("problem"));
    problem_->setStyleSheet(QStringLiteral("color: #b00000"));
    auto* buttons = new QDialogButtonBox;
    QPushButton* plot = buttons->addButton(QStringLiteral("&Plotten"), QDialogButtonBox::AcceptRole);
    plot->setObjectName(QStringLiteral("plot"));
    plot->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancel"));

    auto* left = new QVBoxLayout;
    left->addWidget(area);
    left->addWidget(paper);
    left->addWidget(scale);
    left->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(previewBox);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(columns);
    whole->addLayout(file);
    whole->addWidget(problem_);
    whole->addWidget(buttons);
    // Only once it is in the dialog does the button become the dialog's
    // default; before, the dialog takes its first button (Wählen <).
    plot->setDefault(true);

    // Runs before the signals are connected. Otherwise each value set would start a preview from
    // controls that are only partly filled.
    showJob(start);
    const auto changed = [this] {
        // Comes first because it may switch the paper entry and write the width and height that
        // current() then reads for the preview.
        updateControls();
        updatePreview();
    };
    for (QRadioButton* radio : {layoutArea_, windowArea_, extentsArea_, portrait_, landscape_})
        connect(radio, &QRadioButton::toggled, this, changed);
    for (QComboBox* combo : {layouts_, paper_}) connect(combo, &QComboBox::currentIndexChanged, this, changed);
    connect(scale_, &QComboBox::currentTextChanged, this, changed);
    for (QDoubleSpinBox* spin : {corners_[0], corners_[1], corners_[2], corners_[3], paperWidth_, paperHeight_})
        connect(spin, &QDoubleSpinBox::valueChanged, this, changed);
    for (QCheckBox* check : {fit_, monochrome_}) connect(check, &QCheckBox::toggled, this, changed);
    // Ends the dialog with a result code of its own, so that the drawing can take the two points.
    // RunDesktopPlot() recognises the code and shows the dialog again.
    connect(pick, &QPushButton::clicked, this, [this] { done(kPickWindow); });
    connect(choose, &QPushButton::clicked, this, [this] { chooseFile(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &PlotDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PlotDialog::reject);
    // Nothing has been signalled yet, so the enabled states and the first preview need this one
    // direct call.
    changed();
}

// Layouts are measured in millimetres of paper already, hence 1. For the model space areas the
// drawing's unit decides.
double PlotDialog::millimetresPerUnit() const {
    return layoutArea_->isChecked() ? 1.0 : MillimetresPerDrawingUnit(session_.database());
}

void PlotDialog::showJob(const PlotJob& job) {
    // A job with layouts falls back to the window or extents when the drawing offers no sheet,
    // since the layout button is disabled then.
    const bool layout = !job.layouts.empty() && layoutArea_->isEnabled();
    (layout ? layoutArea_ : job.clip ? windowArea_ : extentsArea_)->setChecked(true);
    if (layout) {
        // The dialog can show one layout or all of them, so a job with several selects "Alle
        // Layouts". If the entry is not found, the index -1 is raised to 0.
        const int index = layouts_->findData(job.layouts.size() > 1 ? QString::fromLatin1(kAllLayouts)
                                                                    : QString::fromStdString(job.layouts.front()));
        layouts_->setCurrentIndex(std::max(index, 0));
    }
    // A job without a window borrows the extents, so the corner fields start with useful numbers.
    // In an empty drawing they keep their previous values.
    const Extents3d window = job.window.isEmpty() ? session_.database().extents() : job.window;
    if (!window.isEmpty()) {
        const double values[] = {window.minPoint().x, window.minPoint().y, window.maxPoint().x, window.maxPoint().y};
        for (int i = 0; i < 4; ++i) corners_[i]->setValue(values[i]);
    }
    const PaperSize paper = job.paper.value_or(PaperSize{420, 297});
    paperWidth_->setValue(paper.width);
    paperHeight_->setValue(paper.height);
    (paper.width >= paper.height ? landscape_ : portrait_)->setChecked(true);
    // Starts from "own format" and looks for something better: the layout's paper if the job names
    // none, or a standard size that matches.
    int paperIndex = paper_->findData(QString::fromLatin1(kOwnPaper));
    if (!job.paper && layout) paperIndex = 0;
    for (const char* name : kPlotPaperNames) {
        // Standard sizes are listed upright, so the job's sides are sorted before comparing. A3
        // lying down, 420 x 297, gives 297 and 420 and matches; the orientation button set above
        // keeps the difference.
        const PaperSize named = *PaperSizeByName(name);
        if (job.paper && std::min(paper.width, paper.height) == named.width &&
            std::max(paper.width, paper.height) == named.height)
            paperIndex = paper_->findData(QString::fromLatin1(name));
    }
    paper_->setCurrentIndex(paperIndex);
    // A scale that is not positive means "fit to paper".
    fit_->setChecked(!(job.scale > 0.0));
    const double unit = layout ? 1.0 : MillimetresPerDrawingUnit(session_.database());
    // Turns millimetres per unit back into the usual notation: with one millimetre per unit, a
    // scale of 0.02 is shown as 1 / 0.02, that is "1:50".
    scale_->setCurrentText(job.scale > 0.0 ? QStringLiteral("1:") + Number(unit / job.scale) : QStringLiteral("1:1"));
    monochrome_->setChecked(job.monochrome);
    output_->setText(QString::fromStdString(job.output.string()));
}

// Takes two opposite corners in any order and sorts them, so (50,10) and (20,40) become 20, 10,
// 50, 40. current() can then pass the fields on as minimum and maximum.
void PlotDialog::setWindow(const Point3d& first, const Point3d& second) {
    const double values[] = {std::min(first.x, second.x), std::min(first.y, second.y), std::max(first.x, second.x),
                             std::max(first.y, second.y)};
    for (int i = 0; i < 4; ++i) corners_[i]->setValue(values[i]);
    windowArea_->setChecked(true);
    // Qt signals only values that really change, so picking the same window again would otherwise
    // leave the preview as it was.
    updatePreview();
}

// Brings the controls in line with each other: it enables what applies to the chosen area and
// paper, and copies a standard size into the width and height fields.
void PlotDialog::updateControls() {
    const bool layout = layoutArea_->isChecked();
    layouts_->setEnabled(layout);
    for (QDoubleSpinBox* corner : corners_) corner->setEnabled(windowArea_->isChecked());
    // A layout's own paper is offered for layouts only.
    const QString paper = paper_->currentData().toString();
    // Changing the index signals at once and runs this method again from inside. That inner call
    // finds A3 and goes no further, and the lines below read the box afresh instead of using the
    // old value.
    if (!layout && paper == QLatin1String(kLayoutPaper))
        paper_->setCurrentIndex(paper_->findData(QStringLiteral("A3")));
    const bool own = paper_->currentData().toString() == QLatin1String(kOwnPaper);
    paperWidth_->setEnabled(own);
    paperHeight_->setEnabled(own);
    // Orientation only makes sense for a standard size; an own format says it through its two
    // numbers, and a layout brings its own.
    const bool named = !own && paper_->currentData().toString() != QLatin1String(kLayoutPaper);
    portrait_->setEnabled(named);
    landscape_->setEnabled(named);
    if (named) {
        PaperSize size = *PaperSizeByName(paper_->currentData().toString().toStdString());
        if (landscape_->isChecked()) std::swap(size.width, size.height);
        // Keeps the two setValue() calls from starting another round of updates. The caller draws
        // the preview once afterwards.
        const QSignalBlocker blockWidth(paperWidth_), blockHeight(paperHeight_);
        paperWidth_->setValue(size.width);
        paperHeight_->setValue(size.height);
    }
    scale_->setEnabled(!fit_->isChecked());
}

// Reads the controls as they are, valid or not, so the preview can use it while the user is still
// typing. The result of job() is the checked one.
PlotJob PlotDialog::current() const {
    PlotJob job;
    if (layoutArea_->isChecked()) {
        const QString chosen = layouts_->currentData().toString();
        if (chosen == QLatin1String(kAllLayouts)) {
            // Expands the "all" entry into the real names in list order, skipping the entry
            // itself.
            for (int i = 0; i < layouts_->count(); ++i)
                if (layouts_->itemData(i).toString() != QLatin1String(kAllLayouts))
                    job.layouts.push_back(layouts_->itemData(i).toString().toStdString());
        } else if (!chosen.isEmpty()) {
            job.layouts.push_back(chosen.toStdString());
        }
    } else if (windowArea_->isChecked()) {
        job.window = Extents3d(Point3d(corners_[0]->value(), corners_[1]->value(), 0),
                               Point3d(corners_[2]->value(), corners_[3]->value(), 0));
        // Besides asking for clipping, this tells showJob() later that the job came from a window
        // and not from the extents.
        job.clip = true;
    } else {
        job.window = session_.database().extents();
    }
    // Leaving paper unset stands for the layout's own format, and showJob() reads it back that
    // way.
    if (paper_->currentData().toString() != QLatin1String(kLayoutPaper))
        job.paper = PaperSize{paperWidth_->value(), paperHeight_->value()};
    // Three cases share this number: 0 means fit, a positive value is a real scale, and -1 marks
    // text that could not be parsed. job() reports the last as an error, and updatePreview() draws
    // no page for it.
    job.scale = 0.0;
    if (!fit_->isChecked())
        job.scale = ParsePlotScale(scale_->currentText().toStdString(), millimetresPerUnit()).value_or(-1);
    job.monochrome = monochrome_->isChecked();
    job.output = output_->text().trimmed().toStdString();
    return job;
}

// Returns the job when it can be plotted; otherwise it puts one message into the dialog and
// returns nothing. The tests run in order, so only the first problem is shown.
std::optional<PlotJob> PlotDialog::job() {
    PlotJob job = current();
    QString problem;
    std::error_code error;
    // A window must have both width and height, while the extents need only one of them: a drawing
    // with a single horizontal line has no height but can still be plotted.
    if (layoutArea_->isChecked() && job.layouts.empty())
        problem = QStringLiteral("Die Zeichnung hat kein Layout mit Papierformat.");
    else if (windowArea_->isChecked() && !(job.window.width() > 0.0 && job.window.height() > 0.0))
        problem = QStringLiteral("Das Fenster hat keine Fläche.");
    else if (extentsArea_->isChecked() &&
             (job.window.isEmpty() || !(job.window.width() > 0.0 || job.window.height() > 0.0)))
        problem = QStringLiteral("Die Zeichnung ist leer: nichts zu plotten.");
    else if (job.scale < 0.0)
        problem = QStringLiteral("Ungültiger Maßstab: erwartet wird 1:N oder MM=EINHEITEN.");
    else if (job.output.empty())
        problem = QStringLiteral("Bitte eine PDF-Datei angeben.");
    if (problem.isEmpty()) {
        // "plan" becomes "plan.pdf", while a name that already has an extension is kept as typed.
        if (!job.output.has_extension()) job.output += ".pdf";
        // A bare file name has no parent path, so the current directory is checked in its place.
        const std::filesystem::path folder = job.output.has_parent_path() ? job.output.parent_path() : ".";
        // The overload with an error code does not throw, so a folder that cannot be queried
        // simply counts as absent.
        if (!std::filesystem::is_directory(folder, error))
            problem =
                QStringLiteral("Der Ordner \"%1\" ist nicht vorhanden.").arg(QString::fromStdString(folder.string()));
    }
    // Also runs on success, with an empty text, which clears a message left from an earlier try.
    problem_->setText(problem);
    if (!problem.isEmpty()) return std::nullopt;
    return job;
}

QString PlotDialog::problem() const { return problem_->text(); }

// Overrides the normal closing: with a problem the dialog stays open and shows the message that
// job() has just set.
void PlotDialog::accept() {
    if (job()) QDialog::accept();
}

void PlotDialog::chooseFile() {
    FileDialogOptions options = PlotFileOptions();
    options.initialFile = output_->text().toStdString();
    // Cancelling the file dialog leaves the name in the field as it was.
    if (const std::optional<std::string> chosen = frontEnd_.selectFile(session_, options))
        output_->setText(QString::fromStdString(*chosen));
}

// Draws the first sheet of the current job, scaled into the label, on a grey background. When no
// sheet can be made, only the grey area remains and the line below shows the error text, if there
// is one.
void PlotDialog::updatePreview() {
    const QSize room = previewLabel_->size();
    preview_ = QImage(room, QImage::Format_RGB32);
    preview_.fill(QColor(128, 128, 128));
    PlotJob job = current();
    std::vector<PlottedPage> pages;
    std::string error;
    std::optional<std::vector<PlotSheet>> sheets;
    // Leaves out jobs with an unreadable scale and those with neither a layout nor a window, for
    // which there is nothing to lay out.
    if (job.scale >= 0.0 && (!job.layouts.empty() || !job.window.isEmpty()))
        sheets = SheetsOfJob(session_.database(), job, pages, error);
    // Cleared before the early return, so the fitted scale of an earlier state doesn't stay beside
    // a failed preview.
    fitted_->clear();
    if (!sheets || sheets->empty()) {
        pages_->setText(QString::fromStdString(error));
        previewLabel_->setPixmap(QPixmap::fromImage(preview_));
        return;
    }
    const PlotSheet& sheet = sheets->front();
    // The 16 pixels leave a margin of 8 on each side, and the smaller ratio makes both directions
    // fit. For 420 x 297 in 360 x 260 the ratios are 344 / 420 = 0.819 and 244 / 297 = 0.822, so
    // the width decides and the page is 344 x 243 pixels.
    const double pixelsPerMillimetre = std::min((room.width() - 16) / sheet.width, (room.height() - 16) / sheet.height);
    // At least one pixel each way, because a very narrow sheet could round to 0 and a QImage of
    // that size cannot be painted on.
    const QSize paper(std::max(1, static_cast<int>(std::lround(sheet.width * pixelsPerMillimetre))),
                      std::max(1, static_cast<int>(std::lround(sheet.height * pixelsPerMillimetre))));
    QImage page(paper, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The block ends this painter before the finished page is drawn into the preview by the
        // next one.
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        PlotStyle style;
        style.monochrome = job.monochrome;
        PaintSheet(painter, sheet, pixelsPerMillimetre, paper.height(), style);
    }
    QPainter painter(&preview_);
    const QPoint at((room.width() - paper.width()) / 2, (room.height() - paper.height()) / 2);
    painter.fillRect(QRect(at + QPoint(3, 3), paper), QColor(70, 70, 70));  // its shadow
    painter.drawImage(at, page);
    previewLabel_->setPixmap(QPixmap::fromImage(preview_));
    const QString size = QStringLiteral("%1 x %2 mm").arg(Number(sheet.width), Number(sheet.height));
    pages_->setText(sheets->size() == 1 ? QStringLiteral("1 Seite, %1").arg(size)
                                        : QStringLiteral("Seite 1 von %1, %2").arg(sheets->size()).arg(size));
    // Shows the scale that fitting produced, taken from the first page as laid out by
    // SheetsOfJob(). The division is the same conversion to 1:N as in showJob().
    if (!(job.scale > 0.0))
        fitted_->setText(QStringLiteral("eingepasst: 1:%1").arg(Number(millimetresPerUnit() / pages.front().scale)));
}

// Runs the plot command for the desktop. It goes round a loop of dialog and point picking until
// the user confirms, cancels or breaks off a point prompt.
void RunDesktopPlot(Session& session, DesktopFrontEnd& frontEnd, InteractiveInput& input, QWidget* parent) {
    // The dialog needs a user at this very input. If the session reads from another one, if input
    // is already waiting, or if no plot service is there, the command line version takes over.
    if (&session.input() != &input || input.hasPending() || !CurrentPlotService()) {
        PlotFromCommandLine(session);
        return;
    }
    // The dialog opens as it was last confirmed, while that fits the drawing.
    static std::optional<PlotJob> last;
    PlotJob start = last ? *last : FirstJob(session);
    for (const std::string& name : start.layouts)
        if (!FindLayout(session.database(), name)) start = FirstJob(session);
    // Created outside the loop, so the other settings survive while the dialog is closed for
    // picking.
    PlotDialog dialog(session, frontEnd, start, parent);
    while (true) {
        const int result = frontEnd.runDialog(dialog);
        if (result == PlotDialog::kPickWindow) {
            Point3d first, second;
            PointRequest request;
            std::string unused;
            // Breaking off either point prompt ends the whole command without showing the dialog
            // again.
            if (session.getPoint("\nErste Ecke: ", first) != PromptStatus::Ok) return;
            // The first corner becomes the base of the second request, which is also marked as a
            // window.
            request.base = first;
            request.window = true;
            if (session.getPoint("\nEntgegengesetzte Ecke: ", request, second, unused) != PromptStatus::Ok) return;
            dialog.setWindow(first, second);
            continue;
        }
        // job() is evaluated again, since accept() only used it as a test. A result other than
        // Accepted gives no job and is treated as a cancel.
        const std::optional<PlotJob> job = result == QDialog::Accepted ? dialog.job() : std::nullopt;
        if (!job) {
            session.print("*Abbruch*");
            session.cancelCommand();
            return;
        }
        // Stored only after confirmation, so a cancelled dialog leaves the remembered settings
        // alone. It happens before plotting and so does not depend on how the plot turns out.
        last = *job;
        RunPlotJob(session, *job);
        return;
    }
}

}  // namespace cad
