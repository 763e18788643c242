#include "cadhost/gfx/renderer.h"

#include "cadhost/base/numbers.h"
#include "cadhost/base/strings.h"
#include "cadhost/db/attributes.h"
#include "cadhost/db/database.h"
#include "cadhost/db/entities.h"
#include "cadhost/db/raw_geometry.h"
#include "cadhost/db/tables.h"
#include "cadhost/text/font_resolver.h"
#include "cadhost/text/text_extents.h"

#include "curves.h"
#include "entity_grid.h"

#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRawFont>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

namespace cad {

namespace {

constexpr int kMaxNesting = 16;      // deeper references (or a block inserting itself) are not drawn
constexpr double kTolerance = 0.25;  // device pixels between a curve and its chords

QColor ToQColor(std::uint32_t rgb) { return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// What an entity inherits from the reference that inserts its block.
struct Inherited {
    int color = 7;                             // for colour 0 (by block)
    int lineweight = kLineweightDefault;       // for lineweight "by block"
    const LinetypeRecord* linetype = nullptr;  // for linetype "ByBlock"; null = continuous
    const LayerRecord* layer = nullptr;        // for entities on layer "0"
};

struct Style {
    QColor color;
    const LinetypeRecord* linetype = nullptr;
    double linetypeScale = 1.0;
    const LayerRecord* layer = nullptr;
    int colorIndex = 7;
    int lineweight = kLineweightDefault;  // hundredths of a millimetre, or the default
};

// The box a kept entity is tested against the frame by: the box its groups
// say, which the drawing's extents use too; a multi-line text's letters may
// reach a height beyond the frames of its lines (ascenders, accents,
// descenders).
Extents3d KeptReachOf(const RawEntity& raw) {
    Extents3d box = KeptGeometryBox(raw);
    if (box.isEmpty() || raw.dxfName() != "MTEXT") return box;
    const auto text = ReadMultilineText(raw);
    const double margin = text ? text->height : 0.0;
    return box.addPoint(box.minPoint() - Vector3d{margin, margin, 0.0})
        .addPoint(box.maxPoint() + Vector3d{margin, margin, 0.0});
}

std::mutex& FontLoading() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

struct BlockRenderer::Impl {
    struct Font {
        bool valid = false;
        QRawFont raw;
        double capHeight = 700.0;  // font units
        // The same face as a font of the font database, which a PDF can embed
        // (a raw font read from a file it cannot); made when first asked for.
        bool textFontTried = false;
        QRawFont textFont;
        struct Glyph {
            QPainterPath outline;
            double advance = 0.0;  // font units
        };
        std::unordered_map<quint32, Glyph> glyphs;
    };

    Font& font(const std::string& styleFontFile) {
        auto it = fonts.find(styleFontFile);
        if (it != fonts.end()) return it->second;
        // Renderers of the bands of one frame load their fonts at once; the
        // font database is asked one at a time.
        std::lock_guard lock(FontLoading());
        Font& font = fonts[styleFontFile];
        const std::string path = ResolveFontFile(styleFontFile);
        const FontScale scale = metrics.fontScale(styleFontFile);
        if (!path.empty() && scale.unitsPerEm > 0) {
            // One pixel of this raw font is one font unit: glyph outlines come in
            // font units, as the text extents measure them.
            font.raw = QRawFont(QString::fromStdString(path), scale.unitsPerEm, QFont::PreferNoHinting);
            font.valid = font.raw.isValid();
            font.capHeight = scale.capHeight > 0 ? scale.capHeight : 0.7 * scale.unitsPerEm;
        }
        return font;
    }

    // The font that draws real text: the file registered with the font
    // database once, then its family and style at one pixel a font unit.
    const QRawFont* textFont(Font& font, const std::string& styleFontFile) {
        if (!font.valid) return nullptr;
        if (!font.textFontTried) {
            std::lock_guard lock(FontLoading());
            font.textFontTried = true;
            const QString path = QString::fromStdString(ResolveFontFile(styleFontFile));
            const int id = QFontDatabase::addApplicationFont(path);
            const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) {
                QFont qfont(families.front());
                qfont.setStyleName(font.raw.styleName());
                qfont.setPixelSize(static_cast<int>(std::lround(font.raw.pixelSize())));
                qfont.setHintingPreference(QFont::PreferNoHinting);
                qfont.setKerning(false);
                qfont.setStyleStrategy(QFont::NoFontMerging);
                QRawFont made = QRawFont::fromFont(qfont);
                if (made.isValid() && made.familyName() == font.raw.familyName() &&
                    made.styleName() == font.raw.styleName())
                    font.textFont = made;
            }
        }
        return font.textFont.isValid() ? &font.textFont : nullptr;
    }

    // A glyph's outline and advance, loaded once: the font loads a glyph
    // afresh for every question about it, at this size a costly one.
    const Font::Glyph& glyph(Font& font, quint32 index) {
        auto it = font.glyphs.find(index);
        if (it == font.glyphs.end()) {
            const QList<QPointF> advance = font.raw.advancesForGlyphIndexes({index}, QRawFont::SeparateAdvances);
            it =
                font.glyphs
                    .emplace(index, Font::Glyph{font.raw.pathForGlyph(index), advance.isEmpty() ? 0.0 : advance[0].x()})
                    .first;
        }
        return it->second;
    }

    // A text's measured frame, kept between frames (measuring loads every
    // glyph's outline).
    Extents3d textFrame(const std::string& fontFile, const std::string& text, double height, double widthFactor,
                        double oblique) {
        std::string key = fontFile;
        key += '\0';
        key += text;
        for (double value : {height, widthFactor, oblique})
            key.append(reinterpret_cast<const char*>(&value), sizeof value);
        const auto it = frames.find(key);
        if (it != frames.end()) return it->second;
        if (frames.size() > 100000) frames.clear();
        const Extents3d frame = TextExtents(fontFile, text, height, widthFactor, oblique);
        frames.emplace(std::move(key), frame);
        return frame;
    }

    // The reach of an entity kept as its groups (without its style) from
    // what its groups say, read once for each revision of them: reading their
    // numbers is most of a frame that shows few of them.
    // Frames walk the entities in the same order, so the reaches are kept in
    // that order too; what moved is found by its revision.
    Extents3d keptReach(const RawEntity& raw) {
        const std::uint64_t revision = raw.revision();
        if (keptCursor < keptInOrder.size() && keptInOrder[keptCursor].revision == revision)
            return keptInOrder[keptCursor++].reach;
        const auto known = keptReaches.find(revision);
        const Extents3d reach = known != keptReaches.end() ? known->second : KeptReachOf(raw);
        if (known == keptReaches.end()) keptReaches.emplace(revision, reach);
        if (keptCursor < keptInOrder.size())
            keptInOrder[keptCursor] = {revision, reach};
        else
            keptInOrder.push_back({revision, reach});
        ++keptCursor;
        return reach;
    }
    // Forgets the reaches of entities that are gone, once they are most.
    void endFrame() {
        if (keptReaches.size() > 2 * keptCursor + 10000) keptReaches.clear();
        keptInOrder.resize(keptCursor);
        keptCursor = 0;
    }

    struct KeptReachEntry {
        std::uint64_t revision = 0;
        Extents3d reach;
    };
    TextMetrics metrics;
    std::unordered_map<std::uint64_t, Extents3d> keptReaches;
    std::vector<KeptReachEntry> keptInOrder;
    std::size_t keptCursor = 0;
    std::unordered_map<std::string, Font> fonts;
    std::unordered_map<std::string, Extents3d> frames;
    // Plots: how often frames walked a block at the top, and the index of a
    // large one walked more than once (a plot's drawing does not change
    // while it plots). Null: too small to be worth one.
    struct BlockIndex {
        std::vector<const Entity*> entities;
        EntityGrid grid;
        std::vector<std::size_t> found;
    };
    std::unordered_map<const BlockRecord*, int> topWalks;
    std::unordered_map<const BlockRecord*, std::unique_ptr<BlockIndex>> blockIndexes;
    std::vector<QPointF> points;
    std::vector<std::size_t> segmentStarts;
    std::vector<Point2d> curve;
    SplineCurve spline;
};

namespace {

// The view's transform (affine: parallel views) from drawing coordinates to
// device pixels with y down, inline for the frame test of every entity.
class DeviceMap {
public:
    DeviceMap(const Matrix3d& m, double height)
        : x_{m(0, 0), m(0, 1), m(0, 2), m(0, 3)}, y_{-m(1, 0), -m(1, 1), -m(1, 2), height - m(1, 3)} {}

    QPointF operator()(const Point3d& p) const {
        return {x_[0] * p.x + x_[1] * p.y + x_[2] * p.z + x_[3], y_[0] * p.x + y_[1] * p.y + y_[2] * p.z + y_[3]};
    }

    // The device box of a box of drawing coordinates; far outside any device
    // for an empty box.
    QRectF operator()(const Extents3d& box) const {
        if (box.isEmpty()) return QRectF(-1e300, -1e300, 0.0, 0.0);
        const Point3d& lo = box.minPoint();
        const Point3d& hi = box.maxPoint();
        const Point3d centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
        const Vector3d half{(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2};
        const QPointF c = (*this)(centre);
        const double rx = std::abs(x_[0]) * half.x + std::abs(x_[1]) * half.y + std::abs(x_[2]) * half.z;
        const double ry = std::abs(y_[0]) * half.x + std::abs(y_[1]) * half.y + std::abs(y_[2]) * half.z;
        return QRectF(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry);
    }

private:
    double x_[4], y_[4];
};

class Painter {
public:
    using BlockIndex = BlockRenderer::Impl::BlockIndex;

    Painter(BlockRenderer::Impl& impl, QPainter& painter, const Database* db, int deviceHeight,
            const RenderOptions& options)
        : impl_(impl),
          painter_(painter),
          db_(db),
          height_(deviceHeight),
          options_(options),
          ltscale_(db ? db->ltscale() : 1.0),
          visible_(
              QRectF(QPointF(0, 0), painter.device() ? QSizeF(painter.device()->width(), painter.device()->height())
                                                     : QSizeF(1e9, 1e9))
                  .adjusted(-options.frameMargin, -options.frameMargin, options.frameMargin, options.frameMargin)) {
        QPaintDevice* device = painter.device();
        deviceWidth_ = device ? device->width() : 1e9;
        if (options.levelOfDetail && device && device->devType() == QInternal::Image && !painter.hasClipping() &&
            painter.worldTransform().isIdentity() &&
            painter.compositionMode() == QPainter::CompositionMode_SourceOver) {
            auto* image = static_cast<QImage*>(device);
            const QImage::Format format = image->format();
            if (format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB32 ||
                format == QImage::Format_ARGB32)
                dots_ = image;
        }
    }

    // False once the frame reached the limit of entities inside references.
    bool complete() const { return !cut_; }

    void drawBlock(const BlockRecord& block, const Matrix3d& toDevice, const Inherited& inherited, int depth) {
        if (depth > kMaxNesting || cut_) return;
        const double pixelsPerUnit = toDevice.scale();
        const DeviceMap frame(toDevice, height_);
        const auto drawEach = [&](const Entity& each) {
            drawEntity(each, block, toDevice, frame, pixelsPerUnit, inherited, depth);
        };
        if (depth == 0 && options_.plot)
            if (BlockIndex* index = indexOf(block)) {
                // What lies near the device, in the block's order.
                index->grid.select(deviceWindow(toDevice), index->found);
                for (std::size_t at : index->found) drawEach(*index->entities[at]);
                return;
            }
        block.forEachEntity(drawEach);
    }

    // The given entities of a block (top level), in the order given.
    void drawEntities(const BlockRecord& block, const std::vector<const Entity*>& entities, const Matrix3d& toDevice) {
        const double pixelsPerUnit = toDevice.scale();
        const DeviceMap frame(toDevice, height_);
        for (const Entity* each : entities) drawEntity(*each, block, toDevice, frame, pixelsPerUnit, {}, 0);
    }

    // The box of what an entity of the block draws, as each frame tests it;
    // `always` for one that is drawn whatever its box (a reference's
    // attributes stand outside its block's box, a definition shows its tag),
    // as a plot's index finds it.
    Extents3d reachOf(const Entity& entity, bool& always) {
        const GridBox box = indexBoxOf(entity);
        always = std::isnan(box.left);
        return always ? Extents3d() : Extents3d({box.left, box.bottom, 0.0}, {box.right, box.top, 0.0});
    }

private:
    void drawEntity(const Entity& each, const BlockRecord& block, const Matrix3d& toDevice, const DeviceMap& frame,
                    double pixelsPerUnit, const Inherited& inherited, int depth) {
        // Each entity is first tested against the frame by a cheap box; its
        // style (layer, colour, linetype) is looked up only when it can show.
        // The kind is told by its name, which costs less than a failed cast.
        // Blocks reached along many paths multiply: the frame's work
        // inside references is bounded, and the frame says it is cut.
        if (depth > 0 && (cut_ || ++nestedVisits_ > options_.nestedEntityLimit)) {
            cut_ = true;
            return;
        }
        const Entity* entity = &each;
        if (entity->isInvisible()) return;
        const std::string_view kind = entity->dxfName();
        if (kind == "LINE") {
            if (const auto* line = dynamic_cast<const Line*>(entity)) {
                const QPointF from = frame(line->startPoint()), to = frame(line->endPoint());
                const QRectF box = QRectF(from, to).normalized();
                if (!visible(box)) return;
                const auto style = resolve(*entity, nullptr, inherited);
                if (!style || drawnAsDot(box, *style)) return;
                setPen(*style, pixelsPerUnit);
                painter_.drawLine(from, to);
                return;
            }
        } else if (kind == "LWPOLYLINE") {
            if (const auto* polyline = dynamic_cast<const Polyline*>(entity)) {
                const QRectF box = frame(polylineReach(*polyline));
                if (!visible(box)) return;
                if (const auto style = resolve(*entity, nullptr, inherited); style && !drawnAsDot(box, *style))
                    drawPolyline(*polyline, toDevice, *style, pixelsPerUnit);
                return;
            }
        } else if (kind == "TEXT") {
            if (const auto* text = dynamic_cast<const Text*>(entity)) {
                if (!visible(frame(textReach(*text)))) return;
                if (const auto style = resolve(*entity, nullptr, inherited)) drawText(*text, toDevice, *style);
                return;
            }
        } else if (kind == "SOLID") {
            if (const auto* solid = dynamic_cast<const Solid*>(entity)) {
                const QRectF box = frame(boxOf(*solid, depth));
                if (!visible(box)) return;
                if (const auto style = resolve(*entity, nullptr, inherited); style && !drawnAsDot(box, *style))
                    drawSolid(*solid, toDevice, *style);
                return;
            }
        } else if (kind == "INSERT") {
            if (const auto* reference = dynamic_cast<const BlockReference*>(entity)) {
                const auto* child = db_ ? db_->get<BlockRecord>(reference->blockId()) : nullptr;
                if (!child || child == &block) return;
                const Matrix3d toChild = toDevice * reference->blockTransform();
                const bool blockShows = visible(DeviceMap(toChild, height_)(blockBox(*child, depth + 1)));
                // Its attributes stand in the coordinates it lies in.
                const std::vector<const Entity*> attributes = reference->subEntities();
                if (!blockShows && attributes.empty()) return;
                const auto style = resolve(*entity, nullptr, inherited);
                if (!style) return;
                const Inherited fromReference{style->colorIndex, style->lineweight, style->linetype, style->layer};
                if (blockShows) drawBlock(*child, toChild, fromReference, depth + 1);
                for (const Entity* attribute : attributes)
                    if (const auto* raw = dynamic_cast<const RawEntity*>(attribute); raw && raw->dxfName() == "ATTRIB")
                        drawAttribute(*raw, toDevice, fromReference, false);
                return;
            }
        }
        if (const auto* raw = dynamic_cast<const RawEntity*>(entity))
            drawRaw(*raw, toDevice, inherited, depth, pixelsPerUnit);
    }

    QPointF map(const Matrix3d& toDevice, const Point3d& p) const {
        const Point3d d = toDevice * p;
        return {d.x, height_ - d.y};
    }

    const LayerRecord* layerOf(const Entity& entity) {
        if (!db_) return nullptr;
        if (entity.layerId() != lastLayerId_) {
            lastLayerId_ = entity.layerId();
            lastLayer_ = db_->get<LayerRecord>(lastLayerId_);
        }
        return lastLayer_;
    }

    const LinetypeRecord* linetypeOf(ObjectId id) {
        if (!db_ || !id) return nullptr;
        if (id != lastLinetypeId_) {
            lastLinetypeId_ = id;
            lastLinetype_ = db_->get<LinetypeRecord>(id);
        }
        return lastLinetype_;
    }

    // An entity the database keeps as its groups names its layer (8) and
    // colour (62) among them, before its own subclass begins.
    void commonGroupsOf(const RawEntity& raw, const LayerRecord*& layer, int& color, int& lineweight) {
        for (const RawTag& tag : raw.tags()) {
            if (tag.code == 100 && tag.value != "AcDbEntity") break;
            if (tag.code == 8 && db_) {
                auto known = layersByName_.find(tag.value);
                if (known == layersByName_.end())
                    known =
                        layersByName_.emplace(tag.value, db_->get<LayerRecord>(db_->layers().lookup(tag.value))).first;
                if (known->second) layer = known->second;
            } else if (tag.code == 62) {
                if (const std::optional<std::int32_t> value = GroupInteger(tag)) color = *value;
            } else if (tag.code == 370) {
                if (const std::optional<std::int32_t> value = GroupInteger(tag)) lineweight = *value;
            }
        }
    }

    // With level of detail, an entity whose device box is smaller than a
    // pixel is drawn as that pixel, written into the picture at once when
    // the painter draws into one as it is (no transform, clip or blending
    // but the opaque colour over what is there).
    bool drawnAsDot(const QRectF& box, const Style& style) {
        if (!options_.levelOfDetail || !(box.width() < 1.0) || !(box.height() < 1.0)) return false;
        const QPointF centre = box.center();
        const double x = std::floor(centre.x()), y = std::floor(centre.y());
        if (!(x >= 0.0 && y >= 0.0 && x < deviceWidth_ && y < height_)) return true;  // off the device: nothing
        if (dots_ != nullptr) {
            reinterpret_cast<QRgb*>(dots_->scanLine(static_cast<int>(y)))[static_cast<int>(x)] = style.color.rgba();
        } else {
            painter_.fillRect(QRectF(x, y, 1.0, 1.0), style.color);
        }
        return true;
    }

    // Whether a box of device pixels (with any line width) meets the device.
    bool visible(const QRectF& box) const {
        return box.right() >= visible_.left() && box.left() <= visible_.right() && box.bottom() >= visible_.top() &&
               box.top() <= visible_.bottom();
    }

    // Device pixels of a point (y down).
    Point2d device(const Matrix3d& toDevice, const Point3d& p) const {
        const Point3d d = toDevice * p;
        return {d.x, height_ - d.y};
    }

    // A plot draws one block through many windows (a sheet set's viewports
    // onto model space): from its second frame on, a large block is drawn
    // through an index of its entities' boxes, so that each frame visits what
    // lies near its device instead of every entity.
    BlockIndex* indexOf(const BlockRecord& block) {
        constexpr std::size_t kIndexedEntities = 2000;
        if (++impl_.topWalks[&block] < 2) return nullptr;
        auto [known, added] = impl_.blockIndexes.try_emplace(&block);
        if (!added) return known->second.get();
        std::vector<const Entity*> entities;
        block.forEachEntity([&](const Entity& entity) {
            if (!entity.isInvisible()) entities.push_back(&entity);
        });
        if (entities.size() < kIndexedEntities) return nullptr;
        std::vector<GridBox> boxes;
        boxes.reserve(entities.size());
        for (const Entity* entity : entities) boxes.push_back(indexBoxOf(*entity));
        known->second.reset(new BlockIndex{std::move(entities), EntityGrid(boxes), {}});
        return known->second.get();
    }

    // The box an entity is found by: the box the frame tests it by, for the
    // kinds that are tested by one; none (found by every window) for the
    // others and for what has no box.
    GridBox indexBoxOf(const Entity& entity) {
        constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
        Extents3d box;
        const std::string_view kind = entity.dxfName();
        if (kind == "LINE" || kind == "LWPOLYLINE" || kind == "TEXT" || kind == "SOLID") {
            box = boxOf(entity, 0);
        } else if (const auto* reference = dynamic_cast<const BlockReference*>(&entity)) {
            // Its attributes show wherever the block is.
            if (reference->subEntities().empty()) box = boxOf(entity, 0);
        } else if (const auto* raw = dynamic_cast<const RawEntity*>(&entity)) {
            if (kind != "ATTDEF" && kind != "DIMENSION" && kind != "POLYLINE") box = KeptReachOf(*raw);
        }
        if (box.isEmpty()) return {kNone, kNone, kNone, kNone};
        return {box.minPoint().x, box.minPoint().y, box.maxPoint().x, box.maxPoint().y};
    }

    // The device in the block's coordinates: the box of its corners mapped
    // back; everywhere for a view that is not a plan.
    GridBox deviceWindow(const Matrix3d& toDevice) const {
        constexpr double kAll = std::numeric_limits<double>::infinity();
        const double a = toDevice(0, 0), b = toDevice(0, 1), c = toDevice(0, 3);
        const double d = toDevice(1, 0), e = toDevice(1, 1), f = toDevice(1, 3);
        const double det = a * e - b * d;
        if (toDevice(0, 2) != 0.0 || toDevice(1, 2) != 0.0 || !std::isfinite(det) || det == 0.0)
            return {-kAll, -kAll, kAll, kAll};
        GridBox window{kAll, kAll, -kAll, -kAll};
        for (const QPointF& corner :
             {visible_.topLeft(), visible_.topRight(), visible_.bottomLeft(), visible_.bottomRight()}) {
            const double u = corner.x() - c, v = height_ - corner.y() - f;
            const double x = (e * u - b * v) / det, y = (a * v - d * u) / det;
            window.left = std::min(window.left, x);
            window.right = std::max(window.right, x);
            window.bottom = std::min(window.bottom, y);
            window.top = std::max(window.top, y);
        }
        return window;
    }

    // A box around everything the entity draws, in its block's coordinates,
    // found without its style and without measuring texts; empty for what
    // draws nothing.
    Extents3d boxOf(const Entity& entity, int depth) {
        if (const auto* line = dynamic_cast<const Line*>(&entity))
            return Extents3d(line->startPoint(), line->endPoint());
        if (const auto* polyline = dynamic_cast<const Polyline*>(&entity)) return polylineReach(*polyline);
        if (const auto* solid = dynamic_cast<const Solid*>(&entity)) {
            Extents3d box;
            for (int i = 0; i < 4; ++i) box.addPoint(solid->corner(i));
            return box;
        }
        if (const auto* text = dynamic_cast<const Text*>(&entity)) return textReach(*text);
        if (const auto* reference = dynamic_cast<const BlockReference*>(&entity)) {
            const auto* child = db_ ? db_->get<BlockRecord>(reference->blockId()) : nullptr;
            if (!child) return {};
            Extents3d box = blockBox(*child, depth + 1);
            if (!box.isEmpty()) box.transformBy(reference->blockTransform());
            return box;
        }
        if (const auto* raw = dynamic_cast<const RawEntity*>(&entity)) {
            const std::string_view kind = raw->dxfName();
            if (kind == "DIMENSION") {
                const BlockRecord* shown = dimensionBlock(*raw);
                return shown ? blockBox(*shown, depth + 1) : Extents3d();
            }
            if (kind == "POLYLINE") return KeptGeometryBox(*raw);  // its vertices are entities of their own
            if (kind == "ATTDEF") {                                // in a block: what a constant one shows
                const std::optional<Text> text = attributeText(*raw, false);
                return text ? textReach(*text) : Extents3d();
            }
            return impl_.keptReach(*raw);
        }
        return entity.geomExtents();
    }

    // The box of a block's entities, found once a frame (a block is often
    // inserted many times); nesting deeper than drawn gives an empty box.
    Extents3d blockBox(const BlockRecord& block, int depth) {
        if (depth > kMaxNesting) return {};
        const auto known = blockBoxes_.find(&block);
        if (known != blockBoxes_.end()) return known->second;
        blockBoxes_.emplace(&block, Extents3d());  // a block inserting itself adds nothing
        Extents3d box;
        block.forEachEntity([&](const Entity& entity) {
            if (!entity.isInvisible()) box.addExtents(boxOf(entity, depth));
        });
        blockBoxes_[&block] = box;
        return box;
    }

    // Vertices with the reach of their arcs (no point of an arc lies farther
    // from its chord's middle than the larger of its sagitta and half chord)
    // and the polyline's width.
    static Extents3d polylineReach(const Polyline& polyline) {
        const auto& vertices = polyline.vertices();
        const std::size_t n = vertices.size();
        if (n == 0) return {};
        double left = vertices[0].point.x, right = left, bottom = vertices[0].point.y, top = bottom;
        auto add = [&](double x, double y) {
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::min(bottom, y);
            top = std::max(top, y);
        };
        for (std::size_t i = 0; i < n; ++i) {
            add(vertices[i].point.x, vertices[i].point.y);
            const double bulge = std::abs(vertices[i].bulge);
            if (bulge == 0.0 || !std::isfinite(bulge) || (i + 1 == n && !polyline.isClosed())) continue;
            const Point2d& a = vertices[i].point;
            const Point2d& b = vertices[(i + 1) % n].point;
            const double reach = std::max(bulge, 1.0) * (b - a).length() / 2.0;
            add((a.x + b.x) / 2 - reach, (a.y + b.y) / 2 - reach);
            add((a.x + b.x) / 2 + reach, (a.y + b.y) / 2 + reach);
        }
        double width = polyline.constantWidth();
        if (!(width > 0.0) || !std::isfinite(width)) width = 0.0;
        const double z = polyline.elevation();
        return Extents3d({left - width, bottom - width, z}, {right + width, top + width, z});
    }

    // A generous reach of a text around the points it is placed by (the
    // position when it stands left on its base line, the alignment point for
    // other modes, both when aligned or fitted between them): whether it can
    // show at all is decided before it is measured.
    static Extents3d textReach(const Text& text) {
        if (text.textString().empty() || !(text.height() > 0.0) || !std::isfinite(text.height())) return {};
        const double widthFactor = text.widthFactor() > 0.0 ? text.widthFactor() : 1.0;
        const double reach = text.height() * (2.0 + widthFactor * static_cast<double>(text.textString().size()));
        const int horizontal = text.horizontalMode();
        const bool between = horizontal == Text::Aligned || horizontal == Text::Fit;
        Extents3d box;
        if (between || text.isLeftBaseline()) box.addPoint(text.position());
        if (between || !text.isLeftBaseline()) box.addPoint(text.alignmentPoint());
        box.addPoint(box.minPoint() - Vector3d{reach, reach, 0.0});
        box.addPoint(box.maxPoint() + Vector3d{reach, reach, 0.0});
        return box;
    }

    // Colour, linetype and layer as the entity shows them; nothing when its
    // layer is off or frozen.
    std::optional<Style> resolve(const Entity& entity, const RawEntity* raw, const Inherited& inherited) {
        Style style;
        style.layer = layerOf(entity);
        int color = entity.colorIndex();
        int lineweight = entity.lineweight();
        if (raw) commonGroupsOf(*raw, style.layer, color, lineweight);
        if (style.layer && style.layer->name() == "0" && inherited.layer) style.layer = inherited.layer;
        if (style.layer && (style.layer->isOff() || (style.layer->flags() & 1) != 0)) return std::nullopt;
        if (options_.plot && style.layer &&
            (!style.layer->isPlottable() || EqualsIgnoringAsciiCase(style.layer->name(), "Defpoints")))
            return std::nullopt;

        if (color == kColorByLayer) color = style.layer ? style.layer->colorIndex() : 7;
        if (color == kColorByBlock) color = inherited.color;
        style.colorIndex = color;
        style.color = ToQColor(AciColor(options_.monochrome ? 7 : color, options_.background));
        if (lineweight == kLineweightByLayer) lineweight = style.layer ? style.layer->lineweight() : kLineweightDefault;
        if (lineweight == kLineweightByBlock) lineweight = inherited.lineweight;
        style.lineweight = lineweight;

        const LinetypeRecord* linetype = linetypeOf(entity.linetypeId());
        if (!linetype || EqualsIgnoringAsciiCase(linetype->name(), "ByLayer"))
            linetype = style.layer ? linetypeOf(style.layer->linetypeId()) : nullptr;
        else if (EqualsIgnoringAsciiCase(linetype->name(), "ByBlock"))
            linetype = inherited.linetype;
        if (linetype && (EqualsIgnoringAsciiCase(linetype->name(), "ByLayer") ||
                         EqualsIgnoringAsciiCase(linetype->name(), "ByBlock")))
            linetype = nullptr;
        style.linetype = linetype;
        style.linetypeScale = entity.linetypeScale() * ltscale_;
        return style;
    }

    void setPen(const Style& style, double pixelsPerUnit, double width = 0.0) {
        const double penWidth = std::max(lineWidth(style), width);
        const double scale = style.linetype ? style.linetypeScale * pixelsPerUnit / penWidth : 0.0;
        usePen({style.color.rgba(), penWidth, style.linetype, scale, false}, [&] {
            QPen pen(style.color);
            pen.setCosmetic(true);
            pen.setWidthF(penWidth);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::RoundJoin);
            if (style.linetype) applyPattern(pen, *style.linetype, scale);
            return pen;
        });
        if (painter_.brush().style() != Qt::NoBrush) painter_.setBrush(Qt::NoBrush);
    }

    // The pen of a text too small to read, drawn as a stroke.
    void setStrokePen(const QColor& color) {
        usePen({color.rgba(), 0.0, nullptr, 0.0, true}, [&] {
            QPen pen(color);
            pen.setCosmetic(true);
            return pen;
        });
    }

    // What makes a pen of the renderer's: drawings use few, and a frame makes
    // each once (making a pen costs more than drawing a short line). The
    // painter's state changes only when the pen does.
    struct PenKey {
        QRgb color = 0;
        double width = 0.0;
        const LinetypeRecord* linetype = nullptr;
        double patternScale = 0.0;
        bool stroke = false;
        bool operator==(const PenKey&) const = default;
    };
    template <class Make>
    void usePen(const PenKey& key, Make&& make) {
        if (penKnown_ && key == currentPen_) return;
        const QPen* pen = nullptr;
        for (const auto& [known, made] : pens_)
            if (known == key) pen = &made;
        if (pen == nullptr) {
            if (pens_.size() >= 64) pens_.clear();
            pens_.emplace_back(key, make());
            pen = &pens_.back().second;
        }
        if (*pen != painter_.pen()) painter_.setPen(*pen);
        currentPen_ = key;
        penKnown_ = true;
    }

    // The width of the style's lines in device pixels.
    double lineWidth(const Style& style) const {
        if (!(options_.pixelsPerMillimetre > 0.0)) return options_.penWidth;
        const double millimetres =
            style.lineweight >= 0 ? style.lineweight / 100.0 : options_.defaultLineweight;  // "default" and unknowns
        return std::max(millimetres, options_.minimumLineweight) * options_.pixelsPerMillimetre;
    }

    // Dash patterns from the linetype's elements, in pen widths. A pattern
    // that would come out denser than a few pixels is drawn continuous, as
    // CAD programs do.
    static void applyPattern(QPen& pen, const LinetypeRecord& linetype, double scale) {
        struct Piece {
            bool dash;
            double length;
        };
        std::vector<Piece> pieces;
        double total = 0.0;
        for (const auto& element : linetype.elements()) {
            const double length = std::abs(element.length) * scale;
            const Piece piece{element.length >= 0.0, element.length == 0.0 ? 0.5 : length};
            total += piece.length;
            if (!pieces.empty() && pieces.back().dash == piece.dash)
                pieces.back().length += piece.length;
            else
                pieces.push_back(piece);
        }
        if (pieces.size() < 2 || !(total >= 3.0) || !std::isfinite(total)) return;
        double offset = 0.0;
        if (pieces.size() > 2 && pieces.front().dash == pieces.back().dash) {
            // The pattern starts inside its merged first piece.
            offset = pieces.back().length;
            pieces.front().length += pieces.back().length;
            pieces.pop_back();
        }
        if (!pieces.front().dash) {
            offset += total - pieces.front().length;
            std::rotate(pieces.begin(), pieces.begin() + 1, pieces.end());
        }
        if (pieces.size() % 2 != 0) return;
        QList<qreal> pattern;
        for (const Piece& piece : pieces) pattern.push_back(std::max(piece.length, 0.01));
        pen.setDashPattern(pattern);
        pen.setDashOffset(std::fmod(offset, total));
    }

    void drawPolyline(const Polyline& polyline, const Matrix3d& toDevice, const Style& style, double pixelsPerUnit) {
        const auto& vertices = polyline.vertices();
        if (vertices.empty()) return;
        auto& points = impl_.points;
        auto& starts = impl_.segmentStarts;  // where each segment begins in points
        points.clear();
        starts.clear();
        const double z = polyline.elevation();
        const std::size_t n = vertices.size();
        const std::size_t segments = polyline.isClosed() ? n : n - 1;
        points.push_back(map(toDevice, Point3d(vertices[0].point, z)));
        for (std::size_t i = 0; i < segments; ++i) {
            const auto& from = vertices[i];
            const auto& to = vertices[(i + 1) % n];
            starts.push_back(points.size() - 1);
            if (from.bulge != 0.0 && std::isfinite(from.bulge))
                addArc(from.point, to.point, from.bulge, z, toDevice, pixelsPerUnit);
            points.push_back(map(toDevice, Point3d(to.point, z)));
        }
        const double width = polyline.constantWidth() > 0.0 ? polyline.constantWidth() * pixelsPerUnit : 0.0;
        setPen(style, pixelsPerUnit, width);
        if (points.size() == 1) {
            painter_.drawPoint(points.front());
        } else if (painter_.pen().style() == Qt::CustomDashLine && !polyline.data().plinegen) {
            // Without continuous generation each segment starts its own pattern.
            starts.push_back(points.size() - 1);
            for (std::size_t i = 0; i + 1 < starts.size(); ++i)
                painter_.drawPolyline(points.data() + starts[i], static_cast<int>(starts[i + 1] - starts[i] + 1));
        } else {
            painter_.drawPolyline(points.data(), static_cast<int>(points.size()));
        }
    }

    // Circles and arcs of a user's drawing, kept by the database as their
    // groups: centre (10, 20, 30), radius (40), start and end angle in degrees
    // (50, 51) in the entity's plane, drawn when that plane is the drawing's.
    void drawRoundCurve(const CircleGeometry& curve, const Matrix3d& toDevice, const Style& style,
                        double pixelsPerUnit) {
        // Straight pieces of about two pixels, at least a few per quarter turn.
        const double pixels = curve.radius * pixelsPerUnit * curve.sweep();
        const int steps = ClampToInt(pixels / 2.0, 8, 2000);
        auto& points = impl_.points;
        points.clear();
        for (int i = 0; i <= steps; ++i) {
            const double angle = curve.from() + curve.sweep() * i / steps;
            points.push_back(map(toDevice, {curve.centre.x + curve.radius * std::cos(angle),
                                            curve.centre.y + curve.radius * std::sin(angle), curve.centre.z}));
        }
        setPen(style, pixelsPerUnit);
        painter_.drawPolyline(points.data(), static_cast<int>(points.size()));
    }

    // The kinds of a user's drawing that the database keeps as their groups:
    // each is read and tested against the frame before its style is looked up.
    void drawRaw(const RawEntity& raw, const Matrix3d& toDevice, const Inherited& inherited, int depth,
                 double pixelsPerUnit) {
        const std::string_view kind = raw.dxfName();
        if (kind == "ATTDEF") {
            // Seen on its own, a definition shows its tag; in an inserted
            // block only a constant one shows (its value), the others are
            // the reference's attributes.
            drawAttribute(raw, toDevice, inherited, depth == 0);
            return;
        }
        if (kind != "DIMENSION" && kind != "POLYLINE" && !visible(DeviceMap(toDevice, height_)(impl_.keptReach(raw))))
            return;
        if (kind == "CIRCLE" || kind == "ARC") {
            const auto curve = ReadCircle(raw);
            if (!curve || !curve->inDrawingPlane()) return;
            const QPointF c = map(toDevice, curve->centre);
            const double r = curve->radius * pixelsPerUnit;
            if (!visible(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r))) return;
            if (const auto style = resolve(raw, &raw, inherited))
                drawRoundCurve(*curve, toDevice, *style, pixelsPerUnit);
        } else if (kind == "POINT") {
            const auto at = ReadPoint(raw);
            if (!at) return;
            const QPointF p = map(toDevice, *at);
            const double half = std::max(1.0, options_.penWidth / 2.0);  // a dot of two pixels
            const QRectF dot(p.x() - half, p.y() - half, 2 * half, 2 * half);
            if (!visible(dot)) return;
            if (const auto style = resolve(raw, &raw, inherited)) {
                painter_.setPen(Qt::NoPen);
                penKnown_ = false;
                painter_.fillRect(dot, style->color);
            }
        } else if (kind == "ELLIPSE") {
            const auto ellipse = ReadEllipse(raw);
            if (!ellipse) return;
            const Point2d c = device(toDevice, ellipse->centre);
            const EllipseCurve curve{c, device(toDevice, ellipse->centre + ellipse->major) - c,
                                     device(toDevice, ellipse->centre + ellipse->minor) - c, ellipse->start,
                                     ellipse->sweep};
            const double reachX = std::hypot(curve.major.x, curve.minor.x),
                         reachY = std::hypot(curve.major.y, curve.minor.y);
            if (!visible(QRectF(c.x - reachX, c.y - reachY, 2 * reachX, 2 * reachY))) return;
            const auto style = resolve(raw, &raw, inherited);
            if (!style) return;
            impl_.curve.clear();
            FlattenEllipse(curve, kTolerance, impl_.curve);
            drawCurve(*style, pixelsPerUnit);
        } else if (kind == "SPLINE") {
            const auto spline = ReadSpline(raw);
            if (!spline) return;
            SplineCurve& curve = impl_.spline;
            curve.degree = spline->degree;
            curve.knots = spline->knots;
            curve.weights = spline->weights;
            curve.closed = spline->closed;
            curve.controlPoints.clear();
            curve.fitPoints.clear();
            QRectF box;
            auto add = [&](std::vector<Point2d>& to, const Point3d& p) {
                to.push_back(device(toDevice, p));
                box |= QRectF(to.back().x, to.back().y, 0.0, 0.0).adjusted(-0.5, -0.5, 0.5, 0.5);
            };
            for (const Point3d& p : spline->controlPoints) add(curve.controlPoints, p);
            if (curve.controlPoints.empty())
                for (const Point3d& p : spline->fitPoints) add(curve.fitPoints, p);
            if (!visible(box)) return;  // a curve lies inside its control points
            const auto style = resolve(raw, &raw, inherited);
            if (!style) return;
            impl_.curve.clear();
            if (FlattenSpline(curve, kTolerance, impl_.curve)) drawCurve(*style, pixelsPerUnit);
        } else if (kind == "HATCH") {
            const auto boundary = ReadHatch(raw);
            if (!boundary || !visible(DeviceMap(toDevice, height_)(BoundaryBox(*boundary)))) return;
            if (const auto style = resolve(raw, &raw, inherited)) drawHatch(*boundary, toDevice, *style);
        } else if (kind == "MTEXT") {
            if (const auto style = resolve(raw, &raw, inherited)) drawMultilineText(raw, toDevice, *style);
        } else if (kind == "3DFACE") {
            const auto face = ReadFace(raw);
            if (!face) return;
            Extents3d box;
            for (const Point3d& corner : face->corners) box.addPoint(corner);
            if (!visible(DeviceMap(toDevice, height_)(box))) return;
            const auto style = resolve(raw, &raw, inherited);
            if (!style) return;
            setPen(*style, pixelsPerUnit);
            for (int edge = 0; edge < 4; ++edge)
                if ((face->hiddenEdges & (1 << edge)) == 0)
                    painter_.drawLine(map(toDevice, face->corners[edge]), map(toDevice, face->corners[(edge + 1) % 4]));
        } else if (kind == "POLYLINE") {
            if (!visible(DeviceMap(toDevice, height_)(KeptGeometryBox(raw)))) return;
            const auto polyline = ReadOldPolyline(raw);
            if (!polyline) return;
            const auto style = resolve(raw, &raw, inherited);
            if (!style) return;
            if (!polyline->threeD) {
                drawPolyline(Polyline(polyline->data), toDevice, *style, pixelsPerUnit);
                return;
            }
            impl_.curve.clear();
            for (const Point3d& p : polyline->points) impl_.curve.push_back(device(toDevice, p));
            drawCurve(*style, pixelsPerUnit);
        } else if (kind == "DIMENSION") {
            // Drawn as the block that its groups name, which holds the dimension
            // in place (lines, arrows and text in drawing coordinates).
            const BlockRecord* shown = dimensionBlock(raw);
            if (!shown || !visible(DeviceMap(toDevice, height_)(blockBox(*shown, depth + 1)))) return;
            if (const auto style = resolve(raw, &raw, inherited))
                drawBlock(*shown, toDevice,
                          Inherited{style->colorIndex, style->lineweight, style->linetype, style->layer}, depth + 1);
        }
    }

    const BlockRecord* dimensionBlock(const RawEntity& dimension) const {
        if (!db_) return nullptr;
        const std::string name = ReadDimensionBlockName(dimension);
        return name.empty() ? nullptr : db_->get<BlockRecord>(db_->blocks().lookup(name));
    }

    // The flattened curve of impl_.curve as a polyline in the style's pen.
    void drawCurve(const Style& style, double pixelsPerUnit) {
        auto& points = impl_.points;
        points.clear();
        for (const Point2d& p : impl_.curve) points.emplace_back(p.x, p.y);
        if (points.size() < 2) return;
        setPen(style, pixelsPerUnit);
        painter_.drawPolyline(points.data(), static_cast<int>(points.size()));
    }

    // An attribute, or a definition (its tag when `asTag`, else only a
    // constant one's value), drawn as the line of text it is.
    void drawAttribute(const RawEntity& raw, const Matrix3d& toDevice, const Inherited& inherited, bool asTag) {
        const std::optional<Text> text = attributeText(raw, asTag);
        if (!text || !visible(DeviceMap(toDevice, height_)(textReach(*text)))) return;
        if (const auto style = resolve(raw, &raw, inherited)) drawText(*text, toDevice, *style);
    }

    // The text an attribute or definition shows; nothing when it shows none.
    std::optional<Text> attributeText(const RawEntity& raw, bool asTag) const {
        const std::optional<AttributeData> attribute = ReadAttribute(raw);
        if (!attribute || attribute->isInvisible()) return std::nullopt;
        const bool definition = raw.dxfName() == "ATTDEF";
        if (definition && !asTag && !attribute->isConstant()) return std::nullopt;
        std::optional<Text> text(std::in_place);
        text->setTextString(definition && asTag ? attribute->tag : attribute->value);
        text->setTextStyle(db_ ? db_->textStyles().lookup(attribute->style) : ObjectId());
        text->setHeight(attribute->height);
        text->setRotation(attribute->rotation);
        text->setWidthFactor(attribute->widthFactor);
        text->setOblique(attribute->oblique);
        text->setHorizontalMode(attribute->horizontalMode);
        text->setVerticalMode(attribute->verticalMode);
        text->setPosition(attribute->position);
        text->setAlignmentPoint(attribute->alignment);
        return text;
    }

    // Multi-line text of a user's drawing, kept as its groups: its lines
    // without their formatting codes, each drawn as a line of text.
    void drawMultilineText(const RawEntity& mtext, const Matrix3d& toDevice, const Style& style) {
        const auto text = ReadMultilineText(mtext);
        if (!text) return;
        for (const Text& line : text->lineTexts(db_)) drawText(line, toDevice, style);
    }

    // A hatch of a user's drawing, kept as its groups: its boundary loops
    // (polylines, or edges of lines, circular and elliptical arcs and splines)
    // filled with its colour when it is solid, with a hatching brush otherwise.
    void drawHatch(const HatchBoundary& boundary, const Matrix3d& toDevice, const Style& style) {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        auto& curve = impl_.curve;
        SplineCurve& spline = impl_.spline;
        for (const auto& loop : boundary.loops) {
            bool first = true;
            auto add = [&](const Point2d& p) {
                const QPointF at(p.x, p.y);
                if (first)
                    path.moveTo(at);
                else
                    path.lineTo(at);
                first = false;
            };
            for (const HatchEdge& edge : loop) {
                curve.clear();
                const Point2d a = device(toDevice, Point3d(edge.a));
                switch (edge.kind) {
                    case HatchEdge::Straight:
                        curve.push_back(a);
                        curve.push_back(device(toDevice, Point3d(edge.b)));
                        break;
                    case HatchEdge::Arc: {
                        const Point2d x = device(toDevice, Point3d(edge.a + Vector2d{edge.radius, 0.0}));
                        const Point2d y = device(toDevice, Point3d(edge.a + Vector2d{0.0, edge.radius}));
                        FlattenEllipse({a, x - a, y - a, edge.start, edge.sweep}, kTolerance, curve);
                        break;
                    }
                    case HatchEdge::EllipseArc: {
                        const Vector2d major = edge.b - edge.a;
                        const Point2d x = device(toDevice, Point3d(edge.b));
                        const Point2d y = device(toDevice, Point3d(edge.a + major.perpVector() * edge.radius));
                        FlattenEllipse({a, x - a, y - a, edge.start, edge.sweep}, kTolerance, curve);
                        break;
                    }
                    case HatchEdge::Spline:
                        spline = edge.spline;
                        for (Point2d& p : spline.controlPoints) p = device(toDevice, Point3d(p));
                        for (Point2d& p : spline.fitPoints) p = device(toDevice, Point3d(p));
                        if (!FlattenSpline(spline, kTolerance, curve)) return;  // a broken boundary fills nothing
                        break;
                }
                for (const Point2d& p : curve) add(p);
            }
            path.closeSubpath();
        }
        if (path.isEmpty()) return;
        QPen pen(style.color);
        pen.setCosmetic(true);
        pen.setWidthF(lineWidth(style));
        painter_.setPen(boundary.solid ? QPen(Qt::NoPen) : pen);
        penKnown_ = false;
        painter_.setBrush(boundary.solid ? QBrush(style.color) : QBrush(style.color, Qt::BDiagPattern));
        painter_.drawPath(path);
        painter_.setBrush(Qt::NoBrush);
    }

    // The inner points of the arc from a to b with this bulge (the tangent of a
    // quarter of its angle, positive counter-clockwise).
    void addArc(const Point2d& a, const Point2d& b, double bulge, double z, const Matrix3d& toDevice,
                double pixelsPerUnit) {
        const Vector2d chord = b - a;
        const double length = chord.length();
        if (length <= 0.0) return;
        const Point2d middle = a + chord * 0.5;
        const Point2d centre = middle + chord.perpVector() * ((1.0 - bulge * bulge) / (4.0 * bulge));
        const double radius = length * (1.0 + bulge * bulge) / (4.0 * std::abs(bulge));
        const double start = (a - centre).angle();
        const double sweep = 4.0 * std::atan(bulge);
        // Chords no farther than a quarter pixel from the arc.
        const double radiusPixels = std::max(radius * pixelsPerUnit, 0.25);
        const double step = 2.0 * std::acos(std::max(-1.0, 1.0 - 0.25 / radiusPixels));
        const int count = ClampToInt(std::ceil(std::abs(sweep) / std::max(step, 1e-3)), 1, 512);
        for (int i = 1; i < count; ++i) {
            const double angle = start + sweep * i / count;
            impl_.points.push_back(
                map(toDevice, Point3d(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), z)));
        }
    }

    void drawSolid(const Solid& solid, const Matrix3d& toDevice, const Style& style) {
        // Corners in the file's order 1-2-4-3 go round the outline as 1-2-3-4.
        const QPointF outline[4] = {map(toDevice, solid.corner(0)), map(toDevice, solid.corner(1)),
                                    map(toDevice, solid.corner(3)), map(toDevice, solid.corner(2))};
        if (!visible(QPolygonF(QList<QPointF>(outline, outline + 4)).boundingRect())) return;
        QPen pen(style.color);
        pen.setCosmetic(true);
        pen.setWidthF(lineWidth(style));
        painter_.setPen(pen);
        penKnown_ = false;
        painter_.setBrush(style.color);
        painter_.drawPolygon(outline, 4);
        painter_.setBrush(Qt::NoBrush);
    }

    void drawText(const Text& text, const Matrix3d& toDevice, const Style& style) {
        if (text.textString().empty() || !(text.height() > 0.0)) return;
        std::string fontFile = "txt";
        const auto* textStyle = db_ ? db_->get<TextStyleRecord>(text.textStyleId()) : nullptr;
        if (textStyle) fontFile = textStyle->fontFile();
        const double height = text.height();
        const double widthFactor = text.widthFactor() > 0.0 ? text.widthFactor() : 1.0;
        if (!visible(DeviceMap(toDevice, height_)(textReach(text)))) return;  // before measuring
        // Texts too small to read are a stroke along their base line, without
        // measuring their glyphs.
        const bool tooSmall = height * toDevice.scale() < 2.0 && text.horizontalMode() != Text::Aligned;
        const Extents3d frame =
            tooSmall ? Extents3d({0, 0, 0}, {0.6 * height * widthFactor * static_cast<double>(text.textString().size()),
                                             height, 0})
                     : impl_.textFrame(fontFile, text.textString(), height, widthFactor, text.oblique());
        if (frame.isEmpty()) return;

        // Placement as the drawing's text extents have it.
        Point3d anchor = text.position();
        double angle = text.rotation();
        double stretchX = 1.0, stretchY = 1.0, dx = 0.0, dy = 0.0;
        const double width = frame.maxPoint().x;
        const int horizontal = text.horizontalMode();
        if (horizontal == Text::Aligned || horizontal == Text::Fit) {
            const Vector3d along = text.alignmentPoint() - text.position();
            const double distance = std::hypot(along.x, along.y);
            if (distance > 0.0 && width > 0.0) {
                angle = std::atan2(along.y, along.x);
                stretchX = distance / width;
                if (horizontal == Text::Aligned) stretchY = stretchX;
            }
        } else if (!text.isLeftBaseline()) {
            anchor = text.alignmentPoint();
            const double left = std::min(0.0, frame.minPoint().x);
            if (horizontal == Text::Center || horizontal == Text::Middle) dx = -(left + width) / 2.0;
            if (horizontal == Text::Right) dx = -width;
            if (horizontal == Text::Middle) {
                dy = -height / 2.0;
            } else {
                switch (text.verticalMode()) {
                    case Text::Bottom:
                        dy = -frame.minPoint().y;
                        break;
                    case Text::VMiddle:
                        dy = -height / 2.0;
                        break;
                    case Text::Top:
                        dy = -height;
                        break;
                    default:
                        break;
                }
            }
        }
        const QTransform rotate(std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), anchor.x,
                                anchor.y);
        const QTransform device(toDevice(0, 0), -toDevice(1, 0), toDevice(0, 1), -toDevice(1, 1),
                                toDevice(0, 3) + toDevice(0, 2) * anchor.z,
                                height_ - (toDevice(1, 3) + toDevice(1, 2) * anchor.z));
        const QTransform frameToDevice = rotate * device;

        if (tooSmall) {
            const QPointF from = frameToDevice.map(QPointF(dx * stretchX, dy));
            const QPointF to = frameToDevice.map(QPointF((width + dx) * stretchX, dy));
            if (drawnAsDot(QRectF(from, to).normalized(), style)) return;
            setStrokePen(style.color);
            painter_.drawLine(from, to);
            return;
        }

        BlockRenderer::Impl::Font& font = impl_.font(fontFile);
        if (!font.valid) {
            painter_.setPen(QPen(style.color, 0));
            penKnown_ = false;
            painter_.setTransform(frameToDevice);
            painter_.drawRect(QRectF(QPointF(frame.minPoint().x + dx, frame.minPoint().y + dy),
                                     QPointF(frame.maxPoint().x + dx, frame.maxPoint().y + dy)));
            painter_.resetTransform();
            return;
        }
        const std::u32string codes = DecodeTextString(text.textString());
        const QString string = QString::fromUcs4(codes.data(), static_cast<qsizetype>(codes.size()));
        const QList<quint32> glyphs = font.raw.glyphIndexesForString(string);
        const double scale = height / font.capHeight;
        const double shear = std::tan(text.oblique());
        if (options_.realText) {
            if (const QRawFont* textFont = impl_.textFont(font, fontFile)) {
                // One run of glyphs at the advances the outlines take: the same
                // placement, as text.
                QList<QPointF> positions;
                positions.reserve(glyphs.size());
                double advance = 0.0;
                for (const quint32 index : glyphs) {
                    positions.push_back(QPointF(advance, 0.0));
                    advance += impl_.glyph(font, index).advance;
                }
                QGlyphRun run;
                run.setRawFont(*textFont);
                run.setGlyphIndexes(glyphs);
                run.setPositions(positions);
                const QTransform glyphFrame(stretchX * scale * widthFactor, 0.0, -stretchX * scale * shear,
                                            -stretchY * scale, stretchX * dx, dy);
                painter_.setPen(QPen(style.color));
                penKnown_ = false;
                painter_.setTransform(glyphFrame * frameToDevice);
                painter_.drawGlyphRun(QPointF(0.0, 0.0), run);
                painter_.resetTransform();
                return;
            }
        }
        painter_.setPen(Qt::NoPen);
        penKnown_ = false;
        painter_.setBrush(style.color);
        double pen = 0.0;  // font units
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            // Outlines are in font units with y down; the text frame has y up.
            const QTransform glyph(stretchX * scale * widthFactor, 0.0, -stretchX * scale * shear, -stretchY * scale,
                                   stretchX * (pen * scale * widthFactor + dx), dy);
            const BlockRenderer::Impl::Font::Glyph& shape = impl_.glyph(font, glyphs[i]);
            painter_.setTransform(glyph * frameToDevice);
            painter_.drawPath(shape.outline);
            pen += shape.advance;
        }
        painter_.resetTransform();
        painter_.setBrush(Qt::NoBrush);
    }

    BlockRenderer::Impl& impl_;
    QPainter& painter_;
    const Database* db_;
    int height_;
    const RenderOptions& options_;
    double ltscale_;
    QRectF visible_;
    std::size_t nestedVisits_ = 0;
    bool cut_ = false;
    ObjectId lastLayerId_;
    const LayerRecord* lastLayer_ = nullptr;
    ObjectId lastLinetypeId_;
    const LinetypeRecord* lastLinetype_ = nullptr;
    std::unordered_map<std::string, const LayerRecord*> layersByName_;  // this frame's
    std::unordered_map<const BlockRecord*, Extents3d> blockBoxes_;      // this frame's
    std::vector<std::pair<PenKey, QPen>> pens_;                         // this frame's
    QImage* dots_ = nullptr;  // the picture level-of-detail dots are written into, when plain
    double deviceWidth_ = 0.0;
    PenKey currentPen_;
    bool penKnown_ = false;  // the painter holds currentPen_'s pen
};

}  // namespace

BlockRenderer::BlockRenderer() : impl_(std::make_unique<Impl>()) {}
BlockRenderer::~BlockRenderer() = default;

bool BlockRenderer::draw(QPainter& painter, const BlockRecord& block, const Matrix3d& worldToDevice, int deviceHeight,
                         const RenderOptions& options) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, options.antialiasing);
    Painter frame(*impl_, painter, block.database(), deviceHeight, options);
    frame.drawBlock(block, worldToDevice, {}, 0);
    impl_->endFrame();
    painter.restore();
    return frame.complete();
}

bool BlockRenderer::draw(QPainter& painter, const BlockRecord& block, const std::vector<const Entity*>& entities,
                         const Matrix3d& worldToDevice, int deviceHeight, const RenderOptions& options) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, options.antialiasing);
    Painter frame(*impl_, painter, block.database(), deviceHeight, options);
    frame.drawEntities(block, entities, worldToDevice);
    impl_->endFrame();
    painter.restore();
    return frame.complete();
}

std::vector<BlockRenderer::EntityReach> BlockRenderer::reaches(const BlockRecord& block) {
    std::vector<const Entity*> entities;
    block.forEachEntity([&](const Entity& entity) { entities.push_back(&entity); });
    return reaches(block, entities);
}

std::vector<BlockRenderer::EntityReach> BlockRenderer::reaches(const BlockRecord& block,
                                                               const std::vector<const Entity*>& entities) {
    QPainter none;  // boxes only: nothing is painted
    const RenderOptions options;
    Painter measure(*impl_, none, block.database(), 0, options);
    std::vector<EntityReach> reaches;
    reaches.reserve(entities.size());
    for (const Entity* entity : entities) {
        if (entity->isInvisible()) continue;
        EntityReach reach;
        reach.entity = entity;
        reach.box = measure.reachOf(*entity, reach.always);
        if (!reach.box.isEmpty() || reach.always) reaches.push_back(reach);
    }
    impl_->endFrame();
    return reaches;
}

}  // namespace cad
