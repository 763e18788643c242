#include "cadhost/gfx/graphics.h"

#include <gtest/gtest.h>

namespace cad {
namespace {

// A device without drawing, to give views a pixel size.
class SizedDevice : public GsDevice {
public:
    explicit SizedDevice(NativeWindow& window) : GsDevice(window) {}
    PixelImage render() override { return PixelImage(size().width, size().height); }
};

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        device.add(&view);
        // A plan view of the box (0, 0) - (100, 40) on a 200 x 100 pixel device.
        view.setView({50, 20, 1}, {50, 20, 0}, {0, 1, 0}, 100, 40);
    }
    Point3d toDevice(Point3d p) const { return view.worldToDeviceMatrix() * p; }

    OffscreenWindow window{{200, 100}};
    SizedDevice device{window};
    GsView view;
};

void ExpectNear(const Point3d& actual, const Point3d& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST_F(ViewTest, TheFieldIsFittedIntoTheDeviceWithYUp) {
    // The width decides (2 px per unit); the target is the device's centre.
    ExpectNear(toDevice({50, 20, 0}), {100, 50, 0});
    ExpectNear(toDevice({0, 0, 0}), {0, 10, 0});
    ExpectNear(toDevice({100, 40, 0}), {200, 90, 0});
    // A tall field: the height decides.
    view.setView({50, 20, 1}, {50, 20, 0}, {0, 1, 0}, 10, 50);
    ExpectNear(toDevice({50, 45, 0}), {100, 100, 0});
}

TEST_F(ViewTest, ViewingMatrixPutsTheTargetAtTheOriginAndTheEyeOnZ) {
    view.setView({5, 5, 10}, {5, 5, 0}, {0, 1, 0}, 10, 10);
    ExpectNear(view.viewingMatrix() * Point3d(5, 5, 0), {0, 0, 0});
    EXPECT_NEAR((view.viewingMatrix() * Point3d(5, 5, 10)).z, 10.0, 1e-9);
    // With up along x, world x points up on the screen.
    view.setView({0, 0, 1}, {0, 0, 0}, {1, 0, 0}, 10, 10);
    ExpectNear(view.viewingMatrix() * Point3d(1, 0, 0), {0, 1, 0});
}

TEST_F(ViewTest, ZoomScalesThePictureAndTheTwoWheelFactorsAreNotInverse) {
    const double before = toDevice({60, 20, 0}).x - 100;
    view.zoom(0.5);
    view.zoom(1.5);
    EXPECT_NEAR(toDevice({60, 20, 0}).x - 100, 0.75 * before, 1e-9);
    for (double bad : {0.0, -2.0, std::numeric_limits<double>::infinity(), std::nan("")}) view.zoom(bad);
    EXPECT_NEAR(view.fieldWidth(), 100 / 0.75, 1e-9);
}

// A pan step: the pixel vector (last.x - x, y - last.y) through the viewing
// matrix times the inverse world-to-device matrix, then a dolly, makes the
// picture follow the mouse.
TEST_F(ViewTest, APanStepMovesThePictureWithTheMouse) {
    view.zoom(1.7);
    const Point3d before = toDevice({30, 10, 0});
    const int lastX = 50, lastY = 50, x = 62, y = 41;  // right and up on the screen (window rows grow down)
    const auto inverse = view.worldToDeviceMatrix().inverse();
    ASSERT_TRUE(inverse);
    const Vector3d step = (view.viewingMatrix() * *inverse) * Vector3d(lastX - x, y - lastY, 0);
    view.dolly(step);
    const Point3d after = toDevice({30, 10, 0});
    EXPECT_NEAR(after.x - before.x, x - lastX, 1e-9);
    EXPECT_NEAR(after.y - before.y, lastY - y, 1e-9);  // device y is up
    EXPECT_NEAR(view.position().z - view.target().z, 1.0, 1e-12);
}

TEST(GsViewDevice, ViewsAndDevicesForgetEachOtherWhenOneGoesFirst) {
    OffscreenWindow window({10, 10});
    auto device = std::make_unique<SizedDevice>(window);
    auto view = std::make_unique<GsView>();
    device->add(view.get());
    EXPECT_EQ(view->device(), device.get());
    device.reset();
    EXPECT_EQ(view->device(), nullptr);
    view->update();  // without a device: nothing happens

    device = std::make_unique<SizedDevice>(window);
    device->add(view.get());
    view.reset();
    EXPECT_TRUE(device->views().empty());
    device->update();
    EXPECT_EQ(window.presentCount(), 1);
}

TEST(GsKernelDescriptor, CollectsRequirements) {
    GsKernelDescriptor descriptor;
    EXPECT_FALSE(descriptor.hasRequirement(GsKernelDescriptor::k3DDrawing));
    descriptor.addRequirements(GsKernelDescriptor::k3DDrawing);
    EXPECT_TRUE(descriptor.hasRequirement(GsKernelDescriptor::k3DDrawing));
    EXPECT_FALSE(descriptor.hasRequirement(GsKernelDescriptor::k2DDrawing));
}

}  // namespace
}  // namespace cad
