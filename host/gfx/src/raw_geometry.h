#pragma once
// The geometry of entities that the database keeps as their groups
// (RawEntity), read for drawing: every reader gives nothing for groups it
// cannot make sense of, so that a broken entity is left out, never drawn
// wrongly.

#include "curves.h"

#include "cadhost/geom/extents3d.h"
#include "cadhost/geom/point.h"
#include "cadhost/geom/polyline.h"

#include <optional>
#include <string>
#include <vector>

namespace cad {

class RawEntity;
struct RawTag;

// The number a group holds (its leading number, as strtod reads it, but
// without the cost of the locale): 0 for none.
double GroupNumber(const RawTag& tag);

// CIRCLE and ARC: centre (10, 20, 30), radius (40), start and end angle in
// degrees (50, 51) in the entity's plane; nothing unless that plane is the
// drawing's (230 near 1).
struct CircleGeometry {
    Point3d centre{};
    double radius = 0.0, from = 0.0, sweep = 0.0;  // radians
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

// SPLINE: flags (70: 1 closed), degree (71), knots (40), control points
// (10, 20, 30) with weights (41), fit points (11, 21, 31), in world
// coordinates. Checked when it is flattened (FlattenSpline).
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
// lightweight one, with bulges, closed (70 bit 0) and continuous linetype
// (bit 7); or the points of a 3D polyline (bit 3). Nothing for meshes
// (bits 4, 6) or a plane of its own. Frame points of spline fitting (vertex
// flag 16) are not on the curve and are left out.
struct OldPolylineGeometry {
    bool threeD = false;
    PolylineData data;
    std::vector<Point3d> points;  // a 3D polyline's, closed by repeating the first
};
std::optional<OldPolylineGeometry> ReadOldPolyline(const RawEntity& entity);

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
// of an unknown kind.
struct HatchBoundary {
    bool solid = false;
    std::vector<std::vector<HatchEdge>> loops;
};
std::optional<HatchBoundary> ReadHatch(const RawEntity& entity);

// A generous box around the lines of a multi-line text: they hang from,
// stand on or centre at its insertion point, in any direction.
Extents3d MultilineTextReach(const RawEntity& mtext);

// A box around everything the renderer draws of an entity of these kinds
// from its groups alone: circles, arcs, points, ellipses, splines, hatches,
// multi-line texts, 3D faces; empty for what it does not draw.
Extents3d KeptReach(const RawEntity& entity);

// The box of a hatch's boundary (arcs and ellipses by their whole circle,
// splines by their control points): at least as large as what is drawn.
Extents3d BoundaryBox(const HatchBoundary& boundary);

}  // namespace cad
