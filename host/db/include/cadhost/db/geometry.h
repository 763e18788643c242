#pragma once

// The geometry the drawing database is built on.
#include "cadhost/geom/extents3d.h"
#include "cadhost/geom/matrix3d.h"
#include "cadhost/geom/point.h"
#include "cadhost/geom/polyline.h"
