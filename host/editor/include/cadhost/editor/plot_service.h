#pragma once

// Plotting from the editor. The PLOT command asks what to plot (a layout, a
// window or the extents of model space), on which paper, at which scale,
// whether in black, and into which PDF file, and hands the job to the plot
// service of the process. The editor has no graphics of its own: programs
// that link the graphics layer register its service (host/gfx's
// RegisterPlotService); without one PLOT says that this program cannot plot.
//
//     cad::PlotJob job;
//     job.layouts = {"Blatt 1"};
//     job.output = "blatt1.pdf";
//     cad::RunPlotJob(session, job);   // says on the command line what it did

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cadhost/db/layouts.h"
#include "cadhost/editor/front_end.h"
#include "cadhost/geom/extents3d.h"

namespace cad {

class Database;
class Session;

struct PlotJob {
    // The layouts to plot, one page each, by name (ignoring case); with
    // none, `window` of model space on one page.
    std::vector<std::string> layouts;
    Extents3d window;
    // Only what lies inside the window is plotted (a window picked; the
    // extents need no clipping, which would halve the lines at their edge).
    bool clip = false;
    // The paper in millimetres as it lies (width across); none: each
    // layout's own. A window needs one.
    std::optional<PaperSize> paper;
    // Paper millimetres per drawing unit for a window, per millimetre of the
    // layout's paper for a layout; 0 fits the plot to the paper.
    double scale = 0.0;
    bool monochrome = false;
    std::filesystem::path output;  // a PDF file
};

// What a plot came to: the size of each page and the scale it was drawn at
// (the one fitted when the job asked to fit).
struct PlottedPage {
    double width = 0.0;
    double height = 0.0;
    double scale = 0.0;
};

class PlotService {
public:
    virtual ~PlotService();
    // Writes the job's PDF file whole (an existing file stays when it
    // cannot); false with the reason, naming the file, when it cannot.
    virtual bool plot(Database& drawing, const PlotJob& job, std::vector<PlottedPage>& pages, std::string& error) = 0;
};

// The service of the process; null when none is registered.
PlotService* CurrentPlotService();
// Registers the service (replacing one registered before; null removes it).
void SetPlotService(std::unique_ptr<PlotService> service);

// The paper sizes the PLOT command offers by name.
inline constexpr const char* kPlotPaperNames[] = {"A4", "A3", "A2", "A1", "A0"};

// The choice of the PDF file a plot goes to ("Plotdatei").
const FileDialogOptions& PlotFileOptions();

// Millimetres of one drawing unit, from the drawing's $INSUNITS: a drawing
// without units (and one in units this host does not convert) counts in
// metres, the unit of the host's profile drawings.
double MillimetresPerDrawingUnit(const Database& drawing);

// Reads a plot scale: "1:N" (N real units a millimetre of paper: N
// millimetres for a layout, N times `millimetresPerUnit` for model space)
// or "P=U" (P millimetres of paper for U drawing units); gives paper
// millimetres per unit, nothing for anything else.
std::optional<double> ParsePlotScale(std::string_view text, double millimetresPerUnit);

// PLOT as the command line asks it: the questions, then RunPlotJob. Says
// first that it cannot plot when no service is registered. (The desktop's
// PLOT shows a dialog instead, and this when the answers are given.)
void PlotFromCommandLine(Session& session);

// Hands the job to the plot service and says on the command line what it
// plotted; prints why it could not (no service, the service's reason) and
// fails the running command. The end of PLOT, and of the desktop's plot
// dialog. True when the file was written.
bool RunPlotJob(Session& session, const PlotJob& job);

}  // namespace cad
