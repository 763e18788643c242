/*
 * Turns the raw group codes kept for an entity into checked geometry, and that geometry into
 * bounding boxes. For the kinds read through a table, a static table maps group codes to members,
 * ReadKind fills a fresh struct from it, and the kind's reader rejects bad values and derives what
 * the groups leave implicit, such as sweeps, a minor axis or closing points. A reader gives
 * nullopt rather than half-checked geometry. KeptGeometryBox picks the reader by the entity's DXF
 * name and returns an empty box when nothing could be read. Multiline text goes further: its
 * content is first split into plain lines, which lineTexts places as single Text objects and the
 * box code measures.
 */
#include "cadhost/db/raw_geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "cadhost/base/numbers.h"
#include "cadhost/db/database.h"
#include "cadhost/text/text_extents.h"
#include "raw_groups.h"

namespace cad {

namespace {

constexpr double kTurn = 2.0 * std::numbers::pi;
constexpr double kDegree = std::numbers::pi / 180.0;

bool IsFinite(const Point3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// ---- The tables: each kind's group codes and what they mean ----------------

const raw::GroupTable<CircleGeometry>& CircleGroups() {
    using T = CircleGeometry;
    // The RAW_ macros expand to lambdas taking a T&, so each of these functions must name its
    // struct T before its table. With an empty subclass, marker groups (100) are not compared and
    // listed codes count wherever they stand; when a code comes twice, the later value wins. Codes
    // 50 and 51 are read for a full circle too, but from() and sweep() ignore them unless arc is
    // set.
    static const raw::GroupTable<T> table{{},
                                          {RAW_REAL(10, centre.x), RAW_REAL(20, centre.y), RAW_REAL(30, centre.z),
                                           RAW_REAL(40, radius), RAW_REAL(50, startDegrees), RAW_REAL(51, endDegrees),
                                           RAW_REAL(210, normal.x), RAW_REAL(220, normal.y), RAW_REAL(230, normal.z)}};
    return table;
}

// The groups of an ellipse as they stand; the minor axis and the sweep
// follow from them.
struct EllipseGroups {
    Point3d centre{};
    Vector3d major{};
    Vector3d normal{0.0, 0.0, 1.0};
    // These defaults stand when a group is absent, giving a whole ellipse with equal axes. Start
    // and end are curve parameters in radians, so no degree conversion is applied to them.
    double ratio = 1.0, start = 0.0, end = kTurn;
};

const raw::GroupTable<EllipseGroups>& EllipseTable() {
    using T = EllipseGroups;
    static const raw::GroupTable<T> table{
        {},
        {RAW_REAL(10, centre.x), RAW_REAL(20, centre.y), RAW_REAL(30, centre.z), RAW_REAL(11, major.x),
         RAW_REAL(21, major.y), RAW_REAL(31, major.z), RAW_REAL(210, normal.x), RAW_REAL(220, normal.y),
         RAW_REAL(230, normal.z), RAW_REAL(40, ratio), RAW_REAL(41, start), RAW_REAL(42, end)}};
    return table;
}

// The flags are kept beside the spline because ReadSpline takes just one bit from them, for
// closed.
struct SplineGroups {
    SplineGeometry spline;
    int flags = 0;
};

const raw::GroupTable<SplineGroups>& SplineTable() {
    using T = SplineGroups;
    // Naming the subclass keeps groups under other markers, whose codes may clash with these, out
    // of the spline. Groups before the first marker still count. In the point lists a 10 or 11
    // opens a new point with y and z at 0, so a 20 arriving before any 10 ends the reading as a
    // failure.
    static const raw::GroupTable<T> table{
        "AcDbSpline",
        {RAW_INTEGER(70, flags), RAW_INTEGER(71, spline.degree), RAW_REAL_LIST(40, spline.knots),
         RAW_REAL_LIST(41, spline.weights), RAW_POINT_LIST(10, spline.controlPoints),
         RAW_POINT_LIST(11, spline.fitPoints)}};
    return table;
}

const raw::GroupTable<Point3d>& PointTable() {
    using T = Point3d;
    static const raw::GroupTable<T> table{{}, {RAW_REAL(10, x), RAW_REAL(20, y), RAW_REAL(30, z)}};
    return table;
}

struct LeaderGroups {
    std::vector<Point3d> vertices;
};

const raw::GroupTable<LeaderGroups>& LeaderTable() {
    using T = LeaderGroups;
    static const raw::GroupTable<T> table{{}, {RAW_POINT_LIST(10, vertices)}};
    return table;
}

const raw::GroupTable<FaceGeometry>& FaceTable() {
    using T = FaceGeometry;
    static const raw::GroupTable<T> table{
        {},
        {RAW_REAL(10, corners[0].x), RAW_REAL(20, corners[0].y), RAW_REAL(30, corners[0].z), RAW_REAL(11, corners[1].x),
         RAW_REAL(21, corners[1].y), RAW_REAL(31, corners[1].z), RAW_REAL(12, corners[2].x), RAW_REAL(22, corners[2].y),
         RAW_REAL(32, corners[2].z), RAW_REAL(13, corners[3].x), RAW_REAL(23, corners[3].y), RAW_REAL(33, corners[3].z),
         RAW_INTEGER(70, hiddenEdges)}};
    return table;
}

// Of the header's own point only the z (30) is read, as the elevation; x and y come from the
// VERTEX sub-entities.
struct OldPolylineGroups {
    int flags = 0;
    double elevation = 0.0;
    Vector3d normal{0.0, 0.0, 1.0};
};

const raw::GroupTable<OldPolylineGroups>& OldPolylineTable() {
    using T = OldPolylineGroups;
    static const raw::GroupTable<T> table{{},
                                          {RAW_INTEGER(70, flags), RAW_REAL(30, elevation), RAW_REAL(210, normal.x),
                                           RAW_REAL(220, normal.y), RAW_REAL(230, normal.z)}};
    return table;
}

struct VertexGroups {
    Point3d at{};
    double bulge = 0.0;
    int flags = 0;
};

const raw::GroupTable<VertexGroups>& VertexTable() {
    using T = VertexGroups;
    static const raw::GroupTable<T> table{
        {}, {RAW_REAL(10, at.x), RAW_REAL(20, at.y), RAW_REAL(30, at.z), RAW_REAL(42, bulge), RAW_INTEGER(70, flags)}};
    return table;
}

struct MultilineTextGroups {
    MultilineTextGeometry text;
    // Optional, so that ReadMultilineText can tell a missing direction from one given as 0 and
    // fall back to the angle in degrees.
    std::optional<double> directionX, directionY;
    double degrees = 0.0;
    std::string content;
};

const raw::GroupTable<MultilineTextGroups>& MultilineTextTable() {
    using T = MultilineTextGroups;
    // Codes 3 and 1 append to the same string in the order they stand, which joins content that
    // was cut into several groups.
    static const raw::GroupTable<T> table{
        {},
        {RAW_REAL(10, text.insertion.x), RAW_REAL(20, text.insertion.y), RAW_REAL(30, text.insertion.z),
         RAW_REAL(40, text.height), RAW_REAL(41, text.width), RAW_REAL(44, text.spacing),
         RAW_INTEGER(71, text.attachment), RAW_REAL(11, directionX), RAW_REAL(21, directionY), RAW_REAL(50, degrees),
         RAW_TEXT(7, text.styleName), RAW_TEXT_APPEND(3, content), RAW_TEXT_APPEND(1, content)}};
    return table;
}

// Members whose groups are absent keep T's defaults. A caller that must know whether a group was
// there passes seen, as ReadPoint and ReadFace do.
template <class T>
std::optional<T> ReadKind(const RawEntity& entity, const raw::GroupTable<T>& table, raw::CodesSeen* seen = nullptr) {
    T read;
    if (!raw::ReadGroups(entity.tags(), table, read, seen)) return std::nullopt;
    return read;
}

// A counter-clockwise sweep from a0 to a1 (radians) within one turn; 0 when
// they are equal.
double SweepBetween(double a0, double a1) {
    double sweep = a1 - a0;
    // fmod keeps the sign, so a negative difference lands above 0 and at most one turn: from 3π/2
    // to π/2 the difference is -π and the sweep π. A positive difference beyond a turn is cut to
    // one turn, not wrapped, unlike CircleGeometry::sweep().
    if (sweep < 0.0) sweep = std::fmod(sweep, kTurn) + kTurn;
    return std::min(sweep, kTurn);
}

// Two opposite corners are enough because reach holds non-negative half-sizes along the world
// axes.
void AddReach(Extents3d& box, const Point3d& centre, const Vector3d& reach) {
    box.addPoint(centre - reach).addPoint(centre + reach);
}

Extents3d MultilineTextBox(const RawEntity& entity) {
    const std::optional<MultilineTextGeometry> mtext = ReadMultilineText(entity);
    if (!mtext) return {};
    const std::vector<Text> lines = mtext->lineTexts(entity.database());
    // The rectangle in the text's own frame: u along its direction, v up.
    const int row = (mtext->attachment - 1) / 3, column = (mtext->attachment - 1) % 3;
    // The subtraction is on an unsigned size and relies on PlainTextLines giving at least one
    // line. With height 2, pitch 3 and three lines the block is 2 + 3 * 2 = 8. lineTexts uses the
    // same formula, and the two must stay equal or the box drifts off the text.
    const double block = mtext->height + mtext->pitch() * static_cast<double>(lines.size() - 1);
    // Attachments 1 to 9 run row by row, so 5 is row 1, column 1. The top row hangs below the
    // insertion point (top 0), the middle row straddles it, and the bottom row stands on it (top
    // equals block).
    const double top = row == 0 ? 0.0 : row == 1 ? block / 2 : block;
    double overhang = 0.0;  // of a line's ink left of its start
    // The stated width is a lower bound for the box; a negative or non-finite one counts as 0,
    // leaving the measured lines to decide.
    double widest = std::isfinite(mtext->width) ? std::max(mtext->width, 0.0) : 0.0;
    for (const Text& line : lines) {
        // This font name is used when the line's style has no database or cannot be found there.
        std::string fontFile = "txt";
        const Database* db = line.textStyleId().database();
        if (const TextStyleRecord* style = db ? db->get<TextStyleRecord>(line.textStyleId()) : nullptr)
            fontFile = style->fontFile();
        const Extents3d frame = TextExtents(fontFile, line.textString(), mtext->height);
        if (frame.isEmpty()) continue;
        // For ink from -0.5 to 10, overhang becomes 0.5 and widest 10.5. A line that measures as
        // empty is skipped above and changes neither.
        overhang = std::max(overhang, -frame.minPoint().x);
        widest = std::max(widest, frame.maxPoint().x + std::max(0.0, -frame.minPoint().x));
    }
    // Only left-attached text uses the overhang directly; centred text takes half the width on
    // each side and right-attached text ends at the insertion point.
    const double left = column == 0 ? -overhang : column == 1 ? -widest / 2 : -widest;
    const double right = column == 0 ? widest : column == 1 ? widest / 2 : 0.0;
    const double c = std::cos(mtext->angle), s = std::sin(mtext->angle);
    Extents3d box;
    // All four corners are turned and added, since two opposite ones would not bound a rotated
    // rectangle. At 90 degrees a corner (u, v) lands at (-v, u) from the insertion point.
    for (const double u : {left, right}) {
        for (const double v : {top - block, top}) {
            box.addPoint(mtext->insertion + Vector3d{u * c - v * s, u * s + v * c, 0.0});
        }
    }
    return box;
}

}  // namespace

// ---- Numbers -------------------------------------------------------------

std::optional<double> GroupReal(const RawTag& tag) { return ParseReal(tag.value); }

// Blanks around the number and a leading plus are stripped because from_chars accepts neither at
// the front and would stop at the trailing ones. The whole remainder must be a number: " +70 "
// gives 70, while "70.0", an empty value and one too large for 32 bits give nullopt.
std::optional<std::int32_t> GroupInteger(const RawTag& tag) {
    std::string_view text = tag.value;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t value = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    if (text.empty() || error != std::errc() || end != last) return std::nullopt;
    return value;
}

// ---- The kinds -------------------------------------------------------------

double CircleGeometry::from() const { return arc ? startDegrees * kDegree : 0.0; }

double CircleGeometry::sweep() const {
    if (!arc) return kTurn;
    // Angles wrap here: from 350 to 10 degrees the difference is -340, which the next line lifts
    // to 20. Equal angles, and a difference of exactly a turn, leave 0 and become a full turn, so
    // the result is above 0 and at most one turn.
    const double sweep = std::fmod((endDegrees - startDegrees) * kDegree, kTurn);
    return sweep <= 0.0 ? sweep + kTurn : sweep;
}

// The centre stays in the coordinates of the plane given by the normal; KeptGeometryBox carries it
// to world coordinates. Tests written as !(x > 0.0) also turn away NaN, which x <= 0.0 would let
// through.
std::optional<CircleGeometry> ReadCircle(const RawEntity& entity) {
    const bool arc = entity.dxfName() == "ARC";
    if (!arc && entity.dxfName() != "CIRCLE") return std::nullopt;
    std::optional<CircleGeometry> curve = ReadKind(entity, CircleGroups());
    if (!curve || !(curve->radius > 0.0) || !std::isfinite(curve->radius) || !IsFinite(curve->centre) ||
        !(curve->normal.length() > 0.0) || !std::isfinite(curve->normal.length()))
        return std::nullopt;
    // This must come before the check below, because from() and sweep() look at the angles only
    // when arc is set. A full circle is therefore accepted whatever its angle groups hold.
    curve->arc = arc;
    if (!std::isfinite(curve->from()) || !std::isfinite(curve->sweep())) return std::nullopt;
    return curve;
}

std::optional<EllipseGeometry> ReadEllipse(const RawEntity& entity) {
    if (entity.dxfName() != "ELLIPSE") return std::nullopt;
    const std::optional<EllipseGroups> g = ReadKind(entity, EllipseTable());
    if (!g) return std::nullopt;
    const double length = g->normal.length();
    if (!IsFinite(g->centre) || !std::isfinite(g->major.length()) || !(g->major.length() > 0.0) || !(g->ratio > 0.0) ||
        !std::isfinite(g->ratio) || !(length > 0.0) || !std::isfinite(length) || !std::isfinite(g->start) ||
        !std::isfinite(g->end))
        return std::nullopt;
    EllipseGeometry e;
    e.centre = g->centre;
    e.major = g->major;
    // The normal is brought to unit length first, or its length would scale the minor axis. Normal
    // (0, 0, 2), major (4, 0, 0) and ratio 0.5 give minor (0, 2, 0).
    e.minor = (g->normal / length).crossProduct(g->major) * g->ratio;
    e.start = g->start;
    e.sweep = SweepBetween(g->start, g->end);
    if (e.sweep <= 0.0) e.sweep = kTurn;  // equal parameters: the whole ellipse, as for arcs
    return e;
}

std::optional<SplineGeometry> ReadSpline(const RawEntity& entity) {
    if (entity.dxfName() != "SPLINE") return std::nullopt;
    std::optional<SplineGroups> g = ReadKind(entity, SplineTable());
    if (!g) return std::nullopt;
    for (const auto* points : {&g->spline.controlPoints, &g->spline.fitPoints})
        for (const Point3d& p : *points)
            if (!IsFinite(p)) return std::nullopt;
    g->spline.closed = (g->flags & 1) != 0;
    // A member of a local is not moved on return by itself, so std::move spares copying the lists.
    return std::move(g->spline);
}

// The kind is not checked here, so the caller must pick the entity. Codes 10 and 20 must both have
// been present, since a missing one would otherwise pass as a default coordinate; z may be left
// out.
std::optional<Point3d> ReadPoint(const RawEntity& entity) {
    raw::CodesSeen seen;
    const std::optional<Point3d> p = ReadKind(entity, PointTable(), &seen);
    if (!p || !seen[10] || !seen[20] || !IsFinite(*p)) return std::nullopt;
    return p;
}

// A leader without vertices gives an empty list, not nullopt; one non-finite vertex rejects them
// all.
std::optional<std::vector<Point3d>> ReadLeader(const RawEntity& entity) {
    std::optional<LeaderGroups> g = ReadKind(entity, LeaderTable());
    if (!g) return std::nullopt;
    for (const Point3d& p : g->vertices)
        if (!IsFinite(p)) return std::nullopt;
    return std::move(g->vertices);
}

// The first group 2 wins, and an entity without one gives an empty string.
std::string ReadDimensionBlockName(const RawEntity& entity) {
    for (const RawTag& tag : entity.tags())
        if (tag.code == 2) return tag.value;
    return {};
}

std::optional<FaceGeometry> ReadFace(const RawEntity& entity) {
    raw::CodesSeen seen;
    std::optional<FaceGeometry> face = ReadKind(entity, FaceTable(), &seen);
    if (!face) return std::nullopt;
    // Corner 2 uses codes 12 and 22, and so on for each corner. All four need x and y, while a
    // missing z keeps its default.
    for (int corner = 0; corner < 4; ++corner)
        if (!seen[10 + corner] || !seen[20 + corner] || !IsFinite(face->corners[corner])) return std::nullopt;
    // A negative value is cleared because its sign extension would read as many edges being
    // hidden; -1 has every bit set.
    if (face->hiddenEdges < 0) face->hiddenEdges = 0;
    return face;
}

std::optional<OldPolylineGeometry> ReadOldPolyline(const RawEntity& entity) {
    const std::optional<OldPolylineGroups> g = ReadKind(entity, OldPolylineTable());
    // Negative flags count as none, since -1 would set every bit tested below.
    const int flags = g ? std::max(0, g->flags) : 0;
    // In DXF, bits 16 and 64 mark polygon and polyface meshes, which are not a single run of
    // points.
    if (!g || (flags & (16 | 64)) != 0 || !std::isfinite(g->elevation)) return std::nullopt;
    OldPolylineGeometry polyline;
    polyline.threeD = (flags & 8) != 0;
    // Flat vertices are stored as plain x and y with no turn into a plane, which holds only for a
    // normal along +Z. Its length does not matter: (0, 0, 2) passes.
    if (!polyline.threeD && !(g->normal.x == 0.0 && g->normal.y == 0.0 && g->normal.z > 0.0)) return std::nullopt;
    polyline.data.elevation = g->elevation;
    polyline.data.closed = (flags & 1) != 0;
    polyline.data.plinegen = (flags & 128) != 0;
    for (const Entity* sub : entity.subEntities()) {
        const auto* vertex = dynamic_cast<const RawEntity*>(sub);
        // Sub-entities that are not raw vertices, such as the closing SEQEND, are stepped over.
        if (!vertex || vertex->dxfName() != "VERTEX") continue;
        const std::optional<VertexGroups> v = ReadKind(*vertex, VertexTable());
        // One bad vertex rejects the whole polyline, as dropping it would change the shape without
        // a sign. This runs before the test below, so a bad frame point rejects it too.
        if (!v || !IsFinite(v->at) || !std::isfinite(v->bulge)) return std::nullopt;
        // In DXF, bit 16 on a vertex marks a control point of the spline frame, which the curve
        // does not pass through.
        if (v->flags > 0 && (v->flags & 16) != 0) continue;
        if (polyline.threeD)
            polyline.points.push_back(v->at);
        else
            polyline.data.addVertex({v->at.x, v->at.y}, v->bulge);
    }
    // A closed 3D polyline carries its closing segment in the points: three points become four,
    // the last equal to the first. A flat one relies on data.closed instead.
    if (polyline.threeD && polyline.data.closed && polyline.points.size() > 2)
        polyline.points.push_back(polyline.points.front());
    return polyline;
}

std::optional<MultilineTextGeometry> ReadMultilineText(const RawEntity& entity) {
    if (entity.dxfName() != "MTEXT") return std::nullopt;
    std::optional<MultilineTextGroups> g = ReadKind(entity, MultilineTextTable());
    if (!g) return std::nullopt;
    MultilineTextGeometry& text = g->text;
    // The range of 1 to 9 is what the row and column arithmetic in lineTexts and MultilineTextBox
    // depends on.
    if (!(text.height > 0.0) || !std::isfinite(text.height) || text.attachment < 1 || text.attachment > 9 ||
        !IsFinite(text.insertion))
        return std::nullopt;
    if (!(text.spacing > 0.0) || !std::isfinite(text.spacing)) text.spacing = 1.0;
    // Either direction component takes precedence over the angle in degrees. A missing x counts as
    // 1 and a missing y as 0, so (0, 1) gives 90 degrees.
    text.angle = g->directionX || g->directionY ? std::atan2(g->directionY.value_or(0.0), g->directionX.value_or(1.0))
                                                : g->degrees * kDegree;
    if (!std::isfinite(text.angle)) return std::nullopt;
    // The split waits until all content groups are joined, because a formatting code may begin in
    // one group and end in the next.
    text.lines = PlainTextLines(g->content);
    return std::move(text);
}

std::vector<Text> MultilineTextGeometry::lineTexts(const Database* database) const {
    // The first line's base line below the attachment point.
    const double block = height + pitch() * static_cast<double>(lines.size() - 1);
    const int row = (attachment - 1) / 3, column = (attachment - 1) % 3;
    // Offsets are measured upwards from the insertion point to the first base line. With height 2,
    // pitch 3 and three lines (block 8), the rows give -2, 2 and 6; in the last case the third
    // base line falls at 6 - 2 * 3 = 0, on the insertion point.
    double first = -height;
    if (row == 1) first = block / 2 - height;
    if (row == 2) first = block - height;
    // Without a database or a style name the lines get a default ObjectId, and the box code then
    // falls back to its own font name.
    const ObjectId styleId = database && !styleName.empty() ? database->textStyles().lookup(styleName) : ObjectId();
    const double c = std::cos(angle), s = std::sin(angle);
    std::vector<Text> texts(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double down = first - pitch() * static_cast<double>(i);
        const Point3d at{insertion.x - s * down, insertion.y + c * down, insertion.z};
        Text& line = texts[i];
        line.setTextString(lines[i]);
        line.setTextStyle(styleId);
        line.setHeight(height);
        line.setRotation(angle);
        line.setHorizontalMode(column == 0 ? Text::Left : column == 1 ? Text::Center : Text::Right);
        line.setPosition(at);
        // The same point goes into both places, so the line stands right whichever of them its
        // horizontal mode reads.
        line.setAlignmentPoint(at);
    }
    return texts;
}

std::vector<std::string> PlainTextLines(std::string_view text) {
    // Starting with one line means even empty text yields a line, which the block height formulas
    // need.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Bare braces only group formatting and vanish; escaped ones are kept further down. A lone
        // backslash at the very end is kept as text.
        if (c == '{' || c == '}') continue;
        if (c != '\\' || i + 1 >= text.size()) {
            lines.back() += c;
            continue;
        }
        const char code = text[++i];
        switch (code) {
            case 'P':
                lines.emplace_back();
                break;
            case '~':
                lines.back() += ' ';
                break;
            case '\\':
            case '{':
            case '}':
                lines.back() += code;
                break;
            case 'S': {
                // Stacked text is written flat with a slash: "\S1#2;" and "\S1^2;" both give
                // "1/2". Without a closing semicolon the rest of the text is taken as the stack.
                const std::size_t end = text.find(';', i);
                std::string stacked(
                    text.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
                for (char& s : stacked)
                    if (s == '^' || s == '#') s = '/';
                lines.back() += stacked;
                // Leaves i on the semicolon, which the loop's own step then passes; at the end of
                // the text the loop stops.
                i = end == std::string_view::npos ? text.size() : end;
                break;
            }
            // These codes carry no value, so nothing after them is skipped. Sent to the default
            // case, "\Lab;c" would lose "ab".
            case 'L':
            case 'l':
            case 'O':
            case 'o':
            case 'K':
            case 'k':
            case 'N':
            case 'X':
                break;
            // For example "\H2.5x;ab" leaves "ab". With no semicolon the remaining text is
            // dropped.
            default: {  // a code with a value up to ';'
                const std::size_t end = text.find(';', i);
                i = end == std::string_view::npos ? text.size() : end;
                break;
            }
        }
    }
    return lines;
}

// ---- Boxes -----------------------------------------------------------------

Extents3d BoundaryBox(const HatchBoundary& boundary) {
    Extents3d box;
    // A non-finite point is left out, so the box still covers the others.
    auto add = [&](const Point2d& p) {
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
                    // The box takes the whole circle or ellipse as a square around the centre,
                    // which holds any arc of it at any rotation. For an elliptical arc, a to b is
                    // the major axis and radius the axis ratio, which may exceed 1. Length 4 with
                    // ratio 0.5 reaches 4.
                    const double reach = edge.kind == HatchEdge::Arc
                                             ? std::abs(edge.radius)
                                             : (edge.b - edge.a).length() * std::max(1.0, edge.radius);
                    add(edge.a + Vector2d{reach, reach});
                    add(edge.a - Vector2d{reach, reach});
                    break;
                }
                case HatchEdge::Spline:
                    // Both lists are added, so the box holds whichever of them the edge came with.
                    for (const Point2d& p : edge.spline.controlPoints) add(p);
                    for (const Point2d& p : edge.spline.fitPoints) add(p);
                    break;
            }
        }
    }
    return box;
}

Extents3d KeptGeometryBox(const RawEntity& entity) {
    const std::string_view kind = entity.dxfName();
    Extents3d box;
    if (kind == "CIRCLE" || kind == "ARC") {
        if (const auto circle = ReadCircle(entity)) {
            // The whole circle in its plane: along each world axis it reaches
            // the radius times the sine of the axis' angle to the normal.
            const Vector3d n = circle->normal.normal();
            const Point3d centre = Matrix3d::planeToWorld(circle->normal) * circle->centre;
            const double r = circle->radius;
            // Rounding can push a unit component slightly past 1; the max keeps the square root
            // from giving NaN. For normal (0, 0, 1) and radius 3 the reach is (3, 3, 0).
            const auto across = [](double along) { return std::sqrt(std::max(0.0, 1.0 - along * along)); };
            AddReach(box, centre, {r * across(n.x), r * across(n.y), r * across(n.z)});
        }
    } else if (kind == "POINT") {
        if (const auto point = ReadPoint(entity)) box.addPoint(*point);
    } else if (kind == "ELLIPSE") {
        // The whole ellipse, which holds any arc of it: c + major cos t +
        // minor sin t reaches hypot(major, minor) along each axis.
        if (const auto e = ReadEllipse(entity)) {
            AddReach(box, e->centre,
                     {std::hypot(e->major.x, e->minor.x), std::hypot(e->major.y, e->minor.y),
                      std::hypot(e->major.z, e->minor.z)});
        }
    } else if (kind == "SPLINE") {
        // A spline lies inside its control points (weights are positive).
        if (const auto spline = ReadSpline(entity)) {
            // Fit points serve only when there are no control points, as the curve may bulge
            // beyond them.
            for (const Point3d& p : spline->controlPoints.empty() ? spline->fitPoints : spline->controlPoints)
                box.addPoint(p);
        }
    } else if (kind == "LEADER") {
        if (const auto vertices = ReadLeader(entity))
            for (const Point3d& p : *vertices) box.addPoint(p);
    } else if (kind == "HATCH") {
        if (const auto boundary = ReadHatch(entity)) box = BoundaryBox(*boundary);
    } else if (kind == "MTEXT") {
        box = MultilineTextBox(entity);
    } else if (kind == "3DFACE") {
        if (const auto face = ReadFace(entity))
            for (const Point3d& corner : face->corners) box.addPoint(corner);
    } else if (kind == "POLYLINE") {
        if (const auto polyline = ReadOldPolyline(entity)) {
            // A flat polyline may have bulged segments that go past its vertices, so its box comes
            // from the curve data and not from the points, which are empty in this case.
            if (!polyline->threeD) return GeomExtents(polyline->data);
            for (const Point3d& p : polyline->points) box.addPoint(p);
        }
    }
    return box;
}

}  // namespace cad
