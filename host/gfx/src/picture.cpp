/*
 * Exports one block as a PNG, SVG or PDF picture, the format chosen by the file's extension. The
 * request is checked first, then the extents are fitted to the page, the same painting steps run
 * on whichever Qt device suits the format, and the finished bytes go to disk in one call. Nothing
 * is written before drawing has succeeded, so a failed drawing leaves the target path untouched.
 */
#include "cadhost/gfx/picture.h"
#include "cadhost/base/strings.h"
#include "cadhost/gfx/png_file.h"
#include "cadhost/gfx/renderer.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

#include "whole_file.h"

namespace cad {

namespace {

// World to page units with y up: the extents centred, the margin kept.
Matrix3d Fit(const Extents3d& extents, double width, double height, double margin) {
    // The border comes from the larger side and is the same on all edges: 1000 x 500 with margin
    // 0.05 leaves 900 x 400, so extents of 90 x 80 get the scale min(10, 5) = 5. The lower bounds
    // keep a drawing without width or height from dividing by zero.
    const double border = margin * std::max(width, height);
    const double usableWidth = std::max(width - 2 * border, 1.0), usableHeight = std::max(height - 2 * border, 1.0);
    const double w = std::max(extents.width(), 1e-9), h = std::max(extents.height(), 1e-9);
    const double scale = std::min(usableWidth / w, usableHeight / h);
    const Point3d centre = extents.center();
    // Each preMultiplyBy acts after what is already there: centre to the origin, scale, then to
    // the middle of the page.
    Matrix3d m = Matrix3d::translation(-centre.asVector());
    m.preMultiplyBy(Matrix3d::scaling(scale));
    m.preMultiplyBy(Matrix3d::translation({width / 2, height / 2, 0}));
    return m;
}

}  // namespace

bool ExportPicture(const BlockRecord& block, const Extents3d& extents, const std::filesystem::path& path,
                   const PictureOptions& options, std::string& error) {
    const std::string name = path.string();
    const std::string extension = ToAsciiLower(path.extension().string());
    if (extension != ".png" && extension != ".svg" && extension != ".pdf") {
        error = name + ": unbekanntes Bildformat \"" + path.extension().string() + "\" (.png, .svg oder .pdf)";
        return false;
    }
    if (extents.isEmpty()) {
        error = name + ": nichts zu zeichnen";
        return false;
    }
    // A height of 0 passes: it asks for one derived from the extents below.
    if (options.width <= 0 || options.height < 0) {
        error = name + ": die Bildgröße muss positiv sein";
        return false;
    }
    std::error_code ec;
    // A bare file name has no parent path and skips the test; the error_code overload keeps it
    // from throwing.
    if (path.has_parent_path() && !std::filesystem::is_directory(path.parent_path(), ec)) {
        error = name + ": das Bild kann nicht geschrieben werden: der Ordner ist nicht vorhanden";
        return false;
    }
    int width = options.width;
    int height = options.height;
    if (height == 0) {
        // The margin is the same on every edge: the drawing's proportions hold
        // for what lies inside it.
        const double ratio = extents.width() > 0 ? extents.height() / extents.width() : 1.0;
        // The border is the margin of the larger side.
        const double m = options.margin;
        // Assumes first that the width is the larger side: 1000 wide, margin 0.05 and ratio 0.5
        // give 900 * 0.5 + 100 = 550.
        double fitted = (width - 2 * m * width) * ratio + 2 * m * width;
        // Otherwise the border depends on the height being sought, and the equation is solved for
        // it: ratio 2 gives 2000 / 1.1, about 1818, whose border of 91 leaves about 818 x 1636
        // inside.
        if (fitted > width) fitted = width * ratio / (1 + 2 * m * (ratio - 1));
        height = std::clamp(static_cast<int>(std::lround(fitted)), 1, 20000);
    }
    RenderOptions render;
    render.background = options.background;
    render.penWidth = options.penWidth;
    render.nestedEntityLimit = options.nestedEntityLimit;
    const QColor background =
        QColor::fromRgb((options.background >> 16) & 0xFF, (options.background >> 8) & 0xFF, options.background & 0xFF);
    BlockRenderer renderer;
    const Matrix3d toPage = Fit(extents, width, height, options.margin);

    // Made in memory, written whole (whole_file.h).
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Kept apart from the painter's own success, so that reaching the entity limit gets its own
    // message.
    bool complete = true;
    const auto paint = [&](QPaintDevice& device) {
        QPainter painter;
        if (!painter.begin(&device)) return false;
        // A new QImage holds undefined pixels, so the fill is needed even for a white background.
        painter.fillRect(QRect(0, 0, width, height), background);
        complete = renderer.draw(painter, block, toPage, height, render);
        // Ending the painter completes the SVG or PDF output, so it has to happen before the bytes
        // are used.
        return painter.end();
    };
    bool painted = false;
    if (extension == ".png") {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            error = name + ": ein Bild von " + std::to_string(width) + " x " + std::to_string(height) + " ist zu groß";
            return false;
        }
        painted = paint(image);
        if (painted) {
            // PNG bypasses the buffer: the encoded bytes are assigned directly.
            bytes = EncodePng(image);
            painted = !bytes.isEmpty();
        }
    } else if (extension == ".svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(width, height));
        // A view box of the same size as the picture makes one drawing unit one pixel, as toPage
        // expects.
        svg.setViewBox(QRect(0, 0, width, height));
        svg.setTitle(QString::fromStdString(path.stem().string()));
        painted = paint(svg);
    } else {
        QPdfWriter pdf(&buffer);
        // At 72 dots per inch one device unit is one point, so the page of width x height points
        // takes toPage unchanged.
        pdf.setResolution(72);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point));
        painted = paint(pdf);
    }
    buffer.close();
    if (!complete) {
        error = NestedEntityLimitMessage(path, render.nestedEntityLimit);
        return false;
    }
    if (!painted || bytes.isEmpty()) {
        error = name + ": das Bild kann nicht gezeichnet werden";
        return false;
    }

    return WriteWholeFile(path, bytes, error);
}

}  // namespace cad
