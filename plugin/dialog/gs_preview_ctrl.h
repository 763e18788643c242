#pragma once

#include <cstdint>
#include <memory>

#include "cadhost/geom/point.h"
#include "cadhost/gfx/graphics.h"
#include "cadhost/ui/dialog.h"
#include "resources/resource_ids.h"

namespace chvt {

// A static control of a dialog turned into a window of the host's graphics
// system: one device bound to the control's window, one view, optionally a
// model. The wheel zooms, the middle button pans, a middle double click
// returns to the fitted view, a left click takes the focus.
//
// When the host gives no manager, kernel, device or view the control stays
// inert (every handler does nothing) and its dialog works without a preview.
class GsPreviewCtrl : public cad::PreviewControl, public cad::PreviewEventHandler {
public:
    struct MousePoint {
        std::int32_t x = 0;
        std::int32_t y = 0;
    };

    GsPreviewCtrl(cad::Dialog& dialog, cad::ControlId id);
    ~GsPreviewCtrl() override;
    GsPreviewCtrl(const GsPreviewCtrl&) = delete;
    GsPreviewCtrl& operator=(const GsPreviewCtrl&) = delete;

    // Routes the control's window messages here; false when the control
    // cannot host a view.
    bool Subclass() { return attach(*this); }

    // Loads the cursors from `resources`, sets the reset zoom and, on the
    // first call, creates the graphics objects. True when a view is ready.
    bool AttachGraphics(cad::ModuleHandle resources, bool createModel);
    // Releases the graphics objects, each once; a second call does nothing.
    void DetachGraphics();
    // Applies the stored fitted view again, zoomed by resetZoomFactor.
    void ResetToExtents();
    bool HasGraphics() const { return gsView != nullptr; }

    // Window messages.
    void onPaint() override;
    void onResize(cad::PixelSize size) override;
    bool onMouseWheel(int delta, cad::PreviewMouse at) override;
    void onLButtonDown(cad::PreviewMouse at) override;
    void onMButtonDown(cad::PreviewMouse at) override;
    void onMButtonUp(cad::PreviewMouse at) override;
    void onMButtonDoubleClick(cad::PreviewMouse at) override;
    void onMouseMove(cad::PreviewMouse at) override;
    void onSetFocus() override;
    void onKillFocus() override;

    double resetZoomFactor = 0.0;
    double viewWidth = 0.0;
    double viewHeight = 0.0;
    cad::Point3d viewTarget{0, 0, 0};
    cad::Vector3d viewUp{0, 0, 0};
    cad::Point3d viewPosition{0, 0, 0};
    cad::CursorHandle idleCursor = nullptr;
    cad::CursorHandle panCursor = nullptr;
    cad::CursorHandle activeCursor = nullptr;
    cad::GsManager* gsManager = nullptr;  // the host's, not owned
    cad::GsKernel* gsKernel = nullptr;    // the host's, not owned
    std::unique_ptr<cad::GsDevice> gsDevice;
    std::unique_ptr<cad::GsView> gsView;
    std::unique_ptr<cad::GsModel> gsModel;
    bool ownsModel = false;
    bool panning = false;
    MousePoint lastMousePoint;
};

inline constexpr int kPanCursorId = IDC_CURSOR_PAN;
inline constexpr int kActiveCursorId = IDC_CURSOR_ACTIVE;
inline constexpr double kResetZoomFactor = 0.9;
inline constexpr double kWheelZoomOut = 0.5;
inline constexpr double kWheelZoomIn = 1.5;

}  // namespace chvt
