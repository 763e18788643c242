#include "picture_export.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "cadhost/db/database.h"
#include "cadhost/gfx/renderer.h"

namespace tiefmark {
namespace {

// The renderer and Qt's painters want an application object; pictures are
// made without a screen.
void EnsureGuiApplication()
{
    if (QGuiApplication::instance())
        return;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt wants a private runtime folder; a session without a desktop has none.
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        std::error_code error;
        const auto folder = std::filesystem::temp_directory_path(error) / ("tiefmark-runtime-" + std::to_string(getuid()));
        std::filesystem::create_directories(folder, error);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
        if (!error)
            setenv("XDG_RUNTIME_DIR", folder.c_str(), 0);
    }
    static int argc = 1;
    static char name[] = "tiefmark";
    static char* argv[] = {name, nullptr};
    static auto* application = new QGuiApplication(argc, argv);
    (void)application;
}

struct Frame {
    cad::Matrix3d worldToDevice;
    int width = 0;
    int height = 0;
};

// Fits the extents into a device of `pixels` on its longer side with a
// margin of 3 % of that side; y points up as the renderer expects.
Frame FitFrame(cad::Extents3d extents, int pixels)
{
    const double w = std::max(extents.maxPoint().x - extents.minPoint().x, 1e-9);
    const double h = std::max(extents.maxPoint().y - extents.minPoint().y, 1e-9);
    const double margin = 0.03 * pixels;
    const double scale = (pixels - 2 * margin) / std::max(w, h);
    Frame frame;
    frame.width = static_cast<int>(std::ceil(w * scale + 2 * margin));
    frame.height = static_cast<int>(std::ceil(h * scale + 2 * margin));
    frame.worldToDevice = cad::Matrix3d::translation({margin, margin, 0}) * cad::Matrix3d::scaling(scale) *
                          cad::Matrix3d::translation({-extents.minPoint().x, -extents.minPoint().y, 0});
    return frame;
}

}  // namespace

std::optional<std::string> ExportPicture(const cad::Database& drawing, const std::filesystem::path& path,
                                         PictureFormat format, int pixels)
{
    EnsureGuiApplication();
    auto& db = const_cast<cad::Database&>(drawing);
    const cad::Extents3d extents = db.extents();
    if (extents.isEmpty())
        return "the drawing is empty";
    const Frame frame = FitFrame(extents, pixels);
    const QString file = QString::fromStdString(path.string());
    cad::BlockRenderer renderer;
    cad::RenderOptions options;
    options.penWidth = std::max(1.0, pixels / 1600.0);

    switch (format) {
    case PictureFormat::Png: {
        QImage image(frame.width, frame.height, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            renderer.draw(painter, db.modelSpace(), frame.worldToDevice, frame.height, options);
        }
        if (!image.save(file, "PNG"))
            return "the picture could not be written";
        return std::nullopt;
    }
    case PictureFormat::Svg: {
        QSvgGenerator svg;
        svg.setFileName(file);
        svg.setSize(QSize(frame.width, frame.height));
        svg.setViewBox(QRect(0, 0, frame.width, frame.height));
        svg.setTitle("Wasserbauprofil");
        QPainter painter;
        if (!painter.begin(&svg))
            return "the picture could not be written";
        painter.fillRect(QRect(0, 0, frame.width, frame.height), Qt::white);
        renderer.draw(painter, db.modelSpace(), frame.worldToDevice, frame.height, options);
        painter.end();
        return std::nullopt;
    }
    case PictureFormat::Pdf: {
        QPdfWriter pdf(file);
        pdf.setResolution(300);
        pdf.setPageSize(QPageSize(QSizeF(frame.width * 25.4 / 300, frame.height * 25.4 / 300), QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle("Wasserbauprofil");
        QPainter painter;
        if (!painter.begin(&pdf))
            return "the picture could not be written";
        renderer.draw(painter, db.modelSpace(), frame.worldToDevice, frame.height, options);
        painter.end();
        return std::nullopt;
    }
    }
    return "unknown picture format";
}

}  // namespace tiefmark
