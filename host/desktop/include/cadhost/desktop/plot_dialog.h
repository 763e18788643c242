#pragma once

// Datei → Plotten ...: the desktop's PLOT as a dialog. What to plot (a
// layout or all of them, a window of model space typed or picked with two
// points in the view, or the extents), the paper and its orientation, the
// scale or fitting, black or in colour, and the PDF file; a preview of the
// first page as it will be plotted. It makes the same PlotJob as the
// command line's PLOT and hands it to RunPlotJob, so the plot engine is one.

#include <QDialog>
#include <QImage>

#include <optional>

#include "cadhost/editor/plot_service.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace cad {

class DesktopFrontEnd;
class InteractiveInput;
class Session;

class PlotDialog : public QDialog {
    Q_OBJECT

public:
    // The result of exec() when the user asked to pick the window in the
    // view: the dialog goes, the corners are asked, the dialog comes back.
    static constexpr int kPickWindow = 2;

    PlotDialog(Session& session, DesktopFrontEnd& frontEnd, const PlotJob& start, QWidget* parent);

    // The job as the controls stand; nothing when it cannot be plotted yet,
    // and problem() says why (no file, a window without area, a scale that
    // is none, ...).
    std::optional<PlotJob> job();
    QString problem() const;
    // The window picked in the view.
    void setWindow(const Point3d& first, const Point3d& second);
    // The preview as last drawn: the first page on grey, white paper.
    const QImage& preview() const { return preview_; }

    // Plotten: accepted only with a job that can be plotted.
    void accept() override;

private:
    enum Area { kLayout, kWindow, kExtents };
    PlotJob current() const;  // the job without the checks
    void showJob(const PlotJob& job);
    void updateControls();
    void updatePreview();
    void chooseFile();
    double millimetresPerUnit() const;

    Session& session_;
    DesktopFrontEnd& frontEnd_;
    QRadioButton* layoutArea_;
    QRadioButton* windowArea_;
    QRadioButton* extentsArea_;
    QComboBox* layouts_;
    QDoubleSpinBox* corners_[4];
    QComboBox* paper_;
    QDoubleSpinBox* paperWidth_;
    QDoubleSpinBox* paperHeight_;
    QRadioButton* portrait_;
    QRadioButton* landscape_;
    QCheckBox* fit_;
    QComboBox* scale_;
    QLabel* fitted_;
    QCheckBox* monochrome_;
    QLabel* previewLabel_;
    QLabel* pages_;
    QLineEdit* output_;
    QLabel* problem_;
    QImage preview_;
};

// PLOT on the desktop: the dialog, or the command line's questions when the
// answers are given (typed ahead on the command's line or by a command
// call) or no plot service is registered.
void RunDesktopPlot(Session& session, DesktopFrontEnd& frontEnd, InteractiveInput& input, QWidget* parent);

}  // namespace cad
