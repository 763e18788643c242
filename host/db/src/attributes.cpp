/*
 * Reads block attributes and their definitions out of raw DXF groups and writes new attributes as
 * raw groups when a block is inserted. Reading fills an AttributeGroups through three group
 * tables, one for each subclass part, and ReadAttribute then converts and checks the result.
 * InsertWithAttributes takes the definitions of the block read this way, places them as the
 * reference places the block, lets the caller supply values and hangs the finished entities on the
 * reference before the space takes it over. Angles are radians in AttributeData and degrees in the
 * groups, so both directions convert by kDegree.
 */
#include "cadhost/db/attributes.h"

#include <cmath>
#include <numbers>

#include "cadhost/db/database.h"
#include "dxf_io.h"
#include "dxf_tags.h"
#include "raw_groups.h"

namespace cad {

namespace {

using A = dxf::ObjectAccess;

constexpr double kDegree = std::numbers::pi / 180.0;

// The groups as they stand: angles in degrees, the alignment point only when
// the entity has one.
struct AttributeGroups {
    AttributeData data;
    double rotation = 0.0, oblique = 0.0;
    // Set by group 11 alone. While it is false, ReadAttribute uses the insertion point as the
    // alignment point.
    bool aligned = false;
};

const raw::GroupTable<AttributeGroups>& CommonTable() {
    using T = AttributeGroups;
    // Built at the first call and shared from then on, like the other tables here.
    static const raw::GroupTable<T> table{"AcDbEntity", {RAW_TEXT(8, data.layer), RAW_INTEGER(62, data.colorIndex)}};
    return table;
}

const raw::GroupTable<AttributeGroups>& TextTable() {
    using T = AttributeGroups;
    // Group 11 is spelled out because reading it must also set `aligned`; the other groups only
    // store their value.
    static const raw::GroupTable<T> table{
        "AcDbText",
        {RAW_REAL(10, data.position.x),
         RAW_REAL(20, data.position.y),
         RAW_REAL(30, data.position.z),
         RAW_REAL(40, data.height),
         RAW_TEXT(1, data.value),
         RAW_REAL(50, rotation),
         RAW_REAL(41, data.widthFactor),
         RAW_REAL(51, oblique),
         RAW_TEXT(7, data.style),
         RAW_INTEGER(72, data.horizontalMode),
         {11, raw::Group<T>::Real, [](T& o, double v) { return o.data.alignment.x = v, o.aligned = true; }, nullptr},
         RAW_REAL(21, data.alignment.y),
         RAW_REAL(31, data.alignment.z)}};
    return table;
}

// The attribute's own part; a definition's is named differently.
const raw::GroupTable<AttributeGroups>& OwnTable(bool definition) {
    using T = AttributeGroups;
    // Both kinds of attribute use the same codes for their own part and differ only in the
    // subclass name, so one builder serves both.
    static const auto make = [](std::string_view subclass) {
        return raw::GroupTable<T>{subclass,
                                  {RAW_TEXT(2, data.tag), RAW_TEXT(3, data.prompt), RAW_INTEGER(70, data.flags),
                                   RAW_INTEGER(74, data.verticalMode)}};
    };
    static const raw::GroupTable<T> attribute = make("AcDbAttribute"),
                                    definitionTable = make("AcDbAttributeDefinition");
    return definition ? definitionTable : attribute;
}

bool Finite(const Point3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

RawTag Group(int code, std::string value) { return RawTag{code, std::move(value)}; }

std::string Real(double value) {
    std::string text = dxf::RealToGroupValue(value);
    // Keeps a real recognisable as one: 5 is written "5.0", while a text with a point or an
    // exponent stays as it is.
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return text;
}

// The groups of an attribute made for a reference in `space`.
std::vector<RawTag> AttributeTags(const AttributeData& a, bool onPaper) {
    // The order of the groups carries meaning: each belongs to the subclass marker (code 100)
    // before it, so layer and colour must come before "AcDbText".
    std::vector<RawTag> tags = {Group(100, "AcDbEntity")};
    if (onPaper) tags.push_back(Group(67, "1"));
    tags.push_back(Group(8, a.layer));
    if (a.colorIndex != kColorByLayer) tags.push_back(Group(62, std::to_string(a.colorIndex)));
    // The alignment point is written even if the definition had none. It then equals the position,
    // because ReadAttribute filled it in and Placed moves both points alike.
    for (RawTag tag :
         {Group(100, "AcDbText"), Group(10, Real(a.position.x)), Group(20, Real(a.position.y)),
          Group(30, Real(a.position.z)), Group(40, Real(a.height)), Group(1, dxf::EncodeCaret(a.value)),
          Group(50, Real(a.rotation / kDegree)), Group(41, Real(a.widthFactor)), Group(51, Real(a.oblique / kDegree)),
          Group(7, a.style), Group(72, std::to_string(a.horizontalMode)), Group(11, Real(a.alignment.x)),
          Group(21, Real(a.alignment.y)), Group(31, Real(a.alignment.z)), Group(100, "AcDbAttribute"), Group(280, "0"),
          Group(2, dxf::EncodeCaret(a.tag)), Group(70, std::to_string(a.flags)),
          Group(74, std::to_string(a.verticalMode))})
        tags.push_back(std::move(tag));
    return tags;
}

// A definition of the block placed as the reference places the block: the
// points through its transform, the height by its y scale, the width factor
// by the ratio of its scales, the angle turned with it.
AttributeData Placed(AttributeData a, const BlockReference& reference) {
    const Matrix3d toSpace = reference.blockTransform();
    a.position = toSpace * a.position;
    a.alignment = toSpace * a.alignment;
    const Vector3d scale = reference.scale();
    // With scales x = 2 and y = -4, a height of 2.5 becomes 10 and a width factor of 1 becomes
    // 0.5, so the letters end up twice as wide and four times as high. A y scale of zero counts as
    // 1, which leaves the height alone and keeps the division below defined.
    const double sy = std::abs(scale.y) > 0.0 ? std::abs(scale.y) : 1.0;
    a.height *= sy;
    a.widthFactor *= std::abs(scale.x) / sy;
    a.rotation += reference.rotation();
    return a;
}

}  // namespace

// Gives nothing for an entity that is not kept raw, has another DXF name, has groups the tables
// cannot read or holds values outside the accepted ranges. Callers can therefore compute with the
// result without checking it again.
std::optional<AttributeData> ReadAttribute(const Entity& entity) {
    const auto* raw = dynamic_cast<const RawEntity*>(&entity);
    if (!raw) return std::nullopt;
    const bool definition = raw->dxfName() == "ATTDEF";
    if (!definition && raw->dxfName() != "ATTRIB") return std::nullopt;
    AttributeGroups groups;
    if (!raw::ReadGroups(raw->tags(), CommonTable(), groups) || !raw::ReadGroups(raw->tags(), TextTable(), groups) ||
        !raw::ReadGroups(raw->tags(), OwnTable(definition), groups))
        return std::nullopt;
    AttributeData& a = groups.data;
    if (!groups.aligned) a.alignment = a.position;
    a.rotation = groups.rotation * kDegree;
    a.oblique = groups.oblique * kDegree;
    a.value = dxf::DecodeCaret(a.value);
    a.tag = dxf::DecodeCaret(a.tag);
    a.prompt = dxf::DecodeCaret(a.prompt);
    // Height and width factor are tested as !(x > 0.0) so that a NaN fails too; infinity passes
    // that comparison and needs the isfinite test.
    if (a.tag.empty() || !(a.height > 0.0) || !std::isfinite(a.height) || !std::isfinite(a.rotation) ||
        !std::isfinite(a.oblique) || !(a.widthFactor > 0.0) || !std::isfinite(a.widthFactor) || !Finite(a.position) ||
        !Finite(a.alignment) || a.horizontalMode < Text::Left || a.horizontalMode > Text::Fit ||
        a.verticalMode < Text::Baseline || a.verticalMode > Text::Top)
        return std::nullopt;
    return a;
}

std::vector<AttributeData> AttributeDefinitions(const BlockRecord& block) {
    std::vector<AttributeData> definitions;
    block.forEachEntity([&](const Entity& entity) {
        if (entity.dxfName() != "ATTDEF") return;
        // A definition that cannot be read is passed over, and the others keep the order they have
        // in the block.
        if (std::optional<AttributeData> definition = ReadAttribute(entity)) definitions.push_back(*definition);
    });
    return definitions;
}

std::vector<AttributeData> Attributes(const BlockReference& reference) {
    std::vector<AttributeData> attributes;
    // The closing SEQEND drops out here as well, since ReadAttribute accepts only the two
    // attribute names.
    for (const Entity* sub : reference.subEntities())
        if (std::optional<AttributeData> attribute = ReadAttribute(*sub))
            if (sub->dxfName() == "ATTRIB") attributes.push_back(*attribute);
    return attributes;
}

// Takes over the reference in every case. If the space belongs to no drawing, or the reference is
// null or names no block of that drawing, the result is a null id and the reference is destroyed.
ObjectId InsertWithAttributes(BlockRecord& space, std::unique_ptr<BlockReference> reference,
                              const AttributeValues& values) {
    const Database* drawing = space.database();
    const auto* block = drawing && reference ? drawing->get<BlockRecord>(reference->blockId()) : nullptr;
    if (!block) return {};
    const bool onPaper = space.isLayout() && space.id() != drawing->modelSpaceId();
    auto& subEntities = A::subEntities(*reference);
    for (const AttributeData& definition : AttributeDefinitions(*block)) {
        if (definition.isConstant()) continue;  // shown by the block itself
        AttributeData attribute = Placed(definition, *reference);
        // Without a callback, or when it returns nothing for a definition, the definition's own
        // text stays as the value.
        if (values)
            if (std::optional<std::string> value = values(definition)) attribute.value = std::move(*value);
        attribute.prompt.clear();
        subEntities.push_back(std::make_unique<RawEntity>("ATTRIB", AttributeTags(attribute, onPaper)));
    }
    // SEQEND ends the list of sub-entities, so it comes last and is made only if there are any. It
    // takes the reference's layer, or "0" if that layer is not found.
    if (!subEntities.empty()) {
        std::vector<RawTag> end = {Group(100, "AcDbEntity")};
        if (onPaper) end.push_back(Group(67, "1"));
        const auto* layer = drawing->get<LayerRecord>(reference->layerId());
        end.push_back(Group(8, layer ? layer->name() : "0"));
        subEntities.push_back(std::make_unique<RawEntity>("SEQEND", std::move(end)));
    }
    return space.append(std::move(reference));
}

}  // namespace cad
