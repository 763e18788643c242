#pragma once
// Layouts and viewports: the sheets of paper space. A layout is a LAYOUT
// object in the dictionary ACAD_LAYOUT with the block record that holds its
// entities ("*Model_Space", "*Paper_Space" for the active sheet,
// "*Paper_Space0", "*Paper_Space1", ... for the others) and its paper. A
// viewport (VIEWPORT entity) shows model space on a sheet at a scale.
// Both are kept as their groups (every group of a file read is written back);
// these functions read and make them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cadhost/db/geometry.h"
#include "cadhost/db/object_id.h"
#include "cadhost/db/result.h"

namespace cad {

class Database;
class Entity;

struct LayoutInfo {
    std::string name;
    ObjectId layoutId;  // the LAYOUT object
    ObjectId blockId;   // the block record of its entities
    int tabOrder = 0;   // 0 for model space
    // The paper as plotted (turned as the plot settings say), millimetres;
    // 0 when the layout names none.
    double paperWidth = 0.0;
    double paperHeight = 0.0;
    // Paper space units to paper millimetres: left and bottom margin plus the
    // plot origin, and the plot scale (paper millimetres per unit).
    double originX = 0.0;
    double originY = 0.0;
    double scale = 1.0;
    bool isModel() const { return tabOrder == 0; }
};

// The layouts of the drawing in tab order (model space first).
std::vector<LayoutInfo> Layouts(const Database& db);
// The layout of this name (ignoring case), if there is one.
std::optional<LayoutInfo> FindLayout(const Database& db, std::string_view name);

// Adds a paper space layout with a sheet of paper width x height (in
// millimetres, plotted 1:1 with its origin at the sheet's lower left
// corner), after the others in tab order. The drawing's default layout
// ("Layout1", empty and never renamed) is taken over for the first sheet
// instead of standing beside it empty. An error for an empty or taken name
// or a paper size that is not positive.
Result<LayoutInfo> AddLayout(Database& db, std::string_view name, double width, double height);

// Paper sizes by name: "A4" to "A0" (portrait, width < height) or
// "WIDTHxHEIGHT" in millimetres ("297x1200"); nothing for another text.
struct PaperSize {
    double width = 0.0;
    double height = 0.0;
};
std::optional<PaperSize> PaperSizeByName(std::string_view name);

// A viewport: a window of the sheet (centre, width and height in paper
// space units) showing model space around viewCentre, viewHeight model
// units over its height. Number 1 is the layout's own view of paper space
// (not a window onto model space); status 0 is off.
struct ViewportData {
    Point3d centre;
    double width = 0.0;
    double height = 0.0;
    Point2d viewCentre;
    double viewHeight = 1.0;
    int number = 2;
    int status = 2;
    std::string layer = "0";
    // Paper units per model unit.
    double scale() const { return viewHeight > 0.0 ? height / viewHeight : 0.0; }
};

// A VIEWPORT entity of these values, to be appended to a layout's block.
std::unique_ptr<Entity> MakeViewport(const ViewportData& viewport);
// The values of a VIEWPORT entity (read from a file or made here); nothing
// for another kind or a malformed one.
std::optional<ViewportData> ReadViewport(const Entity& entity);

}  // namespace cad
