#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cadhost/geom/extents3d.h"

namespace cad {
class Database;
}

namespace tiefmark {

// Draws the drawing's model space, fitted with a margin, into an SVG picture
// with the host's renderer. Gives the reason when the file could not be
// written.
std::optional<std::string> ExportPicture(cad::Database& drawing, const std::filesystem::path& path);

// How sheets are plotted (PDF, and PNG pictures of the same plot).
struct PlotRequest {
    bool monochrome = false;
    double dpi = 150.0;
};

// A window of model space at `scale` millimetres of paper per drawing unit,
// centred on a sheet of paperWidth x paperHeight millimetres, plotted to a PDF
// (pdf) and a PNG picture (png); an empty path is skipped.
std::optional<std::string> PlotWindow(cad::Database& drawing, const cad::Extents3d& window, double scale,
                                      double paperWidth, double paperHeight, const std::filesystem::path& pdf,
                                      const std::filesystem::path& png, const PlotRequest& request);

// The layouts named, one PDF page each; and one PNG picture each when
// pngFolder is given (the layout's name with ".png").
std::optional<std::string> PlotLayouts(cad::Database& drawing, const std::vector<std::string>& layouts,
                                       const std::filesystem::path& pdf, const std::filesystem::path& pngFolder,
                                       const PlotRequest& request);

// Whether this build can make pictures: a build without the graphics layer
// refuses picture options before anything is drawn.
bool PicturesAvailable();

}  // namespace tiefmark
