/*
 * Keeps the objects of a drawing findable by handle and reports their changes to the undo journal
 * and to the observers. The index holds plain pointers, while the tables, the blocks and objects_
 * hold the objects themselves. An object enters through adopt, which ties it to the database,
 * settles its handle and registers it. The journal has to hear of a change before it happens,
 * because it keeps the earlier state; willChange, willAdd and the header functions are built
 * around that order.
 */
#include "cadhost/db/database.h"

#include <dlfcn.h>

#include <algorithm>
#include <utility>

#include "dxf_io.h"
#include "names.h"

namespace cad {

std::filesystem::path DefaultLinetypeFile() {
    // The library lies in <prefix>/lib (or lib/<multiarch>); the file in
    // <prefix>/share/cadhost.
    Dl_info info{};
    // Asks the dynamic loader which file this function was loaded from. For
    // /usr/lib/x86_64-linux-gnu/libx.so the loop tries /usr/lib/x86_64-linux-gnu, /usr/lib and
    // then /usr, where share/cadhost lies. If nothing is found, the bare name is returned, which
    // resolves against the working directory.
    if (dladdr(reinterpret_cast<void*>(&DefaultLinetypeFile), &info) && info.dli_fname) {
        std::error_code ec;
        std::filesystem::path dir = std::filesystem::weakly_canonical(info.dli_fname, ec).parent_path();
        for (int up = 0; up < 3 && !dir.empty(); ++up, dir = dir.parent_path()) {
            const std::filesystem::path candidate = dir / "share" / "cadhost" / "acadiso.lin";
            if (std::filesystem::exists(candidate, ec)) return candidate;
        }
    }
    return "acadiso.lin";
}

Database::Database() : journal_(std::make_unique<UndoJournal>(*this)) {
    // The tables have no owner, hence the 0. They are adopted in this fixed order, before any
    // record can refer to them.
    const auto makeTable = [this](auto& table, const char* name) {
        table = std::make_unique<typename std::remove_reference_t<decltype(table)>::element_type>(name);
        adopt(*table, 0);
    };
    makeTable(viewports_, "VPORT");
    makeTable(linetypes_, "LTYPE");
    makeTable(layers_, "LAYER");
    makeTable(textStyles_, "STYLE");
    makeTable(views_, "VIEW");
    makeTable(ucss_, "UCS");
    makeTable(appIds_, "APPID");
    makeTable(dimStyles_, "DIMSTYLE");
    makeTable(blocks_, "BLOCK_RECORD");
}

Database::~Database() = default;

// A handle below dense_.size() is never kept in sparse_, so an empty slot there already means "not
// found". insert upholds this when the table grows.
DbObject* Database::HandleIndex::find(std::uint64_t handle) const {
    if (handle < dense_.size()) return dense_[handle];
    if (sparse_.empty()) return nullptr;
    const auto it = sparse_.find(handle);
    return it == sparse_.end() ? nullptr : it->second;
}

bool Database::HandleIndex::insert(std::uint64_t handle, DbObject* object) {
    if (find(handle)) return false;
    ++count_;
    if (handle < dense_.size()) {
        dense_[handle] = object;
        return true;
    }
    // Grow the table while it stays at most a few times the object count.
    const std::uint64_t limit = std::max<std::uint64_t>(1u << 16, 4 * static_cast<std::uint64_t>(count_));
    if (handle < limit) {
        // The first object, with handle 1, gives a table of 1 + 0 + 64 = 65 slots under a limit of
        // 65536. With 100000 objects the limit is 400000, and a handle beyond it goes into the
        // map, so one huge handle cannot blow up the table.
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(limit, handle + handle / 2 + 64));
        dense_.resize(size, nullptr);
        // Entries of the map that the grown table now covers must move over, since find no longer
        // looks for them in the map.
        for (auto it = sparse_.begin(); it != sparse_.end();) {
            if (it->first < dense_.size()) {
                dense_[it->first] = it->second;
                it = sparse_.erase(it);
            } else {
                ++it;
            }
        }
        dense_[handle] = object;
        return true;
    }
    sparse_.emplace(handle, object);
    return true;
}

void Database::HandleIndex::erase(std::uint64_t handle) {
    if (handle < dense_.size()) {
        if (dense_[handle]) {
            dense_[handle] = nullptr;
            --count_;
        }
    } else if (sparse_.erase(handle)) {
        --count_;
    }
}

void Database::forget(const DbObject& object) {
    // The slot may belong to another object with the same handle; only the object's own entry is
    // removed.
    if (index_.find(object.handle_) == &object) index_.erase(object.handle_);
    if (const auto* entity = dynamic_cast<const Entity*>(&object))
        for (const auto& sub : dxf::ObjectAccess::subEntities(*entity)) forget(*sub);
}

void Database::forgetTree(const DbObject& object) {
    forget(object);
    if (const auto* block = dynamic_cast<const BlockRecord*>(&object))
        for (const auto& e : block->entities_) forget(*e);
}

// Counterpart of forgetTree: puts an object back into the index with its sub-entities and, for a
// block, its entities. Handles and owners stay as they are, unlike with adopt.
void Database::registerTree(DbObject& object) {
    registerHandle(object);
    if (auto* entity = dynamic_cast<Entity*>(&object))
        for (const auto& sub : dxf::ObjectAccess::subEntities(*entity)) registerHandle(*sub);
    if (auto* block = dynamic_cast<BlockRecord*>(&object))
        for (const auto& e : block->entities_) registerTree(*e);
}

Database::Observer::~Observer() = default;

void Database::addObserver(Observer* observer) {
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void Database::removeObserver(Observer* observer) { std::erase(observers_, observer); }

void Database::objectChanged(const DbObject& object) {
    // The loop runs over observers_ itself, so an observer must not add or remove observers from
    // within the call.
    for (Observer* observer : observers_) observer->objectChanged(object);
}

// Call this before altering the object: the journal takes its image now, and observers are told
// while the old values still stand.
void Database::willChange(DbObject& object) {
    journal_->objectWillChange(object);
    objectChanged(object);
    noteChange();
}

void Database::willAdd(DbObject& object, UndoJournal::Container container, DbObject* owner) {
    journal_->objectAdded(object, container, owner);
    noteChange();
}

void Database::HandleIndex::clear() {
    dense_.clear();
    sparse_.clear();
    count_ = 0;
}

void Database::registerHandle(DbObject& object) {
    // If the handle is taken, the object registered first keeps it and this one stays out of the
    // index. registerNewHandle reports that case instead.
    index_.insert(object.handle_, &object);
    // Keeps nextHandle_ above every handle seen: registering 0x2F moves it to at least 0x30.
    if (object.handle_ >= nextHandle_) nextHandle_ = object.handle_ + 1;
}

bool Database::registerNewHandle(DbObject& object) {
    if (!index_.insert(object.handle_, &object)) return false;
    if (object.handle_ >= nextHandle_) nextHandle_ = object.handle_ + 1;
    return true;
}

void Database::adopt(DbObject& object, std::uint64_t owner) {
    object.database_ = this;
    // A handle brought along is kept if it is free. Adopt an object only once, because a second
    // call would find its own handle taken and give it another.
    if (object.handle_ == 0 || index_.contains(object.handle_)) object.handle_ = newHandle();
    object.ownerHandle_ = owner;
    registerHandle(object);
    if (object.extras_) registerApplications(object.extras_->xdata);
}

void Database::registerApplications(const std::vector<RawTag>& xdata) {
    // The constructor adopts several tables before this one exists.
    if (!appIds_) return;
    // Extended data holds its texts as the file does, in caret notation.
    for (const RawTag& t : xdata) {
        if (t.code != 1001 || t.value.empty()) continue;
        const std::string name = t.value.find('^') == std::string::npos ? t.value : dxf::DecodeCaret(t.value);
        if (!appIds_->has(name)) appIds_->add(std::make_unique<SymbolRecord>("APPID", name));
    }
}

void Database::adoptEntity(Entity& entity, std::uint64_t owner) {
    adopt(entity, owner);
    // An id carries its database, so an entity coming from another drawing is recognised here and
    // falls back to layer "0", a text to style "Standard".
    if (entity.layerId().isNull() || entity.layerId().database() != this) entity.setLayer(layers_->lookup("0"));
    if (auto* text = dynamic_cast<Text*>(&entity))
        if (text->textStyleId().isNull() || text->textStyleId().database() != this)
            text->setTextStyle(textStyles_->lookup("Standard"));
    // Sub-entities get the entity as owner, so this must follow its own adoption, which may have
    // changed its handle. Their layers are not touched.
    for (const auto& sub : dxf::ObjectAccess::subEntities(std::as_const(entity))) adopt(*sub, entity.handle());
}

DbObject* Database::findObject(ObjectId id) const {
    if (id.database() != this) return nullptr;
    DbObject* object = index_.find(id.handle());
    // The index can still hold erased objects; to callers they do not exist.
    return object && !object->isErased() ? object : nullptr;
}

ObjectId Database::modelSpaceId() const { return blocks_->lookup("*Model_Space"); }
ObjectId Database::paperSpaceId() const { return blocks_->lookup("*Paper_Space"); }
// Precondition: the *Model_Space record exists, as it does once dxf::EnsureStandardObjects has
// run. The same goes for the dictionary below.
BlockRecord& Database::modelSpace() { return *blocks_->find("*Model_Space"); }
ObjectId Database::namedObjectsDictionaryId() const { return ObjectId(this, namedObjectsHandle_); }
Dictionary& Database::namedObjectsDictionary() { return *get<Dictionary>(namedObjectsDictionaryId()); }

ObjectId Database::addObject(std::unique_ptr<DbObject> object, ObjectId owner) {
    if (!object) return {};
    DbObject& added = *object;
    // Comes before adopt because a step keeps the handle counter as it was, and adopt may advance
    // it. Observers are told at the end, when the object has its handle and its place.
    willAdd(added, UndoJournal::Container::Objects, nullptr);
    adopt(added, owner.database() == this ? owner.handle() : 0);
    objects_.push_back(std::move(object));
    objectChanged(added);
    return added.id();
}

std::vector<DbObject*> Database::objects() const {
    std::vector<DbObject*> result;
    for (const auto& o : objects_)
        if (!o->isErased()) result.push_back(o.get());
    return result;
}

const TypedValues* Database::headerVariable(std::string_view name) const {
    // The pointer returned leads into header_, so do not keep it across a change of the header
    // variables.
    for (const HeaderVariable& v : header_)
        if (SameName(v.name, name)) return &v.values;
    return nullptr;
}

void Database::setHeaderVariable(std::string_view name, TypedValues values) {
    if (storeHeaderVariable(name, std::move(values))) noteChange();
}

bool Database::storeHeaderVariable(std::string_view name, TypedValues values, bool journaled) {
    // Must run before header_ is touched, so that the journal sees the old values. An unjournaled
    // change is still recorded while a step is open, but does not start a step of its own, which
    // would drop the steps waiting for redo.
    const auto keep = [&] {
        if (journaled || journal_->isStepOpen()) journal_->headerWillChange();
    };
    for (HeaderVariable& v : header_)
        if (SameName(v.name, name)) {
            if (v.values == values) return false;
            keep();
            v.values = std::move(values);
            return true;
        }
    keep();
    header_.push_back({std::string(name), std::move(values)});
    return true;
}

std::vector<std::string> Database::headerVariableNames() const {
    std::vector<std::string> names;
    for (const HeaderVariable& v : header_) names.push_back(v.name);
    return names;
}

double Database::ltscale() const {
    const TypedValues* v = headerVariable("$LTSCALE");
    return v && !v->empty() ? v->front().real() : 1.0;
}

void Database::setLtscale(double scale) { setHeaderVariable("$LTSCALE", {TypedValue(40, scale)}); }

int Database::dimzin() const {
    const TypedValues* v = headerVariable("$DIMZIN");
    return v && !v->empty() ? static_cast<int>(v->front().integer()) : 0;
}

void Database::setDimzin(int value) { setHeaderVariable("$DIMZIN", {TypedValue(70, value)}); }

// Measures model space afresh and stores the result without counting it as a change, so that
// merely asking for the extents does not make the drawing look modified. An empty model space
// leaves the stored values alone.
Extents3d Database::extents() {
    Extents3d box;
    if (const BlockRecord* space = blocks_->find("*Model_Space"))
        for (const Entity* e : space->entities()) box.addExtents(e->geomExtents());
    if (!box.isEmpty()) {
        storeHeaderVariable("$EXTMIN", {TypedValue(10, box.minPoint())}, false);
        storeHeaderVariable("$EXTMAX", {TypedValue(10, box.maxPoint())}, false);
    }
    return box;
}

}  // namespace cad
