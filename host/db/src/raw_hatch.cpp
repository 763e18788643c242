// The boundary of a hatch kept as its groups. Unlike the other kinds a
// hatch is a sequence: counts announce the loops, edges and points that
// follow, so it is read in order rather than through a table.

#include <cmath>
#include <numbers>

#include "cadhost/db/raw_geometry.h"
#include "raw_groups.h"

namespace cad {

namespace {

constexpr double kTurn = 2.0 * std::numbers::pi;
constexpr double kDegree = std::numbers::pi / 180.0;

double SweepBetween(double a0, double a1) {
    double sweep = a1 - a0;
    if (sweep < 0.0) sweep = std::fmod(sweep, kTurn) + kTurn;
    return std::min(sweep, kTurn);
}

// The parameter of an ellipse (axes 1 and ratio) at this angle from its
// major axis.
double ParameterAtAngle(double ratio, double angle) { return std::atan2(std::sin(angle) / ratio, std::cos(angle)); }

// The groups of a hatch read in order: the value of the next group of a
// code, stepping over other groups but never over one that structures the
// loops; a group missing where it must stand, or one that is no number,
// breaks the reading.
class HatchReader {
public:
    explicit HatchReader(const std::vector<RawTag>& tags, raw::HatchRoles* roles = nullptr)
        : tags_(tags), roles_(roles) {}

    // What the groups last taken mean: the x and y of a point (or a
    // direction), a length, an angle in degrees (sign -1: measured
    // clockwise). Noted only when roles are asked for.
    void notePoint(bool direction) {
        if (roles_) (direction ? roles_->vectors : roles_->points).push_back({taken_[0], taken_[1]});
    }
    void noteLength() {
        if (roles_) roles_->lengths.push_back(taken_[1]);
    }
    void noteAngles(std::size_t start, std::size_t end, int sign) {
        if (!roles_) return;
        roles_->degrees.push_back({start, sign});
        roles_->degrees.push_back({end, sign});
    }
    std::size_t position() const { return at_; }

    bool broken() const { return broken_; }
    int peekCode(std::size_t ahead = 0) const { return at_ + ahead < tags_.size() ? tags_[at_ + ahead].code : -1; }

    double next(int code) {
        const RawTag* tag = find(code);
        const std::optional<double> value = tag ? GroupReal(*tag) : std::nullopt;
        if (!value) broken_ = true;
        return broken_ ? 0.0 : *value;
    }

    int count(int code, int limit) {
        const RawTag* tag = find(code);
        const std::optional<std::int32_t> value = tag ? GroupInteger(*tag) : std::nullopt;
        if (!value || *value < 0 || *value > limit) broken_ = true;
        return broken_ ? 0 : *value;
    }

    // A group that may be left out: its value when it comes before the next
    // group that structures the loops, else `otherwise` (nothing is taken).
    double optional(int code, double otherwise) { return has(code) ? next(code) : otherwise; }
    int optionalCount(int code, int limit) { return has(code) ? count(code, limit) : 0; }

    // Takes the next group of this code whatever its value.
    void take(int code) {
        if (!find(code)) broken_ = true;
    }
    void skip(std::size_t groups) {
        for (std::size_t i = 0; i < groups && at_ < tags_.size(); ++i) took(at_++);
    }
    void fail() { broken_ = true; }

private:
    static bool Structures(int code) { return code == 92 || code == 72 || code == 93 || code == 97; }

    bool has(int code) const {
        for (std::size_t at = at_; at < tags_.size(); ++at) {
            if (tags_[at].code == code) return true;
            if (Structures(tags_[at].code)) return false;
        }
        return false;
    }

    const RawTag* find(int code) {
        if (broken_) return nullptr;
        while (at_ < tags_.size() && tags_[at_].code != code) {
            if (Structures(tags_[at_].code)) return nullptr;
            ++at_;
        }
        if (at_ >= tags_.size()) return nullptr;
        took(at_);
        return &tags_[at_++];
    }

    void took(std::size_t index) {
        taken_[0] = taken_[1];
        taken_[1] = index;
    }

    const std::vector<RawTag>& tags_;
    raw::HatchRoles* roles_;
    std::size_t at_ = 0;
    std::size_t taken_[2] = {0, 0};  // the groups taken last but one and last
    bool broken_ = false;
};

// The straight piece or arc from a to b with this bulge.
HatchEdge BulgeEdge(const Point2d& a, const Point2d& b, double bulge) {
    HatchEdge edge;
    edge.a = a;
    edge.b = b;
    const Vector2d chord = b - a;
    const double length = chord.length();
    if (bulge == 0.0 || !std::isfinite(bulge) || !(length > 0.0)) return edge;
    const Point2d middle = a + chord * 0.5;
    edge.kind = HatchEdge::Arc;
    edge.a = middle + chord.perpVector() * ((1.0 - bulge * bulge) / (4.0 * bulge));
    edge.radius = length * (1.0 + bulge * bulge) / (4.0 * std::abs(bulge));
    edge.start = (a - edge.a).angle();
    edge.sweep = 4.0 * std::atan(bulge);
    return edge;
}

void ReadSplineEdge(HatchReader& in, bool lastEdge, HatchEdge& edge) {
    edge.kind = HatchEdge::Spline;
    SplineCurve& spline = edge.spline;
    spline.degree = in.count(94, 1000000);
    const bool rational = in.next(73) != 0.0;
    spline.closed = in.next(74) != 0.0;
    const int knots = in.count(95, 1000000);
    const int points = in.count(96, 1000000);
    for (int i = 0; i < knots && !in.broken(); ++i) spline.knots.push_back(in.next(40));
    for (int i = 0; i < points && !in.broken(); ++i) {
        const double x = in.next(10), y = in.next(20);
        in.notePoint(false);
        spline.controlPoints.push_back({x, y});
        if (rational) spline.weights.push_back(in.next(42));
    }
    // Newer files add the fit points with their count (97), which is also the
    // code of the loop's count of source objects after its last edge: there
    // it is the fit count only when fit data follow.
    const int following = in.peekCode(1);
    if (in.peekCode() == 97 &&
        (!lastEdge || following == 11 || following == 12 || following == 13 || following == 97)) {
        const int fit = in.count(97, 1000000);
        for (int i = 0; i < fit && !in.broken(); ++i) {
            const double x = in.next(11), y = in.next(21);
            in.notePoint(false);
            spline.fitPoints.push_back({x, y});
        }
    }
    for (const int tangent : {12, 13}) {
        if (in.peekCode() == tangent && in.peekCode(1) == tangent + 10) {
            in.skip(2);
            in.notePoint(true);
        }
    }
}

void ReadEdges(HatchReader& in, std::vector<HatchEdge>& edges) {
    const int count = in.count(93, 1000000);
    for (int e = 0; e < count && !in.broken(); ++e) {
        HatchEdge& edge = edges.emplace_back();
        const int type = in.count(72, 4);
        if (type == 1) {
            const double x0 = in.next(10), y0 = in.next(20);
            in.notePoint(false);
            const double x1 = in.next(11), y1 = in.next(21);
            in.notePoint(false);
            edge.a = {x0, y0};
            edge.b = {x1, y1};
        } else if (type == 2 || type == 3) {
            const double cx = in.next(10), cy = in.next(20);
            in.notePoint(false);
            double axisX = 0.0, axisY = 0.0;
            if (type == 3) {
                axisX = in.next(11);
                axisY = in.next(21);
                in.notePoint(true);
            }
            const double size = in.next(40);
            if (type == 2) in.noteLength();  // an ellipse's is the ratio of its axes
            const double start = in.next(50);
            const std::size_t startAt = in.position() - 1;
            const double end = in.next(51);
            const std::size_t endAt = in.position() - 1;
            double a0 = start * kDegree, a1 = end * kDegree;
            const bool counterClockwise = in.next(73) != 0.0;
            // An arc's angles turn with it; an elliptical arc's are taken
            // from its major axis, which turns too.
            if (type == 2) in.noteAngles(startAt, endAt, counterClockwise ? 1 : -1);
            // Clockwise edges keep their angles measured the other way round.
            if (!counterClockwise) {
                a0 = -a0;
                a1 = -a1;
            }
            edge.a = {cx, cy};
            edge.b = {cx + axisX, cy + axisY};
            edge.radius = size;
            const double sweep = counterClockwise ? SweepBetween(a0, a1) : -SweepBetween(a1, a0);
            if (type == 2) {
                edge.kind = HatchEdge::Arc;
                edge.start = a0;
                edge.sweep = sweep;
            } else {
                // The angles are taken from the major axis; the curve runs by its parameter.
                edge.kind = HatchEdge::EllipseArc;
                if (!(size > 0.0) || !std::isfinite(size)) in.fail();
                const double t0 = ParameterAtAngle(size, a0), t1 = ParameterAtAngle(size, a0 + sweep);
                double parameterSweep = counterClockwise ? SweepBetween(t0, t1) : -SweepBetween(t1, t0);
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

void ReadPolylineLoop(HatchReader& in, std::vector<HatchEdge>& edges) {
    const bool bulges = in.optional(72, 0.0) != 0.0;
    in.optional(73, 0.0);  // closed: a boundary always is
    const int n = in.count(93, 1000000);
    Point2d first{}, previous{};
    double bulge = 0.0;
    for (int i = 0; i < n && !in.broken(); ++i) {
        const double x = in.next(10), y = in.next(20);
        in.notePoint(false);
        const Point2d p{x, y};
        if (i == 0)
            first = p;
        else
            edges.push_back(BulgeEdge(previous, p, bulge));
        bulge = bulges ? in.next(42) : 0.0;
        previous = p;
    }
    if (n > 1) edges.push_back(BulgeEdge(previous, first, bulge));
}

}  // namespace

namespace {

bool ReadBoundary(const std::vector<RawTag>& tags, HatchBoundary& boundary, raw::HatchRoles* roles) {
    for (const RawTag& tag : tags) {
        if (tag.code == 91) break;
        if (tag.code == 70) boundary.solid = GroupInteger(tag) == 1;
    }
    HatchReader in(tags, roles);
    const int loops = in.count(91, 10000);
    for (int loop = 0; loop < loops && !in.broken(); ++loop) {
        std::vector<HatchEdge>& edges = boundary.loops.emplace_back();
        const int flags = in.count(92, 1 << 20);
        if (flags & 2)
            ReadPolylineLoop(in, edges);
        else
            ReadEdges(in, edges);
        const int sources = in.optionalCount(97, 1000000);
        for (int i = 0; i < sources && !in.broken(); ++i) in.take(330);
    }
    if (roles) roles->boundaryEnd = in.position();
    return !in.broken();
}

}  // namespace

std::optional<HatchBoundary> ReadHatch(const RawEntity& entity) {
    if (entity.dxfName() != "HATCH") return std::nullopt;
    HatchBoundary boundary;
    if (!ReadBoundary(entity.tags(), boundary, nullptr)) return std::nullopt;
    return boundary;
}

bool raw::ReadHatchRoles(const std::vector<RawTag>& tags, HatchRoles& roles) {
    HatchBoundary boundary;
    return ReadBoundary(tags, boundary, &roles);
}

}  // namespace cad
