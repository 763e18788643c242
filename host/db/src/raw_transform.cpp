// Moving, turning, scaling and mirroring the kinds kept as their groups.
// Each kind is a table of what its groups mean under a transform: points
// (code, code + 10, code + 20), directions (moved by the linear part only),
// normals (which stay normal to the moved plane), lengths, angles in
// degrees, the elevation of a plane. The hatch's boundary is a sequence, so
// its roles come from reading it (raw_hatch.cpp). A kind that is not listed,
// or groups that are no numbers, refuse: nothing is changed.

#include <charconv>
#include <cmath>
#include <numbers>

#include "cadhost/db/raw_geometry.h"

#include "cadhost/db/database.h"
#include "dxf_tags.h"
#include "raw_groups.h"

namespace cad {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// What a transform does in the drawing plane; nothing when it is not a
// rotation, uniform scaling, translation or mirroring with z still up.
struct PlaneMotion {
    Matrix3d m;
    double scale = 1.0;
    double turn = 0.0;  // radians: where the x axis goes
    bool mirrored = false;
    bool uniform = true;
};

std::optional<PlaneMotion> MotionOf(const Matrix3d& m) {
    if (m.isSingular()) return std::nullopt;
    const Vector3d z = m * Vector3d::kZAxis();
    if (std::hypot(z.x, z.y) > 1e-12 * z.length() || z.z < 0.0) return std::nullopt;
    PlaneMotion motion;
    motion.m = m;
    motion.uniform = m.isUniformScaledOrthonormal();
    motion.scale = m.scale();
    const Vector3d x = m * Vector3d::kXAxis();
    const Vector3d y = m * Vector3d::kYAxis();
    motion.turn = std::atan2(x.y, x.x);
    motion.mirrored = x.crossProduct(y).z < 0.0;
    return motion;
}

struct KindRules {
    std::string_view kind;
    // Codes count only after this subclass marker (empty: all of them).
    std::string_view subclass;
    // Points lie in the entity's plane (its normal 210 must point straight
    // up); else they are world coordinates and the normal turns with them.
    bool planar = false;
    // A mirrored transform is right for it (a text or a dimension would
    // read backwards).
    bool mirrors = true;
    // Any transform that keeps z up, not only uniform scaling (a point).
    bool anyScale = false;
    std::vector<int> points, vectors, lengths, degrees;
    // Points whose x and y stay (0, 0): the elevation of the entity's plane.
    std::vector<int> elevations;
};

const std::vector<KindRules>& Rules() {
    // kind, subclass, planar, mirrors, any scale; points, directions, lengths,
    // angles in degrees, elevations.
    static const std::vector<KindRules> rules = {
        {"POINT", {}, false, true, true, {10}, {}, {}, {50}, {}},
        {"CIRCLE", {}, true, true, false, {10}, {}, {40}, {}, {}},
        {"ARC", {}, true, true, false, {10}, {}, {40}, {50, 51}, {}},
        {"ELLIPSE", {}, false, true, false, {10}, {11}, {}, {}, {}},
        {"SPLINE", "AcDbSpline", false, true, false, {10, 11}, {12, 13}, {43, 44}, {}, {}},
        {"LEADER", {}, false, true, false, {10}, {211, 212, 213}, {40, 41}, {}, {}},
        {"3DFACE", {}, false, true, false, {10, 11, 12, 13}, {}, {}, {}, {}},
        {"TRACE", {}, true, true, false, {10, 11, 12, 13}, {}, {}, {}, {}},
        {"XLINE", {}, false, true, false, {10}, {11}, {}, {}, {}},
        {"RAY", {}, false, true, false, {10}, {11}, {}, {}, {}},
        {"MTEXT", {}, false, false, false, {10}, {11}, {40, 41, 42, 43, 46, 48, 49}, {50}, {}},
        {"ATTRIB", {}, true, false, false, {10, 11}, {}, {40}, {50}, {}},
        {"ATTDEF", {}, true, false, false, {10, 11}, {}, {40}, {50}, {}},
        {"SHAPE", {}, true, false, false, {10}, {}, {40}, {50}, {}},
        {"TOLERANCE", {}, false, false, false, {10}, {11}, {}, {}, {}},
        // An old polyline's own point is its elevation; its vertices follow
        // with their own rules (a 2D one's bulges would turn the other way
        // round in a mirror).
        {"POLYLINE", {}, true, false, false, {}, {}, {40, 41}, {}, {10}},
        {"VERTEX", {}, true, false, false, {10}, {}, {40, 41}, {50}, {}},
        {"SEQEND", {}, false, true, true, {}, {}, {}, {}, {}},
        // A hatch's other groups; the boundary's come from reading it.
        {"HATCH", {}, true, false, false, {}, {}, {}, {}, {10}},
        // A dimension's definition points and angles; the block that shows
        // it moves with it (RawEntity::transformBy). Only moved and turned:
        // scaled, its measured value and the text in its block would change.
        {"DIMENSION", {}, true, false, false, {10, 11, 12, 13, 14, 15, 16}, {}, {}, {50, 51, 52, 53}, {}},
    };
    return rules;
}

const KindRules* RulesOf(std::string_view kind) {
    for (const KindRules& rules : Rules())
        if (rules.kind == kind) return &rules;
    return nullptr;
}

bool Contains(const std::vector<int>& codes, int code) {
    for (const int c : codes)
        if (c == code) return true;
    return false;
}

// The groups being rewritten, each at most once.
class Rewrite {
public:
    Rewrite(const std::vector<RawTag>& tags, const PlaneMotion& motion)
        : tags_(tags), motion_(motion), done_(tags.size(), false) {}

    std::vector<RawTag>& tags() { return tags_; }
    bool isDone(std::size_t i) const { return done_[i]; }

    std::optional<double> value(std::size_t i) const { return GroupReal(tags_[i]); }
    bool set(std::size_t i, double value) {
        if (done_[i] || !std::isfinite(value)) return false;
        tags_[i].value = dxf::RealToGroupValue(value);
        done_[i] = true;
        return true;
    }

    // The point or direction of x at i and y at j, with z at k when it has
    // one. A 2D point stays in its plane.
    bool point(std::size_t i, std::size_t j, std::optional<std::size_t> k, bool direction, bool elevationOnly = false) {
        const auto x = value(i), y = value(j);
        const auto z = k ? value(*k) : std::optional<double>(0.0);
        if (!x || !y || !z) return false;
        const Matrix3d& m = motion_.m;
        if (elevationOnly) {
            const double moved = (m * Point3d{0.0, 0.0, *z}).z;
            done_[i] = done_[j] = true;
            return k ? set(*k, moved) : moved == 0.0;
        }
        Point3d p{*x, *y, *z};
        if (direction) {
            const Vector3d v = m * Vector3d{*x, *y, *z};
            p = {v.x, v.y, v.z};
        } else {
            p = m * p;
        }
        if (!set(i, p.x) || !set(j, p.y)) return false;
        if (k) return set(*k, p.z);
        // A point without z keeps it 0: only a move along z would lift it,
        // which the plane's elevation says where there is one.
        return true;
    }

    bool length(std::size_t i) {
        const auto v = value(i);
        return v && set(i, *v * motion_.scale);
    }

    bool degrees(std::size_t i, int sign) {
        const auto v = value(i);
        if (!v) return false;
        const double turn = motion_.turn / kDegree;
        double moved = motion_.mirrored ? turn - *v : *v + sign * turn;
        moved = std::fmod(moved, 360.0);
        if (moved < 0.0) moved += 360.0;
        return set(i, moved);
    }

    bool radians(std::size_t i) {
        const auto v = value(i);
        return v && set(i, *v + motion_.turn);
    }

    // A normal of world coordinates: it stays normal to the moved plane and
    // on the side the entity is seen from.
    bool normal(std::size_t i, std::size_t j, std::optional<std::size_t> k) {
        const auto x = value(i), y = value(j);
        const auto z = k ? value(*k) : std::optional<double>(1.0);
        if (!x || !y || !z) return false;
        Vector3d n = motion_.m * Vector3d{*x, *y, *z};
        if (motion_.mirrored) n = -n;
        const double length = n.length();
        if (!(length > 0.0)) return false;
        n = n / length;
        if (!set(i, n.x) || !set(j, n.y)) return false;
        return k ? set(*k, n.z) : n.z == 1.0;
    }

private:
    std::vector<RawTag> tags_;
    const PlaneMotion& motion_;
    std::vector<bool> done_;
};

// The y and z of the point whose x stands at i (they follow it).
std::optional<std::size_t> Follower(const std::vector<RawTag>& tags, std::size_t i, int code) {
    if (i + 1 < tags.size() && tags[i + 1].code == code) return i + 1;
    return std::nullopt;
}

bool HatchBoundaryGroups(Rewrite& rewrite) {
    raw::HatchRoles roles;
    if (!raw::ReadHatchRoles(rewrite.tags(), roles)) return false;
    for (const auto& [x, y] : roles.points)
        if (!rewrite.point(x, y, std::nullopt, false)) return false;
    for (const auto& [x, y] : roles.vectors)
        if (!rewrite.point(x, y, std::nullopt, true)) return false;
    for (const std::size_t i : roles.lengths)
        if (!rewrite.length(i)) return false;
    for (const auto& [i, sign] : roles.degrees)
        if (!rewrite.degrees(i, sign)) return false;
    // After the boundary: the pattern (angle, scale, its lines' angles, base
    // points, offsets and dashes), the seed points, the gradient's angle.
    std::vector<RawTag>& tags = rewrite.tags();
    for (std::size_t i = roles.boundaryEnd; i < tags.size(); ++i) {
        const int code = tags[i].code;
        bool ok = true;
        if (code == 52 || code == 53) {
            ok = rewrite.degrees(i, 1);
        } else if (code == 41 || code == 49) {
            ok = rewrite.length(i);
        } else if (code == 43 || code == 45 || code == 10) {
            const std::optional<std::size_t> y = Follower(tags, i, code == 10 ? 20 : code + 1);
            ok = y && rewrite.point(i, *y, std::nullopt, code == 45);
            if (y) i = *y;
        } else if (code == 460) {
            ok = rewrite.radians(i);
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::optional<std::vector<RawTag>> TransformedGroups(std::string_view kind, const std::vector<RawTag>& tags,
                                                     const Matrix3d& m) {
    const KindRules* rules = RulesOf(kind);
    const std::optional<PlaneMotion> motion = MotionOf(m);
    if (!rules || !motion) return std::nullopt;
    if (!motion->uniform && !rules->anyScale) return std::nullopt;
    if (motion->mirrored && !rules->mirrors) return std::nullopt;
    if (kind == "DIMENSION") {
        if (std::abs(motion->scale - 1.0) > 1e-12) return std::nullopt;
        // An ordinate dimension measures from the drawing's origin, which
        // does not move with it.
        for (const RawTag& tag : tags)
            if (tag.code == 70 && (GroupInteger(tag).value_or(6) & 7) == 6) return std::nullopt;
    }
    // A plane kind lies in the drawing's plane: its normal, however much of
    // it the groups give, points straight up.
    if (rules->planar) {
        double normal[3] = {0.0, 0.0, 1.0};
        for (const RawTag& tag : tags) {
            if (tag.code != 210 && tag.code != 220 && tag.code != 230) continue;
            const std::optional<double> value = GroupReal(tag);
            if (!value) return std::nullopt;
            normal[(tag.code - 210) / 10] = *value;
        }
        if (normal[0] != 0.0 || normal[1] != 0.0 || !(normal[2] > 0.0)) return std::nullopt;
    }
    Rewrite rewrite(tags, *motion);
    bool counting = rules->subclass.empty();
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const int code = tags[i].code;
        if (code == 100 && !rules->subclass.empty()) {
            counting = tags[i].value == rules->subclass;
            continue;
        }
        // An embedded object (a multi-line attribute) has groups of its own meaning.
        if (code == 101) return std::nullopt;
        // A hatch's boundary and what follows it are read in order below.
        if (code == 91 && kind == "HATCH") break;
        if (!counting || rewrite.isDone(i)) continue;
        // A normal's y or z without its x cannot be turned with it.
        if ((code == 220 || code == 230) && !rules->planar) return std::nullopt;
        const bool point = Contains(rules->points, code), vector = Contains(rules->vectors, code);
        const bool elevation = Contains(rules->elevations, code);
        if (point || vector || elevation || (code == 210 && !rules->planar)) {
            const std::optional<std::size_t> y = Follower(tags, i, code + 10);
            if (!y) return std::nullopt;
            std::optional<std::size_t> z = Follower(tags, *y, code + 20);
            if (code == 210) {
                // A plane kind's was checked above; anything else turns its
                // normal with it.
                if (!rules->planar && !rewrite.normal(i, *y, z)) return std::nullopt;
            } else if (!rewrite.point(i, *y, z, vector, elevation)) {
                return std::nullopt;
            }
            i = z ? *z : *y;
        } else if (Contains(rules->lengths, code)) {
            if (!rewrite.length(i)) return std::nullopt;
        } else if (Contains(rules->degrees, code)) {
            if (kind == "ARC" && motion->mirrored) continue;  // below: its ends change places
            if (!rewrite.degrees(i, 1)) return std::nullopt;
        }
    }
    if (kind == "ARC" && motion->mirrored) {
        // Mirrored, the arc runs the other way round: its ends change places.
        std::optional<std::size_t> start, end;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            if (tags[i].code == 50) start = i;
            if (tags[i].code == 51) end = i;
        }
        if (!start || !end) return std::nullopt;
        const auto a0 = rewrite.value(*start), a1 = rewrite.value(*end);
        if (!a0 || !a1) return std::nullopt;
        rewrite.tags()[*start].value = dxf::RealToGroupValue(*a1);
        rewrite.tags()[*end].value = dxf::RealToGroupValue(*a0);
        if (!rewrite.degrees(*start, 1) || !rewrite.degrees(*end, 1)) return std::nullopt;
    }
    if (kind == "HATCH" && !HatchBoundaryGroups(rewrite)) return std::nullopt;
    return std::move(rewrite.tags());
}

bool GiveCopyItsOwnBlock(const RawEntity& dimension, RawEntity& copy) {
    Database* db = dimension.database();
    const std::string name = ReadDimensionBlockName(dimension);
    const BlockRecord* shown = db && !name.empty() ? db->get<BlockRecord>(db->blocks().lookup(name)) : nullptr;
    if (!shown) return false;
    // The next free number after the *D blocks the drawing has.
    long next = 1;
    for (const BlockRecord* block : db->blocks().records()) {
        const std::string& taken = block->name();
        if (taken.size() < 3 || taken[0] != '*' || (taken[1] != 'D' && taken[1] != 'd')) continue;
        long number = 0;
        const auto [end, error] = std::from_chars(taken.data() + 2, taken.data() + taken.size(), number);
        if (error == std::errc() && end == taken.data() + taken.size() && number >= next) next = number + 1;
    }
    const std::string own = "*D" + std::to_string(next);
    auto block = std::make_unique<BlockRecord>(own);
    block->setFlags(shown->flags());
    block->setOrigin(shown->origin());
    for (const Entity* part : shown->entities()) block->append(part->clone());
    db->blocks().add(std::move(block));
    std::vector<RawTag> tags = copy.tags();
    for (RawTag& tag : tags)
        if (tag.code == 2) {
            tag.value = own;
            break;
        }
    copy.replaceGroups(std::move(tags));
    return true;
}

}  // namespace cad
