#pragma once

#include <initializer_list>
#include <string>

#include "cadhost/db/database.h"
#include "config/element_definitions.h"
#include "draw/profile_layout.h"
#include "draw/profile_records.h"

namespace chvt {

struct DisplaySettings;
struct LineDefinitionTable;
struct ProfileData;
struct ProfileMeasures;

// Colour (index into colorIndices) and layer (index into layers) of a drawn
// element kind.
struct Pen {
    int color;
    int layer;
};

// The same for a text kind, with its text style and text height entries.
struct TextLook {
    int color;
    int layer;
    int style;
    text_height::Index height;
};

// The element kinds of the profile drawing and the definition entries that
// serve them.
namespace look {
inline constexpr Pen kReferencePlaneLine{.color = 1, .layer = 1};
inline constexpr Pen kReferencePlaneMarker{.color = 10, .layer = 1};
inline constexpr TextLook kReferencePlaneLabel{.color = 11, .layer = 1, .style = 2, .height = text_height::kPlaneLabel};
inline constexpr Pen kBandLine{.color = 2, .layer = 2};
inline constexpr TextLook kRowName{.color = 12, .layer = 2, .style = 3, .height = text_height::kRowName};
inline constexpr Pen kBandTick{.color = 3, .layer = 2};
inline constexpr TextLook kBandValue{.color = 8, .layer = 2, .style = 0, .height = text_height::kBandValue};
inline constexpr Pen kVerticalGuide{.color = 6, .layer = 4};
inline constexpr Pen kHeightBar{.color = 4, .layer = 3};
inline constexpr Pen kHeightBarTick{.color = 5, .layer = 3};
inline constexpr TextLook kHeightBarLabel{.color = 8, .layer = 3, .style = 1, .height = text_height::kHeightBarLabel};
inline constexpr Pen kHorizontalGuide{.color = 7, .layer = 5};
inline constexpr Pen kZeroLine{.color = 14, .layer = 7};
inline constexpr TextLook kTitle{.color = 13, .layer = 6, .style = 4, .height = text_height::kTitle};
inline constexpr TextLook kKilometre{.color = 13, .layer = 6, .style = 4, .height = text_height::kKilometre};
inline constexpr TextLook kScales{.color = 13, .layer = 6, .style = 4, .height = text_height::kScales};
}  // namespace look

// Text alignment: horizontal and vertical mode of a text.
struct Alignment {
    int horizontal;
    int vertical;
};
inline constexpr Alignment kLeftBaseline{cad::Text::Left, cad::Text::Baseline};
inline constexpr Alignment kRightBaseline{cad::Text::Right, cad::Text::Baseline};
inline constexpr Alignment kRightMiddle{cad::Text::Right, cad::Text::VMiddle};

// Everything one drawing of a profile works with: the drawing the block
// belongs to, the block being filled, the records it is drawn from and the
// layout. Makes every entity the same way: explicit colour and layer from
// the element definitions, texts with style, height, rotation, modes and one
// point as position and alignment point.
class ProfileCanvas {
public:
    ProfileCanvas(cad::Database& drawing, cad::BlockRecord& block, const ProfileRecords& records);

    cad::Database& drawing() const { return drawing_; }
    cad::BlockRecord& block() const { return block_; }
    const ProfileRecords& records() const { return records_; }
    const DisplaySettings& settings() const { return records_.settings; }
    const ElementDefinitions& definitions() const { return records_.definitions; }
    const LineDefinitionTable& lineDefinitions() const { return records_.lineDefinitions; }
    const ProfileData& profile() const { return records_.profile; }
    const ProfileMeasures& measures() const { return records_.measures; }
    const ProfileLayout& layout() const { return layout_; }

    // A paper distance of the element definitions in drawing units.
    double distance(layout_distance::Index index) const;
    // x of point i of the profile, y of a height.
    double pointX(std::size_t i) const;
    double heightY(double height) const;

    void line(cad::Point2d from, cad::Point2d to, Pen pen) const;
    void solid(std::initializer_list<cad::Point2d> corners, Pen pen) const;
    void closedOutline(std::initializer_list<cad::Point2d> points, Pen pen) const;
    cad::Text& text(std::string value, cad::Point2d at, TextLook look, double rotation, Alignment alignment) const;

    // A number in decimal notation with `decimals` decimals (0 to 8), trailing
    // zeros left out with `suppressZeros`. The drawing's DIMZIN is set for the
    // conversion and restored right after it.
    std::string number(double value, int decimals, bool suppressZeros) const;

    // Width of a text as the host measures it from its style's font.
    double textWidth(const cad::Text& text) const;

private:
    void apply(cad::Entity& entity, int color, int layer) const;

    cad::Database& drawing_;
    cad::BlockRecord& block_;
    ProfileRecords records_;
    ProfileLayout layout_;
};

}  // namespace chvt
