// Moving, turning, scaling and mirroring the kinds kept as their groups, as
// a table of kinds: what the readers make of each entity after a transform
// is the transform of what they made of it before (points where the matrix
// puts them, lengths scaled), or the entity refuses and keeps its groups.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "cadhost/db/attributes.h"
#include "cadhost/db/database.h"
#include "cadhost/db/raw_geometry.h"

namespace cad {
namespace {

// The angles handed to the rotations and to the cosines below are in radians, so 30 degrees is
// written 30 * kDegree, about 0.5236.
constexpr double kDegree = std::numbers::pi / 180.0;

// One entity of each kind, as a file has them; an old polyline with its
// vertices, a reference with its attribute, a dimension with its block.
std::string Drawing() {
    // The order and number of these entities matter to the test. It expects 13 in model space, two
    // of them POLYLINE, and does not count vertices, the attribute or SEQEND. An entity of a new
    // kind also needs a branch in ShapeOf, and its name in the list of any motion it refuses.
    const std::string entities =
        "0\nPOINT\n8\n0\n100\nAcDbPoint\n10\n1\n20\n2\n30\n0\n"
        "0\nCIRCLE\n8\n0\n100\nAcDbCircle\n10\n3\n20\n4\n30\n0\n40\n2\n"
        "0\nARC\n8\n0\n100\nAcDbCircle\n10\n3\n20\n4\n30\n0\n40\n2\n100\nAcDbArc\n50\n10\n51\n100\n"
        "0\nELLIPSE\n8\n0\n100\nAcDbEllipse\n10\n5\n20\n5\n30\n0\n11\n4\n21\n1\n31\n0\n210\n0\n220\n0\n230\n1\n"
        "40\n0.5\n41\n0.3\n42\n2.5\n"
        "0\nSPLINE\n8\n0\n100\nAcDbSpline\n210\n0\n220\n0\n230\n1\n70\n8\n71\n3\n72\n8\n73\n4\n74\n0\n"
        "40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
        "10\n0\n20\n0\n30\n0\n10\n2\n20\n3\n30\n0\n10\n4\n20\n-1\n30\n0\n10\n6\n20\n2\n30\n0\n"
        "0\nLEADER\n8\n0\n100\nAcDbLeader\n3\nStandard\n71\n1\n72\n0\n73\n3\n40\n2\n41\n5\n76\n3\n"
        "10\n0\n20\n0\n30\n0\n10\n3\n20\n3\n30\n0\n10\n6\n20\n3\n30\n0\n211\n1\n221\n0\n231\n0\n"
        "0\n3DFACE\n8\n0\n100\nAcDbFace\n10\n0\n20\n0\n30\n0\n11\n4\n21\n0\n31\n0\n12\n4\n22\n3\n32\n1\n"
        "13\n0\n23\n3\n33\n1\n"
        "0\nMTEXT\n8\n0\n100\nAcDbMText\n10\n20\n20\n10\n30\n0\n40\n2.5\n41\n30\n71\n1\n1\nZeile\\PZwei\n"
        "11\n0.8\n21\n0.6\n31\n0\n"
        // A polyline loop with an arc, then edges: a line, an arc, a
        // clockwise elliptical arc and a spline.
        "0\nHATCH\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n2\nSOLID\n70\n1\n71\n0\n"
        "91\n2\n"
        "92\n2\n72\n1\n73\n1\n93\n3\n10\n0\n20\n0\n42\n0\n10\n10\n20\n0\n42\n0.5\n10\n10\n20\n10\n42\n0\n97\n0\n"
        "92\n1\n93\n4\n72\n1\n10\n1\n20\n1\n11\n2\n21\n1\n"
        "72\n2\n10\n2\n20\n2\n40\n1\n50\n0\n51\n90\n73\n1\n"
        "72\n3\n10\n1\n20\n2\n11\n0.5\n21\n0\n40\n0.5\n50\n0\n51\n180\n73\n0\n"
        "72\n4\n94\n3\n73\n0\n74\n0\n95\n8\n96\n4\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
        "10\n1\n20\n1\n10\n2\n20\n3\n10\n3\n20\n1\n10\n4\n20\n2\n97\n0\n"
        "75\n0\n76\n1\n98\n1\n10\n1\n20\n1\n"
        "0\nPOLYLINE\n8\n0\n100\nAcDb2dPolyline\n66\n1\n10\n0\n20\n0\n30\n1.5\n70\n1\n"
        "0\nVERTEX\n8\n0\n100\nAcDbVertex\n100\nAcDb2dVertex\n10\n0\n20\n0\n30\n1.5\n42\n0.4\n"
        "0\nVERTEX\n8\n0\n100\nAcDbVertex\n100\nAcDb2dVertex\n10\n5\n20\n0\n30\n1.5\n"
        "0\nVERTEX\n8\n0\n100\nAcDbVertex\n100\nAcDb2dVertex\n10\n5\n20\n5\n30\n1.5\n"
        "0\nSEQEND\n8\n0\n"
        "0\nPOLYLINE\n8\n0\n100\nAcDb3dPolyline\n66\n1\n10\n0\n20\n0\n30\n0\n70\n8\n"
        "0\nVERTEX\n8\n0\n100\nAcDbVertex\n100\nAcDb3dPolylineVertex\n10\n1\n20\n1\n30\n1\n70\n32\n"
        "0\nVERTEX\n8\n0\n100\nAcDbVertex\n100\nAcDb3dPolylineVertex\n10\n4\n20\n2\n30\n3\n70\n32\n"
        "0\nSEQEND\n8\n0\n"
        "0\nINSERT\n8\n0\n100\nAcDbBlockReference\n66\n1\n2\nSCHILD\n10\n100\n20\n50\n30\n0\n"
        "0\nATTRIB\n8\n0\n100\nAcDbText\n10\n105\n20\n52\n30\n0\n40\n2.5\n1\nDeich\n50\n20\n"
        "100\nAcDbAttribute\n2\nPROJEKT\n70\n0\n"
        "0\nSEQEND\n8\n0\n"
        "0\nDIMENSION\n8\n0\n100\nAcDbDimension\n2\n*D1\n10\n10\n20\n20\n30\n0\n11\n5\n21\n22\n31\n0\n70\n33\n"
        "53\n0\n100\nAcDbAlignedDimension\n13\n0\n23\n20\n33\n0\n14\n10\n24\n20\n34\n0\n";
    // The blocks have to carry the names that the INSERT and the DIMENSION give in group 2. The
    // line in *D1 runs from (0, 20) to (10, 20), the same two points as the dimension's groups 13
    // and 14, so the drawn block and the measured points can be seen to move together.
    return "0\nSECTION\n2\nBLOCKS\n"
           "0\nBLOCK\n8\n0\n2\n*D1\n70\n1\n10\n0\n20\n0\n30\n0\n3\n*D1\n"
           "0\nLINE\n8\n0\n100\nAcDbLine\n10\n0\n20\n20\n30\n0\n11\n10\n21\n20\n31\n0\n0\nENDBLK\n8\n0\n"
           "0\nBLOCK\n8\n0\n2\nSCHILD\n70\n2\n10\n0\n20\n0\n30\n0\n3\nSCHILD\n"
           "0\nATTDEF\n8\n0\n100\nAcDbText\n10\n5\n20\n2\n30\n0\n40\n2.5\n1\nx\n100\nAcDbAttributeDefinition\n"
           "3\nProjekt?\n2\nPROJEKT\n70\n0\n0\nENDBLK\n8\n0\n"
           "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
           entities + "0\nENDSEC\n0\nEOF\n";
}

// What the readers make of an entity: points that a transform must carry
// along, and lengths that it must scale.
struct Shape {
    // Compared without regard to order, but their number must agree. Directions are held as points
    // too, so that a single rule, matrix times point, covers them.
    std::vector<Point3d> points;
    // Compared index by index, so a branch of ShapeOf must add them in the same order on each
    // call.
    std::vector<double> lengths;
};

// Hatch edges are read as plane points. The hatch lies at z = 0 and the motions it accepts keep it
// there, so z can be filled in as 0.
Point3d At(const Point2d& p) { return {p.x, p.y, 0.0}; }
// Turns an angle into a point that a matrix can carry. The attribute at (105, 52) turned by 20
// degrees gives a second point 2.5 away in that direction; if a transform moved the text but
// forgot its rotation, this point would end up in the wrong place. It holds only for angles
// measured in the xy plane.
Point3d Along(const Point3d& from, double angle, double length) {
    return from + Vector3d{std::cos(angle), std::sin(angle), 0.0} * length;
}

// Goes through the same readers as the rest of the program, so it compares what the groups mean
// and not how they are spelled. A kind without a branch yields an empty shape, and two empty
// shapes count as equal, so such a kind would pass unchecked.
Shape ShapeOf(const Entity& entity) {
    Shape s;
    // Has to come before the cast to RawEntity below: that one is a cast to a reference and throws
    // std::bad_cast for an entity of another class.
    if (const auto* reference = dynamic_cast<const BlockReference*>(&entity)) {
        s.points.push_back(reference->position());
        for (const AttributeData& a : Attributes(*reference)) {
            s.points.push_back(a.position);
            s.points.push_back(Along(a.position, a.rotation, a.height));
            s.lengths.push_back(a.height);
        }
        return s;
    }
    const auto& raw = dynamic_cast<const RawEntity&>(entity);
    const std::string_view kind = raw.dxfName();
    if (kind == "DIMENSION") {
        // Its definition points, and the line of the block that shows it.
        const std::vector<RawTag>& tags = raw.tags();
        // Adding 2 to i, and not taking 2 from the unsigned size, keeps the bound right for lists
        // shorter than two groups. A point is taken as three groups in a row, x, y and z; here
        // codes 10, 11, 13 and 14 give (10, 20), (5, 22), (0, 20) and (10, 20).
        for (std::size_t i = 0; i + 2 < tags.size(); ++i)
            if (tags[i].code >= 10 && tags[i].code <= 14 && tags[i].code != 12)
                s.points.push_back(
                    {GroupReal(tags[i]).value(), GroupReal(tags[i + 1]).value(), GroupReal(tags[i + 2]).value()});
        const Database& db = *raw.database();
        // The block name is read from the dimension anew on each call, so after a transform this
        // follows whichever block the dimension names by then. The dimension must belong to a
        // database, and the block's first entity must be a line.
        const auto* shown = db.get<BlockRecord>(db.blocks().lookup(ReadDimensionBlockName(raw)));
        const auto& line = dynamic_cast<const Line&>(*shown->entities().at(0));
        s.points.push_back(line.startPoint());
        s.points.push_back(line.endPoint());
    } else if (kind == "POINT") {
        s.points.push_back(ReadPoint(raw).value());
    } else if (kind == "CIRCLE" || kind == "ARC") {
        const CircleGeometry c = ReadCircle(raw).value();
        s.points.push_back(c.centre);
        if (c.arc) {
            // Both ends as points show that the angles turned with the centre. The arc at (3, 4)
            // with radius 2 from 10 to 100 degrees has its ends near (4.970, 4.347) and (2.653,
            // 5.970).
            s.points.push_back(Along(c.centre, c.from(), c.radius));
            s.points.push_back(Along(c.centre, c.from() + c.sweep(), c.radius));
        }
        s.lengths.push_back(c.radius);
    } else if (kind == "ELLIPSE") {
        const EllipseGeometry e = ReadEllipse(raw).value();
        // The values 0 and a quarter turn give the tips of the two axes, which fixes the direction
        // of the minor axis as well; the last two are the ends of the drawn part, as parameters
        // and not as true angles. With centre (5, 5) and major axis (4, 1) the first tip is (9,
        // 6).
        for (const double t : {0.0, std::numbers::pi / 2, e.start, e.start + e.sweep})
            s.points.push_back(e.centre + e.major * std::cos(t) + e.minor * std::sin(t));
        s.points.push_back(e.centre);
    } else if (kind == "SPLINE") {
        // Control points are enough to follow the curve, since a spline moves with them under any
        // affine matrix while its knots stay the same.
        s.points = ReadSpline(raw).value().controlPoints;
    } else if (kind == "LEADER") {
        s.points = ReadLeader(raw).value();
    } else if (kind == "3DFACE") {
        const FaceGeometry face = ReadFace(raw).value();
        s.points.assign(std::begin(face.corners), std::end(face.corners));
    } else if (kind == "MTEXT") {
        const MultilineTextGeometry text = ReadMultilineText(raw).value();
        // The text breaks at \P into two lines, and both are checked where they are drawn. That
        // covers the insertion point, the line spacing and the direction (0.8, 0.6) together, none
        // of which is compared by itself.
        for (const Text& line : text.lineTexts(raw.database())) {
            s.points.push_back(line.position());
            s.points.push_back(Along(line.position(), line.rotation(), line.height()));
        }
        s.lengths = {text.height, text.width};
    } else if (kind == "HATCH") {
        const HatchBoundary boundary = ReadHatch(raw).value();
        for (const auto& loop : boundary.loops) {
            for (const HatchEdge& edge : loop) {
                // What a, b and radius hold depends on the kind: a is the start of a straight edge
                // but the centre of either arc, and the bulge of 0.5 in the first loop arrives as
                // an arc too. Its chord is 10 long, so its radius is 5 * (1 + 0.25) / (2 * 0.5) =
                // 6.25.
                switch (edge.kind) {
                    case HatchEdge::Straight:
                        s.points.push_back(At(edge.a));
                        s.points.push_back(At(edge.b));
                        break;
                    case HatchEdge::Arc:
                        s.points.push_back(At(edge.a));
                        s.points.push_back(Along(At(edge.a), edge.start, edge.radius));
                        s.points.push_back(Along(At(edge.a), edge.start + edge.sweep, edge.radius));
                        s.lengths.push_back(edge.radius);
                        break;
                    case HatchEdge::EllipseArc: {
                        // Here b is the tip of the major axis as a point, and radius is the ratio
                        // of the minor axis to the major one. With centre (1, 2), tip (1.5, 2) and
                        // ratio 0.5 the major axis is (0.5, 0) and the minor one is 0.25 long.
                        const Vector2d major = edge.b - edge.a;
                        const Vector2d minor = major.perpVector() * edge.radius;
                        for (const double t : {edge.start, edge.start + edge.sweep})
                            s.points.push_back(At(edge.a + major * std::cos(t) + minor * std::sin(t)));
                        s.points.push_back(At(edge.b));
                        break;
                    }
                    case HatchEdge::Spline:
                        for (const Point2d& p : edge.spline.controlPoints) s.points.push_back(At(p));
                        break;
                }
            }
        }
    } else if (kind == "POLYLINE") {
        const OldPolylineGeometry polyline = ReadOldPolyline(raw).value();
        s.points = polyline.points;
        // These vertices hold only x and y; their height is the polyline's elevation, 1.5 for the
        // first polyline in the drawing.
        for (const PolylineVertex& v : polyline.data.vertices)
            s.points.push_back({v.point.x, v.point.y, polyline.data.elevation});
    }
    return s;
}

// Every point of `expected` is one of `actual` (a mirrored arc's ends
// change places), and the lengths are equal.
void ExpectSameShape(const Shape& expected, const Shape& actual, const std::string& what) {
    // The search below runs only from expected to actual, so equal counts are what reveals a
    // surplus point. A failed ASSERT leaves this function alone; the calling test goes on with the
    // next entity.
    ASSERT_EQ(expected.points.size(), actual.points.size()) << what;
    for (const Point3d& p : expected.points) {
        bool found = false;
        // Several expected points may find the same partner, as the dimension's do, where (10, 20)
        // occurs more than once. The tolerance absorbs the rounding of sines and cosines.
        for (const Point3d& q : actual.points) found = found || p.distanceTo(q) < 1e-9;
        EXPECT_TRUE(found) << what << ": nothing at " << p.x << ", " << p.y << ", " << p.z;
    }
    ASSERT_EQ(expected.lengths.size(), actual.lengths.size()) << what;
    for (std::size_t i = 0; i < expected.lengths.size(); ++i)
        EXPECT_NEAR(expected.lengths[i], actual.lengths[i], 1e-9) << what << ": length " << i;
}

// The groups of an entity and of those read with it.
std::vector<std::vector<RawTag>> GroupsOf(const Entity& entity) {
    // Holds copies, so a snapshot taken before a transform does not change with the entity. A
    // reference that is no RawEntity adds nothing of its own, and its attribute's groups stand for
    // it.
    std::vector<std::vector<RawTag>> groups;
    if (const auto* raw = dynamic_cast<const RawEntity*>(&entity)) groups.push_back(raw->tags());
    for (const Entity* sub : entity.subEntities()) groups.push_back(dynamic_cast<const RawEntity&>(*sub).tags());
    return groups;
}

// For an accepted motion the expected shape is worked out from the shape before it; for a refused
// one both the entity and the written drawing must stay as they were.
TEST(RawTransform, EveryKindKeptAsGroupsMovesTurnsScalesAndMirrorsOrRefusesWhole) {
    struct Motion {
        const char* what;
        Matrix3d m;
        // The factor for lengths, which have no direction and cannot go through the matrix. For
        // the last two motions its value has no effect: only the point accepts the uneven scaling,
        // it has no lengths, and nothing accepts the tilt.
        double scale;
        // The kinds that refuse it; the reference refuses for its attribute.
        std::vector<std::string_view> refusing;
    };
    // Kinds are matched by their DXF name, so POLYLINE covers both polylines of the drawing.
    // Points, circles, arcs, ellipses, splines, leaders and faces are left out and so must accept
    // the mirroring.
    const std::vector<std::string_view> noMirror = {"MTEXT", "HATCH", "POLYLINE", "INSERT", "DIMENSION"};
    // In a product the right-hand matrix acts first. "turn and scale" takes the point (1, 2) to
    // (2, 2.5) by halving its distance from (3, 3), and then turns it about the origin to about
    // (1.165, -2.982).
    const Motion motions[] = {
        {"move", Matrix3d::translation({5, -3, 0}), 1.0, {}},
        {"turn by 30 degrees", Matrix3d::rotation(30 * kDegree, Vector3d::kZAxis(), {2, 1, 0}), 1.0, {}},
        // A dimension's measured value would change with its size.
        {"scale by 2", Matrix3d::scaling(2.0, {1, 1, 0}), 2.0, {"DIMENSION"}},
        {"turn and scale", Matrix3d::rotation(-120 * kDegree) * Matrix3d::scaling(0.5, {3, 3, 0}), 0.5, {"DIMENSION"}},
        {"mirror", Matrix3d::mirroring({3, 0, 0}, {1, 0, 0}), 1.0, noMirror},
        {"scale unevenly",
         Matrix3d::scaling(Vector3d{2, 1, 1}),
         1.0,
         {"CIRCLE", "ARC", "ELLIPSE", "SPLINE", "LEADER", "3DFACE", "MTEXT", "HATCH", "POLYLINE", "INSERT",
          "DIMENSION"}},
        {"tilt out of the plane",
         Matrix3d::rotation(90 * kDegree, Vector3d::kXAxis()),
         1.0,
         {"POINT", "CIRCLE", "ARC", "ELLIPSE", "SPLINE", "LEADER", "3DFACE", "MTEXT", "HATCH", "POLYLINE", "INSERT",
          "DIMENSION"}},
    };
    for (const Motion& motion : motions) {
        // Read afresh for each motion, so that motions do not add up and a refusal is judged on an
        // untouched drawing.
        auto read = Database::readDxfText(Drawing(), "kinds.dxf");
        ASSERT_TRUE(read) << read.error().describe();
        auto db = std::move(read).value();
        const std::vector<Entity*> entities = db->modelSpace().entities();
        ASSERT_EQ(entities.size(), 13u);
        for (Entity* entity : entities) {
            const std::string kind(entity->dxfName());
            const std::string what = std::string(motion.what) + ", " + kind;
            const Shape before = ShapeOf(*entity);
            const auto groupsBefore = GroupsOf(*entity);
            // The text of the whole drawing also shows changes outside the entity, such as in the
            // block of a dimension, which GroupsOf does not see.
            const std::string drawingBefore = db->writeDxfText();
            const bool refuses =
                std::find(motion.refusing.begin(), motion.refusing.end(), kind) != motion.refusing.end();
            // Asked after the snapshots and before the transform: the answer must agree with what
            // transformBy then does, and a side effect of merely asking would show up in the
            // comparisons below.
            EXPECT_EQ(entity->canTransformBy(motion.m), !refuses) << what;
            EXPECT_EQ(entity->transformBy(motion.m), !refuses) << what;
            if (refuses) {
                EXPECT_EQ(GroupsOf(*entity), groupsBefore) << what << ": refused, and left as it was";
                EXPECT_EQ(db->writeDxfText(), drawingBefore) << what << ": nothing else changed either";
                continue;
            }
            Shape expected = before;
            for (Point3d& p : expected.points) p = motion.m * p;
            for (double& length : expected.lengths) length *= motion.scale;
            ExpectSameShape(expected, ShapeOf(*entity), what);
        }
        // What was moved is written and read back so.
        auto again = Database::readDxfText(db->writeDxfText(), "again.dxf");
        ASSERT_TRUE(again) << again.error().describe();
        const std::vector<Entity*> reread = again.value()->modelSpace().entities();
        // Entities are paired by index below, so the counts must agree first. Refused ones are
        // compared as well, in the place where they stayed.
        ASSERT_EQ(reread.size(), entities.size());
        for (std::size_t i = 0; i < reread.size(); ++i)
            ExpectSameShape(ShapeOf(*entities[i]), ShapeOf(*reread[i]), std::string(motion.what) + ", read back");
    }
}

TEST(RawTransform, KindsItCannotTransformRefuseAndKeepTheirGroups) {
    const struct {
        const char* what;
        const char* kind;
        std::vector<RawTag> tags;
    } cases[] = {
        {"a dimension outside a drawing: its block cannot come along",
         "DIMENSION",
         {{2, "*D1"}, {10, "0"}, {20, "0"}, {30, "0"}, {13, "1"}, {23, "0"}, {33, "0"}}},
        {"a solid of a modeller", "3DSOLID", {{1, "body"}}},
        {"a multi-line", "MLINE", {{10, "0"}, {20, "0"}, {30, "0"}}},
        {"a circle in a plane of its own", "CIRCLE", {{10, "1"}, {20, "1"}, {30, "0"}, {40, "1"}, {230, "-1"}}},
        {"a point without its y", "POINT", {{10, "1"}, {30, "0"}}},
        {"a text height that is no number", "MTEXT", {{10, "0"}, {20, "0"}, {40, "x"}, {1, "Text"}}},
        {"an attribute with a multi-line text in it",
         "ATTRIB",
         {{10, "0"}, {20, "0"}, {40, "1"}, {1, "x"}, {101, "Embedded Object"}, {10, "0"}, {20, "0"}}},
    };
    // These entities stand alone, without a database. The table is const, so c.tags still holds
    // the original groups when the entity's own are compared with it at the end.
    for (const auto& c : cases) {
        RawEntity entity(c.kind, c.tags);
        const Matrix3d m = Matrix3d::translation({1, 2, 0});
        EXPECT_FALSE(entity.canTransformBy(m)) << c.what;
        EXPECT_FALSE(entity.transformBy(m)) << c.what;
        EXPECT_EQ(entity.tags(), c.tags) << c.what;
    }
    // An ordinate dimension measures from the drawing's origin, which stays.
    const Matrix3d m = Matrix3d::translation({1, 2, 0});
    // Calls the group transform directly, since a dimension outside a drawing would refuse in any
    // case. Group 70 holds the type plus flags: 33 is 32 + 1, an aligned dimension, and 38 is 32 +
    // 6, an ordinate one. The other groups are identical, so the type alone decides.
    EXPECT_TRUE(TransformedGroups("DIMENSION", {{70, "33"}, {10, "0"}, {20, "0"}, {30, "0"}}, m));
    EXPECT_FALSE(TransformedGroups("DIMENSION", {{70, "38"}, {10, "0"}, {20, "0"}, {30, "0"}}, m));
}

}  // namespace
}  // namespace cad
