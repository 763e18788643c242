/*
 * Saves display settings and element definitions in a drawing and overlays stored ones on values
 * the caller has already filled in. Both directions walk the same field tables, so the table order
 * is the stored layout: moving or inserting a field changes what existing records mean. Writing
 * builds a complete item chain and hands it to a record found or created for it; reading runs an
 * ItemCursor over the chain of a record that must already exist. The overloads without a database
 * argument do the same on the current session's drawing.
 */
#include "config/drawing_store.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <type_traits>
#include <variant>

#include "cadhost/db/database.h"
#include "cadhost/editor/session.h"
#include "config/record_fields.h"

namespace chvt {
namespace {

// Walks a stored item chain in order. Item 1 (the version text) is skipped
// unseen, so a record of another version reads like version 1.0.
class ItemCursor {
public:
    // Keeps a reference, so the chain must outlive the cursor. On an empty chain the first take()
    // already fails.
    explicit ItemCursor(const cad::TypedValues& items) : items_(items), next_(items.empty() ? 0 : 1) {}

    // The next item when it has the expected code; null (and the walk ends)
    // when the chain ran out or the item is of another kind.
    const cad::TypedValue* take(int code) {
        // Failure is sticky: after one mismatch later calls give null too, so an item that happens
        // to have a fitting code cannot land in the wrong field.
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

// The next item into a field of the stored record. False (and the walk
// ends) when it is of another kind, or is a value the profile cannot be
// drawn with (`check`): the installation's value stands.
bool TakeStored(ItemCursor& cursor, int code, fields::Check check, std::int32_t& field) {
    const cad::TypedValue* item = cursor.take(code);
    if (!item) return false;
    const auto value = static_cast<std::int32_t>(item->integer());
    // The item is used up by now and the cursor has not failed, so the walk ends only because the
    // caller returns on false.
    if (!fields::Passes(check, value)) return false;
    field = value;
    return true;
}

// Any nonzero number reads as true. The check is ignored; the parameter keeps one signature for
// all overloads, so a generic visitor can call them whatever type the member has.
bool TakeStored(ItemCursor& cursor, int code, fields::Check, bool& field) {
    const cad::TypedValue* item = cursor.take(code);
    if (item) field = static_cast<std::int32_t>(item->integer()) != 0;
    return item != nullptr;
}

bool TakeStored(ItemCursor& cursor, int code, fields::Check, double& field) {
    const cad::TypedValue* item = cursor.take(code);
    if (item) field = item->real();
    return item != nullptr;
}

bool TakeStored(ItemCursor& cursor, int code, fields::Check, std::string& field) {
    const cad::TypedValue* item = cursor.take(code);
    if (item) field = item->text();
    return item != nullptr;
}

// A stored field as an item.
cad::TypedValue StoredItem(int code, std::int32_t value) { return {code, value}; }
cad::TypedValue StoredItem(int code, bool on) { return {code, on ? 1 : 0}; }
cad::TypedValue StoredItem(int code, double value) { return {code, value}; }
cad::TypedValue StoredItem(int code, const std::string& text) { return {code, text}; }
// Only the reference goes into the drawing; the other fields of a layer or text style are not
// stored.
cad::TypedValue StoredItem(int code, const LayerDefinition& layer) { return {code, layer.layerId}; }
cad::TypedValue StoredItem(int code, const TextStyleDefinition& style) { return {code, style.styleId}; }

// Looks without creating anything: null when the application dictionary or the record is not
// there.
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
        // The typed lookup gives null both for a missing entry and for one of another kind; the
        // untyped one tells them apart, so a foreign entry is not replaced.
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

// Linetype, plot style, the plottable flag and line weight are not taken from the drawing's layer;
// they stay as the caller had them.
void TakeReference(const cad::Database& drawing, const cad::TypedValue& item, LayerDefinition& layer) {
    const auto* record = drawing.get<cad::LayerRecord>(item.id());
    if (!record) return;  // erased or of another kind: the file's definition stands
    layer.layerId = record->id();
    layer.name = record->name();
    layer.colorIndex = record->colorIndex();
}

void TakeReference(const cad::Database& drawing, const cad::TypedValue& item, TextStyleDefinition& style) {
    const auto* record = drawing.get<cad::TextStyleRecord>(item.id());
    // The old id stays as well. The item still counts as taken, so the walk goes on with the next
    // one.
    if (!record) return;
    style.styleId = record->id();
    style.name = record->name();
}

}  // namespace

bool ReadSettingsFromDrawing(const cad::Database& drawing, DisplaySettings& settings) {
    const cad::Xrecord* record = FindStoredRecord(drawing, kSettingsRecord);
    if (!record) return false;
    ItemCursor items(record->items());
    for (const fields::Field<DisplaySettings>& field : fields::kSettingsFields) {
        // The type of the member pointer picks the TakeStored overload: one to an std::int32_t
        // gets the checked version, one to a bool the version that tests against 0.
        const bool taken =
            std::visit([&](auto member) { return TakeStored(items, field.storedCode, field.check, settings.*member); },
                       field.member);
        if (!taken) return false;
    }
    return true;
}

bool StoreSettingsInDrawing(cad::Database& drawing, const DisplaySettings& settings) {
    cad::Xrecord* record = ProvideStoredRecord(drawing, kSettingsRecord);
    if (!record) return false;
    // The version text must come first, as the reader skips exactly one item. The record is
    // touched only once the whole chain is built.
    cad::TypedValues items{{fields::kTextCode, kStoredRecordVersion}};
    for (const fields::Field<DisplaySettings>& field : fields::kSettingsFields) {
        std::visit([&](auto member) { items.push_back(StoredItem(field.storedCode, settings.*member)); }, field.member);
    }
    record->setItems(std::move(items));
    return true;
}

bool ReadDefinitionsFromDrawing(const cad::Database& drawing, ElementDefinitions& definitions) {
    const cad::Xrecord* record = FindStoredRecord(drawing, kDefinitionsRecord);
    if (!record) return false;
    ItemCursor items(record->items());
    // A stored layer or text style is a reference; what it refers to gives
    // the definition its name (and a layer its colour).
    auto take = [&](int code, auto& value) {
        using Value = std::decay_t<decltype(value)>;
        // The branch has to be made at compile time, as TakeStored has no overload for layers and
        // text styles.
        if constexpr (std::is_same_v<Value, LayerDefinition> || std::is_same_v<Value, TextStyleDefinition>) {
            const cad::TypedValue* item = items.take(code);
            if (item) TakeReference(drawing, *item, value);
            return item != nullptr;
        } else {
            return TakeStored(items, code, fields::Check::None, value);
        }
    };
    for (const fields::DefinitionsField& field : fields::kDefinitionsFields) {
        // The writer skips the same fields; if only one side did, the later items would be matched
        // to the wrong fields.
        if (field.storedCode == fields::kNotStored) continue;
        const bool taken = std::visit(
            [&](auto member) {
                auto& value = definitions.*member;
                // Whatever has size() is treated as an array, and a std::string would match too.
                // storedEntries must not exceed the array's length; with 7 of 8 entries stored,
                // the last one would keep the caller's value.
                if constexpr (requires { value.size(); }) {
                    for (std::size_t k = 0; k < field.storedEntries; ++k)
                        if (!take(field.storedCode, value[k])) return false;
                    return true;
                } else {
                    return take(field.storedCode, value);
                }
            },
            field.member);
        if (!taken) return false;
    }
    return true;
}

// Has to push items in the order ReadDefinitionsFromDrawing takes them: an array with
// storedEntries 3 becomes three items in a row with the same code, a single value becomes one.
bool StoreDefinitionsInDrawing(cad::Database& drawing, const ElementDefinitions& definitions) {
    cad::Xrecord* record = ProvideStoredRecord(drawing, kDefinitionsRecord);
    if (!record) return false;
    cad::TypedValues items{{fields::kTextCode, kStoredRecordVersion}};
    for (const fields::DefinitionsField& field : fields::kDefinitionsFields) {
        if (field.storedCode == fields::kNotStored) continue;
        std::visit(
            [&](auto member) {
                const auto& value = definitions.*member;
                if constexpr (requires { value.size(); }) {
                    for (std::size_t k = 0; k < field.storedEntries; ++k)
                        items.push_back(StoredItem(field.storedCode, value[k]));
                } else {
                    items.push_back(StoredItem(field.storedCode, value));
                }
            },
            field.member);
    }
    record->setItems(std::move(items));
    return true;
}

// ---- On the host's working drawing ------------------------------------------

namespace {

cad::Database* WorkingDrawing() {
    cad::Session* session = cad::Session::current();
    return session ? &session->database() : nullptr;
}

// Without a current session there is nowhere to print, and the failure passes silently.
void ReportWriteFailure() {
    if (cad::Session* session = cad::Session::current()) session->print(kWriteFailedMessage);
}

}  // namespace

bool ReadSettingsFromDrawing(DisplaySettings& settings) {
    cad::Database* drawing = WorkingDrawing();
    return drawing && ReadSettingsFromDrawing(*drawing, settings);
}

// The result is true even after a failed write; the printed message is the only sign of it.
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
