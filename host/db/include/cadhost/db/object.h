#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cadhost/db/object_id.h"
#include "cadhost/db/typed_value.h"

namespace cad {

class Database;
class UndoJournal;

namespace dxf {
class Reader;
class Writer;
struct ObjectAccess;
struct ObjectExtras;
}  // namespace dxf

// Everything a drawing holds is a DbObject: it has a handle (its id) once it
// belongs to a drawing, an owner, and may be erased. An erased object stays in
// memory until the drawing is closed (ids stay valid), but look-ups, `get`
// and saving no longer see it.
//
// Objects are never closed: whoever holds a pointer to an object of a drawing
// may use it while the drawing is open. The drawing owns every object that was
// added to it.
class DbObject {
public:
    virtual ~DbObject();

    // The DXF name of the object's kind ("LINE", "DICTIONARY", ...).
    virtual std::string_view dxfName() const = 0;

    ObjectId id() const;
    ObjectId ownerId() const;
    Database* database() const { return database_; }
    std::uint64_t handle() const { return handle_; }

    bool isErased() const { return erased_; }
    // Marks the object erased. False (and nothing changed) for what a drawing
    // cannot be without: model and paper space, layer "0", the linetypes
    // "ByBlock", "ByLayer" and "Continuous", the named objects dictionary.
    bool erase();

    // The object's extension dictionary, when it has one.
    ObjectId extensionDictionaryId() const;

    // Extended data (group codes 1000 to 1071, each application's items led
    // by a 1001 group with its name), exactly as read or set. The drawing
    // makes an APPID record for every application named.
    const std::vector<RawTag>& extendedData() const;
    void setExtendedData(std::vector<RawTag> tags);

protected:
    DbObject();
    virtual bool isEssential() const { return false; }
    // Every setter calls this before it changes anything: the drawing counts
    // the change and its undo journal keeps the object's state as it was.
    // Nothing for an object not (yet) in a drawing.
    void willChange();
    // A copy keeps the extended data, the groups not modelled and the
    // sub-entities; not the drawing, handle, owner or application groups
    // (reactors and extension dictionary belong to the original).
    DbObject(const DbObject& other);
    // Takes over the other's state (owner, erased, application groups,
    // extended data, groups not modelled), keeping its own drawing, handle
    // and sub-entities: what restoring the state an undo image kept means.
    DbObject& operator=(const DbObject& other);

    // The undo journal's images: a copy of everything the object holds, of
    // the object's own kind, and the way back to it. Every kind implements
    // both (a kind that can change must, or undo cannot restore it); the
    // journal checks that the image is of the object's kind.
    virtual std::unique_ptr<DbObject> stateImage() const = 0;
    virtual void restoreState(const DbObject& image) = 0;
    // For stateImage(): a copy by T's copy constructor that also keeps the
    // state the copy constructor leaves to the original.
    template <class T>
    static std::unique_ptr<DbObject> imageOf(const T& object) {
        std::unique_ptr<T> image(new T(object));
        image->DbObject::operator=(object);
        return image;
    }

private:
    friend class Database;
    friend class UndoJournal;
    friend struct dxf::ObjectAccess;

    Database* database_ = nullptr;
    std::uint64_t handle_ = 0;
    std::uint64_t ownerHandle_ = 0;
    // The undo step that already holds this object's image (or added it).
    std::uint64_t journalStep_ = 0;
    // What few objects have: application groups, extended data, groups not
    // modelled, sub-entities; made when first needed.
    std::unique_ptr<dxf::ObjectExtras> extras_;
    // Last, so that the first small members of a derived kind share its word.
    bool erased_ = false;
};

// An object of a kind the database does not model, kept group for group
// (everything after its handle and owner) and written back unchanged.
class RawObject : public DbObject {
public:
    RawObject(std::string dxfName, std::vector<RawTag> tags) : dxfName_(std::move(dxfName)), tags_(std::move(tags)) {}
    std::string_view dxfName() const override { return dxfName_; }
    const std::vector<RawTag>& tags() const { return tags_; }

protected:
    RawObject& operator=(const RawObject&) = default;
    std::unique_ptr<DbObject> stateImage() const override { return imageOf(*this); }
    void restoreState(const DbObject& image) override { *this = static_cast<const RawObject&>(image); }

private:
    friend struct dxf::ObjectAccess;
    std::string dxfName_;
    std::vector<RawTag> tags_;
};

// A dictionary of the OBJECTS section: names to objects, in the order added.
// Names are compared ignoring ASCII case, as the platform does.
class Dictionary : public DbObject {
public:
    Dictionary() = default;
    std::string_view dxfName() const override { return "DICTIONARY"; }

    struct Entry {
        std::string name;
        ObjectId id;
    };

    // The object stored under `name`; null when there is none or it is erased.
    ObjectId getAt(std::string_view name) const;
    // The object stored under `name` when it exists and is a T.
    template <class T>
    T* getAt(std::string_view name) const;

    // Adds `object` to the dictionary's drawing, owned by this dictionary, and
    // stores it under `name`, replacing (and erasing) what was stored there.
    // Null when the dictionary is not part of a drawing or `name` is empty.
    ObjectId setAt(std::string_view name, std::unique_ptr<DbObject> object);

    // Removes the entry (the object itself is erased). False when missing.
    bool remove(std::string_view name);

    // The entries whose objects are not erased, in order.
    std::vector<Entry> entries() const;

    // Duplicate record cloning flag (DXF 281), 1 (keep existing) by default.
    int mergeStyle() const { return mergeStyle_; }
    bool isHardOwner() const { return hardOwner_; }

protected:
    Dictionary& operator=(const Dictionary&) = default;
    std::unique_ptr<DbObject> stateImage() const override { return imageOf(*this); }
    void restoreState(const DbObject& image) override { *this = static_cast<const Dictionary&>(image); }

private:
    friend struct dxf::ObjectAccess;
    std::vector<Entry> entries_;
    bool hardOwner_ = false;
    // Entries written as hard-owner references (360) rather than soft ones
    // (350): as read, whatever the hard-owner flag says.
    bool hardEntries_ = false;
    int mergeStyle_ = 1;
};

// An extension record: a chain of typed items, kept exactly as set or read.
class Xrecord : public DbObject {
public:
    Xrecord() = default;
    explicit Xrecord(TypedValues items) : items_(std::move(items)) {}
    std::string_view dxfName() const override { return "XRECORD"; }

    const TypedValues& items() const { return items_; }
    // Replaces the whole chain.
    void setItems(TypedValues items) {
        willChange();
        items_ = std::move(items);
    }

    // Duplicate record cloning flag (DXF 280), 1 (keep existing) by default.
    int mergeStyle() const { return mergeStyle_; }

protected:
    Xrecord& operator=(const Xrecord&) = default;
    std::unique_ptr<DbObject> stateImage() const override { return imageOf(*this); }
    void restoreState(const DbObject& image) override { *this = static_cast<const Xrecord&>(image); }

private:
    friend struct dxf::ObjectAccess;
    TypedValues items_;
    int mergeStyle_ = 1;
};

}  // namespace cad
