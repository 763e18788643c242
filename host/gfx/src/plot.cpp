/*
 * Builds sheets, which are pages in paper millimetres holding placed views of blocks, and plots
 * them to PDF, PNG or a caller's painter. A sheet comes from a window of a block, from a layout of
 * the drawing, or from another sheet moved to different paper. All outputs go through the same
 * drawing step, which turns millimetres into device pixels and clips each view. Sheets hold plain
 * pointers to blocks, so the drawing must outlive them. Files are made in memory and written only
 * once drawing has succeeded.
 */
#include "cadhost/gfx/plot.h"

#include "cadhost/base/numbers.h"
#include "cadhost/db/database.h"
#include "cadhost/db/layouts.h"
#include "cadhost/gfx/png_file.h"
#include "cadhost/gfx/renderer.h"
#include "whole_file.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace cad {

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kPointsPerInch = 72.0;
// The PDF's device: tenths of a point, so that the page height in device
// pixels is a whole number.
constexpr int kPdfResolution = 720;

// 25.4 mm are 72 points, so a 210 mm side is about 595.28.
double Points(double millimetres) { return millimetres / kMillimetresPerInch * kPointsPerInch; }

// Paper millimetres (y up from the lower edge) to device pixels (y up),
// for a device of `pixelsPerMillimetre`.
Matrix3d PaperToDevice(double pixelsPerMillimetre) { return Matrix3d::scaling(pixelsPerMillimetre); }

// What isn't set here keeps the RenderOptions default, the limit on nested entities among them.
RenderOptions Options(const PlotStyle& style, double pixelsPerMillimetre, bool realText) {
    RenderOptions options;
    options.plot = true;
    options.pixelsPerMillimetre = pixelsPerMillimetre;
    options.defaultLineweight = style.defaultLineweight;
    options.minimumLineweight = style.minimumLineweight;
    options.monochrome = style.monochrome;
    options.realText = realText;
    return options;
}

// Draws the sheet's views onto a device whose paper y = 0 lies at device
// row `deviceHeight` (the painter's y runs down). False when a view reached
// the renderer's limit of entities inside references.
bool DrawSheet(QPainter& painter, BlockRenderer& renderer, const PlotSheet& sheet, double pixelsPerMillimetre,
               int deviceHeight, const RenderOptions& options) {
    const Matrix3d toDevice = PaperToDevice(pixelsPerMillimetre);
    for (const PlotView& view : sheet.views) {
        // A sheet may carry a view without a block; it is passed over and the others are still
        // drawn.
        if (!view.block) continue;
        // Confines the clip to this view; restore() comes before the early return, so the painter
        // is left as it was found.
        painter.save();
        if (view.clip) {
            const PaperWindow& c = *view.clip;
            // Paper y runs up and rows run down, so the paper's top becomes the smaller row: at 10
            // pixels per millimetre and height 2970, top 287 gives row 100 and bottom 10 gives row
            // 2870.
            painter.setClipRect(
                QRectF(QPointF(c.left * pixelsPerMillimetre, deviceHeight - c.top * pixelsPerMillimetre),
                       QPointF(c.right * pixelsPerMillimetre, deviceHeight - c.bottom * pixelsPerMillimetre)));
        }
        // The product applies the view's own placement first, giving paper millimetres, and then
        // the scale to pixels.
        const bool complete = renderer.draw(painter, *view.block, toDevice * view.toPaper, deviceHeight, options);
        painter.restore();
        if (!complete) return false;
    }
    return true;
}

// Qt writes a page's box in whole points; the sheets want their exact size.
// Each "/MediaBox [0 0 W H]" is rewritten in place with the same number of
// bytes (the numbers are padded), so the file's cross-reference offsets stay
// right. The drawing was placed from the lower edge of Qt's box, which is
// the lower edge of the exact box too.
bool SetExactPageBoxes(QByteArray& bytes, const std::vector<PlotSheet>& sheets) {
    const QByteArray key = "/MediaBox [0 0 ";
    qsizetype at = 0;
    for (const PlotSheet& sheet : sheets) {
        // Relies on the boxes standing in the file in page order, one for each sheet; every search
        // starts where the last one ended.
        at = bytes.indexOf(key, at);
        if (at < 0) return false;
        const qsizetype start = at + key.size();
        const qsizetype end = bytes.indexOf(']', start);
        if (end < 0) return false;
        QByteArray exact =
            QByteArray::fromStdString(FormatReal(Points(sheet.width), std::chars_format::fixed, 6) + " " +
                                      FormatReal(Points(sheet.height), std::chars_format::fixed, 6));
        const qsizetype room = end - start;
        // Longer numbers would push the rest of the file along and spoil its offsets, so the plot
        // fails instead.
        if (exact.size() > room) return false;
        exact.append(QByteArray(room - exact.size(), ' '));
        bytes.replace(start, room, exact);
        // Still the position of the closing bracket, since the replacement has the same length.
        at = end;
    }
    return true;
}

}  // namespace

// Puts the window's centre on the paper's centre. An empty window gives a blank page of the right
// size rather than an error.
PlotSheet WindowSheet(const BlockRecord& block, const Extents3d& window, double paperWidth, double paperHeight,
                      double scale, double margin) {
    PlotSheet sheet;
    sheet.width = paperWidth;
    sheet.height = paperHeight;
    if (window.isEmpty()) return sheet;
    // Without a positive scale the window is fitted inside the margins: 400 x 200 on 297 x 210
    // with margin 10 gives min(277 / 400, 190 / 200) = 0.6925. A given scale is used as it is, and
    // the margin then plays no part.
    if (!(scale > 0.0)) {
        const double w = std::max(window.width(), 1e-9), h = std::max(window.height(), 1e-9);
        scale = std::min(std::max(paperWidth - 2 * margin, 1.0) / w, std::max(paperHeight - 2 * margin, 1.0) / h);
    }
    Matrix3d toPaper = Matrix3d::translation(-window.center().asVector());
    toPaper.preMultiplyBy(Matrix3d::scaling(scale));
    toPaper.preMultiplyBy(Matrix3d::translation({paperWidth / 2, paperHeight / 2, 0}));
    sheet.views.push_back({&block, toPaper, std::nullopt});
    return sheet;
}

// Moves a finished sheet onto other paper, centre on centre. scale goes both ways: if it isn't
// positive, the fitting value is chosen and handed back to the caller. 420 x 297 onto 297 x 210
// gives about 0.707.
PlotSheet ScaledSheet(const PlotSheet& sheet, double paperWidth, double paperHeight, double& scale) {
    if (!(scale > 0.0))
        scale = sheet.width > 0.0 && sheet.height > 0.0 ? std::min(paperWidth / sheet.width, paperHeight / sheet.height)
                                                        : 1.0;
    Matrix3d move = Matrix3d::translation({-sheet.width / 2, -sheet.height / 2, 0});
    move.preMultiplyBy(Matrix3d::scaling(scale));
    move.preMultiplyBy(Matrix3d::translation({paperWidth / 2, paperHeight / 2, 0}));
    PlotSheet placed;
    placed.width = paperWidth;
    placed.height = paperHeight;
    // Taken by value, so the source sheet keeps its own placement.
    for (PlotView view : sheet.views) {
        // The views already map to the old paper, so the move has to act after their matrix.
        view.toPaper.preMultiplyBy(move);
        if (view.clip) {
            // The move only shifts and scales by a positive factor, so the lower left corner stays
            // the lower left one and the clip remains a valid rectangle.
            const Point3d lower = move * Point3d(view.clip->left, view.clip->bottom, 0);
            const Point3d upper = move * Point3d(view.clip->right, view.clip->top, 0);
            view.clip = PaperWindow{lower.x, lower.y, upper.x, upper.y};
        }
        placed.views.push_back(view);
    }
    return placed;
}

// Returns no sheet and sets error when the layout is missing or has no paper size. For a paper
// layout the order of the views is the drawing order: viewport contents first, the layout's own
// entities last.
std::optional<PlotSheet> LayoutSheet(const Database& db, std::string_view layoutName, std::string& error) {
    const std::optional<LayoutInfo> layout = FindLayout(db, layoutName);
    if (!layout) {
        error = "die Zeichnung hat kein Layout \"" + std::string(layoutName) + "\"";
        return std::nullopt;
    }
    if (!(layout->paperWidth > 0.0) || !(layout->paperHeight > 0.0)) {
        error = "das Layout \"" + layout->name + "\" nennt kein Papierformat";
        return std::nullopt;
    }
    const auto* block = db.get<BlockRecord>(layout->blockId);
    PlotSheet sheet;
    sheet.width = layout->paperWidth;
    sheet.height = layout->paperHeight;
    // Layout units are scaled to millimetres first, then shifted, so the origin is in paper
    // millimetres.
    Matrix3d toPaper = Matrix3d::scaling(layout->scale);
    toPaper.preMultiplyBy(Matrix3d::translation({layout->originX, layout->originY, 0}));
    // A model layout needs no viewports: its block is drawn directly and unclipped.
    if (layout->isModel()) {
        sheet.views.push_back({block, toPaper, std::nullopt});
        return sheet;
    }
    const BlockRecord* model = db.get<BlockRecord>(db.modelSpaceId());
    block->forEachEntity([&](const Entity& entity) {
        const std::optional<ViewportData> viewport = ReadViewport(entity);
        // Entities that aren't viewports add no view, nor do viewports numbered 1 or with status
        // 0.
        if (!viewport || viewport->number == 1 || viewport->status == 0 || !model) return;
        // The viewport's frame, given by its centre and size in layout units, becomes the clip on
        // the paper.
        const Point3d lower =
            toPaper * Point3d(viewport->centre.x - viewport->width / 2, viewport->centre.y - viewport->height / 2, 0);
        const Point3d upper =
            toPaper * Point3d(viewport->centre.x + viewport->width / 2, viewport->centre.y + viewport->height / 2, 0);
        // Four steps, each acting after the last: the view centre to the origin, the viewport's
        // scale, its place in the layout, then the paper. With view centre (100, 50), scale 0.1
        // and viewport centre (200, 150), the model point (120, 50) goes to (20, 0), (2, 0) and
        // (202, 150) before toPaper.
        Matrix3d modelToPaper = Matrix3d::translation({-viewport->viewCentre.x, -viewport->viewCentre.y, 0});
        modelToPaper.preMultiplyBy(Matrix3d::scaling(viewport->scale()));
        modelToPaper.preMultiplyBy(Matrix3d::translation(viewport->centre.asVector()));
        modelToPaper.preMultiplyBy(toPaper);
        sheet.views.push_back({model, modelToPaper, PaperWindow{lower.x, lower.y, upper.x, upper.y}});
    });
    // Added after the viewports, so the layout's own entities are drawn over the model.
    sheet.views.push_back({block, toPaper, std::nullopt});
    return sheet;
}

// Writes one page for each sheet. All sizes are checked before anything is drawn, and one bad
// sheet refuses the whole plot.
bool PlotPdf(const std::vector<PlotSheet>& sheets, const std::filesystem::path& path, const PlotStyle& style,
             std::string& error) {
    const std::string name = path.string();
    if (sheets.empty()) {
        error = name + ": nichts zu plotten";
        return false;
    }
    // 14400 points are 200 inches or 5080 mm, the figure in the message. The negated tests also
    // turn NaN away.
    for (const PlotSheet& sheet : sheets)
        if (!(sheet.width > 0.0) || !(sheet.height > 0.0) || Points(std::max(sheet.width, sheet.height)) > 14400.0) {
            error = name + ": eine Seite muss größer als nichts und höchstens 5080 mm breit und hoch sein";
            return false;
        }
    std::error_code ec;
    if (path.has_parent_path() && !std::filesystem::is_directory(path.parent_path(), ec)) {
        error = name + ": der Plot kann nicht geschrieben werden: der Ordner ist nicht vorhanden";
        return false;
    }
    // Made in memory, written whole (whole_file.h).
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const double pixelsPerMillimetre = kPdfResolution / kMillimetresPerInch;
    bool painted = false;
    bool complete = true;
    {
        // The writer lives in this inner block so that it is gone before the buffer is closed and
        // the bytes are read.
        QPdfWriter pdf(&buffer);
        pdf.setResolution(kPdfResolution);
        pdf.setCreator("cadhost");
        pdf.setTitle(QString::fromStdString(path.stem().string()));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        // The first page takes its size before the painter begins; the later ones set theirs just
        // before newPage(), which then opens a page of that size.
        pdf.setPageSize(QPageSize(QSizeF(sheets.front().width, sheets.front().height), QPageSize::Millimeter));
        QPainter painter;
        if (painter.begin(&pdf)) {
            BlockRenderer renderer;
            const RenderOptions options = Options(style, pixelsPerMillimetre, true);
            painted = true;
            for (std::size_t i = 0; i < sheets.size() && painted && complete; ++i) {
                if (i > 0) {
                    pdf.setPageSize(QPageSize(QSizeF(sheets[i].width, sheets[i].height), QPageSize::Millimeter));
                    painted = pdf.newPage();
                }
                // The device's rows count from the top of Qt's whole-point page.
                const int deviceHeight = pdf.pageLayout().fullRectPoints().height() * kPdfResolution / 72;
                complete = DrawSheet(painter, renderer, sheets[i], pixelsPerMillimetre, deviceHeight, options);
            }
            // end() stands first so that it runs even when a new page has failed.
            painted = painter.end() && painted;
        }
    }
    buffer.close();
    // Asked before the general failure, so the user learns that the limit was the cause.
    if (!complete) {
        error = NestedEntityLimitMessage(path, Options(style, pixelsPerMillimetre, true).nestedEntityLimit);
        return false;
    }
    // The boxes can be patched only in the finished file, once all pages have been written.
    if (!painted || !SetExactPageBoxes(bytes, sheets)) {
        error = name + ": der Plot kann nicht gezeichnet werden";
        return false;
    }
    return WriteWholeFile(path, bytes, error);
}

// Draws onto a painter the caller has already begun. deviceHeight is the row where the paper's
// lower edge lies.
void PaintSheet(QPainter& painter, const PlotSheet& sheet, double pixelsPerMillimetre, int deviceHeight,
                const PlotStyle& style) {
    BlockRenderer renderer;
    DrawSheet(painter, renderer, sheet, pixelsPerMillimetre, deviceHeight, Options(style, pixelsPerMillimetre, false));
}

namespace {

// Takes the renderer from outside so that PlotPngs() can use one for a whole set of sheets.
bool PlotPngWith(BlockRenderer& renderer, const PlotSheet& sheet, const std::filesystem::path& path, double dpi,
                 const PlotStyle& style, std::string& error) {
    const std::string name = path.string();
    if (!(dpi > 0.0) || dpi > 2400.0) {
        error = name + ": die Auflösung muss zwischen 1 und 2400 dpi liegen";
        return false;
    }
    const double pixelsPerMillimetre = dpi / kMillimetresPerInch;
    // 210 x 297 mm at 300 dpi is 2480 x 3508 pixels. The sizes stay doubles until checked: with
    // both at least 1 and a product of at most 4.0e8, neither can overflow the int it is converted
    // to.
    const double width = std::round(sheet.width * pixelsPerMillimetre),
                 height = std::round(sheet.height * pixelsPerMillimetre);
    if (!(width >= 1.0) || !(height >= 1.0) || width * height > 4.0e8) {
        error = name + ": ein Bild von " + FormatReal(width, std::chars_format::fixed, 0) + " x " +
                FormatReal(height, std::chars_format::fixed, 0) + " Pixeln ist zu groß (weniger dpi)";
        return false;
    }
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    // An image within the limit may still fail to get its memory; at 4 bytes a pixel the largest
    // takes 1.6 GB.
    if (image.isNull()) {
        error = name + ": nicht genug Arbeitsspeicher für das Bild";
        return false;
    }
    // The image starts with undefined pixels, and DrawSheet() paints no paper colour itself.
    image.fill(Qt::white);
    // Stored as pixels per metre, 11811 for 300 dpi, so that the picture keeps its paper size when
    // printed.
    image.setDotsPerMeterX(static_cast<int>(std::lround(pixelsPerMillimetre * 1000)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(pixelsPerMillimetre * 1000)));
    const RenderOptions options = Options(style, pixelsPerMillimetre, false);
    bool complete = true;
    {
        // The painter must be finished before the image is encoded, hence the inner block.
        QPainter painter(&image);
        complete = DrawSheet(painter, renderer, sheet, pixelsPerMillimetre, image.height(), options);
    }
    if (!complete) {
        error = NestedEntityLimitMessage(path, options.nestedEntityLimit);
        return false;
    }
    const QByteArray bytes = EncodePng(image);
    if (bytes.isEmpty()) {
        error = name + ": das Bild kann nicht gezeichnet werden";
        return false;
    }
    return WriteWholeFile(path, bytes, error);
}

}  // namespace

bool PlotPng(const PlotSheet& sheet, const std::filesystem::path& path, double dpi, const PlotStyle& style,
             std::string& error) {
    BlockRenderer renderer;
    return PlotPngWith(renderer, sheet, path, dpi, style, error);
}

// Sheets and paths are paired by position, up to the end of the shorter list. The first failure
// stops the run; pictures written before it remain on disk.
bool PlotPngs(const std::vector<PlotSheet>& sheets, const std::vector<std::filesystem::path>& paths, double dpi,
              const PlotStyle& style, std::string& error) {
    BlockRenderer renderer;
    for (std::size_t i = 0; i < sheets.size() && i < paths.size(); ++i)
        if (!PlotPngWith(renderer, sheets[i], paths[i], dpi, style, error)) return false;
    return true;
}

}  // namespace cad
