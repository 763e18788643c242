/*
 * Answers which entities a point or window on the drawing touches. EntityCurves reduces an entity
 * to flat line and arc pieces, going down into block references and using a box outline for kinds
 * it has no curves for. PickEntity measures the distance from the point to those pieces, and
 * EntitiesInWindow tests them against a rectangle. Both take candidates from the spatial index and
 * skip entities whose layer is off or frozen. Distances and box tests use x and y alone.
 */
#include "cadhost/editor/picking.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cadhost/base/numbers.h"

namespace cad {

namespace {

// Ends the descent into nested references, which would not stop by itself for a block that
// contains itself.
constexpr int kMaxReferenceDepth = 8;
// Tested before each part of a block, so the part that reaches the limit is still finished and the
// total can end somewhat above it.
constexpr std::size_t kMaxReferenceCurves = 20000;

Point2d Flat(const Point3d& p) { return {p.x, p.y}; }

PolylineSegment Straight(const Point2d& a, const Point2d& b) { return PolylineSegment::make(a, b, 0.0); }

void BoxOutline(const Extents3d& box, std::vector<PolylineSegment>& out) {
    // An empty box has no usable corners and adds nothing.
    if (box.isEmpty()) return;
    const Point2d lo = Flat(box.minPoint()), hi = Flat(box.maxPoint());
    const Point2d a{lo.x, lo.y}, b{hi.x, lo.y}, c{hi.x, hi.y}, d{lo.x, hi.y};
    out.push_back(Straight(a, b));
    out.push_back(Straight(b, c));
    out.push_back(Straight(c, d));
    out.push_back(Straight(d, a));
}

// A circle or arc of a kind kept as groups: centre (10, 20), radius (40),
// angles in degrees (50, 51); only in the drawing plane.
bool RawCircle(const RawEntity& raw, std::vector<PolylineSegment>& out) {
    const bool arc = raw.dxfName() == "ARC";
    // Groups that are absent keep these values, so a missing radius stays 0 and is refused below.
    double x = 0, y = 0, r = 0, a0 = 0, a1 = 360;
    for (const RawTag& t : raw.tags()) {
        const double v = LeadingReal(t.value);
        switch (t.code) {
            case 10:
                x = v;
                break;
            case 20:
                y = v;
                break;
            case 40:
                r = v;
                break;
            case 50:
                a0 = v;
                break;
            case 51:
                a1 = v;
                break;
            case 230:
                // The extrusion direction does not point straight up, so the circle would not
                // appear as one in the plane; the caller then gets no curves.
                if (v != 1.0) return false;
                break;
            default:
                break;
        }
    }
    // The negated comparison also refuses a radius that is not a number.
    if (!(r > 0.0) || !std::isfinite(r) || !std::isfinite(x) || !std::isfinite(y)) return false;
    const auto at = [&](double degrees) {
        const double rad = degrees * M_PI / 180.0;
        return Point2d{x + r * std::cos(rad), y + r * std::sin(rad)};
    };
    if (!arc) {
        // A bulge is the tangent of a quarter of the sweep: for a half circle tan(45°) = 1. One
        // piece cannot close on itself, hence two halves.
        out.push_back(PolylineSegment::make(at(0), at(180), 1.0));
        out.push_back(PolylineSegment::make(at(180), at(360), 1.0));
        return true;
    }
    // Arcs run counter-clockwise from start to end. From 350 to 10 the difference is -340, and
    // adding 360 gives 20. Equal angles give 0 and become a full turn.
    double sweep = std::fmod(a1 - a0, 360.0);
    if (sweep <= 0.0) sweep += 360.0;
    // A bulge describes at most a half circle well: longer arcs in two.
    const int parts = sweep > 180.0 ? 2 : 1;
    // A sweep of 270 makes two parts of 135, each with the bulge tan(33.75°), about 0.668.
    const double step = sweep / parts;
    for (int i = 0; i < parts; ++i) {
        const double from = a0 + i * step;
        out.push_back(PolylineSegment::make(at(from), at(from + step), std::tan(step * M_PI / 180.0 / 4.0)));
    }
    return true;
}

// Appends the entity's pieces to `out`. `placement` takes its coordinates to those of the
// outermost entity and is null at the top; `depth` counts the references entered so far. Calls
// itself for the parts of a block.
void CurvesOf(const Entity& entity, const Matrix3d* placement, int depth, std::vector<PolylineSegment>& out) {
    const auto put = [&](const Point3d& a, const Point3d& b, double bulge) {
        Point3d pa = a, pb = b;
        if (placement) {
            pa = *placement * a;
            pb = *placement * b;
            // The turned axes tell whether the placement mirrors when seen from above. If it does,
            // their cross product points down and a counter-clockwise arc becomes clockwise, so
            // the bulge changes sign.
            const Vector3d x = *placement * Vector3d::kXAxis(), y = *placement * Vector3d::kYAxis();
            if (x.crossProduct(y).z < 0.0) bulge = -bulge;  // mirrored
        }
        out.push_back(PolylineSegment::make(Flat(pa), Flat(pb), bulge));
    };
    if (const auto* line = dynamic_cast<const Line*>(&entity)) {
        put(line->startPoint(), line->endPoint(), 0.0);
    } else if (const auto* polyline = dynamic_cast<const Polyline*>(&entity)) {
        const PolylineData& data = polyline->data();
        const std::size_t segments = SegmentCount(data);
        for (std::size_t i = 0; i < segments; ++i) {
            // Wraps round to vertex 0 for the closing segment of a closed polyline.
            const std::size_t next = (i + 1) % data.vertices.size();
            put(polyline->vertexPoint(i), polyline->vertexPoint(next), data.vertices[i].bulge);
        }
        // A single vertex has no segment; a piece of zero length still lets it be picked.
        if (data.vertices.size() == 1) put(polyline->vertexPoint(0), polyline->vertexPoint(0), 0.0);
    } else if (const auto* solid = dynamic_cast<const Solid*>(&entity)) {
        // Corners in the order 1, 2, 4, 3 go round.
        const int order[4] = {0, 1, 3, 2};
        for (int i = 0; i < 4; ++i) put(solid->corner(order[i]), solid->corner(order[(i + 1) % 4]), 0.0);
    } else if (const auto* reference = dynamic_cast<const BlockReference*>(&entity)) {
        const Database* db = reference->database();
        const BlockRecord* block = db ? db->get<BlockRecord>(reference->blockId()) : nullptr;
        // A reference whose block cannot be found, or that lies too deep, adds no curves.
        if (!block || depth >= kMaxReferenceDepth) return;
        Matrix3d m = reference->blockTransform();
        // The part goes through its own reference's transform first and the outer placement after
        // it.
        if (placement) m.preMultiplyBy(*placement);
        // Under uneven scaling an arc turns into part of an ellipse, which a bulge cannot
        // describe, so the reference is represented by its box.
        if (!m.isUniformScaledOrthonormal()) {
            // These extents already include the reference's own transform, so just the outer
            // placement is applied, not `m`.
            Extents3d box = entity.geomExtents();
            if (placement) box.transformBy(*placement);
            BoxOutline(box, out);
            return;
        }
        block->forEachEntity([&](const Entity& part) {
            if (out.size() < kMaxReferenceCurves) CurvesOf(part, &m, depth + 1, out);
        });
    } else if (const auto* raw = dynamic_cast<const RawEntity*>(&entity);
               raw && (raw->dxfName() == "CIRCLE" || raw->dxfName() == "ARC")) {
        // Gathered apart from `out` so that each piece can go through put and receive the
        // placement.
        std::vector<PolylineSegment> own;
        if (!RawCircle(*raw, own)) return;
        for (const PolylineSegment& piece : own) put(Point3d(piece.start, 0.0), Point3d(piece.end, 0.0), piece.bulge);
    } else if (raw && raw->dxfName() == "POINT") {
        const Extents3d box = raw->geomExtents();
        // A point becomes a piece of zero length, whose nearest point is itself.
        if (!box.isEmpty()) put(box.minPoint(), box.minPoint(), 0.0);
    } else {
        Extents3d box = entity.geomExtents();
        // An empty box is left alone, since transforming it could turn it into one with contents.
        if (placement && !box.isEmpty()) box.transformBy(*placement);
        BoxOutline(box, out);
    }
}

// True also when the segment lies wholly inside. With a equal to b all p are zero, and the test
// becomes whether the point is in the box.
bool SegmentMeetsBox(Point2d a, Point2d b, const Extents3d& box) {
    // Liang-Barsky clipping of the segment to the box.
    const double xmin = box.minPoint().x, ymin = box.minPoint().y, xmax = box.maxPoint().x, ymax = box.maxPoint().y;
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - xmin, xmax - a.x, a.y - ymin, ymax - a.y};
    // t0 to t1 is the part of the segment still inside the edges tried. For x and y from 0 to 10
    // and a segment (-5, 5) to (5, 5), the left edge gives t0 = -5 / -10 = 0.5, the right one 1.5
    // leaves t1 at 1, and the segment meets the box.
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            // Parallel to this edge: the segment is either outside along its whole length or not
            // limited by it.
            if (q[i] < 0.0) return false;
        } else {
            const double t = q[i] / p[i];
            if (p[i] < 0.0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            if (t0 > t1) return false;
        }
    }
    return true;
}

double Distance(const Point2d& a, const Point2d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool AngleWithin(const PolylineSegment& arc, double angle) {
    // Whether the direction `angle` from the centre lies on the arc.
    double t = (angle - arc.startAngle) / arc.sweep;
    // A full turn measured in sweeps. For an arc from 150 degrees with sweep 90, the direction
    // -150 gives t = -3.33; a turn is 4, so t becomes 0.67 and lies on the arc. Dividing by the
    // signed sweep makes clockwise arcs work alike.
    const double turn = 2.0 * M_PI / std::fabs(arc.sweep);
    t = std::fmod(t, turn);
    if (t < 0.0) t += turn;
    return t <= 1.0;
}

}  // namespace

std::vector<PolylineSegment> EntityCurves(const Entity& entity) {
    std::vector<PolylineSegment> curves;
    CurvesOf(entity, nullptr, 0, curves);
    return curves;
}

Point2d NearestPointOn(const PolylineSegment& piece, const Point2d& point) {
    if (!piece.isArc()) {
        const double dx = piece.end.x - piece.start.x, dy = piece.end.y - piece.start.y;
        const double length2 = dx * dx + dy * dy;
        // A piece of zero length would divide by zero; its one point is the answer.
        if (length2 <= 0.0) return piece.start;
        const double t =
            std::clamp(((point.x - piece.start.x) * dx + (point.y - piece.start.y) * dy) / length2, 0.0, 1.0);
        return {piece.start.x + t * dx, piece.start.y + t * dy};
    }
    // At the centre itself atan2 gives 0, which serves as well as any direction because the whole
    // arc is equally far.
    const double angle = std::atan2(point.y - piece.center.y, point.x - piece.center.x);
    if (AngleWithin(piece, angle))
        return {piece.center.x + piece.radius * std::cos(angle), piece.center.y + piece.radius * std::sin(angle)};
    // The direction misses the arc, so one of its two ends is nearest.
    return Distance(point, piece.start) <= Distance(point, piece.end) ? piece.start : piece.end;
}

bool PieceMeetsBox(const PolylineSegment& piece, const Extents3d& box) {
    if (!piece.isArc()) return SegmentMeetsBox(piece.start, piece.end, box);
    // An arc as chords fine enough for a window on the screen.
    const int chords = std::max(4, static_cast<int>(std::ceil(std::fabs(piece.sweep) / (M_PI / 32.0))));
    Point2d from = piece.start;
    // A sweep of π/2 gives 16 chords and a very short arc still 4. Each chord starts where the
    // last one ended, so no gap is left between them.
    for (int i = 1; i <= chords; ++i) {
        const Point2d to = piece.pointAt(static_cast<double>(i) / chords);
        if (SegmentMeetsBox(from, to, box)) return true;
        from = to;
    }
    return false;
}

bool IsSelectable(const Entity& entity) {
    const Database* db = entity.database();
    const LayerRecord* layer = db ? db->get<LayerRecord>(entity.layerId()) : nullptr;
    // An entity whose layer cannot be found counts as visible.
    return !layer || (!layer->isOff() && !layer->isFrozen());
}

// Separate from IsSelectable, which lets locked layers through; a caller that wants to change
// entities has to ask this too.
bool IsOnLockedLayer(const Entity& entity) {
    const Database* db = entity.database();
    const LayerRecord* layer = db ? db->get<LayerRecord>(entity.layerId()) : nullptr;
    return layer && layer->isLocked();
}

// Remembers the result for each layer handle, a null one included, so entities on one layer cost a
// single database lookup. The pointers are kept, so a LayerLookup must not be used after its
// layers have gone.
const LayerRecord* LayerLookup::of(const Entity& entity) {
    const auto [at, added] = known_.try_emplace(entity.layerId().handle(), nullptr);
    if (added) {
        const Database* db = entity.database();
        at->second = db ? db->get<LayerRecord>(entity.layerId()) : nullptr;
    }
    return at->second;
}

// Gives the entity with the nearest curve within `radius`, or null when none is in reach. The
// index works with boxes, so each candidate's curves are measured as well.
const Entity* PickEntity(SpatialIndex& index, const Point3d& point, double radius) {
    const Point2d at = Flat(point);
    const Extents3d around(Point3d(point.x - radius, point.y - radius, 0.0),
                           Point3d(point.x + radius, point.y + radius, 0.0));
    const Entity* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    index.forEachIn(around, [&](const Entity& entity, const Extents3d&) {
        if (!IsSelectable(entity)) return;
        for (const PolylineSegment& piece : EntityCurves(entity)) {
            const double d = Distance(NearestPointOn(piece, at), at);
            // Of two equally near, the later made (drawn over the other).
            if (d <= radius && (d < bestDistance || (d == bestDistance && entity.handle() > best->handle()))) {
                best = &entity;
                bestDistance = d;
            }
        }
    });
    return best;
}

// With `crossing` an entity also counts when one of its curves meets the window; without it, its
// whole box must lie inside.
std::vector<const Entity*> EntitiesInWindow(SpatialIndex& index, const Point3d& corner, const Point3d& other,
                                            bool crossing) {
    const Extents3d window(Point3d(corner.x, corner.y, 0.0), Point3d(other.x, other.y, 0.0));
    const Point3d lo = window.minPoint(), hi = window.maxPoint();
    std::vector<const Entity*> found;
    index.forEachIn(window, [&](const Entity& entity, const Extents3d& box) {
        if (!IsSelectable(entity)) return;
        const bool inside = box.minPoint().x >= lo.x && box.minPoint().y >= lo.y && box.maxPoint().x <= hi.x &&
                            box.maxPoint().y <= hi.y;
        // The box from the index settles this case without building any curves.
        if (inside) {
            found.push_back(&entity);
            return;
        }
        if (!crossing) return;
        for (const PolylineSegment& piece : EntityCurves(entity))
            if (PieceMeetsBox(piece, window)) {
                found.push_back(&entity);
                // Leaves at the first piece that meets the window, so the entity is not added once
                // per piece.
                return;
            }
    });
    // Ordered by handle, so the result does not depend on the order in which the index visits its
    // entries.
    std::sort(found.begin(), found.end(), [](const Entity* a, const Entity* b) { return a->handle() < b->handle(); });
    return found;
}

}  // namespace cad
