#pragma once

// Attributes: texts of a block reference filled in for each insertion (a
// title block's project, date, sheet number). A block holds their
// definitions (ATTDEF: a tag, a prompt and a default value, placed and
// styled as a line of text); a reference carries one attribute (ATTRIB) for
// each, in the coordinates the reference lies in, closed by a SEQEND. Both
// are kept as their groups, so everything read is written back; these
// functions read them and make a reference with its attributes.
//
//     cad::InsertWithAttributes(layoutBlock, std::make_unique<cad::BlockReference>(at, frameId),
//                               [&](const cad::AttributeData& definition) { return valueOf(definition.tag); });

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cadhost/db/entities.h"
#include "cadhost/db/object_id.h"

namespace cad {

class BlockRecord;

struct AttributeData {
    std::string tag;
    std::string value;   // an attribute's value; a definition's default
    std::string prompt;  // a definition's only
    int flags = 0;       // kAttributeInvisible, kAttributeConstant, ...
    std::string layer = "0";
    int colorIndex = kColorByLayer;
    std::string style = "Standard";
    // Placed as a Text is: at `position` when left on the base line, else
    // at `alignment` (both points for aligned and fit).
    Point3d position{};
    Point3d alignment{};
    double height = 2.5;
    double rotation = 0.0;  // radians
    double widthFactor = 1.0;
    double oblique = 0.0;  // radians
    int horizontalMode = Text::Left;
    int verticalMode = Text::Baseline;

    bool isInvisible() const { return (flags & 1) != 0; }
    bool isConstant() const { return (flags & 2) != 0; }
};

inline constexpr int kAttributeInvisible = 1;
inline constexpr int kAttributeConstant = 2;

// The attribute or attribute definition of an ATTRIB or ATTDEF kept as its
// groups; nothing for another kind, or one whose groups make no sense.
std::optional<AttributeData> ReadAttribute(const Entity& entity);
// The attribute definitions of a block, in order.
std::vector<AttributeData> AttributeDefinitions(const BlockRecord& block);
// The attributes a reference carries, in order.
std::vector<AttributeData> Attributes(const BlockReference& reference);

// The value of one definition when a reference is made: nothing keeps the
// definition's default.
using AttributeValues = std::function<std::optional<std::string>(const AttributeData& definition)>;

// Appends the reference (to a block of the same drawing) to `space` with one
// attribute for each of its block's definitions that is not constant, each
// placed, turned and scaled with the reference, its value from `values`.
// The reference's id; null when `space` is not in a drawing or the block
// is missing (nothing is appended then).
ObjectId InsertWithAttributes(BlockRecord& space, std::unique_ptr<BlockReference> reference,
                              const AttributeValues& values);

}  // namespace cad
