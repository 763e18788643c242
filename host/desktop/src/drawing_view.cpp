#include "cadhost/desktop/drawing_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "cadhost/db/database.h"
#include "cadhost/editor/picking.h"

namespace cad {

namespace {

constexpr double kWheelStep = 1.2;       // zoom factor per wheel notch
constexpr double kExtentsMargin = 0.05;  // free border around the extents, per side
constexpr double kMinPixelsPerUnit = 1e-9;
constexpr double kMaxPixelsPerUnit = 1e9;

}  // namespace

DrawingView::DrawingView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::CrossCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, [this] {
        // While the middle button pans, the picture follows the hand; the
        // drawing is rendered when the button is let go.
        if (panning_) return;
        if (!pictureMatchesCamera()) {
            pictureValid_ = false;
            update();
        }
    });
}

DrawingView::~DrawingView() = default;

void DrawingView::setBlock(const BlockRecord* block) {
    block_ = block;
    transient_ = nullptr;
    cameraSet_ = false;
    if (width() > 0 && height() > 0) zoomExtents();
    drawingChanged();
}

void DrawingView::followBlock(std::function<const BlockRecord*()> source) {
    source_ = std::move(source);
    syncBlock();
}

void DrawingView::syncBlock() {
    if (source_ && source_() != block_) setBlock(source_());
}

void DrawingView::drawingChanged() {
    pictureValid_ = false;
    highlightValid_ = false;
    update();
}

void DrawingView::setHighlighted(std::vector<ObjectId> ids) {
    if (ids == highlighted_) return;
    highlighted_ = std::move(ids);
    highlightValid_ = false;
    update();
}

void DrawingView::setTrackedPoint(const std::optional<Point3d>& point) {
    tracked_ = point;
    update();
}

void DrawingView::setRubberBand(const std::optional<Point3d>& base, bool window) {
    bandBase_ = base;
    bandWindow_ = window;
    update();
}

void DrawingView::setSnapMarker(const std::optional<SnapPoint>& snap) {
    snap_ = snap;
    update();
}

void DrawingView::setGrid(bool shown, double spacing) {
    grid_ = shown;
    gridSpacing_ = spacing;
    update();
}

void DrawingView::setLineweightsShown(bool shown) {
    lineweights_ = shown;
    drawingChanged();
}

void DrawingView::setTransient(const Entity* entity) {
    transient_ = entity;
    update();
}

void DrawingView::transientChanged() { update(); }

void DrawingView::setBackground(std::uint32_t rgb) {
    background_ = rgb;
    drawingChanged();
}

// ---- Camera ------------------------------------------------------------------

Extents3d DrawingView::blockExtents() const {
    Extents3d box;
    if (block_ == nullptr) return box;
    for (const Entity* entity : block_->entities()) {
        Extents3d extents = entity->geomExtents();
        if (!extents.isEmpty()) box.addExtents(extents);
    }
    return box;
}

void DrawingView::zoomExtents() {
    const Extents3d box = blockExtents();
    Point2d centre(0.0, 0.0);
    double width = 100.0, height = 100.0;  // an empty drawing shows 100 units around the origin
    if (!box.isEmpty()) {
        centre = box.center().convert2d();
        width = box.width();
        height = box.height();
        if (width <= 0.0 && height <= 0.0) width = height = 1.0;  // a single point
    }
    const double available = 1.0 - 2.0 * kExtentsMargin;
    const double sx = width > 0.0 ? this->width() * available / width : kMaxPixelsPerUnit;
    const double sy = height > 0.0 ? this->height() * available / height : kMaxPixelsPerUnit;
    setCamera(centre, std::min(sx, sy));
}

void DrawingView::setCamera(const Point2d& centre, double pixelsPerUnit) {
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(pixelsPerUnit)) return;
    centre_ = centre;
    pixelsPerUnit_ = std::clamp(pixelsPerUnit, kMinPixelsPerUnit, kMaxPixelsPerUnit);
    cameraSet_ = true;
    changeCamera();
}

void DrawingView::zoomAt(const QPointF& pixel, double factor) {
    if (!(factor > 0.0) || !std::isfinite(factor)) return;
    const Point3d fixed = toWorld(pixel);
    const double scale = std::clamp(pixelsPerUnit_ * factor, kMinPixelsPerUnit, kMaxPixelsPerUnit);
    // The point under the cursor stays where it is.
    centre_ = Point2d(fixed.x - (pixel.x() - width() / 2.0) / scale, fixed.y + (pixel.y() - height() / 2.0) / scale);
    pixelsPerUnit_ = scale;
    changeCamera();
}

void DrawingView::panBy(const QPointF& pixels) {
    centre_ = Point2d(centre_.x - pixels.x() / pixelsPerUnit_, centre_.y + pixels.y() / pixelsPerUnit_);
    changeCamera();
}

void DrawingView::changeCamera() {
    highlightValid_ = false;
    settle_.start();
    update();
    emit cameraChanged();
}

bool DrawingView::pictureFitsWidget() const {
    return picture_.devicePixelRatio() == devicePixelRatioF() && picture_.deviceIndependentSize() == QSizeF(size());
}

bool DrawingView::pictureMatchesCamera() const {
    return pictureFitsWidget() && pictureCentre_.x == centre_.x && pictureCentre_.y == centre_.y &&
           picturePixelsPerUnit_ == pixelsPerUnit_;
}

QTransform DrawingView::pictureToView() const {
    if (!(picturePixelsPerUnit_ > 0.0)) return {};
    const double s = pixelsPerUnit_ / picturePixelsPerUnit_;
    const double w = width() / 2.0, h = height() / 2.0;
    const double dx = (pictureCentre_.x - centre_.x) * pixelsPerUnit_ + w - s * w;
    const double dy = -(pictureCentre_.y - centre_.y) * pixelsPerUnit_ + h - s * h;
    return QTransform(s, 0.0, 0.0, s, dx, dy);
}

Point3d DrawingView::toWorld(const QPointF& pixel) const {
    return {centre_.x + (pixel.x() - width() / 2.0) / pixelsPerUnit_,
            centre_.y - (pixel.y() - height() / 2.0) / pixelsPerUnit_, 0.0};
}

QPointF DrawingView::toPixel(const Point3d& world) const {
    return {(world.x - centre_.x) * pixelsPerUnit_ + width() / 2.0,
            height() / 2.0 - (world.y - centre_.y) * pixelsPerUnit_};
}

Matrix3d DrawingView::worldToDevice() const {
    return Matrix3d::translation(Vector3d(width() / 2.0, height() / 2.0, 0.0)) * Matrix3d::scaling(pixelsPerUnit_) *
           Matrix3d::translation(Vector3d(-centre_.x, -centre_.y, 0.0));
}

// ---- Painting ------------------------------------------------------------------

void DrawingView::renderDrawing() {
    // Rendered in the screen's own pixels: sharp on high-density screens.
    const double ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (picture_.size() != pixels) picture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(1.0);
    picture_.fill(QColor::fromRgb(background_));
    if (block_ != nullptr && !pixels.isEmpty()) {
        QPainter painter(&picture_);
        RenderOptions options;
        options.background = background_;
        options.penWidth = ratio;
        // Lineweights at their width on the screen (a millimetre is logicalDpi / 25.4 pixels).
        if (lineweights_) options.pixelsPerMillimetre = ratio * logicalDpiX() / 25.4;
        renderer_.draw(painter, *block_, Matrix3d::scaling(ratio) * worldToDevice(), pixels.height(), options);
    }
    picture_.setDevicePixelRatio(ratio);
    pictureValid_ = true;
    highlightValid_ = false;
    pictureCentre_ = centre_;
    picturePixelsPerUnit_ = pixelsPerUnit_;
    ++drawingRenders_;
}

void DrawingView::drawTransient(QPainter& painter) {
    if (transient_ == nullptr) return;
    RenderOptions options;
    options.background = background_;
    const Matrix3d toDevice = worldToDevice();
    const Database* drawing = block_ != nullptr ? block_->database() : transient_->database();
    if (const auto* reference = dynamic_cast<const BlockReference*>(transient_)) {
        const auto* inserted = drawing != nullptr ? drawing->get<BlockRecord>(reference->blockId()) : nullptr;
        if (inserted != nullptr) {
            transientRenderer_.draw(painter, *inserted, toDevice * reference->blockTransform(), height(), options);
        }
        return;
    }
    // Any other kind is drawn from a copy in a block of its own.
    BlockRecord scratch;
    scratch.append(transient_->clone());
    transientRenderer_.draw(painter, scratch, toDevice, height(), options);
}

void DrawingView::paintEvent(QPaintEvent*) {
    syncBlock();
    if (!cameraSet_ && width() > 0 && height() > 0) zoomExtents();
    if (!pictureValid_ || !pictureFitsWidget()) renderDrawing();
    QPainter painter(this);
    if (pictureMatchesCamera()) {
        painter.drawImage(0, 0, picture_);
    } else {
        // The camera is moving: the kept picture, moved and scaled, until it rests.
        painter.fillRect(rect(), QColor::fromRgb(background_));
        painter.setTransform(pictureToView());
        painter.drawImage(0, 0, picture_);
        painter.resetTransform();
        if (!settle_.isActive()) settle_.start();
    }
    if (pictureMatchesCamera()) {
        if (!highlightValid_) renderHighlight();
        if (!highlighted_.empty()) painter.drawImage(0, 0, highlightPicture_);
    }
    drawTransient(painter);
    drawOverlay(painter);
}

void DrawingView::renderHighlight() {
    // Kept until the selection, the drawing or the camera changes: a mouse
    // move over a large selection costs one picture, not its curves.
    highlightValid_ = true;
    const double ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (highlightPicture_.size() != pixels) highlightPicture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    highlightPicture_.setDevicePixelRatio(1.0);
    highlightPicture_.fill(Qt::transparent);
    const Database* drawing = block_ != nullptr ? block_->database() : nullptr;
    if (drawing != nullptr && !highlighted_.empty()) {
        QPainter painter(&highlightPicture_);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(90, 170, 255), 2.0 * ratio, Qt::DashLine);
        pen.setCosmetic(true);
        painter.setPen(pen);
        const Matrix3d toDevice = Matrix3d::scaling(ratio) * worldToDevice();
        const auto device = [&](const Point2d& p) {
            const Point3d d = toDevice * Point3d(p.x, p.y, 0.0);
            return QPointF(d.x, pixels.height() - d.y);
        };
        for (const ObjectId& id : highlighted_) {
            const Entity* entity = drawing->get<Entity>(id);
            if (entity == nullptr) continue;
            for (const PolylineSegment& piece : EntityCurves(*entity)) {
                if (!piece.isArc()) {
                    painter.drawLine(device(piece.start), device(piece.end));
                    continue;
                }
                QPolygonF arc;
                const int steps = std::max(4, static_cast<int>(std::ceil(std::fabs(piece.sweep) / (M_PI / 32.0))));
                for (int i = 0; i <= steps; ++i) arc << device(piece.pointAt(static_cast<double>(i) / steps));
                painter.drawPolyline(arc);
            }
        }
    }
    highlightPicture_.setDevicePixelRatio(ratio);
}

void DrawingView::drawOverlay(QPainter& painter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (grid_ && gridSpacing_ > 0.0 && gridSpacing_ * pixelsPerUnit_ >= 8.0) {
        painter.setPen(QPen(QColor(120, 130, 145), 1.0));
        const Point3d lo = toWorld(QPointF(0, height())), hi = toWorld(QPointF(width(), 0));
        for (double x = std::ceil(lo.x / gridSpacing_) * gridSpacing_; x <= hi.x; x += gridSpacing_)
            for (double y = std::ceil(lo.y / gridSpacing_) * gridSpacing_; y <= hi.y; y += gridSpacing_)
                painter.drawPoint(toPixel({x, y, 0.0}));
    }
    if (bandBase_ && tracked_) {
        const QPointF a = toPixel(*bandBase_), b = toPixel(*tracked_);
        if (bandWindow_) {
            const bool crossing = tracked_->x < bandBase_->x;
            const QColor colour = crossing ? QColor(90, 200, 120) : QColor(90, 150, 255);
            QColor fill = colour;
            fill.setAlpha(40);
            painter.setPen(QPen(colour, 1.0, crossing ? Qt::DashLine : Qt::SolidLine));
            painter.setBrush(fill);
            painter.drawRect(QRectF(a, b).normalized());
        } else {
            painter.setPen(QPen(QColor(230, 230, 230), 1.0, Qt::DashLine));
            painter.drawLine(a, b);
        }
    }
    if (snap_) {
        // The marker's shape tells the kind, as CAD programs draw them.
        const QPointF c = toPixel(snap_->point);
        const double r = 6.0;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor(255, 200, 0), 2.0));
        painter.setBrush(Qt::NoBrush);
        switch (snap_->kind) {
            case SnapKind::End:
                painter.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
                break;
            case SnapKind::Mid:
                painter.drawPolygon(QPolygonF(
                    {QPointF(c.x(), c.y() - r), QPointF(c.x() + r, c.y() + r), QPointF(c.x() - r, c.y() + r)}));
                break;
            case SnapKind::Centre:
                painter.drawEllipse(c, r, r);
                break;
            case SnapKind::Intersection:
                painter.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
                painter.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() - r));
                break;
            case SnapKind::Perpendicular:
                painter.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() + r));
                painter.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() - r, c.y() - r));
                painter.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x(), c.y()));
                painter.drawLine(QPointF(c.x(), c.y()), QPointF(c.x(), c.y() + r));
                break;
            case SnapKind::Nearest:
                painter.drawPolygon(QPolygonF({QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() - r),
                                               QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() + r)}));
                break;
        }
    }
    painter.restore();
}

QImage DrawingView::grabFrame() {
    syncBlock();
    if (!cameraSet_ && width() > 0 && height() > 0) zoomExtents();
    if (!isSettled()) renderDrawing();
    QImage frame = picture_.copy();
    QPainter painter(&frame);
    if (!highlighted_.empty()) {
        renderHighlight();
        painter.drawImage(0, 0, highlightPicture_);
    }
    drawTransient(painter);
    drawOverlay(painter);
    return frame;
}

void DrawingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!cameraSet_) zoomExtents();
    pictureValid_ = false;  // a new size is rendered at once: nothing to move
}

// ---- Input ---------------------------------------------------------------------

void DrawingView::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0.0) zoomAt(event->position(), std::pow(kWheelStep, notches));
    event->accept();
}

void DrawingView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        panning_ = true;
        panFrom_ = event->position();
        setCursor(Qt::ClosedHandCursor);
    } else if (event->button() == Qt::LeftButton) {
        emit pointPicked(toWorld(event->position()));
    } else if (event->button() == Qt::RightButton) {
        emit enterRequested();
    }
    event->accept();
}

void DrawingView::mouseMoveEvent(QMouseEvent* event) {
    if (panning_) {
        panBy(event->position() - panFrom_);
        panFrom_ = event->position();
    }
    emit cursorMoved(toWorld(event->position()));
    event->accept();
}

void DrawingView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && panning_) {
        panning_ = false;
        setCursor(Qt::CrossCursor);
        settle_.start();
    }
    event->accept();
}

void DrawingView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a left double click answers nothing: the first
    // one has picked, and a hasty double click must not answer the next prompt.
    if (event->button() == Qt::MiddleButton) zoomExtents();
    event->accept();
}

void DrawingView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        emit cancelRequested();
        event->accept();
        return;
    }
    if (!event->text().isEmpty() || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit textTyped(event);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace cad
