// The graphics kernel behind the manager: views drawn by the block renderer
// with Qt's painter into a frame in memory, which the device's window shows.

#include "cadhost/gfx/qt_graphics.h"

#include "cadhost/gfx/graphics.h"
#include "cadhost/gfx/renderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace cad {

namespace {

class PainterDevice : public GsDevice {
public:
    using GsDevice::GsDevice;

    PixelImage render() override {
        const PixelSize area = size();
        PixelImage frame(area.width, area.height, 0xFF000000u | backgroundColor());
        if (frame.empty()) return frame;
        QImage image(reinterpret_cast<uchar*>(frame.pixels.data()), frame.width, frame.height, frame.width * 4,
                     QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        RenderOptions options;
        options.background = backgroundColor();
        for (GsView* view : views()) {
            const Matrix3d toDevice = view->worldToDeviceMatrix();
            for (const BlockRecord* drawable : view->drawables())
                renderer_.draw(painter, *drawable, toDevice, frame.height, options);
        }
        return frame;
    }

private:
    BlockRenderer renderer_;
};

class PainterKernel : public GsKernel {
public:
    std::unique_ptr<GsView> createView() override { return std::make_unique<GsView>(); }
};

class PainterManager : public GsManager {
public:
    GsKernel* acquireKernel(const GsKernelDescriptor& descriptor) override {
        constexpr std::uint32_t kOffered = GsKernelDescriptor::k2DDrawing | GsKernelDescriptor::k3DDrawing;
        return (descriptor.requirements() & ~kOffered) == 0 ? &kernel_ : nullptr;
    }
    std::unique_ptr<GsDevice> createDevice(GsKernel& kernel, NativeWindow& window) override {
        if (&kernel != &kernel_) return nullptr;
        return std::make_unique<PainterDevice>(window);
    }
    std::unique_ptr<GsModel> createModel(GsKernel& kernel) override {
        if (&kernel != &kernel_) return nullptr;
        return std::make_unique<GsModel>();
    }

private:
    PainterKernel kernel_;
};

GsManager* QtManager() {
    // Fonts and painting need Qt's GUI application (a desktop session, or an
    // off-screen one made for pictures); without it there are no graphics.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    static PainterManager manager;
    return &manager;
}

}  // namespace

void UseQtGraphics() { GsManager::setProvider(&QtManager); }

}  // namespace cad
