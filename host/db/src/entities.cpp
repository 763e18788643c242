/*
 * Intersects lines and polylines, measures bounding boxes and applies matrices to entities,
 * including those kept only as raw DXF groups. Planar entities store their points in the frame of
 * their normal, so the code lifts them with ToWorld, works in world coordinates and returns with
 * ToPlane. A transformBy that refuses returns false and leaves the geometry as it was; one that
 * goes ahead calls willChange() before it writes the entity's own fields. Block references get
 * their results from the entities of their block, so their calls can nest, and the extents keep
 * per-thread state to stop at cycles.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/db/entities.h"
#include "cadhost/db/raw_geometry.h"
#include "dxf_io.h"
#include "dxf_tags.h"

#include "cadhost/text/text_extents.h"

namespace cad {

namespace {

// Compared exactly, with no tolerance: a normal tilted by the smallest amount takes the matrix
// path. (0, 0, 2) counts as the z axis, while (0, 0, -1) and the zero vector do not.
bool IsZAxis(const Vector3d& n) { return n.x == 0.0 && n.y == 0.0 && n.z > 0.0; }

// For the z axis the plane's frame is the world's own, so the point is returned bit for bit,
// without rounding from a matrix product.
Point3d ToWorld(const Vector3d& normal, const Point3d& ocs) {
    return IsZAxis(normal) ? ocs : Matrix3d::planeToWorld(normal) * ocs;
}

// The way back from ToWorld. If the plane matrix has no inverse, the point comes back unchanged,
// so callers have no empty result to handle.
Point3d ToPlane(const Vector3d& normal, const Point3d& world) {
    if (IsZAxis(normal)) return world;
    const auto inverse = Matrix3d::planeToWorld(normal).inverse();
    return inverse ? *inverse * world : world;
}

// The normal a plane entity has after the transform; mirroring keeps it
// pointing to the side the entity is seen from.
Vector3d TransformNormal(const Matrix3d& m, const Vector3d& normal) {
    Vector3d n = (m * normal).normal();
    // A matrix that flattens the normal leaves no direction to use; the old one is kept so that
    // the entity still has a plane.
    if (n.isZeroLength()) return normal;
    return n;
}

}  // namespace

// ---- intersections -----------------------------------------------------

namespace {

// Both pointers stay null for other kinds of entity, which is how intersectWith knows that it
// cannot handle them.
struct CurveView {
    const Line* line = nullptr;
    const Polyline* polyline = nullptr;
};

CurveView ViewOf(const Entity& e) { return {dynamic_cast<const Line*>(&e), dynamic_cast<const Polyline*>(&e)}; }

}  // namespace

// False means that the pair cannot be handled, not that the curves miss each other: a miss returns
// true and adds nothing. Points are in world coordinates and are appended, so what the caller
// already had in the vector stays.
bool Entity::intersectWith(const Entity& other, std::vector<Point3d>& points) const {
    const CurveView a = ViewOf(*this);
    const CurveView b = ViewOf(other);
    if ((!a.line && !a.polyline) || (!b.line && !b.polyline)) return false;

    if (a.polyline) {
        const PolylineData& pa = a.polyline->data();
        // Hits are flat points in this polyline's plane; its elevation and normal bring them back
        // to world. With a z normal and elevation 5, a hit at (2, 3) becomes (2, 3, 5).
        const auto place = [&](const std::vector<CurveIntersection>& hits) {
            for (const CurveIntersection& hit : hits)
                points.push_back(ToWorld(pa.normal, Point3d(hit.point, pa.elevation)));
        };
        if (b.polyline) {
            const PolylineData& pb = b.polyline->data();
            // Plane coordinates of two polylines can be compared only when both are measured in
            // the same frame.
            if (!(pa.normal.isEqualTo(pb.normal))) return false;
            place(IntersectPolylines(pa, pb));
        } else {
            // The line is seen along the polyline's normal: convert2d drops the height of its ends
            // over the plane, so a line passing above the polyline still gives a hit.
            const Point3d s = ToPlane(pa.normal, b.line->startPoint());
            const Point3d e = ToPlane(pa.normal, b.line->endPoint());
            place(IntersectPolylineWithLine(pa, s.convert2d(), e.convert2d()));
        }
        return true;
    }

    // This is a line: order the points along it.
    const Point3d s = a.line->startPoint();
    const Point3d e = a.line->endPoint();
    const double length = s.distanceTo(e);
    // The parameter is taken as a distance from the start, hence the division: 4 on a line of
    // length 10 gives t = 0.4. Interpolating between the 3D ends also restores the height that the
    // flat intersection dropped. A line without length gives its start point.
    const auto alongLine = [&](double distance) {
        const double t = length > 0.0 ? distance / length : 0.0;
        return s + (e - s) * t;
    };
    if (b.polyline) {
        const PolylineData& pb = b.polyline->data();
        const Point3d ps = ToPlane(pb.normal, s);
        const Point3d pe = ToPlane(pb.normal, e);
        std::vector<CurveIntersection> hits = IntersectPolylineWithLine(pb, ps.convert2d(), pe.convert2d());
        // The line was passed as the second curve, so secondParameter runs along it, and sorting
        // by it gives the order from this line's start. Equal parameters keep the order in which
        // the polyline reported them.
        std::stable_sort(hits.begin(), hits.end(), [](const CurveIntersection& x, const CurveIntersection& y) {
            return x.secondParameter < y.secondParameter;
        });
        for (const CurveIntersection& hit : hits)
            points.push_back(ToWorld(pb.normal, Point3d(hit.point, pb.elevation)));
    } else {
        // Two lines are intersected as seen from above, in world x and y. The point added lies on
        // this line; the other one may pass at another height there.
        const std::vector<CurveIntersection> hits = IntersectLines(
            s.convert2d(), e.convert2d(), b.line->startPoint().convert2d(), b.line->endPoint().convert2d());
        for (const CurveIntersection& hit : hits) points.push_back(alongLine(hit.firstParameter));
    }
    return true;
}

// The general answer for a kind without a cheaper test: try the transform on a throwaway copy. It
// agrees with transformBy by construction but costs a clone for each question.
bool Entity::canTransformBy(const Matrix3d& m) const { return clone()->transformBy(m); }

// ---- Line -------------------------------------------------------------

bool Line::canTransformBy(const Matrix3d& m) const { return !m.isSingular(); }

Extents3d Line::geomExtents() const { return Extents3d(start_, end_); }

bool Line::transformBy(const Matrix3d& m) {
    // Refused before anything is written, since a singular matrix could collapse the line and has
    // no inverse to bring it back.
    if (m.isSingular()) return false;
    willChange();
    start_ = m * start_;
    end_ = m * end_;
    extrusion_.setNormal(TransformNormal(m, extrusion_.normal()));
    return true;
}

std::unique_ptr<Entity> Line::clone() const { return std::unique_ptr<Entity>(new Line(*this)); }

// ---- Polyline ---------------------------------------------------------

void Polyline::addVertexAt(std::size_t index, const Vertex& vertex) {
    willChange();
    auto& v = data_.vertices;
    // An index past the end appends: with 3 vertices, index 7 inserts at position 3.
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(std::min(index, v.size())), vertex);
}

// Unlike addVertexAt, this does not clamp: at() throws std::out_of_range for a bad index.
Point3d Polyline::vertexPoint(std::size_t index) const {
    const Point2d p = data_.vertices.at(index).point;
    return ToWorld(data_.normal, Point3d(p, data_.elevation));
}

std::optional<Point3d> Polyline::pointAtParameter(double parameter) const {
    const std::optional<Point2d> p = PointAtParameter(data_, parameter);
    if (!p) return std::nullopt;
    return ToWorld(data_.normal, Point3d(*p, data_.elevation));
}

// Takes world points and brings them into the polyline's plane, dropping their height over it. An
// empty result means that SplitAtPoints refused; the polyline itself is not changed either way.
std::vector<std::unique_ptr<Polyline>> Polyline::split(const std::vector<Point3d>& points) const {
    std::vector<Point2d> planePoints;
    planePoints.reserve(points.size());
    for (const Point3d& p : points) planePoints.push_back(ToPlane(data_.normal, p).convert2d());
    std::vector<std::unique_ptr<Polyline>> result;
    const std::optional<std::vector<PolylineData>> pieces = SplitAtPoints(data_, planePoints, Tolerance{1e-9, 1e-9});
    if (!pieces) return result;
    for (const PolylineData& piece : *pieces) {
        // Copying the whole polyline first gives every piece this one's other properties; then
        // only the geometry is replaced.
        auto copy = std::unique_ptr<Polyline>(new Polyline(*this));
        copy->data_ = piece;
        result.push_back(std::move(copy));
    }
    return result;
}

Extents3d Polyline::geomExtents() const { return GeomExtents(data_); }

bool Polyline::transformBy(const Matrix3d& m) {
    if (m.isSingular()) return false;
    bool arcs = false;
    // Only vertices that start a segment are looked at. A bulge left on the last vertex of an open
    // polyline draws nothing and must not force the conversion to straight pieces.
    for (std::size_t i = 0; i < SegmentCount(data_) && !arcs; ++i) arcs = data_.vertices[i].bulge != 0.0;
    // In place when arcs stay arcs (TransformPolyline changes nothing when
    // it refuses, which it then does not).
    if (!arcs || m.isUniformScaledOrthonormal()) {
        willChange();
        // A refusal here is not final: the code below tries again on a rebuilt copy.
        if (TransformPolyline(data_, m)) return true;
    }
    // Uneven scaling turns arcs into elliptic arcs, which a polyline cannot
    // hold: they become short straight pieces, about 5.6 degrees of arc each.
    PolylineData straight = data_;
    straight.vertices.clear();
    const std::size_t segments = SegmentCount(data_);
    for (std::size_t i = 0; i < data_.vertices.size(); ++i) {
        const PolylineVertex& v = data_.vertices[i];
        // Straight segments keep their vertex as it is. So does the last vertex of an open
        // polyline, which starts no segment, except that its unused bulge is cleared.
        if (i >= segments || v.bulge == 0.0) {
            PolylineVertex plain = v;
            plain.bulge = 0.0;
            straight.vertices.push_back(plain);
            continue;
        }
        const PolylineSegment arc = SegmentAt(data_, i);
        // The sweep is signed, so its size is what counts. A half circle gives 32 pieces, a
        // quarter circle 16, and a very small arc still gives one.
        const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(arc.sweep) / (M_PI / 32.0))));
        const double cw = data_.constantWidth;
        const double w0 = v.startWidth >= 0.0 ? v.startWidth : cw;
        const double w1 = v.endWidth >= 0.0 ? v.endWidth : cw;
        // A negative width means that the vertex has none of its own and the constant width
        // applies. Pieces get widths only if the vertex had at least one; the taper is then spread
        // over them. From 0 to 4 over 32 pieces, the first runs from 0 to 0.125.
        const bool widths = v.startWidth >= 0.0 || v.endWidth >= 0.0;
        for (int k = 0; k < pieces; ++k) {
            const double t0 = static_cast<double>(k) / pieces;
            const double t1 = static_cast<double>(k + 1) / pieces;
            // A piece stores only its start point. Its end is the start of the next piece or the
            // next original vertex, so the arc's end is not written twice. All pieces carry the id
            // of the vertex they came from.
            PolylineVertex piece;
            piece.point = arc.pointAt(t0);
            piece.vertexId = v.vertexId;
            if (widths) {
                piece.startWidth = w0 + (w1 - w0) * t0;
                piece.endWidth = w0 + (w1 - w0) * t1;
            }
            straight.vertices.push_back(piece);
        }
    }
    // The transform runs on the copy, and data_ is replaced only once it has succeeded, so a
    // refusal leaves the polyline untouched.
    if (!TransformPolyline(straight, m)) return false;
    willChange();
    data_ = std::move(straight);
    return true;
}

// Uneven scaling is taken too (arcs become straight pieces).
bool Polyline::canTransformBy(const Matrix3d& m) const { return !m.isSingular(); }

std::unique_ptr<Entity> Polyline::clone() const { return std::unique_ptr<Entity>(new Polyline(*this)); }

// ---- Solid ------------------------------------------------------------

Extents3d Solid::geomExtents() const {
    Extents3d box;
    const Vector3d normal = extrusion_.normal();
    // Corners are stored in the solid's plane, so each is lifted to world before the box takes it
    // in.
    for (const Point3d& c : corners_) box.addPoint(ToWorld(normal, c));
    return box;
}

bool Solid::canTransformBy(const Matrix3d& m) const { return !m.isSingular(); }

bool Solid::transformBy(const Matrix3d& m) {
    if (m.isSingular()) return false;
    willChange();
    const Vector3d normal = extrusion_.normal();
    const Vector3d newNormal = TransformNormal(m, normal);
    // Each corner goes out by the old normal and comes back by the new one. Using one normal for
    // both would misplace the corners as soon as the matrix tilts the solid.
    for (Point3d& c : corners_) c = ToPlane(newNormal, m * ToWorld(normal, c));
    extrusion_.setNormal(newNormal);
    return true;
}

std::unique_ptr<Entity> Solid::clone() const { return std::unique_ptr<Entity>(new Solid(*this)); }

// ---- Text -------------------------------------------------------------

Extents3d Text::geomExtents() const {
    // Text without characters gives an empty box rather than a point at its position, so it does
    // not stretch the extents of what contains it.
    if (text_.empty()) return {};
    // The font used when the text belongs to no database or its style cannot be found.
    std::string fontFile = "txt";
    const Database* db = styleId_.database();
    if (const TextStyleRecord* style = db ? db->get<TextStyleRecord>(styleId_) : nullptr) fontFile = style->fontFile();
    // The box in the text's own frame: origin at the left end of the base
    // line, x along it.
    const Extents3d frame = TextExtents(fontFile, text_, height_, widthFactor_, oblique_);
    if (frame.isEmpty()) return {};

    // Where the frame's origin lies, and how the frame is turned and stretched.
    Point3d anchor = position_;
    double angle = rotation_;
    double stretchX = 1.0;
    double stretchY = 1.0;
    double dx = 0.0;
    double dy = 0.0;
    const double w = frame.maxPoint().x;
    // These modes run the text from position_ to alignment_ and ignore the stored rotation. With a
    // natural width of 10 and points 20 apart, stretchX is 2; Aligned doubles the height as well,
    // Fit keeps it. If the two points coincide, the text is measured as plain left text at
    // position_.
    if (horizontalMode_ == Aligned || horizontalMode_ == Fit) {
        const Vector3d along = alignment_ - position_;
        const double distance = std::hypot(along.x, along.y);
        if (distance > 0.0 && w > 0.0) {
            angle = std::atan2(along.y, along.x);
            stretchX = distance / w;
            if (horizontalMode_ == Aligned) stretchY = stretchX;
        }
    } else if (!isLeftBaseline()) {
        // Every other justification hangs from the alignment point; position_ plays no part in the
        // box then.
        anchor = alignment_;
        const double width = frame.maxPoint().x;
        // Characters may reach left of the origin, and centring has to count that part. With left
        // -1 and width 9, dx is -4 and the box runs from -5 to 5 around the anchor.
        const double left = std::min(0.0, frame.minPoint().x);
        switch (horizontalMode_) {
            case Center:
                dx = -(left + width) / 2.0;
                break;
            case Right:
                dx = -width;
                break;
            case Middle:
                dx = -(left + width) / 2.0;
                break;
            default:
                break;
        }
        if (horizontalMode_ == Middle) {
            dy = -height_ / 2.0;
        } else {
            switch (verticalMode_) {
                case Bottom:
                    // Lifts the text by what reaches below the base line: a lowest point of -2
                    // gives dy = 2, so the box stands on the anchor.
                    dy = -frame.minPoint().y;
                    break;
                case VMiddle:
                    dy = -height_ / 2.0;
                    break;
                case Top:
                    dy = -height_;
                    break;
                default:
                    break;
            }
        }
    }
    const double c = std::cos(angle), s = std::sin(angle);
    const Vector3d normal = extrusion_.normal();
    Extents3d box;
    const Point3d lo = frame.minPoint(), hi = frame.maxPoint();
    // All four corners are needed, because two opposite corners do not bound a box once it is
    // turned. Each is stretched and shifted in the text's frame, then turned about the anchor, and
    // lifted to world last.
    for (const Point3d corner : {lo, Point3d(hi.x, lo.y, 0), Point3d(lo.x, hi.y, 0), hi}) {
        const double x = (corner.x * stretchX) + dx * stretchX;
        const double y = (corner.y * stretchY) + dy;
        const Point3d planar(anchor.x + x * c - y * s, anchor.y + x * s + y * c, anchor.z);
        box.addPoint(ToWorld(normal, planar));
    }
    return box;
}

namespace {

// A text's own axes after the transform, along its base line and up; nothing
// when they no longer stand at right angles (a sheared text cannot be told
// so) or the matrix is singular.
std::optional<std::pair<Vector3d, Vector3d>> TextAxesAfter(const Matrix3d& m, const Vector3d& normal, double rotation) {
    if (m.isSingular()) return std::nullopt;
    const Matrix3d toWorld = IsZAxis(normal) ? Matrix3d() : Matrix3d::planeToWorld(normal);
    // The axes start with length 1, so their lengths after the matrix are the stretch along the
    // base line and across it.
    const Vector3d along = m * (toWorld * Vector3d(std::cos(rotation), std::sin(rotation), 0.0));
    const Vector3d up = m * (toWorld * Vector3d(-std::sin(rotation), std::cos(rotation), 0.0));
    const double alongLength = along.length();
    const double upLength = up.length();
    // The dot product is compared relative to both lengths, so the test judges the angle alone and
    // a large or small scale does not affect it.
    if (alongLength <= 0.0 || upLength <= 0.0 || std::fabs(along.dotProduct(up)) > 1e-9 * alongLength * upLength)
        return std::nullopt;
    return std::pair{along, up};
}

}  // namespace

bool Text::canTransformBy(const Matrix3d& m) const {
    return TextAxesAfter(m, extrusion_.normal(), rotation_).has_value();
}

bool Text::transformBy(const Matrix3d& m) {
    // Uneven scaling becomes height and width factor.
    const Vector3d normal = extrusion_.normal();
    const auto axes = TextAxesAfter(m, normal, rotation_);
    if (!axes) return false;
    const auto& [along, up] = *axes;
    const double alongLength = along.length();
    const double upLength = up.length();
    const Vector3d newNormal = TransformNormal(m, normal);
    const Point3d pos = m * ToWorld(normal, position_);
    const Point3d align = m * ToWorld(normal, alignment_);
    // Subtracting the image of the origin leaves a pure direction, free of any offset from the
    // change of frame.
    const Vector3d direction = ToPlane(newNormal, Point3d() + along) - ToPlane(newNormal, Point3d());
    willChange();
    position_ = ToPlane(newNormal, pos);
    alignment_ = ToPlane(newNormal, align);
    rotation_ = std::atan2(direction.y, direction.x);
    // atan2 gives angles from -pi to pi; they are stored from 0 up, so -pi/2 becomes 3*pi/2.
    if (rotation_ < 0.0) rotation_ += 2.0 * M_PI;
    // Stretching x by 2 turns an unrotated text into one of the same height with twice the width
    // factor. A text rotated by 90 degrees has its up axis along x instead: its height doubles and
    // its width factor is halved.
    height_ *= upLength;
    widthFactor_ *= alongLength / upLength;
    extrusion_.setNormal(newNormal);
    return true;
}

std::unique_ptr<Entity> Text::clone() const { return std::unique_ptr<Entity>(new Text(*this)); }

// ---- BlockReference ---------------------------------------------------

Matrix3d BlockReference::blockTransform() const {
    Point3d origin;
    const Database* db = blockId_.database();
    if (const BlockRecord* block = db ? db->get<BlockRecord>(blockId_) : nullptr) origin = block->origin();
    // Each further step is applied after the ones before it, and the order matters. With origin
    // (1, 0), scale 2, a quarter turn and position (10, 0), the block point (3, 0) goes to (2, 0),
    // (4, 0), (0, 4) and finally (10, 4). The normal comes last because position_ is given in its
    // plane.
    Matrix3d m = Matrix3d::translation(-origin.asVector());
    m.preMultiplyBy(Matrix3d::scaling(scale_));
    m.preMultiplyBy(Matrix3d::rotation(rotation_));
    m.preMultiplyBy(Matrix3d::translation(position_.asVector()));
    if (!IsZAxis(normal_)) m.preMultiplyBy(Matrix3d::planeToWorld(normal_));
    return m;
}

// Returns transformed copies owned by the caller; the block and this reference stay as they are.
// Entities that refuse the transform are left out, so callers that need all of them ask canExplode
// first. Nested references are copied as references, not opened.
std::vector<std::unique_ptr<Entity>> BlockReference::explode() const {
    std::vector<std::unique_ptr<Entity>> result;
    const Database* db = blockId_.database();
    const BlockRecord* block = db ? db->get<BlockRecord>(blockId_) : nullptr;
    if (!block) return result;
    const Matrix3d m = blockTransform();
    for (const Entity* e : block->entities()) {
        std::unique_ptr<Entity> copy = e->clone();
        if (copy->transformBy(m)) result.push_back(std::move(copy));
    }
    return result;
}

// True only if explode would lose nothing: the transform is tried on a copy of each entity. An
// empty block qualifies, a missing one does not.
bool BlockReference::canExplode() const {
    const Database* db = blockId_.database();
    const BlockRecord* block = db ? db->get<BlockRecord>(blockId_) : nullptr;
    if (!block) return false;
    const Matrix3d m = blockTransform();
    for (const Entity* e : block->entities())
        if (!e->clone()->transformBy(m)) return false;
    return true;
}

namespace {

// One walk through nested references, from the outermost one. The extents of
// a reference are exact (each entity's box moved with the reference) while
// the walk stays modest; references that reach the same blocks along very
// many paths (each block inserting the next twice, twenty levels deep) would
// take exponential time, so past a budget of visits a block's box is made
// once and moved as a whole, which is looser only for turned references.
struct ExtentsWalk {
    std::vector<const BlockRecord*> open;  // blocks being walked; a reference back into one is left out
    std::size_t visits = 0;
    std::unordered_map<const BlockRecord*, Extents3d> blockBoxes;
};
// The nested geomExtents calls take no argument that could carry the walk, so it lives here. Being
// per thread, walks on different threads do not mix.
thread_local ExtentsWalk extentsWalk;
constexpr std::size_t kExactExtentsVisits = 100'000;

}  // namespace

Extents3d BlockReference::geomExtents() const {
    Extents3d box;
    const Database* db = blockId_.database();
    const BlockRecord* block = db ? db->get<BlockRecord>(blockId_) : nullptr;
    ExtentsWalk& walk = extentsWalk;
    // A block already open means that the reference leads back into itself. It adds an empty box
    // there, which ends the recursion.
    if (!block || std::find(walk.open.begin(), walk.open.end(), block) != walk.open.end()) return box;
    if (walk.open.empty()) {
        walk.visits = 0;
        walk.blockBoxes.clear();
    }
    // Closes the block on every way out, including an exception; a block left open would make
    // later walks skip it as a cycle.
    struct Nesting {
        ExtentsWalk& walk;
        Nesting(ExtentsWalk& w, const BlockRecord* b) : walk(w) { walk.open.push_back(b); }
        ~Nesting() {
            walk.open.pop_back();
            if (walk.open.empty()) walk.blockBoxes.clear();  // the blocks may change before the next walk
        }
    } nesting(walk, block);
    const Matrix3d m = blockTransform();
    if (walk.visits > kExactExtentsVisits) {
        auto found = walk.blockBoxes.find(block);
        if (found == walk.blockBoxes.end()) {
            // Measured in the block's own coordinates, before m is applied, so one box serves all
            // references to the block.
            Extents3d blockBox;
            for (const Entity* e : block->entities())
                if (e != this) blockBox.addExtents(e->geomExtents());
            found = walk.blockBoxes.emplace(block, blockBox).first;
        }
        Extents3d moved = found->second;  // transformBy moves the box in place
        return moved.transformBy(m);
    }
    for (const Entity* e : block->entities()) {
        if (e == this) continue;
        ++walk.visits;
        Extents3d part = e->geomExtents();
        if (!part.isEmpty()) box.addExtents(part.transformBy(m));
    }
    return box;
}

namespace {

// A reference's axes after the transform: they must stay at right angles in
// the plane (no shear), with z still up or down; then the transform is a new
// position, rotation and scale, mirroring being a negative y scale.
struct ReferenceAxes {
    Vector3d x, y, z;
};
std::optional<ReferenceAxes> ReferenceAxesAfter(const Matrix3d& m, const Vector3d& normal, double rotation) {
    // Position and rotation are treated as world values from here on, which holds only when the
    // reference's plane is the world's.
    if (m.isSingular() || !IsZAxis(normal)) return std::nullopt;
    const Vector3d x = m * Vector3d(std::cos(rotation), std::sin(rotation), 0.0);
    const Vector3d y = m * Vector3d(-std::sin(rotation), std::cos(rotation), 0.0);
    const Vector3d z = m * Vector3d::kZAxis();
    const double lx = x.length(), ly = y.length(), lz = z.length();
    if (lx <= 0.0 || ly <= 0.0 || lz <= 0.0 || std::fabs(x.z) > 1e-12 * lx || std::fabs(y.z) > 1e-12 * ly ||
        std::fabs(x.dotProduct(y)) > 1e-9 * lx * ly || std::hypot(z.x, z.y) > 1e-12 * lz)
        return std::nullopt;
    return ReferenceAxes{x, y, z};
}

// The groups of the entities read with this one (attributes, vertices, the
// closing SEQEND) after the transform; nothing when one of them refuses.
std::optional<std::vector<std::vector<RawTag>>> MovedSubEntities(const Entity& entity, const Matrix3d& m) {
    // Lists are in the order of the sub-entities, and the callers pair them by index. Nothing is
    // modified here, so a refusal part way through has no effect.
    std::vector<std::vector<RawTag>> moved;
    for (const Entity* sub : entity.subEntities()) {
        const auto* raw = dynamic_cast<const RawEntity*>(sub);
        if (!raw) return std::nullopt;
        std::optional<std::vector<RawTag>> tags = TransformedGroups(raw->dxfName(), raw->tags(), m);
        if (!tags) return std::nullopt;
        moved.push_back(std::move(*tags));
    }
    return moved;
}

}  // namespace

bool BlockReference::canTransformBy(const Matrix3d& m) const {
    return ReferenceAxesAfter(m, normal_, rotation_) && MovedSubEntities(*this, m);
}

bool BlockReference::transformBy(const Matrix3d& m) {
    const std::optional<ReferenceAxes> axes = ReferenceAxesAfter(m, normal_, rotation_);
    if (!axes) return false;
    // Worked out before the first change, so an attribute that refuses leaves the reference
    // untouched too.
    std::optional<std::vector<std::vector<RawTag>>> attributes = MovedSubEntities(*this, m);
    if (!attributes) return false;
    const auto& [x, y, z] = *axes;
    const double lx = x.length(), ly = y.length(), lz = z.length();
    // For a mirror that turns x into -x, an unrotated reference has x = (-1, 0, 0) and y = (0, 1,
    // 0), whose cross product points down. It is stored as a rotation of pi with a negative y
    // scale, which gives the same picture.
    const bool mirrored = x.crossProduct(y).z < 0.0;
    willChange();
    position_ = m * position_;
    rotation_ = std::atan2(x.y, x.x);
    if (rotation_ < 0.0) rotation_ += 2.0 * M_PI;
    scale_ = Vector3d(scale_.x * lx, scale_.y * (mirrored ? -ly : ly), scale_.z * (z.z < 0.0 ? -lz : lz));
    auto& subs = dxf::ObjectAccess::subEntities(*this);
    // The static_cast holds because MovedSubEntities has already returned nothing if any
    // sub-entity was not a RawEntity.
    for (std::size_t i = 0; i < subs.size(); ++i)
        static_cast<RawEntity&>(*subs[i]).replaceGroups(std::move((*attributes)[i]));
    return true;
}

std::unique_ptr<Entity> BlockReference::clone() const { return std::unique_ptr<Entity>(new BlockReference(*this)); }

RawEntity::RawEntity(std::string dxfName, std::vector<RawTag> tags)
    : dxfName_(std::move(dxfName)), tags_(std::move(tags)) {
    changed();
}

namespace {

// Numbers are unique across all raw entities and threads. Relaxed order is enough, since only the
// number itself matters and no other data is published with it.
std::uint64_t NewRevision() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

void RawEntity::changed() {
    willChange();
    revision_ = NewRevision();
}

// The assignment also copies the image's revision, so a new one is drawn: the restored content
// then never shares a number with the state it replaces.
void RawEntity::restoreState(const DbObject& image) {
    *this = static_cast<const RawEntity&>(image);
    revision_ = NewRevision();
}

std::unique_ptr<Entity> RawEntity::clone() const { return std::unique_ptr<Entity>(new RawEntity(*this)); }

Extents3d RawEntity::geomExtents() const { return KeptGeometryBox(*this); }

namespace {

// A kind with a reader of its own takes a transform only when it reads: its
// groups then are the numbers they must be.
bool ReadsWhole(const RawEntity& entity) {
    const std::string_view kind = entity.dxfName();
    if (kind == "CIRCLE" || kind == "ARC") return ReadCircle(entity).has_value();
    if (kind == "POINT") return ReadPoint(entity).has_value();
    if (kind == "ELLIPSE") return ReadEllipse(entity).has_value();
    if (kind == "SPLINE") return ReadSpline(entity).has_value();
    if (kind == "LEADER") return ReadLeader(entity).has_value();
    if (kind == "3DFACE") return ReadFace(entity).has_value();
    if (kind == "MTEXT") return ReadMultilineText(entity).has_value();
    if (kind == "HATCH") return ReadHatch(entity).has_value();
    return true;
}

// Empty when the entity does not read as its kind or when TransformedGroups refuses. The entity is
// not changed, so both canTransformBy and transformBy can use it.
std::optional<std::vector<RawTag>> MovedGroups(const RawEntity& entity, const Matrix3d& m) {
    if (!ReadsWhole(entity)) return std::nullopt;
    return TransformedGroups(entity.dxfName(), entity.tags(), m);
}

}  // namespace

namespace {

// The block that shows a dimension: it moves with it. Null when the
// dimension names none of its drawing.
BlockRecord* ShownBlock(const RawEntity& dimension) {
    Database* db = dimension.database();
    const std::string name = ReadDimensionBlockName(dimension);
    return db && !name.empty() ? db->get<BlockRecord>(db->blocks().lookup(name)) : nullptr;
}

}  // namespace

// A dimension passes only if its block is found and every entity in it accepts the matrix;
// otherwise figures and picture would part.
bool RawEntity::canTransformBy(const Matrix3d& m) const {
    if (!MovedGroups(*this, m) || !MovedSubEntities(*this, m)) return false;
    if (dxfName_ != "DIMENSION") return true;
    const BlockRecord* shown = ShownBlock(*this);
    if (!shown) return false;
    for (const Entity* part : shown->entities())
        if (!part->canTransformBy(m)) return false;
    return true;
}

bool RawEntity::transformBy(const Matrix3d& m) {
    std::optional<std::vector<RawTag>> moved = MovedGroups(*this, m);
    if (!moved) return false;
    std::optional<std::vector<std::vector<RawTag>>> subMoved = MovedSubEntities(*this, m);
    if (!subMoved) return false;
    if (dxfName_ == "DIMENSION") {
        // Its picture, a block of its own, comes along (all of it or nothing).
        BlockRecord* shown = ShownBlock(*this);
        if (!shown) return false;
        const std::vector<Entity*> parts = shown->entities();
        // One full round of questions before the first move, so a single refusing part stops the
        // whole transform while nothing has changed yet.
        for (const Entity* part : parts)
            if (!part->canTransformBy(m)) return false;
        for (Entity* part : parts) part->transformBy(m);
    }
    replaceGroups(std::move(*moved));
    auto& subs = dxf::ObjectAccess::subEntities(*this);
    for (std::size_t i = 0; i < subs.size(); ++i)
        static_cast<RawEntity&>(*subs[i]).replaceGroups(std::move((*subMoved)[i]));
    return true;
}

// changed() comes first, so willChange() runs while the old groups are still in place.
void RawEntity::replaceGroups(std::vector<RawTag> tags) {
    changed();
    tags_ = std::move(tags);
}

}  // namespace cad
