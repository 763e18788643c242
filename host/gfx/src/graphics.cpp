/*
 * Holds views, each an eye, a target and a field size that together give the matrix from world to
 * pixels, and devices that show them in a window. View and device point at each other without
 * owning, and each destructor clears the other's pointer. Changes to a view only mark it as out of
 * date; the picture is drawn when update() is called, and one device update covers all its views.
 */
#include "cadhost/gfx/graphics.h"

#include <algorithm>
#include <cmath>

namespace cad {

namespace {

struct EyeFrame {
    Vector3d x, y, z;
};

// x to the right, y up, z from the target towards the eye.
EyeFrame FrameOf(const Point3d& position, const Point3d& target, const Vector3d& up) {
    Vector3d z = position - target;
    // With the eye on the target there is no line of sight, so the view looks down the world's z
    // axis.
    if (z.isZeroLength()) z = Vector3d::kZAxis();
    z = z.normal();
    Vector3d x = up.crossProduct(z);
    if (x.isZeroLength()) {
        // Up along the line of sight: any direction across it will do.
        const Vector3d helper = std::abs(z.x) < 0.9 ? Vector3d::kXAxis() : Vector3d::kYAxis();
        // The 0.9 test keeps the helper well away from z, and taking off its part along z leaves a
        // direction square to it. For z = up = (0,0,1) this gives x = (1,0,0) and y = (0,1,0), the
        // usual plan view.
        x = helper - z * helper.dotProduct(z);
    }
    x = x.normal();
    return {x, z.crossProduct(x).normal(), z};
}

}  // namespace

GsView::GsView() = default;

GsView::~GsView() {
    if (device_) device_->erase(this);
}

// A field size that isn't finite becomes 0, which worldToDeviceMatrix() reads as not given; the
// sign is dropped.
void GsView::setView(const Point3d& position, const Point3d& target, const Vector3d& upVector, double fieldWidth,
                     double fieldHeight, Projection projection) {
    position_ = position;
    target_ = target;
    up_ = upVector;
    fieldWidth_ = std::isfinite(fieldWidth) ? std::abs(fieldWidth) : 0.0;
    fieldHeight_ = std::isfinite(fieldHeight) ? std::abs(fieldHeight) : 0.0;
    projection_ = projection;
    invalidate();
}

// A factor of 2 halves the field and so doubles the size on screen. Zero, negative and non-finite
// factors change nothing.
void GsView::zoom(double factor) {
    if (!(factor > 0.0) || !std::isfinite(factor)) return;
    fieldWidth_ /= factor;
    fieldHeight_ /= factor;
    invalidate();
}

// The vector is in the eye's own axes. Eye and target move together, so the direction of sight
// stays the same.
void GsView::dolly(const Vector3d& vector) {
    const EyeFrame frame = FrameOf(position_, target_, up_);
    const Vector3d move = frame.x * vector.x + frame.y * vector.y + frame.z * vector.z;
    position_ += move;
    target_ += move;
    invalidate();
}

Matrix3d GsView::viewingMatrix() const {
    const EyeFrame frame = FrameOf(position_, target_, up_);
    Matrix3d m;
    const Vector3d axes[3] = {frame.x, frame.y, frame.z};
    for (int row = 0; row < 3; ++row) {
        m(row, 0) = axes[row].x;
        m(row, 1) = axes[row].y;
        m(row, 2) = axes[row].z;
        // Puts the target, not the eye, at the origin.
        m(row, 3) = -axes[row].dotProduct(target_.asVector());
    }
    return m;
}

PixelSize GsView::deviceSize() const { return device_ ? device_->size() : PixelSize{}; }

Matrix3d GsView::worldToDeviceMatrix() const {
    const PixelSize size = deviceSize();
    const double width = std::max(size.width, 1);
    const double height = std::max(size.height, 1);
    double scale = 1.0;
    // With both field sizes given the smaller scale wins, so the whole field fits: 400 x 200 on
    // 800 x 600 pixels gives min(2, 3) = 2.
    if (fieldWidth_ > 0.0 && fieldHeight_ > 0.0)
        scale = std::min(width / fieldWidth_, height / fieldHeight_);
    else if (fieldWidth_ > 0.0)
        scale = width / fieldWidth_;
    else if (fieldHeight_ > 0.0)
        scale = height / fieldHeight_;
    Matrix3d device = Matrix3d::scaling(scale);
    // Applied after the scaling, so the target lands in the middle of the device whatever the
    // scale.
    device.preMultiplyBy(Matrix3d::translation({width / 2.0, height / 2.0, 0.0}));
    return device * viewingMatrix();
}

bool GsView::add(const BlockRecord* drawable, GsModel*) {
    if (!drawable) return false;
    if (std::find(drawables_.begin(), drawables_.end(), drawable) == drawables_.end()) drawables_.push_back(drawable);
    invalidate();
    return true;
}

bool GsView::erase(const BlockRecord* drawable) {
    const auto before = drawables_.size();
    std::erase(drawables_, drawable);
    invalidate();
    return drawables_.size() != before;
}

void GsView::eraseAll() {
    drawables_.clear();
    invalidate();
}

void GsView::update() {
    if (!device_) return;
    // The device marks all its views valid, so updating its other views afterwards doesn't draw
    // again.
    if (!valid_) device_->update();
}

GsDevice::GsDevice(NativeWindow& window) : window_(&window), size_(window.clientSize()) {}

GsDevice::~GsDevice() {
    for (GsView* view : views_) view->device_ = nullptr;
}

void GsDevice::onSize(PixelSize size) {
    size_ = {std::max(size.width, 0), std::max(size.height, 0)};
    for (GsView* view : views_) view->invalidate();
}

void GsDevice::add(GsView* view) {
    if (!view || std::find(views_.begin(), views_.end(), view) != views_.end()) return;
    // A view belongs to one device at a time; it must leave the old one before device_ is
    // overwritten, or the old one would keep a pointer to it.
    if (view->device_) view->device_->erase(view);
    views_.push_back(view);
    view->device_ = this;
    view->invalidate();
}

void GsDevice::erase(GsView* view) {
    if (!view) return;
    std::erase(views_, view);
    if (view->device_ == this) view->device_ = nullptr;
}

void GsDevice::update() {
    window_->present(render());
    for (GsView* view : views_) view->valid_ = true;
}

namespace {
GsManager::Provider g_provider = nullptr;
}  // namespace

// Null until a provider is set, so callers have to check.
GsManager* GsManager::instance() { return g_provider ? g_provider() : nullptr; }

void GsManager::setProvider(Provider provider) { g_provider = provider; }

}  // namespace cad
