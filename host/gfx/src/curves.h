#pragma once
// Ellipses and B-splines flattened into chains of points for the renderer.
// Everything is in device pixels: the curves are taken through the (affine)
// view transform first, so that a tolerance in pixels holds on the screen.

#include "cadhost/db/raw_geometry.h"
#include "cadhost/geom/point.h"

#include <vector>

namespace cad {

// c + major cos t + minor sin t for t from start to start + sweep (negative:
// clockwise in the parameter).
struct EllipseCurve {
    Point2d centre;
    Vector2d major, minor;
    double start = 0.0, sweep = 0.0;
};

// Appends the points of the curve, its chords no farther than tolerance
// from it; nothing when the curve is not finite.
void FlattenEllipse(const EllipseCurve& ellipse, double tolerance, std::vector<Point2d>& points);

// Appends the points of the curve (a SplineCurve: de Boor's evaluation, each chord within
// tolerance of the curve) and returns true; returns false and appends
// nothing for a malformed spline: a degree below 1, fewer control points
// than degree + 1, a knot count other than points + degree + 1, knots that
// decrease or an empty parameter range, weights not one positive value per
// point, anything not finite.
bool FlattenSpline(const SplineCurve& spline, double tolerance, std::vector<Point2d>& points);

}  // namespace cad
