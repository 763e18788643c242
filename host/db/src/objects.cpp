/*
 * Holds the common behaviour of objects in a database: copying, erasing, extended data, and the
 * containers that own them, namely dictionaries, blocks and symbol tables. A change is announced
 * through willChange or willAdd while the old state still stands, then made; additions are
 * afterwards adopted, which ties them to the database and their owner, and reported by
 * objectChanged. Erasing sets a flag and leaves the object in its container, so readers have to
 * skip erased ones. Symbol tables find names through an index that is brought up to date at the
 * next lookup.
 */
#include <algorithm>
#include <cmath>

#include "cadhost/db/database.h"
#include "dxf_io.h"
#include "names.h"

namespace cad {

DbObject::DbObject() = default;
DbObject::~DbObject() = default;

// A copy starts without the original's handle and owner. The appData is left out too, as it can
// link an extension dictionary by handle, and that belongs to the original. Sub-entities are
// cloned, since each object owns its own.
DbObject::DbObject(const DbObject& other) {
    if (!other.extras_) return;
    extras_ = std::make_unique<dxf::ObjectExtras>();
    extras_->xdata = other.extras_->xdata;
    extras_->entityRaw = other.extras_->entityRaw;
    extras_->raw = other.extras_->raw;
    for (const auto& sub : other.extras_->subEntities) extras_->subEntities.push_back(sub->clone());
}

// To be called before the change, while the old state can still be recorded. Outside a database
// there is nobody to tell.
void DbObject::willChange() {
    if (database_) database_->willChange(*this);
}

// Unlike the copy constructor this takes over owner, erased flag and appData, but not the
// sub-entities; database and handle are not touched either, so the object keeps its identity.
DbObject& DbObject::operator=(const DbObject& other) {
    if (this == &other) return *this;
    ownerHandle_ = other.ownerHandle_;
    erased_ = other.erased_;
    if (other.extras_ || extras_) {
        // Stands in for a source without extras, so that those of this object are emptied. If
        // neither side has extras, none are created.
        static const dxf::ObjectExtras none;
        const dxf::ObjectExtras& from = other.extras_ ? *other.extras_ : none;
        dxf::ObjectExtras& to = dxf::ObjectAccess::extras(*this);
        to.appData = from.appData;
        to.xdata = from.xdata;
        to.entityRaw = from.entityRaw;
        to.raw = from.raw;
    }
    return *this;
}

const std::vector<RawTag>& DbObject::extendedData() const { return dxf::ObjectAccess::extras(*this).xdata; }

// The pointers are borrowed; this entity goes on owning its sub-entities.
std::vector<const Entity*> Entity::subEntities() const {
    std::vector<const Entity*> result;
    for (const auto& sub : dxf::ObjectAccess::subEntities(*this)) result.push_back(sub.get());
    return result;
}

void DbObject::setExtendedData(std::vector<RawTag> tags) {
    willChange();
    dxf::ObjectAccess::xdata(*this) = std::move(tags);
    // Every application with extended data has its APPID record.
    if (database_) database_->registerApplications(extras_->xdata);
}

bool DbObject::erase() {
    if (isEssential()) return false;
    // The dictionary of named objects is the root and cannot be erased. The test for 0 keeps an
    // object without a handle from matching a root handle that is not set yet.
    if (database_ && database_->namedObjectsHandle_ == handle_ && handle_ != 0) return false;
    // Erasing twice succeeds but is announced once.
    if (!erased_) willChange();
    erased_ = true;
    return true;
}

bool LayerRecord::isEssential() const { return database() && name() == "0"; }

bool LinetypeRecord::isEssential() const {
    return database() && (SameName(name(), "ByBlock") || SameName(name(), "ByLayer") || SameName(name(), "Continuous"));
}

ObjectId DbObject::id() const { return database_ ? ObjectId(database_, handle_) : ObjectId(); }

ObjectId DbObject::ownerId() const {
    return database_ && ownerHandle_ ? ObjectId(database_, ownerHandle_) : ObjectId();
}

ObjectId DbObject::extensionDictionaryId() const {
    // "102 {ACAD_XDICTIONARY", "360 handle", "102 }"
    const std::vector<RawTag>& appData_ = dxf::ObjectAccess::appData(*this);
    // Written as i + 1 < size() so that an empty list does not wrap around and the tag after the
    // opening one can be read.
    for (std::size_t i = 0; i + 1 < appData_.size(); ++i) {
        if (appData_[i].code == 102 && appData_[i].value == "{ACAD_XDICTIONARY" && appData_[i + 1].code == 360 &&
            database_) {
            std::uint64_t handle = 0;
            try {
                // Handles are hexadecimal text: "1F" becomes 31. stoull throws on text without
                // digits and on overflow, and both end as a null id.
                handle = std::stoull(appData_[i + 1].value, nullptr, 16);
            } catch (...) {
                return {};
            }
            return ObjectId(database_, handle);
        }
    }
    return {};
}

ObjectId Dictionary::getAt(std::string_view name) const {
    for (const Entry& entry : entries_)
        if (SameName(entry.name, name)) {
            // An entry can outlive its object; one that the database no longer finds is treated as
            // absent.
            if (database() && database()->get(entry.id)) return entry.id;
            return {};
        }
    return {};
}

ObjectId Dictionary::setAt(std::string_view name, std::unique_ptr<DbObject> object) {
    Database* db = database();
    if (!db || name.empty() || !object) return {};
    willChange();
    // Taken now, because object is empty once it has been moved into the database's list.
    DbObject& added = *object;
    db->willAdd(added, UndoJournal::Container::Objects, nullptr);
    // Makes the dictionary the owner and must come before added.id() is stored, since an object
    // outside a database has a null id.
    db->adopt(added, handle());
    db->objects_.push_back(std::move(object));
    db->objectChanged(added);
    for (Entry& entry : entries_)
        if (SameName(entry.name, name)) {
            // Replacing erases the former object and reuses its entry, which keeps its place and
            // the spelling of its name.
            if (DbObject* old = db->get(entry.id)) old->erase();
            entry.id = added.id();
            return entry.id;
        }
    entries_.push_back({std::string(name), added.id()});
    return added.id();
}

bool Dictionary::remove(std::string_view name) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (SameName(it->name, name)) {
            willChange();
            if (DbObject* old = database() ? database()->get(it->id) : nullptr) old->erase();
            // Invalidates the iterator, so the loop has to end here.
            entries_.erase(it);
            return true;
        }
    return false;
}

std::vector<Dictionary::Entry> Dictionary::entries() const {
    std::vector<Entry> result;
    for (const Entry& entry : entries_)
        if (!database() || database()->get(entry.id)) result.push_back(entry);
    return result;
}

double LinetypeRecord::patternLength() const {
    double total = 0.0;
    // Gaps are stored negative, so the sizes are added: .5, -.25, 0, -.25 gives 1.0.
    for (const Element& e : elements_) total += std::fabs(e.length);
    return total;
}

BlockRecord::BlockRecord(std::string name) : SymbolRecord("BLOCK_RECORD", std::move(name)) {}
BlockRecord::~BlockRecord() = default;

bool BlockRecord::isLayout() const {
    // The model space has to match in full, whereas a paper space matches by its first 12
    // characters, so "*Paper_Space0" is a layout too.
    return SameName(name(), "*Model_Space") ||
           (name().size() >= 12 && SameName(std::string_view(name()).substr(0, 12), "*Paper_Space"));
}

ObjectId BlockRecord::append(std::unique_ptr<Entity> entity) {
    if (!entity) return {};
    Entity& added = *entity;
    Database* db = database();
    if (db) db->willAdd(added, UndoJournal::Container::BlockEntities, this);
    entities_.push_back(std::move(entity));
    if (db) {
        db->adoptEntity(added, handle());
        db->objectChanged(added);
        return added.id();
    }
    // The entity has been added all the same; it has no id until the block itself enters a
    // database and addRecord adopts it.
    return {};
}

std::vector<Entity*> BlockRecord::entities() const {
    std::vector<Entity*> result;
    result.reserve(entities_.size());
    for (const auto& e : entities_)
        if (!e->isErased()) result.push_back(e.get());
    return result;
}

std::vector<ObjectId> BlockRecord::entityIds() const {
    std::vector<ObjectId> result;
    for (const auto& e : entities_)
        if (!e->isErased() && !e->id().isNull()) result.push_back(e->id());
    return result;
}

void BlockRecord::eraseEntities() {
    // Sets the flags alone; the memory is released by removeErased.
    for (auto& e : entities_) e->erase();
}

void BlockRecord::removeErased() {
    // Steps of the journal may hold the entities freed here: they go first.
    if (Database* db = database(); db && db->undoJournal().isRecording()) db->undoJournal().clear();
    // Frees the entities for good, so pointers obtained from entities() before may dangle. The
    // database has to forget an entity while it still exists.
    std::erase_if(entities_, [this](const std::unique_ptr<Entity>& e) {
        if (!e->isErased()) return false;
        if (Database* db = database()) db->forget(*e);
        return true;
    });
}

std::unique_ptr<DbObject> BlockRecord::stateImage() const {
    auto image = std::make_unique<BlockRecord>(name());
    // The image carries the name and header data but no entities; those are announced one by one
    // when appended or erased.
    image->restoreState(*this);
    return image;
}

void BlockRecord::restoreState(const DbObject& other) {
    const auto& image = static_cast<const BlockRecord&>(other);
    SymbolRecord::operator=(image);
    origin_ = image.origin_;
    blockRaw_ = image.blockRaw_;
    endRaw_ = image.endRaw_;
    blockHandle_ = image.blockHandle_;
    endHandle_ = image.endHandle_;
    description_ = image.description_;
}

SymbolTableBase::~SymbolTableBase() = default;

void SymbolRecord::setName(std::string name) {
    willChange();
    // The old name is kept for the table, which needs it to find the list the record is still
    // filed in.
    std::string old = std::move(name_);
    name_ = std::move(name);
    if (Database* db = database())
        if (auto* table = db->get<SymbolTableBase>(ownerId())) table->renamed(*this, old);
}

void SymbolRecord::restoreState(const DbObject& image) {
    std::string old = name_;
    const std::size_t position = position_;  // where the table's index files it
    *this = static_cast<const SymbolRecord&>(image);
    // The assignment has overwritten the position with the image's. It must be back before renamed
    // runs, which uses it to tell whether the record is filed.
    position_ = position;
    if (Database* db = database(); db && old != name_)
        if (auto* table = db->get<SymbolTableBase>(ownerId())) table->renamed(*this, old);
}

// Positions in the records are left stale; with indexed_ at 0 renamed ignores them, and the next
// lookup assigns them afresh.
void SymbolTableBase::forgetIndex() const {
    byName_.clear();
    indexed_ = 0;
}

void SymbolTableBase::indexNewRecords() const {
    // Files just what was added since the last call: with 3 of 5 records indexed, those at 3 and
    // 4. Erased records are filed as well.
    for (; indexed_ < records_.size(); ++indexed_) {
        SymbolRecord& record = *records_[indexed_];
        record.position_ = indexed_;
        byName_[UpperName(record.name())].push_back(&record);
    }
}

void SymbolTableBase::renamed(SymbolRecord& record, std::string_view oldName) {
    // A record not filed yet is filed under its new name when it is.
    if (record.position_ == SymbolRecord::kNotIndexed || record.position_ >= indexed_ ||
        records_[record.position_].get() != &record)
        return;
    if (const auto old = byName_.find(UpperName(oldName)); old != byName_.end()) {
        std::erase(old->second, &record);
        if (old->second.empty()) byName_.erase(old);
    }
    std::vector<SymbolRecord*>& named = byName_[UpperName(record.name())];
    // Keeps the list in table order, so that findRecord returns the earliest live record: position
    // 5 goes between 2 and 7.
    named.insert(
        std::upper_bound(named.begin(), named.end(), &record,
                         [](const SymbolRecord* a, const SymbolRecord* b) { return a->position_ < b->position_; }),
        &record);
}

SymbolRecord* SymbolTableBase::findRecord(std::string_view name) const {
    indexNewRecords();
    const auto found = byName_.find(UpperName(name));
    if (found == byName_.end()) return nullptr;
    // Several records can share a name when earlier ones were erased, so the list is searched for
    // a live one.
    for (SymbolRecord* r : found->second)
        if (!r->isErased() && SameName(r->name(), name)) return r;
    return nullptr;
}

ObjectId SymbolTableBase::lookup(std::string_view name) const {
    const SymbolRecord* record = findRecord(name);
    return record ? record->id() : ObjectId();
}

std::size_t SymbolTableBase::size() const {
    std::size_t n = 0;
    for (const auto& r : records_) n += r->isErased() ? 0 : 1;
    return n;
}

std::vector<SymbolRecord*> SymbolTableBase::liveRecords() const {
    std::vector<SymbolRecord*> result;
    for (const auto& r : records_)
        if (!r->isErased()) result.push_back(r.get());
    return result;
}

ObjectId SymbolTableBase::addRecord(std::unique_ptr<SymbolRecord> record) {
    // An erased record does not block its name. A record that already belongs to a database is
    // refused, as it would get two owners.
    if (!record || record->name().empty() || findRecord(record->name()) || record->database()) return {};
    SymbolRecord& added = *record;
    Database* db = database();
    if (db) db->willAdd(added, UndoJournal::Container::TableRecords, this);
    records_.push_back(std::move(record));
    if (db) {
        db->adopt(added, handle());
        if (auto* block = dynamic_cast<BlockRecord*>(&added)) {
            // Handles the block already has are kept; 0 means there is none yet.
            if (!block->blockHandle_) block->blockHandle_ = db->newHandle();
            if (!block->endHandle_) block->endHandle_ = db->newHandle();
            // Entities appended while the block stood outside a database have no ids so far; they
            // get them here, once the block has its own handle to be their owner.
            for (auto& e : block->entities_) db->adoptEntity(*e, block->handle());
        }
        db->objectChanged(added);
    }
    // Null for a table outside a database, although the record was added.
    return added.id();
}

}  // namespace cad
