// Pictures in a build without the graphics layer: every request is refused.
#include "picture_export.h"

namespace tiefmark {

namespace {
// The refusal leads with the output path, so the user sees which requested picture cannot be made.
std::string Refusal(const std::filesystem::path& path) {
    return path.string() + ": this build makes no pictures (configure with TIEFMARK_BUILD_GUI=ON)";
}
}  // namespace

bool PicturesAvailable() { return false; }

// The drawing is left unnamed because it is never touched: the answer depends on the path alone.
std::optional<std::string> ExportPicture(cad::Database&, const std::filesystem::path& path) { return Refusal(path); }

std::optional<std::string> PlotWindow(cad::Database&, const cad::Extents3d&, double, double, double,
                                      const std::filesystem::path& pdf, const std::filesystem::path& png,
                                      const PlotRequest&) {
    // When both outputs were asked for, the message names the PDF; the PNG is named only when pdf
    // is empty.
    return Refusal(pdf.empty() ? png : pdf);
}

std::optional<std::string> PlotLayouts(cad::Database&, const std::vector<std::string>&,
                                       const std::filesystem::path& pdf, const std::filesystem::path& pngFolder,
                                       const PlotRequest&) {
    // The same choice, with the picture folder standing in for the single PNG.
    return Refusal(pdf.empty() ? pngFolder : pdf);
}

}  // namespace tiefmark
