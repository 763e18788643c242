// The pictures of tiefmark, a module of their own (libtiefmark_pictures.so)
// that picture_export.cpp loads when a picture is asked for: the renderer
// and Qt are loaded only then.

#include <filesystem>
#include <string>
#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/gfx/picture.h"
#include "cadhost/gfx/plot.h"
#include "cadhost/gfx/plot_service.h"
#include "picture_module.h"

namespace tiefmark {
namespace {

// Qt painting relies on an application object, so the host is asked for one before anything is
// rendered. The two plot functions below start the same way.
std::optional<std::string> Picture(cad::Database& drawing, const std::filesystem::path& path) {
    cad::EnsureGuiApplication();
    cad::PictureOptions options;
    options.width = 2400;
    options.margin = 0.03;
    options.penWidth = 1.5;
    std::string error;
    // The host reports failure through its return value and fills `error` with the reason; an
    // empty optional tells the caller the picture was written.
    if (!cad::ExportPicture(drawing.modelSpace(), drawing.extents(), path, options, error)) return error;
    return std::nullopt;
}

// Only the colour choice travels in the style. The resolution is handed to the PNG calls
// separately, and the PDF calls take none.
cad::PlotStyle StyleOf(const PlotRequest& request) {
    cad::PlotStyle style;
    style.monochrome = request.monochrome;
    return style;
}

std::optional<std::string> WindowPlot(cad::Database& drawing, const cad::Extents3d& window, double scale,
                                      double paperWidth, double paperHeight, const std::filesystem::path& pdf,
                                      const std::filesystem::path& png, const PlotRequest& request) {
    cad::EnsureGuiApplication();
    const cad::PlotSheet sheet = cad::WindowSheet(drawing.modelSpace(), window, paperWidth, paperHeight, scale);
    std::string error;
    // The PDF comes first and a failure ends the function, so no PNG is tried after it. A PDF
    // already written stays when the PNG then fails.
    if (!pdf.empty() && !cad::PlotPdf({sheet}, pdf, StyleOf(request), error)) return error;
    if (!png.empty() && !cad::PlotPng(sheet, png, request.dpi, StyleOf(request), error)) return error;
    return std::nullopt;
}

std::optional<std::string> LayoutPlots(cad::Database& drawing, const std::vector<std::string>& layouts,
                                       const std::filesystem::path& pdf, const std::filesystem::path& pngFolder,
                                       const PlotRequest& request) {
    cad::EnsureGuiApplication();
    std::vector<cad::PlotSheet> sheets;
    std::string error;
    // Every layout is turned into a sheet before any plotting starts, so a layout that gives no
    // sheet ends the run with no file written by this call.
    for (const std::string& name : layouts) {
        std::optional<cad::PlotSheet> sheet = cad::LayoutSheet(drawing, name, error);
        if (!sheet) return error;
        sheets.push_back(std::move(*sheet));
    }
    if (!pdf.empty() && !cad::PlotPdf(sheets, pdf, StyleOf(request), error)) return error;
    if (!pngFolder.empty()) {
        std::vector<std::filesystem::path> pictures;
        // Pictures and sheets both follow the order of `layouts`, so picture i belongs to sheet i.
        // A layout "Plan" goes to pngFolder/Plan.png.
        for (const std::string& name : layouts) pictures.push_back(pngFolder / (name + ".png"));
        if (!cad::PlotPngs(sheets, pictures, request.dpi, StyleOf(request), error)) return error;
    }
    return std::nullopt;
}

}  // namespace

}  // namespace tiefmark

// C linkage keeps the symbol name unmangled, which is what lets dlsym find it by plain text. The
// table is static, so the pointer stays valid for as long as the module is loaded.
extern "C" const tiefmark::PictureFunctions* tiefmark_picture_functions() {
    // The initialisers go by position and must follow the field order of PictureFunctions.
    static const tiefmark::PictureFunctions functions{&tiefmark::Picture, &tiefmark::WindowPlot,
                                                      &tiefmark::LayoutPlots};
    return &functions;
}
