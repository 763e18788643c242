/*
 * Creates the entities of the profile drawing and converts profile values into block coordinates.
 * The layout is computed once on construction, and the coordinate helpers read it, so parts drawn
 * through one canvas line up. The entity methods build an object, give it colour and layer through
 * apply() and hand it to the block, which then owns it. Numbers are formatted and texts measured
 * through the drawing, since both depend on its settings or style records.
 */
#include "draw/profile_canvas.h"

#include <algorithm>
#include <memory>

#include "cadhost/text/real_format.h"
#include "cadhost/text/text_extents.h"
#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "config/line_definitions.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"

namespace chvt {

namespace {

// Decimal notation of the host's real-to-text conversion.
constexpr int kDecimalMode = 2;
constexpr int kMostDecimals = 8;

cad::Point3d At(cad::Point2d p) { return {p.x, p.y, 0.0}; }

}  // namespace

// The records are held as references, so the objects behind them must outlive the canvas. The
// layout does not follow later changes to them.
ProfileCanvas::ProfileCanvas(cad::Database& drawing, cad::BlockRecord& block, const ProfileRecords& records)
    : drawing_(drawing),
      block_(block),
      records_(records),
      layout_(ComputeProfileLayout(records.settings, records.definitions, records.profile, records.measures)) {}

double ProfileCanvas::distance(layout_distance::Index index) const {
    return definitions().layoutDistances[index] * layout_.s;
}

// Stations are not scaled, only shifted so that the first lies at profileLeft: with stations 200
// and 250 and profileLeft 20, point 1 gets x 70. The profile must have at least one station.
double ProfileCanvas::pointX(std::size_t i) const {
    return layout_.profileLeft + profile().stations[i] - profile().stations[0];
}

// The lowest height lands on profileBase and the rest are stretched by e: with base 50, minimum
// 100 and e 10, height 103 gets y 80.
double ProfileCanvas::heightY(double height) const {
    return layout_.profileBase + (height - measures().minHeight) * layout_.e;
}

void ProfileCanvas::apply(cad::Entity& entity, int color, int layer) const {
    entity.setColorIndex(definitions().colorIndices[static_cast<std::size_t>(color)]);
    entity.setLayer(definitions().layers[static_cast<std::size_t>(layer)].layerId);
}

void ProfileCanvas::line(cad::Point2d from, cad::Point2d to, Pen pen) const {
    auto entity = std::make_unique<cad::Line>(At(from), At(to));
    apply(*entity, pen.color, pen.layer);
    block_.append(std::move(entity));
}

void ProfileCanvas::solid(std::initializer_list<cad::Point2d> corners, Pen pen) const {
    const cad::Point2d* c = corners.begin();
    // At least three corners are required; a fifth or later one is ignored.
    auto entity = corners.size() >= 4 ? std::make_unique<cad::Solid>(At(c[0]), At(c[1]), At(c[2]), At(c[3]))
                                      : std::make_unique<cad::Solid>(At(c[0]), At(c[1]), At(c[2]));
    apply(*entity, pen.color, pen.layer);
    block_.append(std::move(entity));
}

void ProfileCanvas::closedOutline(std::initializer_list<cad::Point2d> points, Pen pen) const {
    auto entity = std::make_unique<cad::Polyline>(points.size());
    for (const auto& p : points) entity->addVertex(p);
    // The closing side comes from this flag, so callers name each corner once and do not repeat
    // the first.
    entity->setClosed(true);
    apply(*entity, pen.color, pen.layer);
    block_.append(std::move(entity));
}

// The returned text already belongs to the block; callers use the reference to measure it with
// textWidth().
cad::Text& ProfileCanvas::text(std::string value, cad::Point2d at, TextLook look, double rotation,
                               Alignment alignment) const {
    auto entity = std::make_unique<cad::Text>();
    apply(*entity, look.color, look.layer);
    entity->setTextString(std::move(value));
    entity->setTextStyle(definitions().textStyles[static_cast<std::size_t>(look.style)].styleId);
    // The conversion takes the length scale alone, so the exaggeration of heights does not stretch
    // the texts.
    entity->setHeight(TextHeightInDrawing(settings().lengthScale, definitions().textHeights[look.height]));
    entity->setRotation(rotation);
    entity->setHorizontalMode(alignment.horizontal);
    entity->setVerticalMode(alignment.vertical);
    entity->setPosition(At(at));
    entity->setAlignmentPoint(At(at));
    cad::Text& made = *entity;
    block_.append(std::move(entity));
    return made;
}

std::string ProfileCanvas::number(double value, int decimals, bool suppressZeros) const {
    const int previous = drawing_.dimzin();
    drawing_.setDimzin(suppressZeros ? cad::kDimzinSuppressTrailingZeros : 0);
    // Out-of-range requests are clamped: 12 gives 8 decimals and -1 gives none. With
    // suppressZeros, 2.50 becomes 2.5.
    std::string text =
        cad::RealToString(value, kDecimalMode, std::clamp(decimals, 0, kMostDecimals), drawing_.dimzin());
    drawing_.setDimzin(previous);
    return text;
}

double ProfileCanvas::textWidth(const cad::Text& text) const {
    if (text.textString().empty()) return 0.0;
    // A text whose style record cannot be found is measured with the "txt" font instead.
    const auto* style = drawing_.get<cad::TextStyleRecord>(text.textStyleId());
    // The text's own width factor and obliquing count, as for any text.
    const cad::Extents3d box = cad::TextExtents(style ? std::string_view(style->fontFile()) : "txt", text.textString(),
                                                text.height(), text.widthFactor(), text.oblique());
    return box.width();
}

}  // namespace chvt
