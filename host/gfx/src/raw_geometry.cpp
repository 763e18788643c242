/*
 * Turns the raw group codes and values of DXF entities into geometry: circles, arcs, ellipses,
 * splines, points, faces, old polylines and hatch boundaries. The readers for simple shapes make
 * one pass over the tags, check the result as a whole and return nullopt for what cannot be used.
 * Hatches depend on the order of their groups and go through a cursor whose failure flag, once
 * set, stays set. KeptReach builds on the readers and gives a bounding box, which may be larger
 * than the shape.
 */
#include "raw_geometry.h"

#include "cadhost/db/entities.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace cad {

namespace {

constexpr double kTurn = 2.0 * std::numbers::pi;
constexpr double kDegree = std::numbers::pi / 180.0;

double Number(const RawTag& tag) { return GroupNumber(tag); }

// An integer group's value; -1 for what is not a whole number of a
// sensible size (a degree or flags of that value count as malformed).
int WholeNumber(double value) { return value >= -1e6 && value <= 1e6 ? static_cast<int>(value) : -1; }

// Needed because text can yield infinity or NaN: from_chars accepts "inf" and "nan", and "1e999"
// overflows.
bool IsFinite(const Point3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A counter-clockwise sweep from a0 to a1 (radians) within one turn; 0 when
// they are equal.
double SweepBetween(double a0, double a1) {
    // From 350 to 10 degrees the difference is -340, which fmod keeps, and adding a turn gives 20.
    // A difference of -360 becomes a full turn, and one above a turn is cut to it.
    double sweep = a1 - a0;
    if (sweep < 0.0) sweep = std::fmod(sweep, kTurn) + kTurn;
    return std::min(sweep, kTurn);
}

// The parameter of an ellipse (axes 1 and ratio) at this angle from its
// major axis.
double ParameterAtAngle(double ratio, double angle) { return std::atan2(std::sin(angle) / ratio, std::cos(angle)); }

// The groups of a hatch read in order: the value of the next group of a
// code, stepping over other groups but never over one that structures the
// loops; a group missing where it must stand breaks the reading.
class HatchReader {
public:
    explicit HatchReader(const std::vector<RawTag>& tags) : tags_(tags) {}

    bool broken() const { return broken_; }
    int peekCode(std::size_t ahead = 0) const { return at_ + ahead < tags_.size() ? tags_[at_ + ahead].code : -1; }

    // Once broken, it hands out 0 without moving, so a caller can read a run of groups and test
    // broken() afterwards. Otherwise the cursor ends just behind the group returned.
    double next(int code) {
        if (broken_) return 0.0;
        while (at_ < tags_.size() && tags_[at_].code != code) {
            const int here = tags_[at_].code;
            // Meeting one of these while looking for, say, a 10 means that the next part has
            // begun, and reading on would take its coordinates for this one. Asked for one of
            // these codes itself, the loop stops before this test.
            if (here == 92 || here == 72 || here == 93 || here == 97) {
                broken_ = true;
                return 0.0;
            }
            ++at_;
        }
        if (at_ >= tags_.size()) {
            broken_ = true;
            return 0.0;
        }
        return Number(tags_[at_++]);
    }

    int count(int code, int limit) {
        const double n = next(code);
        // Negated so that NaN fails as well. The limit bounds the caller's loop, and the 0
        // returned on failure keeps that loop from starting. A fraction is cut, 3.7 to 3.
        if (!(n >= 0 && n <= limit)) broken_ = true;
        return broken_ ? 0 : static_cast<int>(n);
    }

    void skipTo(std::size_t at) { at_ = at; }
    std::size_t position() const { return at_; }
    void fail() { broken_ = true; }

private:
    const std::vector<RawTag>& tags_;
    std::size_t at_ = 0;
    bool broken_ = false;
};

// The straight piece or arc from a to b with this bulge.
HatchEdge BulgeEdge(const Point2d& a, const Point2d& b, double bulge) {
    // The bulge is the tangent of a quarter of the arc's angle, negative for clockwise. From (0,0)
    // to (2,0) with bulge 1 the centre is (1,0), the radius 2 * 2 / 4 = 1, the start angle pi and
    // the sweep 4 * atan(1) = pi, a half circle.
    HatchEdge edge;
    edge.a = a;
    edge.b = b;
    const Vector2d chord = b - a;
    const double length = chord.length();
    if (bulge == 0.0 || !std::isfinite(bulge) || !(length > 0.0)) return edge;
    const Point2d middle = a + chord * 0.5;
    edge.kind = HatchEdge::Arc;
    // From here on edge.a is the centre; the start angle below needs the parameter a, which is
    // still the start point.
    edge.a = middle + chord.perpVector() * ((1.0 - bulge * bulge) / (4.0 * bulge));
    edge.radius = length * (1.0 + bulge * bulge) / (4.0 * std::abs(bulge));
    edge.start = (a - edge.a).angle();
    edge.sweep = 4.0 * std::atan(bulge);
    return edge;
}

void ReadSplineEdge(HatchReader& in, bool lastEdge, HatchEdge& edge) {
    edge.kind = HatchEdge::Spline;
    SplineCurve& spline = edge.spline;
    spline.degree = WholeNumber(in.next(94));
    const bool rational = in.next(73) != 0.0;
    spline.closed = in.next(74) != 0.0;
    const int knots = in.count(95, 1000000);
    const int points = in.count(96, 1000000);
    for (int i = 0; i < knots && !in.broken(); ++i) spline.knots.push_back(in.next(40));
    for (int i = 0; i < points && !in.broken(); ++i) {
        const double x = in.next(10), y = in.next(20);
        spline.controlPoints.push_back({x, y});
        if (rational) spline.weights.push_back(in.next(42));
    }
    // Newer files add the fit points with their count (97), which is also the
    // code of the loop's count of source objects after its last edge: there
    // it is the fit count only when fit data follow.
    const int following = in.peekCode(1);
    // After the last edge, a 97 followed by 330 is the source count and stays for ReadHatch. Of
    // two 97s in a row the first is taken as the fit count and the second is left as the source
    // count.
    if (in.peekCode() == 97 &&
        (!lastEdge || following == 11 || following == 12 || following == 13 || following == 97)) {
        const int fit = in.count(97, 1000000);
        for (int i = 0; i < fit && !in.broken(); ++i) {
            const double x = in.next(11), y = in.next(21);
            spline.fitPoints.push_back({x, y});
        }
    }
    // The tangents are not kept. A pair is stepped over only when both its groups, such as 12 and
    // 22, stand together.
    for (const int tangent : {12, 13}) {
        if (in.peekCode() == tangent && in.peekCode(1) == tangent + 10) in.skipTo(in.position() + 2);
    }
}

}  // namespace

// from_chars ignores the locale, so the decimal sign is a point whatever the process has set. It
// takes neither leading blanks nor a plus sign, hence the skipping. Text after the number is
// ignored, and text without a number gives 0.
double GroupNumber(const RawTag& tag) {
    const char* first = tag.value.data();
    const char* last = first + tag.value.size();
    while (first != last && (*first == ' ' || *first == '\t')) ++first;
    if (first != last && *first == '+') ++first;
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars leaves value untouched here, which would turn "1e999" into 0. strtod gives
    // infinity instead, which the finite checks of the readers can refuse.
    if (error == std::errc::result_out_of_range) return std::strtod(tag.value.c_str(), nullptr);
    return error == std::errc() ? value : 0.0;
}

std::optional<CircleGeometry> ReadCircle(const RawEntity& entity) {
    const bool arc = entity.dxfName() == "ARC";
    if (!arc && entity.dxfName() != "CIRCLE") return std::nullopt;
    CircleGeometry curve;
    double start = 0.0, end = 360.0, normalZ = 1.0;
    for (const RawTag& tag : entity.tags()) {
        if (tag.code < 10 || (tag.code > 51 && tag.code != 230)) continue;
        const double value = Number(tag);
        switch (tag.code) {
            case 10:
                curve.centre.x = value;
                break;
            case 20:
                curve.centre.y = value;
                break;
            case 30:
                curve.centre.z = value;
                break;
            case 40:
                curve.radius = value;
                break;
            case 50:
                start = value;
                break;
            case 51:
                end = value;
                break;
            case 230:
                normalZ = value;
                break;
            default:
                break;
        }
    }
    // Centre and angles are used as they stand, with no turning into another plane, so only a
    // normal pointing up along z passes. A normal of -1 mirrors the curve and is refused.
    if (!(curve.radius > 0.0) || !std::isfinite(curve.radius) || !(normalZ > 0.999) || !IsFinite(curve.centre))
        return std::nullopt;
    curve.from = (arc ? start : 0.0) * kDegree;
    curve.sweep = arc ? std::fmod((end - start) * kDegree, kTurn) : kTurn;
    if (!std::isfinite(curve.sweep) || !std::isfinite(curve.from)) return std::nullopt;
    // An arc from 350 to 10 degrees leaves fmod as -340 and becomes 20; one from 90 to 90 leaves
    // it as 0 and becomes a full circle.
    if (curve.sweep <= 0.0) curve.sweep += kTurn;
    return curve;
}

std::optional<EllipseGeometry> ReadEllipse(const RawEntity& entity) {
    if (entity.dxfName() != "ELLIPSE") return std::nullopt;
    EllipseGeometry e;
    Vector3d normal{0.0, 0.0, 1.0};
    // Groups 41 and 42 are parameters in radians already, so no degree factor is applied to them.
    double ratio = 1.0, start = 0.0, end = kTurn;
    for (const RawTag& tag : entity.tags()) {
        if (tag.code < 10 || (tag.code > 42 && tag.code < 210) || tag.code > 230) continue;
        const double value = Number(tag);
        switch (tag.code) {
            case 10:
                e.centre.x = value;
                break;
            case 20:
                e.centre.y = value;
                break;
            case 30:
                e.centre.z = value;
                break;
            case 11:
                e.major.x = value;
                break;
            case 21:
                e.major.y = value;
                break;
            case 31:
                e.major.z = value;
                break;
            case 210:
                normal.x = value;
                break;
            case 220:
                normal.y = value;
                break;
            case 230:
                normal.z = value;
                break;
            case 40:
                ratio = value;
                break;
            case 41:
                start = value;
                break;
            case 42:
                end = value;
                break;
            default:
                break;
        }
    }
    const double length = normal.length();
    if (!IsFinite(e.centre) || !std::isfinite(e.major.length()) || !(e.major.length() > 0.0) || !(ratio > 0.0) ||
        !std::isfinite(ratio) || !(length > 0.0) || !std::isfinite(length) || !std::isfinite(start) ||
        !std::isfinite(end))
        return std::nullopt;
    // The normal is brought to unit length so that ratio alone scales the minor axis. Major
    // (4,0,0), ratio 0.5 and normal (0,0,1) give minor (0,2,0); normal (0,0,-1) gives (0,-2,0),
    // which reverses the direction of travel. Tilted and mirrored ellipses therefore need no
    // refusal.
    e.minor = (normal / length).crossProduct(e.major) * ratio;
    e.start = start;
    e.sweep = SweepBetween(start, end);
    if (e.sweep <= 0.0) e.sweep = kTurn;  // equal parameters: the whole ellipse, as for arcs
    return e;
}

std::optional<SplineGeometry> ReadSpline(const RawEntity& entity) {
    if (entity.dxfName() != "SPLINE") return std::nullopt;
    SplineGeometry s;
    bool inSubclass = false;  // the spline's own groups follow its subclass marker
    bool sawMarker = false;
    for (const RawTag& tag : entity.tags()) {
        if (tag.code == 100) {
            sawMarker = true;
            inSubclass = tag.value == "AcDbSpline";
            continue;
        }
        // Groups of other subclasses are passed over, since they can use the same codes. If no
        // marker has been seen at all, the tags are taken as the spline's.
        if ((sawMarker && !inSubclass) || tag.code < 10 || tag.code > 71) continue;
        const double value = Number(tag);
        switch (tag.code) {
            case 70:
                s.closed = (WholeNumber(value) & 1) != 0;
                break;
            case 71:
                s.degree = WholeNumber(value);
                break;
            case 40:
                s.knots.push_back(value);
                break;
            case 41:
                s.weights.push_back(value);
                break;
            case 10:
                s.controlPoints.push_back({value, 0.0, 0.0});
                break;
            case 11:
                s.fitPoints.push_back({value, 0.0, 0.0});
                break;
            case 20:
            case 30:
            case 21:
            case 31: {
                // The last digit picks the list and the tens pick the axis: 31 sets z of the
                // newest fit point. A 10 or 11 must therefore come before its other coordinates.
                auto& points = tag.code % 10 == 0 ? s.controlPoints : s.fitPoints;
                if (points.empty()) return std::nullopt;  // a coordinate without its point
                (tag.code < 30 ? points.back().y : points.back().z) = value;
                break;
            }
            default:
                break;
        }
    }
    // Only the points are checked; knots, weights and degree go out as read, and their counts are
    // not compared.
    for (const auto* points : {&s.controlPoints, &s.fitPoints})
        for (const Point3d& p : *points)
            if (!IsFinite(p)) return std::nullopt;
    return s;
}

std::optional<Point3d> ReadPoint(const RawEntity& entity) {
    Point3d p{};
    bool x = false, y = false;
    for (const RawTag& tag : entity.tags()) {
        if (tag.code == 10) {
            p.x = Number(tag);
            x = true;
        }
        if (tag.code == 20) {
            p.y = Number(tag);
            y = true;
        }
        if (tag.code == 30) p.z = Number(tag);
    }
    if (!x || !y || !IsFinite(p)) return std::nullopt;
    return p;
}

std::optional<FaceGeometry> ReadFace(const RawEntity& entity) {
    FaceGeometry face;
    int seen = 0;  // bits of the coordinates read
    for (const RawTag& tag : entity.tags()) {
        const int corner = tag.code % 10, axis = tag.code / 10 - 1;
        if (tag.code >= 10 && tag.code <= 33 && corner <= 3) {
            double* coordinates[3] = {&face.corners[corner].x, &face.corners[corner].y, &face.corners[corner].z};
            *coordinates[axis] = Number(tag);
            // Each corner owns three bits, x lowest: group 21 is corner 1, axis 1 and sets bit 4.
            seen |= 1 << (corner * 3 + axis);
        } else if (tag.code == 70) {
            face.hiddenEdges = WholeNumber(Number(tag));
        }
    }
    // The mask 3 asks for x and y of every corner and lets z be missing, so a triangle needs its
    // fourth corner written out too.
    for (int corner = 0; corner < 4; ++corner)
        if ((seen >> (corner * 3) & 3) != 3 || !IsFinite(face.corners[corner])) return std::nullopt;
    if (face.hiddenEdges < 0) face.hiddenEdges = 0;
    return face;
}

std::optional<OldPolylineGeometry> ReadOldPolyline(const RawEntity& entity) {
    OldPolylineGeometry polyline;
    int flags = 0;
    double normalZ = 1.0;
    for (const RawTag& tag : entity.tags()) {
        // Without the max, malformed flags would be -1, whose set bits would look like every flag
        // at once and get the polyline refused.
        if (tag.code == 70) flags = std::max(0, WholeNumber(Number(tag)));
        if (tag.code == 30) polyline.data.elevation = Number(tag);
        if (tag.code == 230) normalZ = Number(tag);
    }
    if ((flags & (16 | 64)) != 0 || !std::isfinite(polyline.data.elevation)) return std::nullopt;
    polyline.threeD = (flags & 8) != 0;
    // The points of a 3D polyline are world coordinates, so its normal does not matter; a flat one
    // must face up along z.
    if (!polyline.threeD && !(normalZ > 0.999)) return std::nullopt;
    polyline.data.closed = (flags & 1) != 0;
    polyline.data.plinegen = (flags & 128) != 0;
    for (const Entity* sub : entity.subEntities()) {
        const auto* vertex = dynamic_cast<const RawEntity*>(sub);
        if (!vertex || vertex->dxfName() != "VERTEX") continue;
        Point3d at{};
        double bulge = 0.0;
        int vertexFlags = 0;
        for (const RawTag& tag : vertex->tags()) {
            switch (tag.code) {
                case 10:
                    at.x = Number(tag);
                    break;
                case 20:
                    at.y = Number(tag);
                    break;
                case 30:
                    at.z = Number(tag);
                    break;
                case 42:
                    bulge = Number(tag);
                    break;
                case 70:
                    vertexFlags = std::max(0, WholeNumber(Number(tag)));
                    break;
                default:
                    break;
            }
        }
        if ((vertexFlags & 16) != 0) continue;
        if (!IsFinite(at)) return std::nullopt;
        if (polyline.threeD)
            polyline.points.push_back(at);
        else
            polyline.data.addVertex({at.x, at.y}, std::isfinite(bulge) ? bulge : 0.0);
    }
    // The point list carries the closing segment itself: A, B, C becomes A, B, C, A. With two
    // points the way back would only retrace the line.
    if (polyline.threeD && polyline.data.closed && polyline.points.size() > 2)
        polyline.points.push_back(polyline.points.front());
    return polyline;
}

std::string ReadDimensionBlockName(const RawEntity& entity) {
    for (const RawTag& tag : entity.tags())
        if (tag.code == 2) return tag.value;
    return {};
}

// Gives a boundary only if every loop was read to its end, so a caller gets no partial shape.
// Whether the entity is a hatch is for the caller to check.
std::optional<HatchBoundary> ReadHatch(const RawEntity& entity) {
    const std::vector<RawTag>& tags = entity.tags();
    HatchBoundary boundary;
    for (const RawTag& tag : tags) {
        // The search for the solid flag stops at the count of loops, so a 70 further on is not
        // taken for it.
        if (tag.code == 91) break;
        if (tag.code == 70) boundary.solid = std::strtol(tag.value.c_str(), nullptr, 10) == 1;
    }
    HatchReader in(tags);
    const int loops = in.count(91, 10000);
    for (int loop = 0; loop < loops && !in.broken(); ++loop) {
        std::vector<HatchEdge>& edges = boundary.loops.emplace_back();
        const int flags = in.count(92, 1 << 20);
        if (flags & 2) {  // a polyline
            // In a polyline loop 72 tells whether bulges follow; in a loop of edges it is the type
            // of the edge.
            const bool bulges = in.next(72) != 0.0;
            in.next(73);
            const int n = in.count(93, 1000000);
            Point2d first{}, previous{};
            double bulge = 0.0;
            for (int i = 0; i < n && !in.broken(); ++i) {
                const double x = in.next(10), y = in.next(20);
                const Point2d p{x, y};
                if (i == 0)
                    first = p;
                else
                    edges.push_back(BulgeEdge(previous, p, bulge));
                // A bulge belongs to the segment that starts at its vertex, so it is kept for one
                // round. Four vertices give three edges here, and the closing edge below uses the
                // last bulge.
                bulge = bulges ? in.next(42) : 0.0;
                previous = p;
            }
            if (n > 1) edges.push_back(BulgeEdge(previous, first, bulge));
        } else {
            const int count = in.count(93, 1000000);
            for (int e = 0; e < count && !in.broken(); ++e) {
                HatchEdge& edge = edges.emplace_back();
                const int type = in.count(72, 4);
                if (type == 1) {
                    const double x0 = in.next(10), y0 = in.next(20), x1 = in.next(11), y1 = in.next(21);
                    edge.a = {x0, y0};
                    edge.b = {x1, y1};
                } else if (type == 2 || type == 3) {
                    const double cx = in.next(10), cy = in.next(20);
                    double axisX = 0.0, axisY = 0.0;
                    if (type == 3) {
                        axisX = in.next(11);
                        axisY = in.next(21);
                    }
                    const double size = in.next(40);
                    double a0 = in.next(50) * kDegree, a1 = in.next(51) * kDegree;
                    const bool counterClockwise = in.next(73) != 0.0;
                    // Clockwise edges keep their angles measured the other way round.
                    if (!counterClockwise) {
                        a0 = -a0;
                        a1 = -a1;
                    }
                    edge.a = {cx, cy};
                    // For an arc both axis values are 0 and b falls on the centre; for an ellipse
                    // b is the end of the major axis, and radius holds the ratio of the axes.
                    edge.b = {cx + axisX, cy + axisY};
                    edge.radius = size;
                    // Clockwise, 0 to 90 degrees has become 0 to -90. Swapping the ends gives
                    // SweepBetween(-90, 0) = 90, and the minus makes it -90.
                    const double sweep = counterClockwise ? SweepBetween(a0, a1) : -SweepBetween(a1, a0);
                    if (type == 2) {
                        edge.kind = HatchEdge::Arc;
                        edge.start = a0;
                        edge.sweep = sweep;
                    } else {
                        // The angles are taken from the major axis; the curve runs by its parameter.
                        edge.kind = HatchEdge::EllipseArc;
                        // The ratio is a divisor in ParameterAtAngle. With a bad one the lines
                        // below still run, but the whole boundary is dropped at the end.
                        if (!(size > 0.0) || !std::isfinite(size)) in.fail();
                        // With ratio 0.5 an angle of 45 degrees is the parameter atan2(2, 1),
                        // about 63.4 degrees.
                        const double t0 = ParameterAtAngle(size, a0), t1 = ParameterAtAngle(size, a0 + sweep);
                        double parameterSweep = counterClockwise ? SweepBetween(t0, t1) : -SweepBetween(t1, t0);
                        // After a full turn t0 and t1 are equal up to rounding, so the sweep
                        // between them could come out as almost nothing.
                        if (std::abs(sweep) >= kTurn) parameterSweep = sweep;
                        edge.start = t0;
                        edge.sweep = parameterSweep;
                    }
                } else if (type == 4) {
                    ReadSplineEdge(in, e + 1 == count, edge);
                } else {
                    in.fail();
                }
            }
        }
        // The handles are not kept, but the 97 has to be read, since next() will not step over it
        // to the following loop's 92.
        const int sources = in.count(97, 1000000);
        for (int i = 0; i < sources && !in.broken(); ++i) in.next(330);
    }
    if (in.broken()) return std::nullopt;
    return boundary;
}

// The box reaches equally far from the insertion point in x and y, so rotation and attachment need
// not be read. Height 2.5, spacing 1 and 10 characters reach 2.5 * 22 = 55. Bytes are counted,
// format codes included, which only enlarges the box.
Extents3d MultilineTextReach(const RawEntity& mtext) {
    Point3d insertion{};
    double height = 2.5, spacing = 1.0;
    std::size_t characters = 0;
    for (const RawTag& tag : mtext.tags()) {
        switch (tag.code) {
            case 10:
                insertion.x = Number(tag);
                break;
            case 20:
                insertion.y = Number(tag);
                break;
            case 30:
                insertion.z = Number(tag);
                break;
            case 40:
                height = Number(tag);
                break;
            case 44:
                spacing = Number(tag);
                break;
            case 1:
            case 3:
                characters += tag.value.size();
                break;
            default:
                break;
        }
    }
    if (!(height > 0.0) || !std::isfinite(height)) return {};
    if (!(spacing > 1.0) || !std::isfinite(spacing)) spacing = 1.0;
    // Every character may start a line 5/3 of the height from the last.
    const double reach = height * spacing * (2.0 + 2.0 * static_cast<double>(characters));
    if (!std::isfinite(reach) || !IsFinite(insertion)) return {};
    return Extents3d(insertion - Vector3d{reach, reach, 0.0}, insertion + Vector3d{reach, reach, 0.0});
}

// A kind not listed here, or an entity its reader refuses, adds no point to the box. An arc gets
// the box of its whole circle.
Extents3d KeptReach(const RawEntity& entity) {
    const std::string_view kind = entity.dxfName();
    Extents3d box;
    if (kind == "CIRCLE" || kind == "ARC") {
        if (const auto circle = ReadCircle(entity)) {
            const Vector3d reach{circle->radius, circle->radius, 0.0};
            box.addPoint(circle->centre - reach).addPoint(circle->centre + reach);
        }
    } else if (kind == "POINT") {
        if (const auto point = ReadPoint(entity)) box.addPoint(*point);
    } else if (kind == "ELLIPSE") {
        if (const auto e = ReadEllipse(entity)) {
            // The sum bounds every point centre + major * cos + minor * sin. Axes (3,3) and
            // (-1.5,1.5) give 4.5 each way, where the exact reach is about 3.35.
            const Vector3d reach{std::abs(e->major.x) + std::abs(e->minor.x),
                                 std::abs(e->major.y) + std::abs(e->minor.y),
                                 std::abs(e->major.z) + std::abs(e->minor.z)};
            box.addPoint(e->centre - reach).addPoint(e->centre + reach);
        }
    } else if (kind == "SPLINE") {
        // A spline lies inside its control points (weights are positive).
        if (const auto spline = ReadSpline(entity)) {
            for (const Point3d& p : spline->controlPoints.empty() ? spline->fitPoints : spline->controlPoints)
                box.addPoint(p);
        }
    } else if (kind == "HATCH") {
        if (const auto boundary = ReadHatch(entity)) box = BoundaryBox(*boundary);
    } else if (kind == "MTEXT") {
        box = MultilineTextReach(entity);
    } else if (kind == "3DFACE") {
        if (const auto face = ReadFace(entity))
            for (const Point3d& corner : face->corners) box.addPoint(corner);
    }
    return box;
}

Extents3d BoundaryBox(const HatchBoundary& boundary) {
    Extents3d box;
    auto add = [&](const Point2d& p) {
        // One infinite or NaN coordinate would spoil the whole box, so such points are left out.
        if (std::isfinite(p.x) && std::isfinite(p.y)) box.addPoint(p);
    };
    for (const auto& loop : boundary.loops) {
        for (const HatchEdge& edge : loop) {
            switch (edge.kind) {
                case HatchEdge::Straight:
                    add(edge.a);
                    add(edge.b);
                    break;
                case HatchEdge::Arc:
                case HatchEdge::EllipseArc: {
                    // Covers the whole circle or ellipse, not just the swept part. An arc's radius
                    // comes from the file with its sign unchecked, hence abs. A ratio above 1
                    // makes the minor axis the longer one: length 4 and ratio 1.5 reach 6.
                    const double reach = edge.kind == HatchEdge::Arc
                                             ? std::abs(edge.radius)
                                             : (edge.b - edge.a).length() * std::max(1.0, edge.radius);
                    add(edge.a + Vector2d{reach, reach});
                    add(edge.a - Vector2d{reach, reach});
                    break;
                }
                case HatchEdge::Spline:
                    for (const Point2d& p : edge.spline.controlPoints) add(p);
                    for (const Point2d& p : edge.spline.fitPoints) add(p);
                    break;
            }
        }
    }
    return box;
}

}  // namespace cad
