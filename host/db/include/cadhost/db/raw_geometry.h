#pragma once

// The geometry of the entity kinds the database keeps as their groups
// (RawEntity), read once for everything that needs it: their extents, their
// transformation (explode, moves) and the renderer. Each kind is one table of
// its group codes and what they mean (src/raw_geometry.cpp); a group's number
// is its whole value (ParseReal: blanks around it allowed, nothing else), as
// the DXF reader reads the groups of modelled kinds. Every reader gives
// nothing for groups it cannot make sense of, so that a broken entity is left
// out, never drawn or measured wrongly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cadhost/db/entities.h"
#include "cadhost/geom/extents3d.h"
#include "cadhost/geom/matrix3d.h"
#include "cadhost/geom/point.h"
#include "cadhost/geom/polyline.h"

namespace cad {

// The one rule for the number of a group: its whole value, or nothing.
std::optional<double> GroupReal(const RawTag& tag);
std::optional<std::int32_t> GroupInteger(const RawTag& tag);

// CIRCLE and ARC: centre (10, 20, 30) and radius (40) in the entity's plane,
// start and end angle in degrees (50, 51; a circle runs all round), the
// plane's normal (210, 220, 230). Nothing for a radius that is not positive.
struct CircleGeometry {
    Point3d centre{};
    double radius = 0.0;
    double startDegrees = 0.0, endDegrees = 360.0;
    Vector3d normal{0.0, 0.0, 1.0};
    bool arc = false;

    // The plane is the drawing's: the normal points straight up.
    bool inDrawingPlane() const { return normal.x == 0.0 && normal.y == 0.0 && normal.z > 0.0; }
    double from() const;   // radians
    double sweep() const;  // radians, in (0, 2 pi]
};
std::optional<CircleGeometry> ReadCircle(const RawEntity& entity);

// ELLIPSE: centre (10), end of the major axis relative to it (11), normal
// (210), ratio of the axes (40), start and end parameter (41, 42). The
// points are in world coordinates, so the minor axis follows from the
// normal; equal parameters are the whole ellipse.
struct EllipseGeometry {
    Point3d centre;
    Vector3d major, minor;
    double start = 0.0, sweep = 0.0;  // radians, sweep in (0, 2 pi]
};
std::optional<EllipseGeometry> ReadEllipse(const RawEntity& entity);

// SPLINE (its own groups, after the subclass marker AcDbSpline): flags (70:
// 1 closed), degree (71), knots (40), control points (10, 20, 30) with
// weights (41), fit points (11, 21, 31), in world coordinates; the end
// tangents (12, 13) are directions, no points. Checked when it is flattened.
struct SplineGeometry {
    int degree = 3;
    std::vector<double> knots;
    std::vector<Point3d> controlPoints;
    std::vector<double> weights;
    std::vector<Point3d> fitPoints;
    bool closed = false;
};
std::optional<SplineGeometry> ReadSpline(const RawEntity& entity);

// POINT: its position (10, 20, 30).
std::optional<Point3d> ReadPoint(const RawEntity& entity);

// LEADER: its vertices (10, 20, 30).
std::optional<std::vector<Point3d>> ReadLeader(const RawEntity& entity);

// DIMENSION: the name of the anonymous block (2) that shows it.
std::string ReadDimensionBlockName(const RawEntity& entity);

// 3DFACE: its four corners (10 to 13, 20 to 23, 30 to 33) and the edges
// that show (70: bit 0 hides the first edge, from corner 1 to 2, and so on).
struct FaceGeometry {
    Point3d corners[4];
    int hiddenEdges = 0;
};
std::optional<FaceGeometry> ReadFace(const RawEntity& entity);

// POLYLINE of older drawings with the VERTEX entities read with it: a 2D
// polyline (in the drawing plane, at its elevation 30) as the data of a
// lightweight one, with bulges (42), closed (70 bit 0) and continuous
// linetype (bit 7); or the points of a 3D polyline (bit 3). Nothing for
// meshes (bits 4, 6) or a plane of its own. Frame points of spline fitting
// (vertex flag 16) are not on the curve and are left out.
struct OldPolylineGeometry {
    bool threeD = false;
    PolylineData data;
    std::vector<Point3d> points;  // a 3D polyline's, closed by repeating the first
};
std::optional<OldPolylineGeometry> ReadOldPolyline(const RawEntity& entity);

// A B-spline in a plane: control points (with weights when rational) over
// its knots; without control points, the polyline through its fit points.
struct SplineCurve {
    int degree = 3;
    std::vector<double> knots;
    std::vector<Point2d> controlPoints;
    std::vector<double> weights;  // empty, or one per control point
    std::vector<Point2d> fitPoints;
    bool closed = false;  // closes the polyline through fit points
};

// A boundary edge of a hatch in its plane: a straight piece from a to b, an
// arc around a (radius, start angle, signed sweep in radians), an
// elliptical arc around a with b the end of its major axis (ratio, start
// parameter, signed sweep), or a spline.
struct HatchEdge {
    enum Kind { Straight, Arc, EllipseArc, Spline };
    Kind kind = Straight;
    Point2d a, b;
    double radius = 0.0;  // the arc's radius, the ellipse's ratio
    double start = 0.0, sweep = 0.0;
    SplineCurve spline;
};

// HATCH: solid fill (70 = 1) and the boundary loops (from 91 on) as their
// edges; a polyline loop's bulges become arcs. Nothing when a count or a
// group that structures the loops is missing or out of range, or an edge is
// of an unknown kind. A polyline loop's bulge and closed flags (72, 73) and
// a loop's count of source objects (97) may be left out.
struct HatchBoundary {
    bool solid = false;
    std::vector<std::vector<HatchEdge>> loops;
};
std::optional<HatchBoundary> ReadHatch(const RawEntity& entity);

// MTEXT: insertion point (10, 20, 30), text height (40, 2.5 when left out),
// reference width (41), attachment (71: 1 to 9, rows top, middle, bottom of
// columns left, centre, right), direction (11, 21; else the angle 50 in
// degrees), line spacing factor (44), text style (7) and the text (the
// chunks 3, then 1) without its formatting codes, line by line. The lines
// are 5/3 of the height times the spacing apart.
struct MultilineTextGeometry {
    Point3d insertion{};
    double height = 2.5, width = 0.0, angle = 0.0, spacing = 1.0;
    int attachment = 1;
    std::string styleName;
    std::vector<std::string> lines;

    double pitch() const { return 5.0 / 3.0 * height * spacing; }
    // Each line as the single-line text that shows it, in the drawing's
    // style of that name.
    std::vector<Text> lineTexts(const Database* database) const;
};
std::optional<MultilineTextGeometry> ReadMultilineText(const RawEntity& entity);

// The lines of a multi-line text without its formatting: "\P" breaks a
// line, "\~" is a blank, "\\", "\{" and "\}" stand for themselves, stacked
// fractions "\Sa^b;" read a/b, braces group and vanish, and every other
// code (font, height, colour, ... up to its ';', or a single letter) is left
// out.
std::vector<std::string> PlainTextLines(std::string_view text);

// The box of a hatch's boundary (arcs and ellipses by their whole circle,
// splines by their control and fit points): at least as large as what is
// drawn.
Extents3d BoundaryBox(const HatchBoundary& boundary);

// The box of what the groups of these kinds say, at least as large as what
// is drawn of them: circles and arcs by their whole circle, points,
// ellipses (exactly, whole), splines by their control points, leaders by
// their vertices, 3D faces by their corners, hatches by their boundary,
// old polylines by their vertices and arcs, multi-line texts by the
// rectangle of their lines (as wide as the widest line or the reference
// width, the lines' base lines to the first line's top; a line's ink may
// reach a little beyond it). Empty for other kinds. Extents
// (RawEntity::geomExtents) and the renderer's frame test both use it.
Extents3d KeptGeometryBox(const RawEntity& entity);

// The groups of an entity of this kind after the transform `m`: points,
// directions, normals, lengths, angles and elevations rewritten, everything
// else as it was. Transforms that move, turn, scale evenly (a point: any
// scale) and mirror in the drawing's plane, with z still up; kinds whose
// text or bulges would turn round refuse mirroring, plane kinds a plane of
// their own. Nothing for another transform, a kind not listed (dimensions,
// which show a block of their own, solids, images, ...) or groups that are no
// numbers. The sub-entities (VERTEX, ATTRIB, SEQEND) are kinds of their own.
std::optional<std::vector<RawTag>> TransformedGroups(std::string_view kind, const std::vector<RawTag>& tags,
                                                     const Matrix3d& m);
// For a copy of a dimension (not yet in the drawing): a copy of the block
// that shows the dimension, added to the drawing under a new anonymous name
// (*D and the next free number), which the copy's group 2 then names, so
// that moving the copy leaves the original's picture where it is. False
// (nothing added) when the dimension names no block of its drawing.
bool GiveCopyItsOwnBlock(const RawEntity& dimension, RawEntity& copy);

}  // namespace cad
