/*
 * Shows one block of a drawing in a widget and turns mouse and keys into signals. The drawing is
 * rendered into a kept picture; while the camera moves, that picture is only shifted and scaled,
 * and a timer asks for a fresh one when the camera rests. Highlight, transient entity and overlay
 * are painted on top, so changing them leaves the picture alone. Large blocks are rendered in
 * horizontal bands on several threads, helped by measurements that are kept until the drawing's
 * change count moves. World and device y point up, widget y points down.
 */
#include "cadhost/desktop/drawing_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

#include "cadhost/db/database.h"
#include "cadhost/editor/picking.h"
#include "frame_workers.h"

namespace cad {

namespace {

constexpr double kWheelStep = 1.2;       // zoom factor per wheel notch
constexpr double kExtentsMargin = 0.05;  // free border around the extents, per side
// These limits keep the scale above zero, which matters because toWorld and panBy divide by it.
constexpr double kMinPixelsPerUnit = 1e-9;
constexpr double kMaxPixelsPerUnit = 1e9;
// A block of this many entities is rendered in bands on several threads; a
// band is at least this many pixel rows high.
constexpr std::size_t kBandedEntities = 2000;
constexpr unsigned kMostBands = 8;
constexpr int kLeastBandRows = 32;

}  // namespace

DrawingView::DrawingView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::CrossCursor);
    // Qt does not clear the widget before painting, so paintEvent has to cover the whole area
    // itself, with the picture or with a background fill.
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

DrawingView::~DrawingView() {
    // Each band's renderer goes on its own thread, before the threads end.
    workers_.reset();
}

// The block is stored before zoomExtents runs, because that calls syncBlock: with the old block
// still in place it would see a difference and come back here. A widget without a size cannot be
// fitted yet, so cameraSet_ stays false and the first paint does it.
void DrawingView::setBlock(const BlockRecord* block) {
    block_ = block;
    // Nothing measured of another block is kept: its entities may be gone
    // (a drawing replaced), even if the new block has its address.
    summary_ = BlockSummary();
    transient_ = nullptr;
    cameraSet_ = false;
    if (width() > 0 && height() > 0) zoomExtents();
    drawingChanged();
}

void DrawingView::followBlock(std::function<const BlockRecord*()> source) {
    source_ = std::move(source);
    syncBlock();
}

// A view without a source keeps the block it was given through setBlock. With one, paintEvent,
// zoomExtents and grabFrame call this first, before they read block_.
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

// The rubber band, snap marker, grid and transient setters work like this one: they ask for a
// repaint but leave pictureValid_ alone, since what they change is painted over the kept picture.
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

// Line widths and the background are part of the picture itself, so these two setters must have it
// rendered again.
void DrawingView::setLineweightsShown(bool shown) {
    lineweights_ = shown;
    drawingChanged();
}

// Only the pointer is kept. The entity has to stay alive until another one or null is set, and a
// change made to it shows after transientChanged().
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

DrawingView::BlockSummary& DrawingView::summary() const {
    // A block outside a drawing has no change counter: it is measured anew
    // every time.
    const Database* drawing = block_ != nullptr ? block_->database() : nullptr;
    const std::uint64_t count = drawing != nullptr ? drawing->changeCount() : 0;
    if (!summary_.valid || drawing == nullptr || summary_.block != block_ || summary_.drawing != drawing ||
        summary_.changeCount != count) {
        // Starting from an empty summary drops the extents and reaches along with the count, so
        // all of them belong to the same state of the drawing. Only the entities are counted here;
        // the others are filled in when first needed.
        summary_ = BlockSummary();
        summary_.block = block_;
        summary_.drawing = drawing;
        summary_.changeCount = count;
        summary_.valid = true;
        if (block_ != nullptr) block_->forEachEntity([&](const Entity&) { ++summary_.entities; });
    }
    return summary_;
}

Extents3d DrawingView::blockExtents() const {
    BlockSummary& known = summary();
    if (known.extentsKnown) return known.extents;
    Extents3d box;
    if (block_ != nullptr) {
        block_->forEachEntity([&](const Entity& entity) {
            const Extents3d extents = entity.geomExtents();
            if (!extents.isEmpty()) box.addExtents(extents);
        });
    }
    known.extents = box;
    known.extentsKnown = true;
    return box;
}

std::size_t DrawingView::blockEntityCount() { return summary().entities; }

void DrawingView::zoomExtents() {
    // The drawing may have been replaced since the last paint.
    syncBlock();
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
    // The smaller scale wins so that both directions fit. A box of 200 by 100 units in a widget of
    // 1000 by 400 gives 1000 * 0.9 / 200 = 4.5 and 400 * 0.9 / 100 = 3.6, so 3.6 is used. A box
    // with no height gets the largest scale for y and leaves the choice to its width.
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
    // Read before the scale changes, since toWorld uses the current one. In a widget 800 wide with
    // centre 0 and scale 2, pixel 600 is world 100; doubling the scale puts the centre at 100 -
    // 200 / 4 = 50, and pixel 600 still shows 50 + 200 / 4 = 100.
    const Point3d fixed = toWorld(pixel);
    const double scale = std::clamp(pixelsPerUnit_ * factor, kMinPixelsPerUnit, kMaxPixelsPerUnit);
    // The point under the cursor stays where it is.
    centre_ = Point2d(fixed.x - (pixel.x() - width() / 2.0) / scale, fixed.y + (pixel.y() - height() / 2.0) / scale);
    pixelsPerUnit_ = scale;
    changeCamera();
}

// The centre moves against the hand: at 2 pixels per unit, a drag of 10 pixels to the right takes
// it 5 units to the left. The sign of y differs because pixels count downwards.
void DrawingView::panBy(const QPointF& pixels) {
    centre_ = Point2d(centre_.x - pixels.x() / pixelsPerUnit_, centre_.y + pixels.y() / pixelsPerUnit_);
    changeCamera();
}

// pictureValid_ is left as it is on purpose: paintEvent then shows the old picture moved instead
// of rendering each step. Each call starts the timer afresh, so rendering waits until the changes
// pause.
void DrawingView::changeCamera() {
    highlightValid_ = false;
    settle_.start();
    update();
    emit cameraChanged();
}

bool DrawingView::pictureFitsWidget() const {
    return picture_.devicePixelRatio() == devicePixelRatioF() && picture_.deviceIndependentSize() == QSizeF(size());
}

// Comparing doubles exactly works here because renderDrawing copies the very camera values it
// rendered with.
bool DrawingView::pictureMatchesCamera() const {
    return pictureFitsWidget() && pictureCentre_.x == centre_.x && pictureCentre_.y == centre_.y &&
           picturePixelsPerUnit_ == pixelsPerUnit_;
}

// Maps a picture pixel to its world point with the old camera and back to a pixel with the new
// one. For a width of 800, an unchanged centre and a scale going from 2 to 4, s is 2 and dx is 400
// - 800 = -400, so the middle pixel 400 stays at 400. It takes the picture to be as large as the
// widget, which paintEvent sees to beforehand.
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

// Has y pointing up from the widget's bottom edge, unlike toPixel. Code that paints with this
// matrix directly has to turn a y into height minus y.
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
    // Set to 1 while rendering so that the painters count real pixels; the ratio is already in the
    // matrix. It is set back afterwards so that the picture is drawn at widget size.
    picture_.setDevicePixelRatio(1.0);
    picture_.fill(QColor::fromRgb(background_));
    if (block_ != nullptr && !pixels.isEmpty()) {
        RenderOptions options;
        options.background = background_;
        // A thin line is one widget pixel wide, which is two picture pixels at a ratio of 2.
        options.penWidth = ratio;
        options.levelOfDetail = true;
        // Lineweights at their width on the screen (a millimetre is logicalDpi / 25.4 pixels).
        if (lineweights_) options.pixelsPerMillimetre = ratio * logicalDpiX() / 25.4;
        renderBands(Matrix3d::scaling(ratio) * worldToDevice(), options);
    }
    picture_.setDevicePixelRatio(ratio);
    pictureValid_ = true;
    highlightValid_ = false;
    pictureCentre_ = centre_;
    picturePixelsPerUnit_ = pixelsPerUnit_;
    ++drawingRenders_;
}

// Small blocks are drawn directly. For large ones the work has three rounds, each shared among the
// bands: measure the entities' boxes, find the rows each one reaches, then draw each band straight
// into its own rows of the picture. No lock is taken here; each band writes only to its own slot
// of the shared vectors.
void DrawingView::renderBands(const Matrix3d& toDevice, const RenderOptions& given) {
    const int width = picture_.width(), height = picture_.height();
    if (blockEntityCount() < kBandedEntities) {
        QPainter painter(&picture_);
        renderer_.draw(painter, *block_, toDevice, height, given);
        return;
    }
    // A large drawing: each band draws what reaches into it, found from the
    // entities' boxes, measured once for each state of the drawing.
    const unsigned hardware = std::thread::hardware_concurrency();
    // With 12 hardware threads and 900 rows this is min(12, 8, 28) = 8. With 60 rows it is 1, and
    // a thread count reported as 0 also ends in a single band.
    const int wanted =
        static_cast<int>(std::min({hardware, kMostBands, static_cast<unsigned>(height / kLeastBandRows)}));
    // The workers are made once and kept. A later change of height only decides whether they are
    // used, not how many there are. The renderer slots are sized here, before a task runs, so that
    // the bands never resize the vector.
    if (wanted >= 2 && !workers_) {
        workers_ = std::make_unique<FrameWorkers>(wanted);
        bandRenderers_.resize(static_cast<std::size_t>(workers_->bands()));
        workers_->setLast([this](int band) {
            if (band > 0) bandRenderers_[static_cast<std::size_t>(band)].reset();
        });
    }
    const int bands = wanted >= 2 ? workers_->bands() : 1;
    // The code after each round reads what the bands wrote, so it depends on run() returning only
    // when all of them have finished.
    const auto eachBand = [&](const std::function<void(int)>& task) {
        if (bands == 1)
            task(0);
        else
            workers_->run(task);
    };
    // Band 0 uses the view's own renderer, so its slot stays empty. The others make theirs on
    // first use inside a task, and keep it for later frames.
    const auto rendererOf = [&](int band) -> BlockRenderer& {
        if (band == 0) return renderer_;
        std::unique_ptr<BlockRenderer>& own = bandRenderers_[static_cast<std::size_t>(band)];
        if (!own) own = std::make_unique<BlockRenderer>();
        return *own;
    };
    BlockSummary& known = summary();
    if (bands == 1 && !known.reachesKnown && known.plainFrames++ == 0) {
        // One band: the first frame after a change walks the block as a
        // small one is drawn (measuring the boxes first would cost as much
        // again); the boxes pay from the next frame of the same drawing on.
        QPainter painter(&picture_);
        renderer_.draw(painter, *block_, toDevice, height, given);
        return;
    }
    if (!known.reachesKnown) {
        // Measured in parts at once, each by its band's renderer.
        std::vector<const Entity*> entities;
        entities.reserve(known.entities);
        block_->forEachEntity([&](const Entity& entity) { entities.push_back(&entity); });
        std::vector<std::vector<BlockRenderer::EntityReach>> parts(static_cast<std::size_t>(bands));
        eachBand([&](int part) {
            const std::size_t n = entities.size();
            // The cuts share out the remainder without gaps or overlaps: 10 entities in 4 parts
            // are cut at 0, 2, 5, 7 and 10.
            const std::vector<const Entity*> slice(
                entities.begin() + static_cast<std::ptrdiff_t>(n * static_cast<std::size_t>(part) / bands),
                entities.begin() + static_cast<std::ptrdiff_t>(n * static_cast<std::size_t>(part + 1) / bands));
            parts[static_cast<std::size_t>(part)] = rendererOf(part).reaches(*block_, slice);
        });
        known.reaches.clear();
        // Joined in part order, which keeps the block's order. What is drawn later covers what
        // came before, so this order must last until the drawing round.
        for (const auto& part : parts) known.reaches.insert(known.reaches.end(), part.begin(), part.end());
        known.reachesKnown = true;
    }
    // The widest line reaches this far beyond its box.
    RenderOptions options = given;
    const double widest = options.pixelsPerMillimetre > 0.0 ? 2.11 * options.pixelsPerMillimetre : options.penWidth;
    options.frameMargin = std::max(options.frameMargin, widest + 2.0);
    const double margin = options.frameMargin + 1.0;

    // Where each entity lies, in parts of the block's entities at once: the
    // device rows it reaches (a box as the device box of its centre and half
    // sizes, the renderer's own test); what misses the frame is left out,
    // what may show anywhere goes to every band. Then bands of about the same
    // number of entities (a drawing zoomed out lies in a few rows), at least
    // a row each; each band takes, in order, what reaches into it.
    const double ax = toDevice(0, 0), bx = toDevice(0, 1), cx = toDevice(0, 2), dx = toDevice(0, 3);
    // y is negated and taken from the height, so that py below counts rows from the top, as the
    // picture does.
    const double ay = -toDevice(1, 0), by = -toDevice(1, 1), cy = -toDevice(1, 2), dy = height - toDevice(1, 3);
    placed_.resize(static_cast<std::size_t>(bands));
    rowCounts_.resize(static_cast<std::size_t>(bands));
    const std::size_t count = known.reaches.size();
    eachBand([&](int part) {
        std::vector<PlacedEntity>& placed = placed_[static_cast<std::size_t>(part)];
        std::vector<std::uint32_t>& perRow = rowCounts_[static_cast<std::size_t>(part)];
        placed.clear();
        perRow.assign(static_cast<std::size_t>(height), 0);
        const std::size_t from = count * static_cast<std::size_t>(part) / static_cast<std::size_t>(bands);
        const std::size_t to = count * static_cast<std::size_t>(part + 1) / static_cast<std::size_t>(bands);
        for (std::size_t i = from; i < to; ++i) {
            const BlockRenderer::EntityReach& reach = known.reaches[i];
            if (reach.always) {
                placed.push_back({reach.entity, 0.0, 0.0, true});
                continue;
            }
            const Point3d lo = reach.box.minPoint(), hi = reach.box.maxPoint();
            const double mx = (lo.x + hi.x) / 2, my = (lo.y + hi.y) / 2, mz = (lo.z + hi.z) / 2;
            const double hx = (hi.x - lo.x) / 2, hy = (hi.y - lo.y) / 2, hz = (hi.z - lo.z) / 2;
            const double px = ax * mx + bx * my + cx * mz + dx, py = ay * mx + by * my + cy * mz + dy;
            // The absolute values keep the device box large enough under any rotation. Without
            // one, at scale 2, a box from x 10 to 30 has its centre at 40 + dx and a half width of
            // 20, so it spans 20 + dx to 60 + dx.
            const double rx = std::abs(ax) * hx + std::abs(bx) * hy + std::abs(cx) * hz;
            const double ry = std::abs(ay) * hx + std::abs(by) * hy + std::abs(cy) * hz;
            if (!(px + rx >= -margin && px - rx <= width + margin && py + ry >= -margin && py - ry <= height + margin))
                continue;
            placed.push_back({reach.entity, py - ry - margin, py + ry + margin, false});
            // An entity counts once, in the row of its centre. The centre can lie outside the
            // picture while the box reaches in, hence the clamp to the first or last row.
            ++perRow[static_cast<std::size_t>(std::clamp(static_cast<int>(py), 0, height - 1))];
        }
    });
    std::vector<int> bounds(static_cast<std::size_t>(bands) + 1, height);
    bounds[0] = 0;
    std::size_t total = 0;
    std::vector<std::size_t> perRow(static_cast<std::size_t>(height), 0);
    for (const auto& part : rowCounts_)
        for (std::size_t row = 0; row < perRow.size(); ++row) perRow[row] += part[row];
    for (std::size_t each : perRow) total += each;
    std::size_t sum = 0;
    int row = 0;
    for (int band = 1; band < bands; ++band) {
        // Rows are added until the next one would exceed the band's share; sum and row carry on
        // from band to band, since the shares are counted from the top.
        const std::size_t share = total * static_cast<std::size_t>(band) / static_cast<std::size_t>(bands);
        while (row < height && sum + perRow[static_cast<std::size_t>(row)] <= share)
            sum += perRow[static_cast<std::size_t>(row++)];
        // The clamp gives each band at least one row. With 4 bands and all centres in row 0, row
        // stays 0 and the bounds become 1, 2 and 3. There is always room, as several bands are
        // used only from 64 rows up. With nothing counted, the height is split evenly.
        bounds[static_cast<std::size_t>(band)] =
            std::clamp(total > 0 ? row : height * band / bands, bounds[static_cast<std::size_t>(band) - 1] + 1,
                       height - (bands - band));
    }
    bandEntities_.resize(static_cast<std::size_t>(bands));

    // Names are looked up through indexes that the tables make when first
    // asked: made here, so that the bands only read them.
    if (const Database* drawing = block_->database()) {
        drawing->layers().lookup("0");
        drawing->linetypes().lookup("Continuous");
        drawing->textStyles().lookup("Standard");
        drawing->blocks().lookup("*Model_Space");
    }
    // Fetched once, before the bands start: bits() may detach the image from shared data, which
    // must not happen on several threads at once.
    uchar* bits = picture_.bits();
    const qsizetype stride = picture_.bytesPerLine();
    const QImage::Format format = picture_.format();
    eachBand([&](int band) {
        const int top = bounds[static_cast<std::size_t>(band)], bottom = bounds[static_cast<std::size_t>(band) + 1];
        std::vector<const Entity*>& entities = bandEntities_[static_cast<std::size_t>(band)];
        entities.clear();
        // Going through the parts in order keeps the drawing order within the band. An entity that
        // crosses a bound goes to both bands, and each draws only its own rows of it. The first
        // and last bands skip the test at the picture's outer edge, where the frame test has
        // already decided.
        for (const std::vector<PlacedEntity>& part : placed_)
            for (const PlacedEntity& each : part)
                if (each.everywhere || ((band + 1 == bands || each.top < bottom) && (band == 0 || each.bottom >= top)))
                    entities.push_back(each.entity);
        // The band's rows of the picture, drawn in place; device y up, so
        // the band's bottom is its origin.
        QImage rows(bits + top * stride, width, bottom - top, stride, format);
        QPainter painter(&rows);
        // For rows 300 to 600 of a picture 900 high, the shift is -300: the band's lower edge, at
        // device y 300, becomes 0.
        const Matrix3d toBand = Matrix3d::translation(Vector3d(0.0, -(height - bottom), 0.0)) * toDevice;
        rendererOf(band).draw(painter, *block_, entities, toBand, bottom - top, options);
    });
}

void DrawingView::drawTransient(QPainter& painter) {
    if (transient_ == nullptr) return;
    RenderOptions options;
    options.background = background_;
    const Matrix3d toDevice = worldToDevice();
    // The viewed block's drawing comes first, as the transient entity need not belong to one yet.
    const Database* drawing = block_ != nullptr ? block_->database() : transient_->database();
    // A block reference is drawn from its definition with its own transform added, without a copy.
    // If the definition is not found, nothing is drawn.
    if (const auto* reference = dynamic_cast<const BlockReference*>(transient_)) {
        const auto* inserted = drawing != nullptr ? drawing->get<BlockRecord>(reference->blockId()) : nullptr;
        if (inserted != nullptr) {
            transientRenderer_.draw(painter, *inserted, toDevice * reference->blockTransform(), height(), options);
        }
        return;
    }
    // Any other kind is drawn from a copy in a block of its own.
    BlockRecord scratch;
    // The copy goes into the scratch block, so the entity itself stays where it is and both block
    // and copy are gone after this paint.
    scratch.append(transient_->clone());
    transientRenderer_.draw(painter, scratch, toDevice, height(), options);
}

void DrawingView::paintEvent(QPaintEvent*) {
    syncBlock();
    if (!cameraSet_ && width() > 0 && height() > 0) zoomExtents();
    // Changed content or a new size or pixel ratio is rendered right here. A camera that has
    // merely moved does not count, and takes the branch with the stretched picture below.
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
        // The timer can run out during a pan, when its handler does nothing. Starting it again
        // makes sure that a fresh picture still follows.
        if (!settle_.isActive()) settle_.start();
    }
    // The highlight is made for the current camera, so it is left out while the stretched picture
    // is showing and returns with the next rendering.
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
            // A highlighted id may no longer lead to an entity, for instance after it was erased;
            // it is passed over.
            if (entity == nullptr) continue;
            for (const PolylineSegment& piece : EntityCurves(*entity)) {
                if (!piece.isArc()) {
                    painter.drawLine(device(piece.start), device(piece.end));
                    continue;
                }
                QPolygonF arc;
                // One step for each 1/64 of a full circle: a quarter arc gets 16 steps, a full
                // circle 64, and a tiny arc still 4. The loop includes both 0 and steps, so the
                // arc's two ends are met exactly.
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
    // Below 8 pixels between points the grid is hidden, which also limits the loops: a spacing of
    // 10 at 0.5 pixels per unit would be 5 pixels and is not drawn.
    if (grid_ && gridSpacing_ > 0.0 && gridSpacing_ * pixelsPerUnit_ >= 8.0) {
        painter.setPen(QPen(QColor(120, 130, 145), 1.0));
        const Point3d lo = toWorld(QPointF(0, height())), hi = toWorld(QPointF(width(), 0));
        // Starts at the first multiple of the spacing inside the view: from -23 with a spacing of
        // 10, ceil(-2.3) * 10 = -20.
        for (double x = std::ceil(lo.x / gridSpacing_) * gridSpacing_; x <= hi.x; x += gridSpacing_)
            for (double y = std::ceil(lo.y / gridSpacing_) * gridSpacing_; y <= hi.y; y += gridSpacing_)
                painter.drawPoint(toPixel({x, y, 0.0}));
    }
    if (bandBase_ && tracked_) {
        const QPointF a = toPixel(*bandBase_), b = toPixel(*tracked_);
        if (bandWindow_) {
            // The direction of the drag decides the look: to the left of the base it is a crossing
            // window, green and dashed, otherwise blue and solid.
            const bool crossing = tracked_->x < bandBase_->x;
            const QColor colour = crossing ? QColor(90, 200, 120) : QColor(90, 150, 255);
            QColor fill = colour;
            fill.setAlpha(40);
            painter.setPen(QPen(colour, 1.0, crossing ? Qt::DashLine : Qt::SolidLine));
            painter.setBrush(fill);
            // The second corner may lie on any side of the first, which would give negative sizes
            // without normalized().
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
                // The corners are listed crosswise, top pair then bottom pair, so the closed
                // outline forms an hourglass and not a square.
                painter.drawPolygon(QPolygonF({QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() - r),
                                               QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() + r)}));
                break;
        }
    }
    painter.restore();
}

// Does not wait for the timer: an unsettled view is rendered on the spot, so the frame shows the
// current camera. The copy keeps the pixel ratio, so the transient entity and overlay are painted
// in widget coordinates as on the screen, and kept picture and returned image stay separate.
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

// A camera already set is kept. Since pixels are measured from the widget's middle, the same world
// point stays in the centre at any size.
void DrawingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!cameraSet_) zoomExtents();
    pictureValid_ = false;  // a new size is rendered at once: nothing to move
}

// ---- Input ---------------------------------------------------------------------

void DrawingView::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for one notch of an ordinary wheel, and finer devices send fractions. 240
    // makes 2 notches and a factor of 1.44; -120 zooms out by 1 / 1.2.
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
        // Panning comes before the signal below, so that cursorMoved carries the world point under
        // the new camera. panFrom_ follows the mouse because panBy takes the step since the last
        // event, not the whole drag.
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
        // The timer may have run out during the pan, so it is started again here to have the
        // drawing rendered at its final place.
        settle_.start();
    }
    event->accept();
}

// Qt sends this event in place of the second press, and the inherited handler would pass it on to
// mousePressEvent as another pick.
void DrawingView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a left double click answers nothing: the first
    // one has picked, and a hasty double click must not answer the next prompt.
    if (event->button() == Qt::MiddleButton) zoomExtents();
    event->accept();
}

void DrawingView::keyPressEvent(QKeyEvent* event) {
    // Checked first because Escape can carry a text of its own and would otherwise go out as typed
    // input.
    if (event->key() == Qt::Key_Escape) {
        emit cancelRequested();
        event->accept();
        return;
    }
    if (!event->text().isEmpty() || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The event belongs to Qt and lives only as long as its delivery, so a receiver has to use
        // it at once and not keep the pointer.
        emit textTyped(event);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace cad
