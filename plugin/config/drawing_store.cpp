#include "config/drawing_store.h"

#include <cstddef>
#include <memory>
#include <string_view>

#include "cadhost/db/database.h"
#include "cadhost/editor/session.h"

namespace chvt {
namespace {

// Walks a stored item chain in order. Item 1 (the version text) is skipped
// unseen, so a record of another version reads like version 1.0.
class ItemCursor {
public:
    explicit ItemCursor(const cad::TypedValues& items) : items_(items), next_(items.empty() ? 0 : 1) {}

    // The next item when it has the expected code; null (and the walk ends)
    // when the chain ran out or the item is of another kind.
    const cad::TypedValue* take(int code) {
        if (failed_ || next_ >= items_.size() || items_[next_].code != code) {
            failed_ = true;
            return nullptr;
        }
        return &items_[next_++];
    }

private:
    const cad::TypedValues& items_;
    std::size_t next_;
    bool failed_ = false;
};

bool TakeInteger(ItemCursor& cursor, std::int32_t& field) {
    const cad::TypedValue* item = cursor.take(90);
    if (item) field = static_cast<std::int32_t>(item->integer());
    return item != nullptr;
}

// A scale or a number of decimals that the drawing holds but the profile
// cannot be drawn with ends the walk like an item of the wrong kind: the
// installation's value stands.
bool TakeScale(ItemCursor& cursor, std::int32_t& field) {
    std::int32_t value = 0;
    if (!TakeInteger(cursor, value) || value <= 0) return false;
    field = value;
    return true;
}

bool TakeDecimals(ItemCursor& cursor, std::int32_t& field) {
    std::int32_t value = 0;
    if (!TakeInteger(cursor, value) || !IsDecimalsCount(value)) return false;
    field = value;
    return true;
}

bool TakeSwitch(ItemCursor& cursor, bool& field) {
    const cad::TypedValue* item = cursor.take(90);
    if (item) field = static_cast<std::int32_t>(item->integer()) != 0;
    return item != nullptr;
}

bool TakeText(ItemCursor& cursor, std::string& field) {
    const cad::TypedValue* item = cursor.take(1);
    if (item) field = item->text();
    return item != nullptr;
}

bool TakeReal(ItemCursor& cursor, double& field) {
    const cad::TypedValue* item = cursor.take(40);
    if (item) field = item->real();
    return item != nullptr;
}

const cad::Xrecord* FindStoredRecord(const cad::Database& drawing, std::string_view name) {
    const cad::Dictionary* named = drawing.get<cad::Dictionary>(drawing.namedObjectsDictionaryId());
    if (!named) return nullptr;
    const auto* applications = named->getAt<cad::Dictionary>(kApplicationsDictionary);
    return applications ? applications->getAt<cad::Xrecord>(name) : nullptr;
}

// Finds or makes the record `name` below "CHVT_Applications". Null when an
// entry of that name exists but is of another kind, or the drawing refuses.
cad::Xrecord* ProvideStoredRecord(cad::Database& drawing, std::string_view name) {
    cad::Dictionary& named = drawing.namedObjectsDictionary();
    auto* applications = named.getAt<cad::Dictionary>(kApplicationsDictionary);
    if (!applications) {
        if (!named.getAt(kApplicationsDictionary).isNull())
            return nullptr;  // taken by something that is not a dictionary: leave it alone
        applications =
            drawing.get<cad::Dictionary>(named.setAt(kApplicationsDictionary, std::make_unique<cad::Dictionary>()));
        if (!applications) return nullptr;
    }
    auto* record = applications->getAt<cad::Xrecord>(name);
    if (!record) {
        if (!applications->getAt(name).isNull()) return nullptr;
        record = drawing.get<cad::Xrecord>(applications->setAt(name, std::make_unique<cad::Xrecord>()));
    }
    return record;
}

void TakeLayerReference(const cad::Database& drawing, const cad::TypedValue& item, LayerDefinition& layer) {
    const auto* record = drawing.get<cad::LayerRecord>(item.id());
    if (!record) return;  // erased or of another kind: the file's definition stands
    layer.layerId = record->id();
    layer.name = record->name();
    layer.colorIndex = record->colorIndex();
}

void TakeStyleReference(const cad::Database& drawing, const cad::TypedValue& item, TextStyleDefinition& style) {
    const auto* record = drawing.get<cad::TextStyleRecord>(item.id());
    if (!record) return;
    style.styleId = record->id();
    style.name = record->name();
}

// Only layers 0 to 6, styles 0 to 5, colours 0 to 13 and distances 0 to 14
// are stored; the rest always comes from the installation's file.
constexpr std::size_t kStoredLayers = 7;
constexpr std::size_t kStoredStyles = 6;
constexpr std::size_t kStoredColors = 14;
constexpr std::size_t kStoredDistances = 15;

}  // namespace

bool ReadSettingsFromDrawing(const cad::Database& drawing, DisplaySettings& settings) {
    const cad::Xrecord* record = FindStoredRecord(drawing, kSettingsRecord);
    if (!record) return false;
    ItemCursor items(record->items());
    return TakeScale(items, settings.lengthScale) && TakeScale(items, settings.heightScale) &&
           TakeDecimals(items, settings.stationDecimals) && TakeDecimals(items, settings.heightDecimals) &&
           TakeSwitch(items, settings.stationSuppressZeros) && TakeSwitch(items, settings.heightSuppressZeros) &&
           TakeText(items, settings.titleText) && TakeText(items, settings.kilometerText) &&
           TakeText(items, settings.lengthScalePrefix) && TakeText(items, settings.heightScalePrefix) &&
           TakeSwitch(items, settings.showReferencePlane) && TakeSwitch(items, settings.showStationing) &&
           TakeSwitch(items, settings.showHeights) && TakeSwitch(items, settings.showHeightBar) &&
           TakeSwitch(items, settings.showHorizontalGuides) && TakeSwitch(items, settings.showVerticalGuides) &&
           TakeSwitch(items, settings.showTitle);
}

bool StoreSettingsInDrawing(cad::Database& drawing, const DisplaySettings& settings) {
    cad::Xrecord* record = ProvideStoredRecord(drawing, kSettingsRecord);
    if (!record) return false;
    auto flag = [](bool on) { return cad::TypedValue(90, on ? 1 : 0); };
    record->setItems({
        {1, kStoredRecordVersion},
        {90, settings.lengthScale},
        {90, settings.heightScale},
        {90, settings.stationDecimals},
        {90, settings.heightDecimals},
        flag(settings.stationSuppressZeros),
        flag(settings.heightSuppressZeros),
        {1, settings.titleText},
        {1, settings.kilometerText},
        {1, settings.lengthScalePrefix},
        {1, settings.heightScalePrefix},
        flag(settings.showReferencePlane),
        flag(settings.showStationing),
        flag(settings.showHeights),
        flag(settings.showHeightBar),
        flag(settings.showHorizontalGuides),
        flag(settings.showVerticalGuides),
        flag(settings.showTitle),
    });
    return true;
}

bool ReadDefinitionsFromDrawing(const cad::Database& drawing, ElementDefinitions& definitions) {
    const cad::Xrecord* record = FindStoredRecord(drawing, kDefinitionsRecord);
    if (!record) return false;
    ItemCursor items(record->items());
    if (!TakeInteger(items, definitions.numberB) || !TakeInteger(items, definitions.numberA)) return false;
    for (std::size_t k = 0; k < kStoredLayers; ++k) {
        const cad::TypedValue* item = items.take(330);
        if (!item) return false;
        TakeLayerReference(drawing, *item, definitions.layers[k]);
    }
    for (std::size_t k = 0; k < kStoredStyles; ++k) {
        const cad::TypedValue* item = items.take(330);
        if (!item) return false;
        TakeStyleReference(drawing, *item, definitions.textStyles[k]);
    }
    for (double& height : definitions.textHeights)
        if (!TakeReal(items, height)) return false;
    for (std::size_t k = 0; k < kStoredColors; ++k)
        if (!TakeInteger(items, definitions.colorIndices[k])) return false;
    for (std::size_t k = 0; k < kStoredDistances; ++k)
        if (!TakeReal(items, definitions.layoutDistances[k])) return false;
    return TakeReal(items, definitions.thinningAngle) && TakeReal(items, definitions.thinningDistance);
}

bool StoreDefinitionsInDrawing(cad::Database& drawing, const ElementDefinitions& definitions) {
    cad::Xrecord* record = ProvideStoredRecord(drawing, kDefinitionsRecord);
    if (!record) return false;
    cad::TypedValues items{{1, kStoredRecordVersion}, {90, definitions.numberB}, {90, definitions.numberA}};
    for (std::size_t k = 0; k < kStoredLayers; ++k) items.emplace_back(330, definitions.layers[k].layerId);
    for (std::size_t k = 0; k < kStoredStyles; ++k) items.emplace_back(330, definitions.textStyles[k].styleId);
    for (double height : definitions.textHeights) items.emplace_back(40, height);
    for (std::size_t k = 0; k < kStoredColors; ++k) items.emplace_back(90, definitions.colorIndices[k]);
    for (std::size_t k = 0; k < kStoredDistances; ++k) items.emplace_back(40, definitions.layoutDistances[k]);
    items.emplace_back(40, definitions.thinningAngle);
    items.emplace_back(40, definitions.thinningDistance);
    record->setItems(std::move(items));
    return true;
}

// ---- On the host's working drawing ------------------------------------------

namespace {

cad::Database* WorkingDrawing() {
    cad::Session* session = cad::Session::current();
    return session ? &session->database() : nullptr;
}

void ReportWriteFailure() {
    if (cad::Session* session = cad::Session::current()) session->print(kWriteFailedMessage);
}

}  // namespace

bool ReadSettingsFromDrawing(DisplaySettings& settings) {
    cad::Database* drawing = WorkingDrawing();
    return drawing && ReadSettingsFromDrawing(*drawing, settings);
}

bool WriteSettingsToDrawing(const DisplaySettings& settings) {
    cad::Database* drawing = WorkingDrawing();
    if (!drawing || !StoreSettingsInDrawing(*drawing, settings)) ReportWriteFailure();
    return true;
}

bool ReadDefinitionsFromDrawing(ElementDefinitions& definitions) {
    cad::Database* drawing = WorkingDrawing();
    return drawing && ReadDefinitionsFromDrawing(*drawing, definitions);
}

bool WriteDefinitionsToDrawing(const ElementDefinitions& definitions) {
    cad::Database* drawing = WorkingDrawing();
    if (!drawing || !StoreDefinitionsInDrawing(*drawing, definitions)) ReportWriteFailure();
    return true;
}

}  // namespace chvt
