#pragma once

// What lies where in a drawing: the curves an entity is drawn with (for
// picking, crossing windows and object snap), the entity under a point, the
// entities in a window. Everything in the drawing plane (x, y); the queries
// go through a SpatialIndex, so they cost what lies near, not the drawing.

#include <unordered_map>
#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/db/spatial_index.h"
#include "cadhost/geom/polyline.h"

namespace cad {

// The straight pieces and arcs of an entity in the drawing plane: a line's
// segment, a polyline's segments, a solid's outline, a circle or arc kept as
// groups (a circle as two half arcs), a point (a piece of no length), and
// for a reference the curves of its block moved into place. A text, and a
// kind whose curves the host does not know, give the outline of their box.
std::vector<PolylineSegment> EntityCurves(const Entity& entity);

// The point of a piece nearest to `point`.
Point2d NearestPointOn(const PolylineSegment& piece, const Point2d& point);
// Whether a piece meets the box (crosses, touches or lies inside it).
bool PieceMeetsBox(const PolylineSegment& piece, const Extents3d& box);

// Whether the entity's layer lets it be picked: not off, not frozen.
bool IsSelectable(const Entity& entity);
// Whether the entity lies on a locked layer (it is selected, but not edited).
bool IsOnLockedLayer(const Entity& entity);

// The layers of many entities of one drawing, each looked up once (a
// selection of thousands lies on a few layers).
class LayerLookup {
public:
    const LayerRecord* of(const Entity& entity);

private:
    std::unordered_map<std::uint64_t, const LayerRecord*> known_;
};

// The selectable entity whose curves pass nearest to `point`, within
// `radius`; of two equally near ones the later drawn. Null when none.
const Entity* PickEntity(SpatialIndex& index, const Point3d& point, double radius);

// The selectable entities of a window spanned by two corners: with
// `crossing` those whose curves meet it, else those whose boxes lie wholly
// inside it. In the order of their handles (the order they were made).
std::vector<const Entity*> EntitiesInWindow(SpatialIndex& index, const Point3d& corner, const Point3d& other,
                                            bool crossing);

}  // namespace cad
