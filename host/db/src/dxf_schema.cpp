// The group-code table of each modelled kind: which group holds which
// property, in the order a CAD program writes them. Reading and writing both
// use these tables; groups a table does not name are kept raw.

#include <cmath>

#include "cadhost/base/strings.h"
#include "dxf_io.h"

namespace cad::dxf {

namespace {

// Builds, for each modelled kind, a table of fields in which a group code is paired with one
// lambda that stores a tag into the object and one that writes it out again. Readers get one tag
// at a time and keep their progress in the object itself, so groups that describe a vertex or a
// linetype element act on the last one pushed. ReadContext turns names into ids and takes note of
// repaired values; WriteContext turns ids back into names. Each table is a static inside its
// function, built on the first call and handed out by const reference from then on. Angles are
// radians in the objects and degrees in the file.
constexpr double kDegree = M_PI / 180.0;

// An angle kept in radians, in degrees for the file: the shortest decimal of
// at most twelve places that reads back to the same radians, so that a file's
// 30.0 is written as 30.0 again (not as 29.999999999999996).
double Degrees(double radians) {
    // Dividing can miss the figure the file had by a last bit, so this quotient is only the
    // starting point for the search and the result if the search fails.
    const double degrees = radians / kDegree;
    double scale = 1.0;
    // Tries 0, 1, 2 and so on up to 12 decimals. For 22.5 degrees, no decimals gives a whole
    // number, which fails the test; one decimal gives round(225) / 10 = 22.5, which passes.
    for (int places = 0; places <= 12; ++places, scale *= 10.0) {
        const double candidate = std::round(degrees * scale) / scale;
        // The comparison is meant to be exact, and it repeats the very multiplication by kDegree
        // that the readers do. Should one side convert differently, the number written would no
        // longer read back to the same radians.
        if (candidate * kDegree == radians) return candidate;
    }
    // Reached when twelve decimals are not enough, and also for a NaN, which equals nothing.
    return degrees;
}

// Stores one coordinate per call, as x, y and z arrive as separate tags. The codes of a point lie
// ten apart: with base 11, code 11 gives 0 (x), 21 gives 1 (y) and 31 gives 2 (z). Every other
// quotient lands in z too, so callers must pass only codes that belong to the point.
void SetAxis(Point3d& p, const Tag& t, int baseCode) {
    const double v = t.real();
    switch ((t.code - baseCode) / 10) {
        case 0:
            p.x = v;
            break;
        case 1:
            p.y = v;
            break;
        default:
            p.z = v;
            break;
    }
}

// The same mapping for vectors; with base 210 the codes are 210, 220 and 230.
void SetAxis(Vector3d& p, const Tag& t, int baseCode) {
    const double v = t.real();
    switch ((t.code - baseCode) / 10) {
        case 0:
            p.x = v;
            break;
        case 1:
            p.y = v;
            break;
        default:
            p.z = v;
            break;
    }
}

// Ignores case because files spell the name differently, for example ByLayer or BYLAYER.
bool SameLinetypeByLayer(std::string_view name) { return EqualsIgnoringAsciiCase(name, "bylayer"); }

}  // namespace

// Field makers. `m` names a member of T, accessible here as ObjectAccess is a
// friend of every modelled kind.
#define DXF_TEXT(c, m)                                                              \
    Field<T> {                                                                      \
        c, 1, [](T& o, const Tag& t, ReadContext&) { o.m = DecodeCaret(t.value); }, \
            [](const T& o, TagWriter& w, const WriteContext&) { w.text(c, o.m); }   \
    }
// In these makers the first number is the group code and the second how many codes, ten apart, the
// reader handles: 1 for a plain value, 3 for a point. T must be an alias in the enclosing
// function.
#define DXF_REAL(c, m)                                                            \
    Field<T> {                                                                    \
        c, 1, [](T& o, const Tag& t, ReadContext&) { o.m = t.real(); },           \
            [](const T& o, TagWriter& w, const WriteContext&) { w.real(c, o.m); } \
    }
// Leaves the group out when the member equals dflt. A missing group sets nothing, so the value
// only survives a round trip if a new object starts with the same dflt.
#define DXF_REAL_UNLESS(c, m, dflt)                                     \
    Field<T> {                                                          \
        c, 1, [](T& o, const Tag& t, ReadContext&) { o.m = t.real(); }, \
            [](const T& o, TagWriter& w, const WriteContext&) {         \
                if (o.m != (dflt)) w.real(c, o.m);                      \
            }                                                           \
    }
// Multiplies by kDegree on reading and goes through Degrees() on writing; the two belong together
// and must change together.
#define DXF_ANGLE(c, m)                                                                    \
    Field<T> {                                                                             \
        c, 1, [](T& o, const Tag& t, ReadContext&) { o.m = t.real() * kDegree; },          \
            [](const T& o, TagWriter& w, const WriteContext&) { w.real(c, Degrees(o.m)); } \
    }
#define DXF_INT(c, m)                                                                \
    Field<T> {                                                                       \
        c, 1, [](T& o, const Tag& t, ReadContext&) { o.m = t.int32(); },             \
            [](const T& o, TagWriter& w, const WriteContext&) { w.integer(c, o.m); } \
    }
// The integer form of leaving out a default, with the same demand that a new object starts at
// dflt.
#define DXF_INT_UNLESS(c, m, dflt)                                       \
    Field<T> {                                                           \
        c, 1, [](T& o, const Tag& t, ReadContext&) { o.m = t.int32(); }, \
            [](const T& o, TagWriter& w, const WriteContext&) {          \
                if (o.m != (dflt)) w.integer(c, o.m);                    \
            }                                                            \
    }
// The writer builds a Point3d from x, y and z, so that m may be a point or a vector. The reader
// picks its SetAxis overload by the type of m.
#define DXF_POINT(c, m)                                                                                     \
    Field<T> {                                                                                              \
        c, 3, [](T& o, const Tag& t, ReadContext&) { SetAxis(o.m, t, c); },                                 \
            [](const T& o, TagWriter& w, const WriteContext&) { w.point(c, Point3d(o.m.x, o.m.y, o.m.z)); } \
    }
// A normal along +z is the default and is left out. For any other normal all three coordinates are
// written, even those that are 0.
#define DXF_NORMAL(m)                                                                        \
    Field<T> {                                                                               \
        210, 3, [](T& o, const Tag& t, ReadContext&) { SetAxis(o.m, t, 210); },              \
            [](const T& o, TagWriter& w, const WriteContext&) {                              \
                if (!(o.m == Vector3d(0, 0, 1))) w.point(210, Point3d(o.m.x, o.m.y, o.m.z)); \
            }                                                                                \
    }
// The thickness (39) and normal (210) of a line, solid or text: see Extrusion.
#define DXF_THICKNESS                                                                         \
    Field<T> {                                                                                \
        39, 1, [](T& o, const Tag& t, ReadContext&) { o.extrusion_.setThickness(t.real()); }, \
            [](const T& o, TagWriter& w, const WriteContext&) {                               \
                if (o.extrusion_.thickness() != 0.0) w.real(39, o.extrusion_.thickness());    \
            }                                                                                 \
    }
// The extrusion takes its normal only as a whole, so each tag fetches the current one, changes one
// axis and sets it again. Reading (1, 0, 0) over (0, 0, 1) therefore passes through (1, 0, 1)
// until group 230 arrives.
#define DXF_EXTRUSION_NORMAL                                                         \
    Field<T> {                                                                       \
        210, 3,                                                                      \
            [](T& o, const Tag& t, ReadContext&) {                                   \
                Vector3d normal = o.extrusion_.normal();                             \
                SetAxis(normal, t, 210);                                             \
                o.extrusion_.setNormal(normal);                                      \
            },                                                                       \
            [](const T& o, TagWriter& w, const WriteContext&) {                      \
                const Vector3d n = o.extrusion_.normal();                            \
                if (!(n == Vector3d(0, 0, 1))) w.point(210, Point3d(n.x, n.y, n.z)); \
            }                                                                        \
    }

// The properties shared by all entities, which is why the table has no kind name of its own. The
// colour, linetype, lineweight, linetype scale and visibility are written only when they differ
// from their defaults.
const Schema<Entity>& ObjectAccess::entitySchema() {
    using T = Entity;
    // A static local is initialised once, on the first call, and the language guards that against
    // concurrent callers.
    static const Schema<T> schema(
        "", {{"AcDbEntity",
              {{67, 1, [](T& o, const Tag& t, ReadContext&) { o.paperSpace_ = t.integer() != 0; },
                [](const T&, TagWriter& w, const WriteContext& ctx) {
                    // Taken from the context and not from paperSpace_, so the flag follows the
                    // place the entity is being written to.
                    if (ctx.onPaper) w.integer(67, 1);
                }},
               {8, 1, [](T& o, const Tag& t, ReadContext& ctx) { o.layerId_ = ctx.layer(t.value, o); },
                [](const T& o, TagWriter& w, const WriteContext& ctx) {
                    // Unlike the linetype below, the layer is written every time, with "0" as the
                    // name to fall back on.
                    w.text(8, ctx.nameOf(o.layerId_, "0", o, "Layer"));
                }},
               {6, 1,
                [](T& o, const Tag& t, ReadContext& ctx) {
                    // By layer is the default; a null id says so.
                    o.linetypeId_ = SameLinetypeByLayer(t.value) ? ObjectId() : ctx.linetype(t.value, o);
                },
                [](const T& o, TagWriter& w, const WriteContext& ctx) {
                    // A null id means by layer, which a missing group 6 says as well.
                    if (!o.linetypeId_.isNull()) w.text(6, ctx.nameOf(o.linetypeId_, "ByLayer", o, "Linientyp"));
                }},
               {62, 1,
                [](T& o, const Tag& t, ReadContext& ctx) {
                    // What is no colour of an entity reads as by layer, as
                    // setting it would refuse it.
                    const std::int64_t c = t.integer();
                    // Checked on the 64-bit value, before the cast to int: 4294967297 would
                    // otherwise be cut down to 1 and pass as a colour. Both ends of the range are
                    // allowed.
                    const bool valid = c >= kColorByBlock && c <= kColorByLayer;
                    o.colorIndex_ = valid ? static_cast<int>(c) : kColorByLayer;
                    // The replacement is reported so that the change to the drawing does not go
                    // unnoticed.
                    if (!valid)
                        ctx.repair(o, Repair::Action::Replaced,
                                   "Farbe " + std::to_string(c) + " ungültig, durch VonLayer ersetzt");
                },
                [](const T& o, TagWriter& w, const WriteContext&) {
                    if (o.colorIndex_ != kColorByLayer) w.integer(62, o.colorIndex_);
                }},
               DXF_INT_UNLESS(370, lineweight_, kLineweightByLayer),
               DXF_REAL_UNLESS(48, linetypeScale_, 1.0),
               {60, 1, [](T& o, const Tag& t, ReadContext&) { o.invisible_ = t.integer() != 0; },
                [](const T& o, TagWriter& w, const WriteContext&) {
                    // Visible is the default, so the group appears only with the value 1.
                    if (o.invisible_) w.integer(60, 1);
                }}}}});
    return schema;
}

// The order of the fields is the order in the file: thickness, start, end, normal.
const Schema<Line>& ObjectAccess::lineSchema() {
    using T = Line;
    static const Schema<T> schema(
        "LINE", {{"AcDbLine", {DXF_THICKNESS, DXF_POINT(10, start_), DXF_POINT(11, end_), DXF_EXTRUSION_NORMAL}}});
    return schema;
}

// A vertex is not one tag but a run of them. Group 10 opens it, and 20, 40, 41, 42 and 91 fill in
// the vertex opened last. One writer, that of group 10, puts out whole vertices, so the other
// vertex groups have a null writer. The groups marked true at the end are those that come once per
// vertex and not once per polyline.
const Schema<Polyline>& ObjectAccess::polylineSchema() {
    using T = Polyline;
    // Finds the vertex a tag belongs to. Without this check a width or bulge ahead of the first
    // group 10 would call back() on an empty vector. It is static so that the lambdas below can
    // use it without a capture.
    static const auto LastVertex = [](T& o, const Tag& t) -> PolylineVertex& {
        if (o.data_.vertices.empty())
            throw ParseError{
                t.line, "Gruppe " + std::to_string(t.code) + " eines Polylinienscheitelpunkts vor seiner Gruppe 10"};
        return o.data_.vertices.back();
    };
    static const Schema<T> schema(
        "LWPOLYLINE",
        {{"AcDbPolyline",
          {{90, 1,
            [](T& o, const Tag& t, ReadContext&) {
                const std::int64_t n = t.integer();
                // The count is only a hint for the allocation; the vertices themselves come from
                // the groups 10. A count that is negative, zero or from 16777216 up is ignored, so
                // a damaged number cannot ask for a huge block of memory.
                if (n > 0 && n < (1 << 24)) o.data_.vertices.reserve(static_cast<std::size_t>(n));
            },
            [](const T& o, TagWriter& w, const WriteContext&) {
                // Counted afresh, so it agrees with the vertices written below whatever the file
                // said.
                w.integer(90, static_cast<std::int64_t>(o.data_.vertices.size()));
            }},
           {70, 1,
            [](T& o, const Tag& t, ReadContext&) {
                const std::int64_t flags = t.integer();
                // Bit 1 is closed and bit 128 is plinegen: 129 sets both. Other bits are not kept.
                o.data_.closed = (flags & 1) != 0;
                o.data_.plinegen = (flags & 128) != 0;
            },
            [](const T& o, TagWriter& w, const WriteContext&) {
                // Always written, as 0, 1, 128 or 129.
                w.integer(70, (o.data_.closed ? 1 : 0) | (o.data_.plinegen ? 128 : 0));
            }},
           DXF_REAL_UNLESS(43, data_.constantWidth, 0.0),
           DXF_REAL_UNLESS(38, data_.elevation, 0.0),
           DXF_REAL_UNLESS(39, data_.thickness, 0.0),
           {10, 2,
            [](T& o, const Tag& t, ReadContext&) {
                // Group 10 appends a vertex with y at 0 and both widths at -1, which stands for
                // "no width given"; group 20 then supplies the y. A group 20 with no vertex to go
                // to is an error.
                if (t.code == 10)
                    o.data_.vertices.push_back({Point2d(t.real(), 0.0), 0.0, -1.0, -1.0, 0});
                else if (!o.data_.vertices.empty())
                    o.data_.vertices.back().point.y = t.real();
                else
                    throw ParseError{t.line, "Gruppe 20 eines Polylinienscheitelpunkts ohne seine Gruppe 10"};
            },
            [](const T& o, TagWriter& w, const WriteContext&) {
                const double cw = o.data_.constantWidth;
                // The groups of one vertex must stay together and start with its point, since the
                // readers assign them to the vertex opened last.
                for (const PolylineVertex& v : o.data_.vertices) {
                    w.point2(10, v.point);
                    // If only one width is given, the other is written as the constant width. With
                    // a constant width of 0.5, a start of 2 and an end of -1, groups 40 and 41
                    // become 2 and 0.5. With neither given, both are left out and read again as
                    // -1.
                    if (v.startWidth >= 0.0 || v.endWidth >= 0.0) {
                        w.real(40, v.startWidth >= 0.0 ? v.startWidth : cw);
                        w.real(41, v.endWidth >= 0.0 ? v.endWidth : cw);
                    }
                    // Zero is what a newly read vertex starts with, so a missing bulge or vertex
                    // id reads back the same.
                    if (v.bulge != 0.0) w.real(42, v.bulge);
                    if (v.vertexId != 0) w.integer(91, v.vertexId);
                }
            },
            true},
           {40, 1, [](T& o, const Tag& t, ReadContext&) { LastVertex(o, t).startWidth = t.real(); }, nullptr, true},
           {41, 1, [](T& o, const Tag& t, ReadContext&) { LastVertex(o, t).endWidth = t.real(); }, nullptr, true},
           {42, 1, [](T& o, const Tag& t, ReadContext&) { LastVertex(o, t).bulge = t.real(); }, nullptr, true},
           {91, 1, [](T& o, const Tag& t, ReadContext&) { LastVertex(o, t).vertexId = t.int32(); }, nullptr, true},
           DXF_NORMAL(data_.normal)}}});
    return schema;
}

// The corners are kept in the order of their groups, 10 to 13, and are not rearranged into an
// outline here.
const Schema<Solid>& ObjectAccess::solidSchema() {
    using T = Solid;
    static const Schema<T> schema(
        "SOLID", {{"AcDbTrace",
                   {DXF_THICKNESS, DXF_POINT(10, corners_[0]), DXF_POINT(11, corners_[1]), DXF_POINT(12, corners_[2]),
                    DXF_POINT(13, corners_[3]), DXF_EXTRUSION_NORMAL}}});
    return schema;
}

// The marker AcDbText occurs twice in a TEXT, and group 73 comes after the second one. That is why
// it has a section to itself; moved into the first, it would be written in the wrong place.
const Schema<Text>& ObjectAccess::textSchema() {
    using T = Text;
    static const Schema<T> schema(
        "TEXT", {{"AcDbText",
                  {DXF_THICKNESS,
                   DXF_POINT(10, position_),
                   DXF_REAL(40, height_),
                   DXF_TEXT(1, text_),
                   DXF_ANGLE(50, rotation_),
                   DXF_REAL(41, widthFactor_),
                   DXF_ANGLE(51, oblique_),
                   {7, 1, [](T& o, const Tag& t, ReadContext& ctx) { o.styleId_ = ctx.textStyle(t.value, o); },
                    [](const T& o, TagWriter& w, const WriteContext& ctx) {
                        // A text without a style has the standard one, as
                        // the drawing spells it (read again, the name finds
                        // that record).
                        const TextStyleRecord* standard =
                            o.styleId_.isNull() ? ctx.db.textStyles().find("Standard") : nullptr;
                        // The literal "Standard" serves when the text has a style id, where it is
                        // only the fallback, and when the drawing has no record of that name.
                        w.text(7, ctx.nameOf(o.styleId_, standard ? std::string_view(standard->name()) : "Standard", o,
                                             "Textstil"));
                    }},
                   DXF_INT_UNLESS(71, generation_, 0),
                   DXF_INT(72, horizontalMode_),
                   {11, 3, [](T& o, const Tag& t, ReadContext&) { SetAxis(o.alignment_, t, 11); },
                    [](const T& o, TagWriter& w, const WriteContext&) {
                        // The alignment point is left out only if the text is left-aligned on its
                        // baseline and the point is the origin. Any other justification needs the
                        // point, so it is then written even at the origin.
                        if (!o.isLeftBaseline() || !(o.alignment_ == Point3d())) w.point(11, o.alignment_);
                    }},
                   DXF_EXTRUSION_NORMAL}},
                 {"AcDbText", {DXF_INT(73, verticalMode_)}}});
    return schema;
}

// The three scales are independent of each other: a scale of (2, 1, 1) writes group 41 alone.
const Schema<BlockReference>& ObjectAccess::insertSchema() {
    using T = BlockReference;
    static const Schema<T> schema(
        "INSERT",
        {{"AcDbBlockReference",
          {{66, 1, [](T&, const Tag&, ReadContext&) {},
            [](const T& o, TagWriter& w, const WriteContext&) {
                // Announces that attached entities follow. It is worked out from those present at
                // writing time, and the value in the file is ignored on reading.
                if (!ObjectAccess::subEntities(o).empty()) w.integer(66, 1);
            }},
           {2, 1, [](T& o, const Tag& t, ReadContext& ctx) { o.blockId_ = ctx.block(t.value, o); },
            [](const T& o, TagWriter& w, const WriteContext& ctx) { w.text(2, ctx.blockNameOf(o.blockId_)); }},
           DXF_POINT(10, position_),
           DXF_REAL_UNLESS(41, scale_.x, 1.0),
           DXF_REAL_UNLESS(42, scale_.y, 1.0),
           DXF_REAL_UNLESS(43, scale_.z, 1.0),
           {50, 1, [](T& o, const Tag& t, ReadContext&) { o.rotation_ = t.real() * kDegree; },
            [](const T& o, TagWriter& w, const WriteContext&) {
                // Left out at zero, whereas the rotation of a text is written every time.
                if (o.rotation_ != 0.0) w.real(50, Degrees(o.rotation_));
            }},
           DXF_NORMAL(normal_)}}});
    return schema;
}

// Colour, linetype and lineweight are written even at their usual values, since a layer has
// nothing above it to inherit them from.
const Schema<LayerRecord>& ObjectAccess::layerSchema() {
    using T = LayerRecord;
    static const Schema<T> schema(
        "LAYER", {{"AcDbLayerTableRecord",
                   {DXF_TEXT(2, name_),
                    DXF_INT(70, flags_),
                    {62, 1,
                     [](T& o, const Tag& t, ReadContext& ctx) {
                         // A negative colour is that of a layer turned off;
                         // what is no colour of a layer reads as 7.
                         const std::int64_t c = t.integer();
                         // Allows 1 to 255 with either sign. Zero is refused because it could not
                         // carry the sign that says whether the layer is off.
                         const bool valid = c != 0 && c >= -255 && c <= 255;
                         // -3 gives a layer that is off with colour 3. An invalid value such as
                         // -300 gives one that is on, with colour 7.
                         o.off_ = valid && c < 0;
                         // The member holds the colour without its sign; off_ alone says whether
                         // the layer is on.
                         o.colorIndex_ = valid ? static_cast<int>(c < 0 ? -c : c) : 7;
                         if (!valid)
                             ctx.repair(o, Repair::Action::Replaced,
                                        "Farbe " + std::to_string(c) + " ungültig, durch 7 ersetzt");
                     },
                     [](const T& o, TagWriter& w, const WriteContext&) {
                         // Puts the sign back: colour 3 on a layer that is off is written as -3.
                         w.integer(62, o.off_ ? -o.colorIndex_ : o.colorIndex_);
                     }},
                    {6, 1, [](T& o, const Tag& t, ReadContext& ctx) { o.linetypeId_ = ctx.linetype(t.value, o); },
                     [](const T& o, TagWriter& w, const WriteContext& ctx) {
                         w.text(6, ctx.nameOf(o.linetypeId_, "Continuous", o, "Linientyp"));
                     }},
                    {290, 1, [](T& o, const Tag& t, ReadContext&) { o.plottable_ = t.integer() != 0; },
                     [](const T& o, TagWriter& w, const WriteContext&) {
                         // Plotting is the default, so only the value 0 is ever written.
                         if (!o.plottable_) w.integer(290, 0);
                     }},
                    DXF_INT(370, lineweight_)}}});
    return schema;
}

// Works like the vertices of a polyline: group 49 opens an element and writes all of its groups,
// while 74, 75, 340, 46, 50, 44, 45 and 9 read into the element opened last and have no writer of
// their own.
const Schema<LinetypeRecord>& ObjectAccess::linetypeSchema() {
    using T = LinetypeRecord;
    using E = LinetypeRecord::Element;
    // Guards back() against an empty list, for a group that arrives before the first 49.
    static const auto last = [](T& o, const Tag& t) -> E& {
        if (o.elements_.empty())
            throw ParseError{
                t.line, "Gruppe " + std::to_string(t.code) + " eines Linientyp-Elements vor seiner Länge (Gruppe 49)"};
        return o.elements_.back();
    };
    // Group 72 is not kept in the record: its value is skipped on reading and written as 65 every
    // time.
    static const Schema<T> schema(
        "LTYPE",
        {{"AcDbLinetypeTableRecord",
          {DXF_TEXT(2, name_),
           DXF_INT(70, flags_),
           DXF_TEXT(3, description_),
           {72, 1, [](T&, const Tag&, ReadContext&) {},
            [](const T&, TagWriter& w, const WriteContext&) { w.integer(72, 65); }},
           {73, 1,
            [](T& o, const Tag& t, ReadContext&) {
                const std::int64_t n = t.integer();
                // Again just a hint for the allocation, used from 1 to 4095; the elements are
                // counted by their groups 49.
                if (n > 0 && n < 4096) o.elements_.reserve(static_cast<std::size_t>(n));
            },
            [](const T& o, TagWriter& w, const WriteContext&) {
                // The number of elements written below, not the number once read.
                w.integer(73, static_cast<std::int64_t>(o.elements_.size()));
            }},
           {40, 1, [](T& o, const Tag& t, ReadContext&) { o.lengthAsRead_ = t.real(); },
            [](const T& o, TagWriter& w, const WriteContext&) {
                // A total length that came from the file is written back as it was, so that it
                // does not change through recalculation. Only a linetype without one uses
                // patternLength().
                w.real(40, o.lengthAsRead_ ? *o.lengthAsRead_ : o.patternLength());
            }},
           {49, 1,
            [](T& o, const Tag& t, ReadContext&) {
                {
                    // The element starts with its defaults and only its length set; the groups
                    // that follow fill in the rest.
                    E e;
                    e.length = t.real();
                    o.elements_.push_back(e);
                }
            },
            [](const T& o, TagWriter& w, const WriteContext&) {
                for (const E& e : o.elements_) {
                    // The length has to come first, as it is what opens the element on reading.
                    w.real(49, e.length);
                    w.integer(74, e.flags);
                    // A plain dash or gap has flags of 0 and needs only groups 49 and 74. The rest
                    // describe an embedded shape or text.
                    if (e.flags != 0) {
                        w.integer(75, e.shape);
                        // Written as a handle, not a name, and left out if the element refers to
                        // no style.
                        if (!e.styleId.isNull()) w.handle(340, e.styleId.handle());
                        w.real(46, e.scale);
                        // The matching reader multiplies by kDegree, so the angle survives the
                        // round trip unchanged.
                        w.real(50, Degrees(e.rotation));
                        w.real(44, e.offsetX);
                        w.real(45, e.offsetY);
                        if (!e.text.empty()) w.text(9, e.text);
                    }
                }
            },
            true},
           {74, 1, [](T& o, const Tag& t, ReadContext&) { last(o, t).flags = t.int32(); }, nullptr, true},
           {75, 1, [](T& o, const Tag& t, ReadContext&) { last(o, t).shape = t.int32(); }, nullptr, true},
           {340, 1, [](T& o, const Tag& t, ReadContext& ctx) { last(o, t).styleId = ctx.reference(t.handle()); },
            nullptr, true},
           {46, 1, [](T& o, const Tag& t, ReadContext&) { last(o, t).scale = t.real(); }, nullptr, true},
           {50, 1, [](T& o, const Tag& t, ReadContext&) { last(o, t).rotation = t.real() * kDegree; }, nullptr, true},
           {44, 1, [](T& o, const Tag& t, ReadContext&) { last(o, t).offsetX = t.real(); }, nullptr, true},
           {45, 1, [](T& o, const Tag& t, ReadContext&) { last(o, t).offsetY = t.real(); }, nullptr, true},
           {9, 1, [](T& o, const Tag& t, ReadContext&) { last(o, t).text = DecodeCaret(t.value); }, nullptr, true}}}});
    return schema;
}

// Every field is written, defaults included. Only the obliquing angle is converted; sizes and the
// width factor go through as they are.
const Schema<TextStyleRecord>& ObjectAccess::styleSchema() {
    using T = TextStyleRecord;
    static const Schema<T> schema(
        "STYLE", {{"AcDbTextStyleTableRecord",
                   {DXF_TEXT(2, name_), DXF_INT(70, flags_), DXF_REAL(40, textSize_), DXF_REAL(41, widthFactor_),
                    DXF_ANGLE(50, obliquingAngle_), DXF_INT(71, generation_), DXF_REAL(42, priorSize_),
                    DXF_TEXT(3, fontFile_), DXF_TEXT(4, bigFontFile_)}}});
    return schema;
}

// Only the name is modelled for a block record.
const Schema<BlockRecord>& ObjectAccess::blockRecordSchema() {
    using T = BlockRecord;
    static const Schema<T> schema("BLOCK_RECORD", {{"AcDbBlockTableRecord", {DXF_TEXT(2, name_)}}});
    return schema;
}

// A table for records of any kind, limited to the name and the flags. Both the kind and the marker
// are empty, because they depend on the symbol table the record is in; RecordMarker() below gives
// the marker for a table.
const Schema<SymbolRecord>& ObjectAccess::recordSchema() {
    using T = SymbolRecord;
    static const Schema<T> schema("", {{"", {DXF_TEXT(2, name_), DXF_INT(70, flags_)}}});
    return schema;
}

// Gives the subclass marker for the records of a table. The names are compared exactly, case
// included, and an unknown table yields an empty view. A list is needed because the marker does
// not follow from the name, as APPID and STYLE show. The entries for LTYPE, LAYER, STYLE and
// BLOCK_RECORD must stay the same as the markers in the schemas above. The views point to string
// literals, so they remain valid.
std::string_view RecordMarker(std::string_view table) {
    if (table == "VPORT") return "AcDbViewportTableRecord";
    if (table == "LTYPE") return "AcDbLinetypeTableRecord";
    if (table == "LAYER") return "AcDbLayerTableRecord";
    if (table == "STYLE") return "AcDbTextStyleTableRecord";
    if (table == "VIEW") return "AcDbViewTableRecord";
    if (table == "UCS") return "AcDbUCSTableRecord";
    if (table == "APPID") return "AcDbRegAppTableRecord";
    if (table == "DIMSTYLE") return "AcDbDimStyleTableRecord";
    if (table == "BLOCK_RECORD") return "AcDbBlockTableRecord";
    return "";
}

}  // namespace cad::dxf
