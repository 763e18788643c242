#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cadhost/db/entities.h"
#include "cadhost/db/geometry.h"
#include "cadhost/db/object.h"
#include "cadhost/db/object_id.h"
#include "cadhost/db/repairs.h"
#include "cadhost/db/result.h"
#include "cadhost/db/tables.h"
#include "cadhost/db/typed_value.h"
#include "cadhost/db/undo_journal.h"

namespace cad {

// The path of the host's own metric linetype library "acadiso.lin", found next
// to the host's libraries (share/cadhost/acadiso.lin).
std::filesystem::path DefaultLinetypeFile();

// One drawing: its header variables, symbol tables, blocks with their
// entities, and the objects of its named objects dictionary. Made empty with
// createDefault or read from a DXF file; the drawing owns every object added
// to it, and an ObjectId of it stays valid while it lives.
//
//     auto db = cad::Database::createDefault();
//     auto line = std::make_unique<cad::Line>(cad::Point3d{0, 0, 0}, cad::Point3d{10, 0, 0});
//     db->modelSpace().append(std::move(line));
//     if (auto saved = db->saveDxf("out.dxf"); !saved) report(saved.error().describe());
class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The default drawing: layer "0", linetypes "ByBlock", "ByLayer" and
    // "Continuous", text style "Standard", "*Model_Space" and "*Paper_Space"
    // with their layouts, the named objects dictionary, metric header values.
    static std::unique_ptr<Database> createDefault();
    // Reads an ASCII DXF drawing (R12 to 2018). On a malformed or truncated
    // file the error names the file, the line and what was expected, and no
    // drawing is made.
    static Result<std::unique_ptr<Database>> readDxf(const std::filesystem::path& path);
    // The same from text in memory; `name` stands for the file in errors.
    static Result<std::unique_ptr<Database>> readDxfText(std::string_view text, std::string_view name);

    // Writes the drawing as DXF 2013 (AC1027), UTF-8, to a temporary file
    // beside `path` that then replaces it: an existing file is never left
    // half-written.
    Result<void> saveDxf(const std::filesystem::path& path) const;
    // The DXF text saveDxf writes.
    std::string writeDxfText() const;

    // What reading the drawing mended so that it holds together (a
    // reference to a missing linetype replaced, a name taken twice renamed,
    // a missing standard record added, ...), in the order done; empty for a
    // drawing made here.
    const RepairReport& repairs() const { return repairs_; }
    // What the drawing would need now: references that saving it would
    // replace (to records erased or never added), and what reading the
    // saved drawing would mend. Changes nothing.
    RepairReport audit() const;

    LayerTable& layers() { return *layers_; }
    LinetypeTable& linetypes() { return *linetypes_; }
    TextStyleTable& textStyles() { return *textStyles_; }
    BlockTable& blocks() { return *blocks_; }
    RecordTable& viewports() { return *viewports_; }
    RecordTable& views() { return *views_; }
    RecordTable& ucss() { return *ucss_; }
    RecordTable& appIds() { return *appIds_; }
    RecordTable& dimStyles() { return *dimStyles_; }
    const LayerTable& layers() const { return *layers_; }
    const LinetypeTable& linetypes() const { return *linetypes_; }
    const TextStyleTable& textStyles() const { return *textStyles_; }
    const BlockTable& blocks() const { return *blocks_; }

    ObjectId modelSpaceId() const;
    ObjectId paperSpaceId() const;
    BlockRecord& modelSpace();
    ObjectId namedObjectsDictionaryId() const;
    Dictionary& namedObjectsDictionary();

    // The object with this id when it exists, is not erased and is a T;
    // nullptr otherwise (also for an id of another drawing).
    template <class T = DbObject>
    T* get(ObjectId id) const {
        return dynamic_cast<T*>(findObject(id));
    }
    ObjectId idOf(std::uint64_t handle) const { return ObjectId(this, handle); }

    // Header variables. A variable holds one or more typed values ($EXTMIN
    // one point, $ACADVER one text, ...). Every variable of a file read is
    // kept and written back; $ACADVER, $HANDSEED and $DWGCODEPAGE are the
    // writer's. Setting the values a variable already has is no change.
    double ltscale() const;
    void setLtscale(double scale);
    int dimzin() const;
    void setDimzin(int value);
    const TypedValues* headerVariable(std::string_view name) const;
    void setHeaderVariable(std::string_view name, TypedValues values);
    std::vector<std::string> headerVariableNames() const;

    // Recomputes the extents of model space (from the entities' geometric
    // extents), stores them in $EXTMIN/$EXTMAX and gives them back; an empty
    // box when model space holds nothing with extents. Not counted as a
    // change: the extents follow from the entities, whose changes count.
    Extents3d extents();

    // The change counter: 0 for a drawing just made or read, one up for
    // every change of its content since (objects added, appended, erased;
    // header variables set to other values; records, dictionary entries,
    // xrecords, extended data and entity properties set, whatever the value;
    // a mutable accessor such as Polyline::data() used on an object of the
    // drawing). Saving leaves it as it is. Whoever wants to know whether a
    // drawing is unsaved remembers the value when it was opened or saved and
    // compares.
    std::uint64_t changeCount() const { return changeCount_; }

    // What each change did, for taking it back (see UndoJournal); it
    // records only once switched on.
    UndoJournal& undoJournal() { return *journal_; }
    const UndoJournal& undoJournal() const { return *journal_; }

    // Told of every object of the drawing that is about to change, was
    // added, or was brought back or taken out by undo and redo: what keeps a
    // cache of the drawing's entities (an index, a picture) current without
    // walking the whole drawing. Not told of objects read or made with the
    // drawing.
    class Observer {
    public:
        virtual ~Observer();
        virtual void objectChanged(const DbObject& object) = 0;
    };
    // The observer must stay alive until removed (or the drawing goes).
    void addObserver(Observer* observer);
    void removeObserver(Observer* observer);

    // Loads the linetype `name` (ignoring case) from a linetype file in the
    // ".lin" text format; false when the file cannot be read or does not
    // define it. True, with nothing changed, when the drawing already has it.
    // A bare file name not found in the working folder is looked for beside
    // the host's "acadiso.lin".
    bool loadLinetype(const std::filesystem::path& linFile, std::string_view name);

    // Adds an object to the OBJECTS section with the given owner (for
    // dictionary entries use Dictionary::setAt). Gives its new id.
    ObjectId addObject(std::unique_ptr<DbObject> object, ObjectId owner);

    // The handle the next new object gets ($HANDSEED).
    std::uint64_t handseed() const { return nextHandle_; }

    // Everything of the OBJECTS section, in order (erased ones left out).
    std::vector<DbObject*> objects() const;

private:
    Database();
    friend class BlockRecord;
    friend class DbObject;
    friend class SymbolTableBase;
    friend class Dictionary;
    friend class UndoJournal;
    friend class dxf::Reader;
    friend class dxf::Writer;
    friend struct dxf::ObjectAccess;

    DbObject* findObject(ObjectId id) const;
    // Gives the object its drawing and a new handle (when it has none yet),
    // and makes it findable.
    void adopt(DbObject& object, std::uint64_t owner);
    void adoptEntity(Entity& entity, std::uint64_t owner);
    void registerHandle(DbObject& object);
    void forget(const DbObject& object);
    // Makes the APPID records of the applications named in extended data.
    void registerApplications(const std::vector<RawTag>& xdata);
    std::uint64_t newHandle() { return nextHandle_++; }
    void noteChange() { ++changeCount_; }
    // Before an object of the drawing changes: the journal keeps its image,
    // the counter counts, the observers are told.
    void willChange(DbObject& object);
    // Before an object is added (to `owner`'s list, or the OBJECTS section).
    void willAdd(DbObject& object, UndoJournal::Container container, DbObject* owner);
    void objectChanged(const DbObject& object);
    // The handles of an object, its sub-entities and (a block) its entities
    // taken out of the index, or put back (undo and redo).
    void forgetTree(const DbObject& object);
    void registerTree(DbObject& object);
    // Sets a header variable without counting a change; false when it
    // already held these values. `journaled`: kept by the undo journal (a
    // value that only follows from the entities is kept only within a step).
    bool storeHeaderVariable(std::string_view name, TypedValues values, bool journaled = true);

    // Handles to objects: a table by handle for the dense handles a drawing
    // usually has, a hash map for far-off ones.
    class HandleIndex {
    public:
        DbObject* find(std::uint64_t handle) const;
        // False when the handle is taken.
        bool insert(std::uint64_t handle, DbObject* object);
        void erase(std::uint64_t handle);
        void clear();
        void reserve(std::size_t count) { dense_.reserve(count); }
        bool contains(std::uint64_t handle) const { return find(handle) != nullptr; }

    private:
        std::vector<DbObject*> dense_;
        std::unordered_map<std::uint64_t, DbObject*> sparse_;
        std::size_t count_ = 0;
    };

    // Registers an object read with its own handle; false when it is taken.
    bool registerNewHandle(DbObject& object);

    struct HeaderVariable {
        std::string name;
        TypedValues values;
    };

    std::vector<HeaderVariable> header_;
    std::vector<std::vector<RawTag>> classes_;
    std::unique_ptr<SymbolTable<SymbolRecord>> viewports_, views_, ucss_, appIds_, dimStyles_;
    std::unique_ptr<LinetypeTable> linetypes_;
    std::unique_ptr<LayerTable> layers_;
    std::unique_ptr<TextStyleTable> textStyles_;
    std::unique_ptr<BlockTable> blocks_;
    std::vector<std::unique_ptr<DbObject>> objects_;
    // Sections other than the known ones (THUMBNAILIMAGE, ACDSDATA, ...),
    // with their names, kept as read.
    std::vector<std::pair<std::string, std::vector<RawTag>>> otherSections_;
    HandleIndex index_;
    std::uint64_t nextHandle_ = 1;
    std::uint64_t namedObjectsHandle_ = 0;
    std::uint64_t changeCount_ = 0;
    std::vector<Observer*> observers_;
    std::unique_ptr<UndoJournal> journal_;
    RepairReport repairs_;
};

template <class Visit>
void BlockRecord::forEachEntity(Visit&& visit) const {
    for (const auto& e : entities_)
        if (!e->isErased()) visit(static_cast<const Entity&>(*e));
}

template <class T>
T* Dictionary::getAt(std::string_view name) const {
    return database() ? database()->get<T>(getAt(name)) : nullptr;
}

}  // namespace cad
