#include "cadhost/gfx/picture.h"
#include "cadhost/base/strings.h"
#include "cadhost/gfx/renderer.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace cad {

namespace {

// World to page units with y up: the extents centred, the margin kept.
Matrix3d Fit(const Extents3d& extents, double width, double height, double margin) {
    const double border = margin * std::max(width, height);
    const double usableWidth = std::max(width - 2 * border, 1.0), usableHeight = std::max(height - 2 * border, 1.0);
    const double w = std::max(extents.width(), 1e-9), h = std::max(extents.height(), 1e-9);
    const double scale = std::min(usableWidth / w, usableHeight / h);
    const Point3d centre = extents.center();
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
        error = name + ": unknown picture format \"" + path.extension().string() + "\" (use .png, .svg or .pdf)";
        return false;
    }
    if (extents.isEmpty()) {
        error = name + ": nothing to draw";
        return false;
    }
    if (options.width <= 0 || options.height < 0) {
        error = name + ": the picture size must be positive";
        return false;
    }
    std::error_code ec;
    if (path.has_parent_path() && !std::filesystem::is_directory(path.parent_path(), ec)) {
        error = name + ": cannot write the picture (the folder does not exist)";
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
        double fitted = (width - 2 * m * width) * ratio + 2 * m * width;
        if (fitted > width) fitted = width * ratio / (1 + 2 * m * (ratio - 1));
        height = std::clamp(static_cast<int>(std::lround(fitted)), 1, 20000);
    }
    RenderOptions render;
    render.background = options.background;
    render.penWidth = options.penWidth;
    const QColor background =
        QColor::fromRgb((options.background >> 16) & 0xFF, (options.background >> 8) & 0xFF, options.background & 0xFF);
    BlockRenderer renderer;
    const Matrix3d toPage = Fit(extents, width, height, options.margin);
    const QString file = QString::fromStdString(name);

    QImage image;
    if (extension == ".png") {
        image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            error = name + ": a picture of " + std::to_string(width) + " x " + std::to_string(height) + " is too large";
            return false;
        }
        image.fill(background);
        QPainter painter(&image);
        renderer.draw(painter, block, toPage, height, render);
    }

    // Written beside the target and moved over it when complete: never half
    // a file, and the old one stays when anything fails.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        error = name + ": cannot write the picture";
        return false;
    }
    // The vector formats are painted straight into the file.
    const auto paint = [&](QPaintDevice& device) {
        QPainter painter;
        if (!painter.begin(&device)) return false;
        painter.fillRect(QRect(0, 0, width, height), background);
        renderer.draw(painter, block, toPage, height, render);
        return painter.end();
    };
    bool painted = false;
    if (extension == ".png") {
        painted = image.save(&out, "PNG");
    } else if (extension == ".svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&out);
        svg.setSize(QSize(width, height));
        svg.setViewBox(QRect(0, 0, width, height));
        svg.setTitle(QString::fromStdString(path.stem().string()));
        painted = paint(svg);
    } else {
        QPdfWriter pdf(&out);
        pdf.setResolution(72);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point));
        painted = paint(pdf);
    }
    if (!painted || !out.commit()) {
        error = name + ": cannot write the picture";
        return false;
    }
    return true;
}

}  // namespace cad
