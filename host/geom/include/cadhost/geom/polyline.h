#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "cadhost/geom/extents3d.h"
#include "cadhost/geom/matrix3d.h"
#include "cadhost/geom/point.h"
#include "cadhost/geom/tolerance.h"

namespace cad {

// One vertex of a lightweight polyline, in the polyline's own plane (object
// coordinates). The bulge belongs to the segment that starts here:
// tan(included angle / 4), positive for a counter-clockwise arc, 0 for a
// straight segment. A width of -1 means "the polyline's constant width".
struct PolylineVertex {
    Point2d point;
    double bulge = 0.0;
    double startWidth = -1.0;
    double endWidth = -1.0;
    int vertexId = 0;

    friend bool operator==(const PolylineVertex&, const PolylineVertex&) = default;
};

// The plain data of a lightweight polyline, as the drawing stores it.
struct PolylineData {
    std::vector<PolylineVertex> vertices;
    bool closed = false;
    bool plinegen = false;  // linetype pattern runs continuously through the vertices
    double constantWidth = 0.0;
    double elevation = 0.0;
    double thickness = 0.0;
    Vector3d normal = Vector3d::kZAxis();

    void addVertex(const Point2d& point, double bulge = 0.0) { vertices.push_back({point, bulge}); }

    friend bool operator==(const PolylineData&, const PolylineData&) = default;
};

// Parameters follow the CAD hosts: vertex i lies at parameter i; within a
// segment the parameter runs linearly with the length of a straight segment
// and with the angle of an arc. An open polyline of n vertices has n - 1
// segments, a closed one n (the last returns to vertex 0); the end parameter
// is the number of segments.

// One segment of a polyline: straight, or a circular arc from its bulge.
struct PolylineSegment {
    Point2d start;
    Point2d end;
    double bulge = 0.0;
    // For arcs only: centre, radius, start angle and signed sweep (radians,
    // positive counter-clockwise); derived from the end points and the bulge.
    Point2d center;
    double radius = 0.0;
    double startAngle = 0.0;
    double sweep = 0.0;

    static PolylineSegment make(const Point2d& start, const Point2d& end, double bulge);
    bool isArc() const { return sweep != 0.0; }
    // The point at fraction t (0 at start, 1 at end) of the segment's parameter.
    Point2d pointAt(double t) const;
    double length() const;
    void addToExtents(Extents3d& box) const;  // at z = 0, arcs included exactly
};

std::size_t SegmentCount(const PolylineData& polyline);
double EndParameter(const PolylineData& polyline);
// Segment i runs from vertex i to vertex i + 1 (or to vertex 0 for the closing one).
PolylineSegment SegmentAt(const PolylineData& polyline, std::size_t index);

// The point at a parameter in [0, EndParameter]; nothing outside that range,
// for a polyline without vertices, or for a non-finite parameter.
std::optional<Point2d> PointAtParameter(const PolylineData& polyline, double parameter);
// The parameter of a point that lies on the polyline within tol (the lowest
// one where the polyline passes the point more than once); nothing otherwise.
std::optional<double> ParameterAtPoint(const PolylineData& polyline, const Point2d& point,
                                       const Tolerance& tol = Tolerance());
double Length(const PolylineData& polyline);

// Geometric extents in world coordinates (elevation and normal applied),
// arcs included exactly. Wide segments count with their width: straight ones
// exactly, arcs with their ends across the width and the outer edge at the
// larger of their two widths. Thickness is not included. Empty for a
// polyline without vertices.
Extents3d GeomExtents(const PolylineData& polyline);

// One point where two curves meet, with its parameter on each curve.
struct CurveIntersection {
    Point2d point;
    double firstParameter = 0.0;
    double secondParameter = 0.0;
};

// Intersections neither curve extended. Both curves lie in one plane: the
// points are object coordinates of the first polyline's plane. Results come in
// order along the first curve (increasing firstParameter). A point where the
// curves touch or cross at a vertex is reported once. Where stretches of the
// two curves overlap (collinear straight segments, arcs of one circle), the two
// end points of each overlapping stretch are reported. Segments of zero
// length are skipped; a non-finite coordinate makes a segment count as absent.
// These build a segment index of both curves; for many queries against one
// polyline keep a PolylineIndex (polyline_index.h) instead.
std::vector<CurveIntersection> IntersectPolylines(const PolylineData& first, const PolylineData& second,
                                                  const Tolerance& tol = Tolerance());
// A polyline and the straight line from lineStart to lineEnd; secondParameter
// is the distance from lineStart, as the host's line measures its parameter.
std::vector<CurveIntersection> IntersectPolylineWithLine(const PolylineData& polyline, const Point2d& lineStart,
                                                         const Point2d& lineEnd, const Tolerance& tol = Tolerance());
// Two straight lines; both parameters are distances from the start points.
// Results in order along the first line.
std::vector<CurveIntersection> IntersectLines(const Point2d& firstStart, const Point2d& firstEnd,
                                              const Point2d& secondStart, const Point2d& secondEnd,
                                              const Tolerance& tol = Tolerance());

// The pieces of a polyline cut at the given parameters, in order along it.
// Parameters are sorted and merged; those outside the polyline, at its start
// or its end (for an open polyline) and non-finite ones are ignored. An open
// polyline cut at k parameters gives k + 1 open pieces; a closed one gives k
// open pieces, the first starting at the lowest cut and the last running
// through vertex 0 to it; no cut gives one copy. Cut arcs keep their circle
// (bulges of the partial arcs), widths are interpolated at the cuts; each
// piece keeps the polyline's constant width, elevation, thickness and normal.
std::vector<PolylineData> SplitAtParameters(const PolylineData& polyline, std::vector<double> parameters);
// The same, cut at points on the polyline. Nothing when a point does not lie
// on the polyline within tol.
std::optional<std::vector<PolylineData>> SplitAtPoints(const PolylineData& polyline, const std::vector<Point2d>& points,
                                                       const Tolerance& tol = Tolerance());

// Applies a world transform to the polyline (points, elevation, normal;
// bulges flip under mirroring; widths scale). Returns false and leaves the
// polyline unchanged when the transform is singular, or when it scales
// unevenly and the polyline has arcs (an arc would no longer be circular).
bool TransformPolyline(PolylineData& polyline, const Matrix3d& transform);

}  // namespace cad
