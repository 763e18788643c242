#pragma once
// Draws a block's entities with Qt's painter: the one renderer behind the
// graphics views, the desktop view and picture export.

#include "cadhost/geom/extents3d.h"
#include "cadhost/geom/matrix3d.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QImage;

namespace cad {

class BlockRecord;
class Database;
class Entity;

struct RenderOptions {
    // 0xRRGGBB; decides the colour of ACI 7 (black on light, white on dark).
    std::uint32_t background = 0xFFFFFF;
    double penWidth = 1.0;  // device pixels
    bool antialiasing = true;

    // Plotting: layers that are not to be plotted (and "Defpoints") are left
    // out. A plot draws one block through many windows (a sheet set's
    // viewports onto model space): from the second frame of a large block on,
    // the renderer finds its entities through an index of their boxes made
    // then, so the drawing must not change while one renderer plots it.
    bool plot = false;
    // Device pixels per millimetre of paper. When set, lines are as wide as
    // their lineweights (the entity's, by layer the layer's, by block the
    // inserting reference's; the default weight for "default"), never thinner
    // than minimumLineweight; penWidth is then unused for lines.
    double pixelsPerMillimetre = 0.0;
    double defaultLineweight = 0.25;  // millimetres
    double minimumLineweight = 0.1;   // millimetres
    // Every colour in the background's contrast colour (black on white).
    bool monochrome = false;
    // Texts as text in the font (a PDF keeps them searchable, with the font
    // embedded) instead of their outlines.
    bool realText = false;

    // Level of detail (the screen, never pictures or plots): a line,
    // polyline, solid or text whose box is smaller than a pixel is that
    // pixel in its colour, without stroking or measuring anything.
    bool levelOfDetail = false;

    // Device pixels beyond the device's edges within which an entity's box
    // still counts as in the frame: a line of its box's edge reaches that
    // far with its width. A frame drawn in parts (bands) sets it to the widest
    // line, so that nothing that reaches into a part is left out of it.
    double frameMargin = 2.0;

    // Entities inside block references that one frame visits at most. Blocks
    // that insert blocks multiply (ten references of a block of ten
    // references, eight levels deep, are a hundred million lines); past the
    // limit the frame leaves the rest of the nested content out and draw()
    // says so. Model space itself is never cut.
    std::size_t nestedEntityLimit = 1'000'000;
};

// The colour of a colour index (ACI) 1..255 as 0xRRGGBB. Index 7, and any
// index outside 1..255, is the background's contrast colour: black on a
// light background, white on a dark one.
std::uint32_t AciColor(int index, std::uint32_t background = 0xFFFFFF);

class BlockRenderer {
public:
    BlockRenderer();
    ~BlockRenderer();
    BlockRenderer(const BlockRenderer&) = delete;
    BlockRenderer& operator=(const BlockRenderer&) = delete;

    // Draws every entity of block. worldToDevice maps drawing coordinates to
    // device pixels with y up (as GsView gives it); the painter's device is
    // deviceHeight pixels high. Entities colour 0 (by block) take inheritedColor
    // (7 at the top level); layers that are off are not drawn. False when the
    // frame reached options.nestedEntityLimit and left nested content out.
    bool draw(QPainter& painter, const BlockRecord& block, const Matrix3d& worldToDevice, int deviceHeight,
              const RenderOptions& options = {});
    // Draws only the given entities of the block (its own, in the block's
    // order), as draw() would draw them: a part of the frame that a caller
    // found by their reaches.
    bool draw(QPainter& painter, const BlockRecord& block, const std::vector<const Entity*>& entities,
              const Matrix3d& worldToDevice, int deviceHeight, const RenderOptions& options = {});

    // The box (in the block's coordinates) each entity of a block is tested
    // against a frame by, before anything else of it is looked at: an entity
    // whose box misses the frame draws nothing in it. `always` (no box) for
    // one that may draw outside its box or is not tested by one; invisible
    // entities are left out.
    struct EntityReach {
        const Entity* entity = nullptr;
        Extents3d box;
        bool always = false;
    };
    std::vector<EntityReach> reaches(const BlockRecord& block);
    // The same for some of the block's entities, in the order given.
    std::vector<EntityReach> reaches(const BlockRecord& block, const std::vector<const Entity*>& entities);

    struct Impl;  // caches of fonts and glyph outlines, kept between frames

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace cad
