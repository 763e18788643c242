#pragma once

namespace cad {
class Polyline;
}

namespace chvt {

class ProfileCanvas;
struct HeightBarGeometry;

// Where the height bar stands and which height its scale counts from. The
// bar rises from the reference plane level to the top of the profile area;
// its labels count from the reference plane height, each standing at the y
// where the profile draws that height (also when the reference plane or the
// label band is hidden).
HeightBarGeometry HeightBarPlacement(const ProfileCanvas& canvas);

// The height bar at the left edge with its blocks, ticks and labels, the
// horizontal guides (where they lie under `reference`, the reference line as
// drawn) and the zero line at the origin shift.
void DrawHeightBar(const ProfileCanvas& canvas, const cad::Polyline& reference);

}  // namespace chvt
