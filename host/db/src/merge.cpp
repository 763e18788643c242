#include "cadhost/db/merge.h"

#include <unordered_map>

#include "cadhost/db/database.h"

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

private:
    template <class Record, class Make>
    ObjectId mapped(ObjectId id, Make make, const SymbolTable<Record>& table) {
        const auto* from = source_.get<Record>(id);
        if (!from) return ObjectId();
        const auto known = map_.find(id.handle());
        if (known != map_.end()) return known->second;
        ObjectId to = table.lookup(from->name());
        if (to.isNull()) to = make(*from);
        map_.emplace(id.handle(), to);
        return to;
    }

    const Database& source_;
    Database& target_;
    std::unordered_map<std::uint64_t, ObjectId> map_;  // by the source's handle (one map: handles are unique)
};

}  // namespace

CopyResult CopyModelSpace(const Database& source, Database& target, const Matrix3d& transform) {
    CopyResult result;
    const auto* model = source.get<BlockRecord>(source.modelSpaceId());
    if (!model) return result;
    RecordMap records(source, target);
    const bool moved = !transform.isEqualTo(Matrix3d());
    model->forEachEntity([&](const Entity& entity) {
        if (dynamic_cast<const BlockReference*>(&entity)) {
            ++result.leftOut;
            return;
        }
        std::unique_ptr<Entity> copy = entity.clone();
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

}  // namespace cad
