/*
 * Cuts a polyline into pieces at curve parameters, whose whole part picks a segment and whose
 * fraction is the place along it. SplitAtPoints turns points into parameters and passes them to
 * SplitAtParameters, which filters, sorts and merges the cuts and has Piece build each stretch. An
 * open polyline with n remaining cuts gives n + 1 pieces, a closed one n, the last running through
 * vertex 0.
 */
#include <algorithm>
#include <cmath>

#include "cadhost/geom/polyline.h"
#include "segment_math.h"

namespace cad {

namespace {

// Cuts closer than this (in parameter) are one cut; it keeps pieces of
// practically no length out of the result.
constexpr double kSameCut = 1e-10;

// A negative width means unset and falls back to the constant width; when both are unset the
// result stays unset. With start 2, end unset, constant 4 and t = 0.25 the width is 2.5.
double WidthAt(double startWidth, double endWidth, double constantWidth, double t) {
    if (startWidth < 0.0 && endWidth < 0.0) return -1.0;
    const double w0 = startWidth < 0.0 ? constantWidth : startWidth;
    const double w1 = endWidth < 0.0 ? constantWidth : endWidth;
    if (t == 0.0) return w0;
    if (t == 1.0) return w1;
    return w0 + (w1 - w0) * t;
}

// The piece between two parameters s < e; on a closed polyline e may run past
// the end parameter, through vertex 0.
PolylineData Piece(const PolylineData& polyline, double s, double e) {
    PolylineData piece;
    piece.plinegen = polyline.plinegen;
    piece.constantWidth = polyline.constantWidth;
    piece.elevation = polyline.elevation;
    piece.thickness = polyline.thickness;
    piece.normal = polyline.normal;
    const std::size_t count = SegmentCount(polyline);
    const std::size_t n = polyline.vertices.size();
    double p = s;
    // Each pass takes one segment up to its end or to e. With 4 segments, s = 3.5 and e = 5.25
    // visit the second half of segment 3, all of segment 0 and the first quarter of segment 1.
    while (p < e) {
        const double whole = std::floor(p);
        const std::size_t i = static_cast<std::size_t>(whole) % count;
        const double segmentEnd = std::min(e, whole + 1.0);
        const double f0 = p - whole;
        const double f1 = segmentEnd - whole;
        const PolylineVertex& from = polyline.vertices[i];
        // Advance before the continue below, or a whole segment would repeat forever.
        p = segmentEnd;
        if (f0 == 0.0 && f1 == 1.0) {  // a whole segment stays as it is
            piece.vertices.push_back(from);
            continue;
        }
        const PolylineSegment segment = SegmentAt(polyline, i);
        PolylineVertex v;
        v.point = f0 == 0.0 ? from.point : segment.pointAt(f0);
        // Only an original vertex keeps its id; one made by a cut gets 0.
        v.vertexId = f0 == 0.0 ? from.vertexId : 0;
        // A bulge is the tangent of a quarter of the arc's angle, so it can't be scaled directly:
        // half of a semicircle (bulge 1) gets tan(pi/8), about 0.414.
        v.bulge = segment.isArc() ? std::tan(segment.sweep * (f1 - f0) / 4.0) : 0.0;
        v.startWidth = WidthAt(from.startWidth, from.endWidth, polyline.constantWidth, f0);
        v.endWidth = WidthAt(from.startWidth, from.endWidth, polyline.constantWidth, f1);
        piece.vertices.push_back(v);
    }
    const double whole = std::floor(e);
    PolylineVertex last;
    if (e == whole) {
        // Modulo vertices, not segments: on an open polyline of 4 vertices, e = 3 must reach
        // vertex 3, not wrap to 0.
        const PolylineVertex& at = polyline.vertices[static_cast<std::size_t>(whole) % n];
        last.point = at.point;
        last.vertexId = at.vertexId;
        last.startWidth = at.startWidth;
        last.endWidth = at.endWidth;
    } else {
        last.point = SegmentAt(polyline, static_cast<std::size_t>(whole) % count).pointAt(e - whole);
    }
    piece.vertices.push_back(last);
    return piece;
}

}  // namespace

std::vector<PolylineData> SplitAtParameters(const PolylineData& polyline, std::vector<double> parameters) {
    const std::size_t count = SegmentCount(polyline);
    const double end = static_cast<double>(count);
    if (count == 0) return {polyline};
    std::vector<double> cuts;
    for (double p : parameters) {
        if (!std::isfinite(p) || p < 0.0 || p > end) continue;
        if (polyline.closed) {
            // The end of a closed polyline is its start, so both become one cut at 0.
            if (p >= end - kSameCut) p = 0.0;
        } else if (p <= kSameCut || p >= end - kSameCut) {
            continue;
        }
        cuts.push_back(p);
    }
    std::sort(cuts.begin(), cuts.end());
    // Sorting first keeps b - a from being negative.
    cuts.erase(std::unique(cuts.begin(), cuts.end(), [](double a, double b) { return b - a <= kSameCut; }), cuts.end());
    if (cuts.empty()) return {polyline};

    std::vector<PolylineData> pieces;
    if (polyline.closed) {
        for (std::size_t k = 0; k < cuts.size(); ++k) {
            const double from = cuts[k];
            // A single cut at 1.5 of 4 segments gives one piece from 1.5 to 5.5.
            const double to = k + 1 < cuts.size() ? cuts[k + 1] : cuts.front() + end;
            pieces.push_back(Piece(polyline, from, to));
        }
        return pieces;
    }
    double from = 0.0;
    for (const double cut : cuts) {
        pieces.push_back(Piece(polyline, from, cut));
        from = cut;
    }
    pieces.push_back(Piece(polyline, from, end));
    return pieces;
}

std::optional<std::vector<PolylineData>> SplitAtPoints(const PolylineData& polyline, const std::vector<Point2d>& points,
                                                       const Tolerance& tol) {
    std::vector<double> parameters;
    parameters.reserve(points.size());
    for (const Point2d& point : points) {
        const auto parameter = ParameterAtPoint(polyline, point, tol);
        // One point without a parameter fails the whole split.
        if (!parameter) return std::nullopt;
        parameters.push_back(*parameter);
    }
    return SplitAtParameters(polyline, std::move(parameters));
}

}  // namespace cad
