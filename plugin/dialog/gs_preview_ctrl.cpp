/*
 * Runs a parallel-projection view inside a dialog control. AttachGraphics goes from manager to
 * kernel, device, view and optional model, and DetachGraphics takes them down again. The mouse
 * handlers change the camera and then invalidate the control, and onPaint redraws the view. A null
 * gsView marks the inert state that the drawing and camera code tests. Panning runs from middle
 * button press to release and shares panning and lastMousePoint.
 */
#include "dialog/gs_preview_ctrl.h"

#include <utility>

namespace chvt {

GsPreviewCtrl::GsPreviewCtrl(cad::Dialog& dialog, cad::ControlId id) : cad::PreviewControl(dialog, id) {}

GsPreviewCtrl::~GsPreviewCtrl() { DetachGraphics(); }

bool GsPreviewCtrl::AttachGraphics(cad::ModuleHandle resources, bool createModel) {
    panCursor = cad::LoadCursorResource(resources, kPanCursorId);
    activeCursor = cad::LoadCursorResource(resources, kActiveCursorId);
    idleCursor = cad::CurrentCursor();
    resetZoomFactor = kResetZoomFactor;
    if (gsManager) return HasGraphics();

    cad::NativeWindow* window = nativeWindow();
    gsManager = cad::GsManager::instance();
    if (!gsManager || !window) {
        // A set gsManager means that attaching was already done, so it goes back to null to let a
        // later call try again.
        gsManager = nullptr;
        return false;
    }
    cad::GsKernelDescriptor descriptor;
    descriptor.addRequirements(cad::GsKernelDescriptor::k3DDrawing);
    gsKernel = gsManager->acquireKernel(descriptor);
    if (gsKernel) gsDevice = gsManager->createDevice(*gsKernel, *window);
    if (gsDevice) {
        gsDevice->onSize(clientSize());
        gsView = gsKernel->createView();
    }
    // A view implies a kernel, so gsKernel can be dereferenced here. A model that cannot be made
    // does not fail the call: ownsModel just stays false.
    if (gsView && createModel) {
        gsModel = gsManager->createModel(*gsKernel);
        ownsModel = gsModel != nullptr;
    }
    if (!gsView) {
        // Something the preview needs is missing: give back what was made
        // and stay inert.
        DetachGraphics();
        return false;
    }
    gsDevice->add(gsView.get());
    gsDevice->update();
    return true;
}

void GsPreviewCtrl::DetachGraphics() {
    // The view is emptied and taken off the device before the kernel deletes it, and the device
    // goes last, so it never refers to a deleted view.
    if (gsView) gsView->eraseAll();
    if (gsDevice && gsView) gsDevice->erase(gsView.get());
    if (gsKernel) {
        if (gsView) gsKernel->deleteView(std::move(gsView));
        gsKernel = nullptr;
    }
    gsView.reset();
    if (gsManager) {
        if (gsModel && ownsModel) gsManager->destroyModel(std::move(gsModel));
        if (gsDevice) gsManager->destroyDevice(std::move(gsDevice));
        gsManager = nullptr;
    }
    gsModel.reset();
    gsDevice.reset();
    ownsModel = false;
    panning = false;
}

void GsPreviewCtrl::ResetToExtents() {
    if (!gsView) return;
    // The whole camera is set anew first, so repeated resets do not add up their zoom.
    gsView->setView(viewPosition, viewTarget, viewUp, viewWidth, viewHeight, cad::Projection::Parallel);
    gsView->zoom(resetZoomFactor);
}

void GsPreviewCtrl::onPaint() {
    if (!gsView) return;
    gsView->invalidate();
    gsView->update();
}

void GsPreviewCtrl::onResize(cad::PixelSize size) {
    if (gsDevice) gsDevice->onSize(size);
}

bool GsPreviewCtrl::onMouseWheel(int delta, cad::PreviewMouse) {
    if (gsView) {
        cad::ShowCursor(activeCursor);
        // Only the sign of delta counts: -240 zooms out by the same factor as -120.
        gsView->zoom(delta < 0 ? kWheelZoomOut : kWheelZoomIn);
        invalidate();
    }
    return true;
}

void GsPreviewCtrl::onLButtonDown(cad::PreviewMouse) { setFocus(); }

void GsPreviewCtrl::onMButtonDown(cad::PreviewMouse at) {
    setFocus();
    panning = true;
    // Capture keeps moves and the release coming here when the pointer leaves the control during a
    // pan.
    captureMouse();
    // With a class cursor set, the system would put it back on each mouse move and hide the pan
    // cursor.
    setClassCursor(nullptr);
    cad::ShowCursor(panCursor);
    lastMousePoint = {at.x, at.y};
}

void GsPreviewCtrl::onMButtonUp(cad::PreviewMouse) {
    releaseMouse();
    setClassCursor(activeCursor);
    panning = false;
    cad::ShowCursor(idleCursor);
}

void GsPreviewCtrl::onMButtonDoubleClick(cad::PreviewMouse) {
    ResetToExtents();
    // Shown now rather than at whatever paints the control next.
    if (gsView) invalidate();
}

void GsPreviewCtrl::onMouseMove(cad::PreviewMouse at) {
    if (!gsView || !panning) return;
    // The mouse's way in pixels (y of the window grows downwards), turned
    // into eye coordinates: the picture follows the pointer.
    const cad::Vector3d pixels(static_cast<double>(lastMousePoint.x) - at.x,
                               static_cast<double>(at.y) - lastMousePoint.y, 0.0);
    // The vector is old minus new in x, so the camera moves against the pointer: from (100,80) to
    // (110,75) gives (-10,-5), and the picture goes right and up.
    if (const auto deviceToWorld = gsView->worldToDeviceMatrix().inverse()) {
        gsView->dolly((gsView->viewingMatrix() * *deviceToWorld) * pixels);
        invalidate();
    }
    // Moves on even when the matrix has no inverse, so the next step does not jump by the skipped
    // distance.
    lastMousePoint = {at.x, at.y};
}

void GsPreviewCtrl::onSetFocus() { setClassCursor(activeCursor); }

void GsPreviewCtrl::onKillFocus() { setClassCursor(idleCursor); }

}  // namespace chvt
