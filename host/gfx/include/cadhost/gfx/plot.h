#pragma once
// The plot engine: sheets of paper at their exact size, 1 mm of the sheet
// on 1 mm of the page, drawn by the same renderer as the views. Lines take
// their lineweights, layers that are not to be plotted are left out, texts
// stay text (PDF). A sheet shows one or more views: a block (model space, a
// layout's paper space) mapped onto the paper, each clipped to its window.
//
//     cad::PlotSheet sheet = cad::WindowSheet(db->modelSpace(), window, 420, 297, 10.0);  // 1:100
//     std::string error;
//     if (!cad::PlotPdf({sheet}, "plan.pdf", {}, error)) report(error);

#include "cadhost/geom/extents3d.h"
#include "cadhost/geom/matrix3d.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace cad {

class BlockRecord;
class Database;

// What the plot looks like.
struct PlotStyle {
    // Black lines and texts on white (the usual plot for reports).
    bool monochrome = false;
    double defaultLineweight = 0.25;  // millimetres, for lineweight "default"
    double minimumLineweight = 0.1;   // millimetres: no line is thinner
};

// A rectangle of the paper in millimetres, lower left corner first.
struct PaperWindow {
    double left = 0.0, bottom = 0.0, right = 0.0, top = 0.0;
};

// A block seen on the paper: block coordinates to paper millimetres (origin
// at the sheet's lower left corner, y up), clipped to a window of the paper
// when one is given.
struct PlotView {
    const BlockRecord* block = nullptr;
    Matrix3d toPaper;
    std::optional<PaperWindow> clip;
};

struct PlotSheet {
    double width = 420.0;  // millimetres
    double height = 297.0;
    std::vector<PlotView> views;  // drawn in this order
};

// A window of a block on a sheet of the given size, its centre on the
// sheet's centre: at `scale` millimetres of paper per drawing unit, or, with
// a scale of 0, fitted inside the sheet less `margin` millimetres on every
// edge.
PlotSheet WindowSheet(const BlockRecord& block, const Extents3d& window, double paperWidth, double paperHeight,
                      double scale, double margin = 10.0);

// The sheet in the middle of paper of another size, drawn at `scale`
// millimetres of the paper per millimetre of the sheet (its clip windows
// moved along); a scale of 0 fits the sheet whole, and `scale` gives back the
// one used.
PlotSheet ScaledSheet(const PlotSheet& sheet, double paperWidth, double paperHeight, double& scale);

// The sheet of a layout of the drawing (by its name, ignoring case): its
// paper, model space through each of its viewports, then its paper space
// (frame and title block over the views). Nothing, with the reason, for a
// layout the drawing lacks or one without a paper size.
std::optional<PlotSheet> LayoutSheet(const Database& db, std::string_view layoutName, std::string& error);

// One page per sheet, each of its exact size (to a thousandth of a point).
// Written to a temporary file that then replaces the target: on failure
// (false, with a message naming the file) an existing file stays as it was.
bool PlotPdf(const std::vector<PlotSheet>& sheets, const std::filesystem::path& path, const PlotStyle& style,
             std::string& error);

// The sheet painted onto the painter's device at `pixelsPerMillimetre`
// (lineweights to scale), the sheet's lower edge on device row
// `deviceHeight`: a preview on screen. The painter's transform places it.
void PaintSheet(QPainter& painter, const PlotSheet& sheet, double pixelsPerMillimetre, int deviceHeight,
                const PlotStyle& style);

// The same plot as a PNG picture at `dpi` pixels per inch.
bool PlotPng(const PlotSheet& sheet, const std::filesystem::path& path, double dpi, const PlotStyle& style,
             std::string& error);
// A picture of each sheet (paths[i] for sheets[i]), drawn by one renderer, so
// that a large block they all show (model space through the viewports of a
// sheet set) is indexed once instead of walked whole for every picture.
// Stops at the first that fails.
bool PlotPngs(const std::vector<PlotSheet>& sheets, const std::vector<std::filesystem::path>& paths, double dpi,
              const PlotStyle& style, std::string& error);

}  // namespace cad
