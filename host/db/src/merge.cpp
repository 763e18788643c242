/*
 * Copies entities from one database into another, either from the model space or from a block
 * together with the blocks it inserts. Clones are given the target's layers, linetypes and text
 * styles in place of the source's, through a map that lives for one call, prefers a target record
 * of the same name and copies the source's where there is none. Model space copying leaves block
 * references out and counts them. Block copying follows them down and remembers what it has
 * copied, so shared and circular insertions come to an end.
 */
#include "cadhost/db/merge.h"

#include <unordered_map>
#include <unordered_set>

#include "cadhost/db/attributes.h"
#include "cadhost/db/database.h"
#include "dxf_io.h"

namespace cad {

namespace {

// Records of the source mapped to the target's, found or made once each.
class RecordMap {
public:
    RecordMap(const Database& source, Database& target) : source_(source), target_(target) {}

    ObjectId linetype(ObjectId id) {
        return mapped(
            id,
            [&](const LinetypeRecord& from) {
                auto copy = std::make_unique<LinetypeRecord>(from.name());
                copy->setDescription(from.description());
                std::vector<LinetypeRecord::Element> elements = from.elements();
                // The elements come over with the source's style ids, which mean nothing in the
                // target, so they are mapped before the record is added.
                for (auto& element : elements) element.styleId = textStyle(element.styleId);
                copy->setElements(std::move(elements));
                return target_.linetypes().add(std::move(copy));
            },
            target_.linetypes());
    }

    ObjectId layer(ObjectId id) {
        return mapped(
            id,
            [&](const LayerRecord& from) {
                auto copy = std::make_unique<LayerRecord>(from.name());
                copy->setColorIndex(from.colorIndex());
                copy->setOff(from.isOff());
                copy->setFlags(from.flags());
                // Runs a second mapping inside this one: the linetype, and through it its text
                // styles, is in the target before the layer that uses it.
                copy->setLinetype(linetype(from.linetypeId()));
                copy->setPlottable(from.isPlottable());
                copy->setPlotStyleName(from.plotStyleName());
                copy->setLineweight(from.lineweight());
                return target_.layers().add(std::move(copy));
            },
            target_.layers());
    }

    ObjectId textStyle(ObjectId id) {
        return mapped(
            id,
            [&](const TextStyleRecord& from) {
                auto copy = std::make_unique<TextStyleRecord>(from.name());
                copy->setFontFile(from.fontFile());
                copy->setBigFontFile(from.bigFontFile());
                copy->setTextSize(from.textSize());
                copy->setWidthFactor(from.widthFactor());
                copy->setObliquingAngle(from.obliquingAngle());
                return target_.textStyles().add(std::move(copy));
            },
            target_.textStyles());
    }

    // The same for records that groups kept raw name (8 layer, 6 linetype,
    // 7 text style): the target gets the source's record of that name.
    void namedInGroups(const std::vector<RawTag>& tags) {
        for (const RawTag& tag : tags) {
            // The ids returned are dropped: the tags refer by name, so it is enough that the
            // target has a record of that name. A name the source lacks looks up to a null id and
            // adds nothing.
            if (tag.code == 8) layer(source_.layers().lookup(tag.value));
            if (tag.code == 6) linetype(source_.linetypes().lookup(tag.value));
            if (tag.code == 7) textStyle(source_.textStyles().lookup(tag.value));
        }
    }

private:
    template <class Record, class Make>
    ObjectId mapped(ObjectId id, Make make, const SymbolTable<Record>& table) {
        // Looks in three places in turn: the map, the target's table by name, and last make. If
        // the source has "WALLS" and the target "walls", the target's layer is used with its own
        // colour and linetype, because lookup ignores ASCII case. An id that leads to no record of
        // this type gives a null id.
        const auto* from = source_.get<Record>(id);
        if (!from) return ObjectId();
        const auto known = map_.find(id.handle());
        if (known != map_.end()) return known->second;
        ObjectId to = table.lookup(from->name());
        if (to.isNull()) to = make(*from);
        // Looked up before make ran, known is not used again here: make may have mapped further
        // records, and an insertion can rehash the map and invalidate its iterators.
        map_.emplace(id.handle(), to);
        return to;
    }

    const Database& source_;
    Database& target_;
    std::unordered_map<std::uint64_t, ObjectId> map_;  // by the source's handle (one map: handles are unique)
};

// A block and the blocks it inserts copied into the target.
class BlockCopier {
public:
    BlockCopier(const Database& source, Database& target)
        : source_(source), target_(target), records_(source, target) {}

    ObjectId copy(const BlockRecord& from, std::string name) {
        auto made = std::make_unique<BlockRecord>(std::move(name));
        made->setOrigin(from.origin());
        // A block with definitions to fill in says so (flag 2), as CAD
        // programs expect of it.
        for (const AttributeData& definition : AttributeDefinitions(from))
            if (!definition.isConstant()) {
                dxf::ObjectAccess::blockRaw(*made).push_back({70, "2"});
                break;
            }
        // The block goes into the target while still empty, so that append below finds a database
        // and gives the entities their handles at once. A name already taken makes add refuse, and
        // the null id is passed on.
        const ObjectId id = target_.blocks().add(std::move(made));
        auto* into = target_.get<BlockRecord>(id);
        if (!into) return {};
        // Must come before the entities are copied. A block that inserts itself by way of another
        // then finds its own copy in nested instead of recursing without end.
        copied_.emplace(&from, id);
        from.forEachEntity([&](const Entity& entity) { into->append(copyOf(entity)); });
        return id;
    }

    std::unique_ptr<Entity> copyOf(const Entity& entity) {
        std::unique_ptr<Entity> copy = entity.clone();
        copy->setLayer(records_.layer(entity.layerId()));
        // A null linetype stays as the clone has it; there is no record to map.
        if (!entity.linetypeId().isNull()) copy->setLinetype(records_.linetype(entity.linetypeId()));
        if (auto* text = dynamic_cast<Text*>(copy.get()))
            text->setTextStyle(records_.textStyle(static_cast<const Text&>(entity).textStyleId()));
        // Raw entities name their layer, linetype and text style in tags, so the clone needs no
        // new ids, just records of those names in the target.
        if (const auto* raw = dynamic_cast<const RawEntity*>(&entity)) records_.namedInGroups(raw->tags());
        for (const Entity* sub : entity.subEntities())
            if (const auto* raw = dynamic_cast<const RawEntity*>(sub)) records_.namedInGroups(raw->tags());
        if (auto* reference = dynamic_cast<BlockReference*>(copy.get()))
            reference->setBlock(nested(source_.get<BlockRecord>(reference->blockId())));
        return copy;
    }

private:
    // A block inserted by one being copied: the target's of its name, else
    // a copy of its own under that name.
    ObjectId nested(const BlockRecord* block) {
        if (!block) return {};
        // Asked before the target's names, because the outermost block may have been given another
        // one: with A copied as B, a reference back to A leads to B.
        if (const auto known = copied_.find(block); known != copied_.end()) return known->second;
        // The target's block is taken as it stands, even where its contents differ from the
        // source's.
        const ObjectId existing = target_.blocks().lookup(block->name());
        if (!existing.isNull()) return existing;
        return copy(*block, block->name());
    }

    const Database& source_;
    Database& target_;
    RecordMap records_;
    std::unordered_map<const BlockRecord*, ObjectId> copied_;
};

}  // namespace

CopyResult CopyModelSpace(const Database& source, Database& target, const Matrix3d& transform) {
    CopyResult result;
    const auto* model = source.get<BlockRecord>(source.modelSpaceId());
    if (!model) return result;
    RecordMap records(source, target);
    // With the identity matrix transformBy is not called, so an entity that cannot be transformed
    // is still copied in place.
    const bool moved = !transform.isEqualTo(Matrix3d());
    model->forEachEntity([&](const Entity& entity) {
        if (dynamic_cast<const BlockReference*>(&entity)) {
            ++result.leftOut;
            return;
        }
        std::unique_ptr<Entity> copy = entity.clone();
        // Tried on the clone before the records are mapped: the source stays as it was, and an
        // entity left out brings no layer or style into the target.
        if (moved && !copy->transformBy(transform)) {
            ++result.leftOut;
            return;
        }
        copy->setLayer(records.layer(entity.layerId()));
        if (!entity.linetypeId().isNull()) copy->setLinetype(records.linetype(entity.linetypeId()));
        if (auto* text = dynamic_cast<Text*>(copy.get()))
            text->setTextStyle(records.textStyle(static_cast<const Text&>(entity).textStyleId()));
        target.modelSpace().append(std::move(copy));
        ++result.copied;
    });
    return result;
}

Result<ObjectId> CopyBlock(const Database& source, const BlockRecord& block, Database& target, std::string_view name) {
    // Checked up front so that the caller gets a message of its own for a name in use; the
    // comparison ignores ASCII case.
    if (name.empty() || !target.blocks().lookup(name).isNull())
        return Error{"", 0, "ein Block \"" + std::string(name) + "\" ist schon da"};
    const ObjectId id = BlockCopier(source, target).copy(block, std::string(name));
    if (id.isNull()) return Error{"", 0, "der Block \"" + std::string(name) + "\" kann nicht angelegt werden"};
    return id;
}

}  // namespace cad
