#pragma once

// What the DXF reader and writer share: access to the objects' stored parts
// and the group-code table of each modelled kind. Each kind is declared once
// (dxf_schema.cpp) as its subclass markers and fields; reading dispatches a
// group to the field of its code, writing goes through the fields in order.

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cadhost/db/database.h"
#include "dxf_tags.h"

namespace cad::dxf {

class ReadContext;
class WriteContext;

// The parts of an object that most objects lack.
struct ObjectExtras {
    // Application groups ("102 {ACAD_REACTORS" ... "102 }") as read.
    std::vector<RawTag> appData;
    std::vector<RawTag> xdata;
    // Groups of the common entity part (true colour, transparency, ...) and
    // of the kind's own part that are not modelled.
    std::vector<RawTag> entityRaw;
    std::vector<RawTag> raw;
    // Entities that follow this one in the file and belong to it (ATTRIB
    // after INSERT, VERTEX after POLYLINE, and the closing SEQEND), as read.
    std::vector<std::unique_ptr<Entity>> subEntities;
};

template <class T>
struct Field {
    int code = 0;
    // 1 for a single group; 2 or 3 for a point (code, code + 10, code + 20).
    int span = 1;
    void (*read)(T&, const Tag&, ReadContext&) = nullptr;
    // Null for a group written by another field (the y of a vertex, ...).
    void (*write)(const T&, TagWriter&, const WriteContext&) = nullptr;
    // A field of a list (vertices, dash elements) takes every group of its
    // code; any other takes the first, and a later group of the same code
    // (a dimension style's second 70 is its text fill colour) is kept raw.
    bool repeats = false;
};

// The codes of the single fields already read from one object.
class FieldsRead {
public:
    // True the first time a single field's code comes (and for lists).
    template <class T>
    bool take(const Field<T>& f, int code) {
        if (f.repeats || code < 0 || code >= static_cast<int>(seen_.size())) return true;
        if (seen_[static_cast<std::size_t>(code)]) return false;
        seen_[static_cast<std::size_t>(code)] = true;
        return true;
    }

private:
    std::bitset<1072> seen_;
};

template <class T>
struct Subclass {
    std::string_view marker;
    std::vector<Field<T>> fields;
};

template <class T>
class Schema {
public:
    Schema(std::string_view dxfName, std::vector<Subclass<T>> subclasses)
        : dxfName_(dxfName), subclasses_(std::move(subclasses)) {
        dispatch_.fill(nullptr);
        for (const Subclass<T>& s : subclasses_)
            for (const Field<T>& f : s.fields)
                for (int i = 0; i < f.span; ++i)
                    if (f.code + 10 * i < static_cast<int>(dispatch_.size()))
                        dispatch_[static_cast<std::size_t>(f.code + 10 * i)] = &f;
    }

    std::string_view dxfName() const { return dxfName_; }
    const std::vector<Subclass<T>>& subclasses() const { return subclasses_; }
    const Field<T>* field(int code) const {
        return code >= 0 && code < static_cast<int>(dispatch_.size()) ? dispatch_[static_cast<std::size_t>(code)]
                                                                      : nullptr;
    }
    bool knowsMarker(std::string_view marker) const {
        for (const Subclass<T>& s : subclasses_)
            if (s.marker == marker) return true;
        return false;
    }
    void write(const T& object, TagWriter& w, const WriteContext& ctx) const {
        for (const Subclass<T>& s : subclasses_) {
            if (!s.marker.empty()) w.text(100, s.marker);
            for (const Field<T>& f : s.fields)
                if (f.write) f.write(object, w, ctx);
        }
    }

private:
    std::string_view dxfName_;
    std::vector<Subclass<T>> subclasses_;
    std::array<const Field<T>*, 1072> dispatch_{};
};

// Reads names to ids while a file is read; remembers references that could
// not be resolved yet (a block defined further on, a layer missing from the
// table) for the end of reading.
class ReadContext {
public:
    explicit ReadContext(Database& db) : db(db) {}

    ObjectId layer(std::string_view name, DbObject& user);
    ObjectId linetype(std::string_view name, DbObject& user);
    ObjectId textStyle(std::string_view name, DbObject& user);
    ObjectId block(std::string_view name, DbObject& user);
    ObjectId reference(std::uint64_t handle) const { return ObjectId(&db, handle); }

    // A reference that could not be set while reading: by name to a record
    // not (yet) in its table, or to a record whose handle comes at the end.
    struct Pending {
        DbObject* user;
        int kind;  // 0 layer, 1 linetype, 2 text style, 3 block
        std::string name;
        SymbolRecord* record = nullptr;
    };
    std::vector<Pending> pending;
    Database& db;

    // Notes a repair of the object; its handle and kind are taken when
    // reading ends (objects of files without handles get theirs then).
    void repair(const DbObject& object, Repair::Action action, std::string what) {
        repairs.push_back({&object, {action, 0, {}, std::move(what)}});
    }
    struct PendingRepair {
        const DbObject* object;
        Repair repair;
    };
    std::vector<PendingRepair> repairs;

private:
    ObjectId find(int kind, std::string_view name, DbObject& user);
    ObjectId idOf(int kind, SymbolRecord* record, DbObject& user);
    // Records found so far by the names written in the file: a drawing names
    // few layers and styles, so a short list compared exactly beats the
    // table's index (which folds the name's case first).
    struct Known {
        std::string name;
        SymbolRecord* record;
    };
    std::vector<Known> known_[4];
};

// Ids to names while a file is written.
class WriteContext {
public:
    explicit WriteContext(const Database& db, RepairReport* repairs = nullptr) : db(db), repairs_(repairs) {}
    // The name of the record `user` refers to, or the fallback when it has
    // none (the default), or one missing or erased; an audit notes the
    // replacement of one missing or erased, naming the record as `what`.
    std::string_view nameOf(ObjectId id, std::string_view fallback, const DbObject& user, std::string_view what) const;
    // The name of the block a reference inserts, also of one erased (which
    // reading the drawing again makes anew, empty).
    std::string_view blockNameOf(ObjectId id) const;
    const Database& db;
    // The entity being written lies in paper space.
    bool onPaper = false;

private:
    RepairReport* repairs_;
    // Names found by nameOf, by handle: entities name the same few layers
    // over and over, and nothing changes while a drawing is written.
    struct KnownName {
        const Database* db = nullptr;
        std::uint64_t handle = 0;
        std::string_view name;
    };
    mutable std::array<KnownName, 64> knownNames_{};
};

struct ObjectAccess {
    static std::uint64_t& handle(DbObject& o) { return o.handle_; }
    static std::uint64_t& owner(DbObject& o) { return o.ownerHandle_; }
    static std::uint64_t handle(const DbObject& o) { return o.handle_; }
    static std::uint64_t owner(const DbObject& o) { return o.ownerHandle_; }
    static Database*& database(DbObject& o) { return o.database_; }
    static ObjectExtras& extras(DbObject& o) {
        if (!o.extras_) o.extras_ = std::make_unique<ObjectExtras>();
        return *o.extras_;
    }
    static const ObjectExtras& extras(const DbObject& o) {
        static const ObjectExtras none;
        return o.extras_ ? *o.extras_ : none;
    }
    static std::vector<RawTag>& appData(DbObject& o) { return extras(o).appData; }
    static const std::vector<RawTag>& appData(const DbObject& o) { return extras(o).appData; }
    static std::vector<RawTag>& xdata(DbObject& o) { return extras(o).xdata; }

    static std::vector<RawTag>& entityRaw(Entity& e) { return extras(e).entityRaw; }
    static const std::vector<RawTag>& entityRaw(const Entity& e) { return extras(e).entityRaw; }
    static std::vector<std::unique_ptr<Entity>>& subEntities(Entity& e) { return extras(e).subEntities; }
    static const std::vector<std::unique_ptr<Entity>>& subEntities(const Entity& e) { return extras(e).subEntities; }
    static bool& paperSpace(Entity& e) { return e.paperSpace_; }

    static SymbolRecord* findRecord(const SymbolTableBase& t, std::string_view name) { return t.findRecord(name); }
    static std::vector<RawTag>& raw(SymbolRecord& r) { return r.raw_; }
    static std::vector<RawTag>& raw(SymbolTableBase& t) { return t.raw_; }
    static const std::vector<RawTag>& raw(const SymbolTableBase& t) { return t.raw_; }
    static std::vector<std::unique_ptr<SymbolRecord>>& records(SymbolTableBase& t) { return t.records_; }
    static const std::vector<std::unique_ptr<SymbolRecord>>& records(const SymbolTableBase& t) { return t.records_; }
    static std::vector<std::unique_ptr<Entity>>& entities(BlockRecord& b) { return b.entities_; }
    static const std::vector<std::unique_ptr<Entity>>& entities(const BlockRecord& b) { return b.entities_; }
    static std::vector<RawTag>& blockRaw(BlockRecord& b) { return b.blockRaw_; }
    static const std::vector<RawTag>& blockRaw(const BlockRecord& b) { return b.blockRaw_; }
    static std::vector<RawTag>& endRaw(BlockRecord& b) { return b.endRaw_; }
    static const std::vector<RawTag>& endRaw(const BlockRecord& b) { return b.endRaw_; }
    static std::uint64_t& blockHandle(BlockRecord& b) { return b.blockHandle_; }
    static std::uint64_t& endHandle(BlockRecord& b) { return b.endHandle_; }
    static std::uint64_t blockHandle(const BlockRecord& b) { return b.blockHandle_; }
    static std::uint64_t endHandle(const BlockRecord& b) { return b.endHandle_; }

    static std::vector<Dictionary::Entry>& entries(Dictionary& d) { return d.entries_; }
    static const std::vector<Dictionary::Entry>& entries(const Dictionary& d) { return d.entries_; }
    static bool& hardOwner(Dictionary& d) { return d.hardOwner_; }
    static bool& hardEntries(Dictionary& d) { return d.hardEntries_; }
    static bool hardEntries(const Dictionary& d) { return d.hardEntries_; }
    static int& mergeStyle(Dictionary& d) { return d.mergeStyle_; }
    static TypedValues& items(Xrecord& x) { return x.items_; }
    static int& mergeStyle(Xrecord& x) { return x.mergeStyle_; }
    static std::vector<RawTag>& tags(RawObject& o) { return o.tags_; }
    static std::vector<RawTag>& tags(RawEntity& o) {
        o.changed();  // the caller may change them
        return o.tags_;
    }

    // Group-code tables of the modelled kinds.
    static const Schema<Entity>& entitySchema();
    static const Schema<Line>& lineSchema();
    static const Schema<Polyline>& polylineSchema();
    static const Schema<Solid>& solidSchema();
    static const Schema<Text>& textSchema();
    static const Schema<BlockReference>& insertSchema();
    static const Schema<LayerRecord>& layerSchema();
    static const Schema<LinetypeRecord>& linetypeSchema();
    static const Schema<TextStyleRecord>& styleSchema();
    static const Schema<BlockRecord>& blockRecordSchema();
    static const Schema<SymbolRecord>& recordSchema();

    // Raw groups a modelled entity kind keeps besides its fields.
    static std::vector<RawTag>& rawOf(Entity& e) { return extras(e).raw; }
    static const std::vector<RawTag>& rawOf(const Entity& e) { return extras(e).raw; }
    static std::uint64_t& namedObjectsHandle(Database& db) { return db.namedObjectsHandle_; }
    // The object of the handle, also when it is erased.
    static const DbObject* objectEvenErased(const Database& db, std::uint64_t handle) { return db.index_.find(handle); }
    static std::vector<std::vector<RawTag>>& classes(Database& db) { return db.classes_; }
    // Before an object of a drawing is changed through this access: the
    // drawing counts the change and its undo journal keeps the object's image.
    static void willChange(DbObject& o) { o.willChange(); }
};

// The subclass marker of a symbol table record kind ("AcDbLayerTableRecord").
std::string_view RecordMarker(std::string_view table);

// The groups of a LAYOUT object (after its owner) of the host's default
// plot settings on A3: model space's, or a paper space layout's.
std::vector<RawTag> LayoutTags(std::string_view name, bool model, int tabOrder, std::uint64_t blockRecord,
                               std::uint64_t viewport);

// Told of each standard record or object added: the object (the record, or
// the dictionary given an entry), where it belongs (the table's name, or
// "OBJECTS") and what was done, in words.
using StandardObjectAdded = std::function<void(const DbObject& object, std::string_view place, std::string what)>;

// Completes a drawing with every table, record and object a CAD program
// expects (layer "0", "Standard", layouts, the named objects dictionary, ...).
void EnsureStandardObjects(Database& db, const StandardObjectAdded& added = {});

}  // namespace cad::dxf
