#pragma once

// The drawing view: a block of a drawing (model space) drawn with the
// host's block renderer, looked at through a camera of its own. The wheel
// zooms around the cursor, the middle button pans, a double middle click
// zooms to the extents. A transient entity (what a jig drags) is drawn over
// the drawing without redrawing the drawing itself: the drawing's picture is
// kept until drawingChanged(). While the camera moves (wheel, panning) the
// kept picture is shown moved and scaled, and the drawing is rendered anew
// once the camera has rested for a moment: a large drawing pans and zooms
// without waiting for its full frames.

#include <QImage>
#include <QTimer>
#include <QTransform>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cadhost/db/object_id.h"
#include "cadhost/editor/object_snap.h"

#include "cadhost/geom/extents3d.h"
#include "cadhost/geom/matrix3d.h"
#include "cadhost/geom/point.h"
#include "cadhost/gfx/renderer.h"

namespace cad {

class BlockRecord;
class Database;
class Entity;
class FrameWorkers;

class DrawingView : public QWidget {
    Q_OBJECT

public:
    explicit DrawingView(QWidget* parent = nullptr);
    ~DrawingView() override;

    // What the view shows; null shows nothing. The view keeps the pointer:
    // set another block (or null) before the drawing goes.
    void setBlock(const BlockRecord* block);
    const BlockRecord* block() const { return block_; }
    // Shows whatever block the source gives, checked before every paint: a
    // drawing replaced under the view is never drawn from a stale pointer.
    void followBlock(std::function<const BlockRecord*()> source);
    // The block's entities changed: the next paint draws them again.
    void drawingChanged();

    // Drawn over the drawing until set to null; a block reference is drawn
    // with its block from the shown block's drawing.
    void setTransient(const Entity* entity);
    // The transient entity moved or changed.
    void transientChanged();
    const Entity* transient() const { return transient_; }

    // ---- Drawn over the drawing, without drawing it again -----------------
    // Entities shown as selected (of the shown block's drawing).
    void setHighlighted(std::vector<ObjectId> ids);
    const std::vector<ObjectId>& highlighted() const { return highlighted_; }
    // The point the cursor gives (with the drawing aids), where the rubber
    // band ends and the crosshair stands.
    void setTrackedPoint(const std::optional<Point3d>& point);
    // A line from `base` to the tracked point, or with `window` a window
    // (drawn solid to the right, dashed to the left: crossing).
    void setRubberBand(const std::optional<Point3d>& base, bool window);
    // The marker of the object snap that gave the tracked point.
    void setSnapMarker(const std::optional<SnapPoint>& snap);
    // Grid dots every `spacing` units (left out while they would crowd).
    void setGrid(bool shown, double spacing);
    // Lineweights drawn at their width (else every line a pixel wide).
    void setLineweightsShown(bool shown);
    bool lineweightsShown() const { return lineweights_; }

    // ---- Camera --------------------------------------------------------------
    void zoomExtents();
    // factor > 1 enlarges; the drawing point under `pixel` stays under it.
    void zoomAt(const QPointF& pixel, double factor);
    // Moves the picture by a distance in pixels (x right, y down).
    void panBy(const QPointF& pixels);
    void setCamera(const Point2d& centre, double pixelsPerUnit);
    Point2d centre() const { return centre_; }
    double pixelsPerUnit() const { return pixelsPerUnit_; }

    Point3d toWorld(const QPointF& pixel) const;
    QPointF toPixel(const Point3d& world) const;
    // Drawing coordinates to device pixels with y up, as the renderer takes them.
    Matrix3d worldToDevice() const;
    // The box of the shown block's entities; empty when nothing has extents.
    // Measured once for each state of the drawing (its change counter).
    Extents3d blockExtents() const;

    void setBackground(std::uint32_t rgb);
    std::uint32_t background() const { return background_; }
    // How often the drawing itself has been rendered (the transient and the
    // camera-free repaints reuse the picture).
    int drawingRenderCount() const { return drawingRenders_; }
    // The drawing exactly as the camera shows it now, transient included
    // (rendered when the kept picture is out of date).
    QImage grabFrame();
    // Whether the kept picture shows the drawing at the current camera.
    bool isSettled() const { return pictureValid_ && pictureMatchesCamera(); }
    // How long the camera rests before the drawing is rendered anew (longer
    // than the pause between two notches of a wheel turned slowly).
    static constexpr int kSettleMilliseconds = 120;

signals:
    void cursorMoved(const cad::Point3d& world);
    void pointPicked(const cad::Point3d& world);
    void cancelRequested();
    // The right button: Enter, as on the command line.
    void enterRequested();
    // A key the view does not use (the window passes it to the command line).
    void textTyped(QKeyEvent* event);
    void cameraChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void syncBlock();
    void renderDrawing();
    void renderBands(const Matrix3d& toDevice, const RenderOptions& given);
    std::size_t blockEntityCount();
    void drawTransient(QPainter& painter);
    void drawOverlay(QPainter& painter);
    void renderHighlight();
    void changeCamera();
    bool pictureFitsWidget() const;
    bool pictureMatchesCamera() const;
    // Kept picture pixels to the current camera's pixels.
    QTransform pictureToView() const;

    std::function<const BlockRecord*()> source_;
    const BlockRecord* block_ = nullptr;
    const Entity* transient_ = nullptr;
    BlockRenderer renderer_;
    BlockRenderer transientRenderer_;
    // A large drawing is rendered in horizontal bands at once, band 0 by
    // renderer_, each other band by its own renderer on its own thread.
    std::unique_ptr<FrameWorkers> workers_;
    std::vector<std::unique_ptr<BlockRenderer>> bandRenderers_;
    std::vector<std::vector<const Entity*>> bandEntities_;  // what reaches into each band, in order
    struct PlacedEntity {
        const Entity* entity;
        double top, bottom;  // the device rows it reaches, with the frame's margin
        bool everywhere;
    };
    std::vector<std::vector<PlacedEntity>> placed_;      // each part of the block's entities
    std::vector<std::vector<std::uint32_t>> rowCounts_;  // entities of each part by the row of their middle
    // What was measured of the shown block, and at which state of its drawing.
    struct BlockSummary {
        const BlockRecord* block = nullptr;
        const Database* drawing = nullptr;
        std::uint64_t changeCount = 0;
        bool valid = false;
        bool extentsKnown = false;
        Extents3d extents;
        std::size_t entities = 0;
        bool reachesKnown = false;
        int plainFrames = 0;                              // frames drawn without the boxes
        std::vector<BlockRenderer::EntityReach> reaches;  // as renderer_ tests them, in the block's order
    };
    // Brings the summary to the shown block and its drawing's state.
    BlockSummary& summary() const;
    mutable BlockSummary summary_;
    QImage picture_;
    bool pictureValid_ = false;  // shows the current entities at pictureCentre_/picturePixelsPerUnit_
    Point2d pictureCentre_{0.0, 0.0};
    double picturePixelsPerUnit_ = 0.0;
    QTimer settle_;
    int drawingRenders_ = 0;
    std::vector<ObjectId> highlighted_;
    QImage highlightPicture_;  // the highlighted entities at the picture's camera
    bool highlightValid_ = false;
    std::optional<Point3d> tracked_;
    std::optional<Point3d> bandBase_;
    bool bandWindow_ = false;
    std::optional<SnapPoint> snap_;
    bool grid_ = false;
    double gridSpacing_ = 10.0;
    bool lineweights_ = false;
    std::uint32_t background_ = 0x212830;

    Point2d centre_{0.0, 0.0};
    double pixelsPerUnit_ = 1.0;
    bool cameraSet_ = false;
    bool panning_ = false;
    QPointF panFrom_;
};

}  // namespace cad
