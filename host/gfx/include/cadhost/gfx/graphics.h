#pragma once
// The host's graphics system: a manager hands out kernels; a device bound to
// a window shows views; a view looks at drawables (block records of a
// drawing) through a camera; models group the drawables of a view. This
// part (cadhost_gfx) holds no Qt: a program that draws nothing never loads
// it; the painting kernel, the renderer, pictures and plots are
// cadhost_gfx_qt.

#include "cadhost/geom/matrix3d.h"
#include "cadhost/geom/point.h"
#include "cadhost/ui/native_window.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace cad {

class BlockRecord;
class GsDevice;
class GsModel;
class GsView;

class GsKernelDescriptor {
public:
    enum Requirement : std::uint32_t {
        k2DDrawing = 1u << 0,
        k3DDrawing = 1u << 1,
    };
    void addRequirements(std::uint32_t requirements) { requirements_ |= requirements; }
    std::uint32_t requirements() const { return requirements_; }
    bool hasRequirement(std::uint32_t requirement) const { return (requirements_ & requirement) == requirement; }

private:
    std::uint32_t requirements_ = 0;
};

// A drawing engine. Kernels belong to the manager; views are made and
// deleted through them.
class GsKernel {
public:
    virtual ~GsKernel() = default;
    virtual std::unique_ptr<GsView> createView() = 0;
    void deleteView(std::unique_ptr<GsView> view) { view.reset(); }
};

class GsManager {
public:
    // The process's manager: null when there are no graphics: in a program
    // that did not put the Qt graphics in place (cad::UseQtGraphics() of
    // cadhost/gfx/qt_graphics.h, library cadhost_gfx_qt), in a build without
    // the Qt parts, or in a process without a Qt GUI application (a headless
    // session). Dialog code must then leave its preview inert.
    static GsManager* instance();
    // What instance() asks: a function that gives the manager or null.
    using Provider = GsManager* (*)();
    static void setProvider(Provider provider);

    virtual ~GsManager() = default;
    // A kernel that meets every requirement of the descriptor, or null.
    virtual GsKernel* acquireKernel(const GsKernelDescriptor& descriptor) = 0;
    // A device that draws into window; null when window is not drawable. The
    // window must outlive the device.
    virtual std::unique_ptr<GsDevice> createDevice(GsKernel& kernel, NativeWindow& window) = 0;
    virtual std::unique_ptr<GsModel> createModel(GsKernel& kernel) = 0;
    void destroyDevice(std::unique_ptr<GsDevice> device) { device.reset(); }
    void destroyModel(std::unique_ptr<GsModel> model) { model.reset(); }
};

// A set of drawables that views share (kept for the interface's shape: a
// view remembers in which model each drawable was added).
class GsModel {
public:
    virtual ~GsModel() = default;
};

enum class Projection { Parallel, Perspective };

// A camera on drawables. Eye coordinates: x to the right, y up, z from the
// target towards the eye. Device coordinates: pixels of the device, x from
// the left edge, y from the bottom edge (y up), as the viewing maths of the
// graphics system has them; the device turns them into window rows itself.
class GsView {
public:
    GsView();
    virtual ~GsView();

    void setView(const Point3d& position, const Point3d& target, const Vector3d& upVector, double fieldWidth,
                 double fieldHeight, Projection projection = Projection::Parallel);
    Point3d position() const { return position_; }
    Point3d target() const { return target_; }
    Vector3d upVector() const { return up_; }
    double fieldWidth() const { return fieldWidth_; }
    double fieldHeight() const { return fieldHeight_; }
    Projection projection() const { return projection_; }

    // factor > 1 makes the picture larger (the field shrinks by the factor);
    // a factor that is not positive and finite is ignored.
    void zoom(double factor);
    // Moves eye and target together by a vector in eye coordinates.
    void dolly(const Vector3d& vector);
    void dolly(double x, double y, double z) { dolly(Vector3d(x, y, z)); }

    // World to eye coordinates (origin at the target).
    Matrix3d viewingMatrix() const;
    // World to device pixels: the field is fitted into the device (uniformly,
    // the narrower direction decides), its centre at the device's centre.
    Matrix3d worldToDeviceMatrix() const;

    // Drawables: block records whose entities the view draws at its next
    // update. The view keeps a pointer: erase a drawable before its drawing
    // is deleted.
    bool add(const BlockRecord* drawable, GsModel* model);
    bool erase(const BlockRecord* drawable);
    void eraseAll();
    const std::vector<const BlockRecord*>& drawables() const { return drawables_; }

    // Marks the picture out of date; update redraws it when it is.
    void invalidate() { valid_ = false; }
    bool isValid() const { return valid_; }
    void update();

    GsDevice* device() const { return device_; }
    PixelSize deviceSize() const;

private:
    friend class GsDevice;
    Point3d position_{0, 0, 1};
    Point3d target_{0, 0, 0};
    Vector3d up_{0, 1, 0};
    double fieldWidth_ = 1.0;
    double fieldHeight_ = 1.0;
    Projection projection_ = Projection::Parallel;
    std::vector<const BlockRecord*> drawables_;
    GsDevice* device_ = nullptr;
    bool valid_ = false;
};

// Draws its views into its window. Colours: ACI 7 is drawn in the
// background's contrast colour (black on light, white on dark).
class GsDevice {
public:
    explicit GsDevice(NativeWindow& window);
    virtual ~GsDevice();

    NativeWindow& window() const { return *window_; }
    // The pixel size of the drawing area: the window's when the device was
    // made, then what onSize says (the window's owner passes its resizes on).
    void onSize(PixelSize size);
    PixelSize size() const { return size_; }

    void add(GsView* view);
    void erase(GsView* view);
    const std::vector<GsView*>& views() const { return views_; }

    // 0xRRGGBB; white unless set.
    void setBackgroundColor(std::uint32_t rgb) { background_ = rgb; }
    std::uint32_t backgroundColor() const { return background_; }

    // Redraws every view into a frame and shows it in the window.
    void update();
    // Draws the views into a frame of the device's size (what update shows).
    virtual PixelImage render() = 0;

private:
    NativeWindow* window_;
    PixelSize size_;
    std::vector<GsView*> views_;
    std::uint32_t background_ = 0xFFFFFF;
};

}  // namespace cad
