// A graphics view in a dialog's preview control, shown by the Qt backend:
// the chain the settings dialog's preview uses, from the control's paint
// message to pixels on the screen.

#include "cadhost/db/database.h"
#include "cadhost/gfx/graphics.h"
#include "cadhost/gfx/qt_graphics.h"
#include "cadhost/ui/dialog.h"
#include "cadhost/ui/headless_backend.h"
#include "cadhost/ui/qt_backend.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "support/qt_environment.h"

namespace cad {
namespace {

// Opens a modal dialog whose control 10 hosts a graphics view of a drawing with one red line, then
// checks by pixel count that the line shows and that a wheel step shrinks it. The dialog builds
// the device and view when it initialises, passes paint, resize and wheel events on to them, and
// releases them when destroyed. Since doModal() blocks, the measuring happens in a hook that runs
// once the window is shown and ends the dialog with IDOK.
constexpr ModuleHandle kModule{0x9e5};

// The view of a drawing's model space in control 10, zoomed by the wheel.
class ViewDialog : public Dialog, public PreviewEventHandler {
public:
    explicit ViewDialog(const BlockRecord& drawable) : Dialog(1, nullptr), drawable_(drawable) {}
    GsView* view() const { return view_.get(); }
    int paints = 0;

protected:
    bool onInitDialog() override {
        // Each early return leaves view_ null but lets the dialog open; the handlers test for
        // that, and the hook's assertion reports it.
        if (!preview_.attach(*this)) return true;
        UseQtGraphics();
        GsManager* manager = GsManager::instance();
        GsKernelDescriptor descriptor;
        descriptor.addRequirements(GsKernelDescriptor::k3DDrawing);
        GsKernel* kernel = manager ? manager->acquireKernel(descriptor) : nullptr;
        if (!kernel || !preview_.nativeWindow()) return true;
        device_ = manager->createDevice(*kernel, *preview_.nativeWindow());
        device_->onSize(preview_.clientSize());
        view_ = kernel->createView();
        device_->add(view_.get());
        // Looks straight down at (50, 25) with a field of 100 by 50 units, so the line from x = 10
        // to x = 90 spans 80 of the 100 units.
        view_->setView({50, 25, 1}, {50, 25, 0}, {0, 1, 0}, 100, 50);
        view_->add(&drawable_, nullptr);
        return true;
    }
    void onDestroy() override {
        // Teardown runs from the inside out: drawables, view, device, then the control whose
        // window the device was created on.
        if (view_) view_->eraseAll();
        view_.reset();
        device_.reset();
        preview_.detach();
    }
    void onPaint() override {
        ++paints;
        if (!view_) return;
        view_->invalidate();
        view_->update();
    }
    void onResize(PixelSize size) override {
        if (device_) device_->onSize(size);
    }
    bool onMouseWheel(int delta, PreviewMouse) override {
        // A factor of 0.5 doubles the field width, from 100 to 200 units.
        if (view_) view_->zoom(delta < 0 ? 0.5 : 1.5);
        // Zooming changes only the view; the control needs a new paint to show it.
        preview_.invalidate();
        return true;
    }

private:
    const BlockRecord& drawable_;
    PreviewControl preview_{*this, 10};
    // Declared after preview_ and before view_, so implicit destruction also releases the view
    // first and the control last.
    std::unique_ptr<GsDevice> device_;
    std::unique_ptr<GsView> view_;
};

int RedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Antialiased lines between two pixel rows come out pink.
            count += c.red() > 200 && c.red() - c.green() > 60 && c.green() == c.blue();
        }
    return count;
}

TEST(PreviewChain, TheViewPaintsIntoThePreviewControlAndTheWheelZoomsIt) {
    DialogTemplate t;
    t.id = 1;
    t.width = 120;
    t.height = 80;
    t.controls = {{10, ControlKind::StaticText, "Preview", {5, 5, 110, 60}, StyleSunken},
                  {IDOK, ControlKind::DefaultPushButton, "OK", {60, 66, 50, 12}}};
    ResourceRegistry::instance().addDialog(kModule, t);

    auto db = Database::createDefault();
    auto line = std::make_unique<Line>(Point3d{10, 25, 0}, Point3d{90, 25, 0});
    line->setColorIndex(1);
    db->modelSpace().append(std::move(line));

    auto backend = std::make_shared<QtDialogBackend>();
    SetCurrentDialogBackend(backend);
    // The dialog keeps a reference to the model space, so db has to outlive it.
    ViewDialog dialog(db->modelSpace());
    int before = 0, after = 0;
    double fieldBefore = 0, fieldAfter = 0;
    backend->setShownHook([&](QDialog& window) {
        QWidget* control = QtDialogBackend::widgetOf(dialog, 10);
        ASSERT_NE(control, nullptr);
        ASSERT_NE(dialog.view(), nullptr) << "graphics need the GUI application";
        before = RedPixels(control->grab().toImage());
        fieldBefore = dialog.view()->fieldWidth();
        QWheelEvent wheel(QPointF(5, 5), control->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent() delivers before returning, so the next grab and field width already reflect
        // the zoom.
        QApplication::sendEvent(control, &wheel);
        after = RedPixels(control->grab().toImage());
        fieldAfter = dialog.view()->fieldWidth();
        window.done(IDOK);
    });
    {
        ResourceModuleGuard resources(kModule);
        EXPECT_EQ(dialog.doModal(), IDOK);
    }
    EXPECT_GT(dialog.paints, 0);
    EXPECT_GT(before, 100) << "the red line shows in the control";
    EXPECT_DOUBLE_EQ(fieldAfter, 2 * fieldBefore);
    // Half the length should give about half the pixels; three quarters leaves room for
    // antialiasing.
    EXPECT_LT(after, before * 3 / 4) << "zoomed out, the line is shorter";
    EXPECT_GT(after, 0);
    // The backend and the registry are process-wide, so both are reset for later tests.
    SetCurrentDialogBackend(std::make_shared<HeadlessBackend>(LineSource(), PrintFunction()));
    ResourceRegistry::instance().removeModule(kModule);
}

}  // namespace
}  // namespace cad
