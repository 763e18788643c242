#pragma once
// The plot engine behind the editor's PLOT (cadhost/editor/plot_service.h):
// a plot job turned into sheets, and the service a program registers.
//
//     cad::RegisterPlotService();   // at start, in a program that links graphics

#include <optional>
#include <string>
#include <vector>

#include "cadhost/editor/plot_service.h"
#include "cadhost/gfx/plot.h"

namespace cad {

class Database;

// The sheets a job plots, one a page, each with what it came to (its size
// and the scale it is drawn at); nothing, with the reason, for a layout the
// drawing lacks, a window without a paper or an empty one. For the PDF and
// for a preview of it.
std::optional<std::vector<PlotSheet>> SheetsOfJob(const Database& drawing, const PlotJob& job,
                                                  std::vector<PlottedPage>& pages, std::string& error);

// Makes this engine the editor's plot service (PLOT, the desktop's plot
// dialog). A program without a Qt application gets one when it plots
// (EnsureGuiApplication).
void RegisterPlotService();

// The renderer draws texts with Qt, which wants an application object: a
// program without a window gets a QGuiApplication on the offscreen platform
// (with a private runtime folder of the user's, which a session without a
// desktop lacks), and LC_NUMERIC back at "C", which Qt set from the
// environment. Does nothing when a Qt application exists.
void EnsureGuiApplication();

}  // namespace cad
