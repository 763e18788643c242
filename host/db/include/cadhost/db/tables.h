#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cadhost/db/geometry.h"
#include "cadhost/db/object.h"

namespace cad {

class Entity;

// A record of a symbol table: a named object. Kinds that the database does
// not model in detail (VPORT, VIEW, UCS, APPID, DIMSTYLE) are SymbolRecords
// holding their groups as read.
class SymbolRecord : public DbObject {
public:
    // A record of the given table kind ("APPID", ...) with its name.
    SymbolRecord(std::string dxfName, std::string name) : dxfName_(std::move(dxfName)), name_(std::move(name)) {}
    std::string_view dxfName() const override { return dxfName_; }

    const std::string& name() const { return name_; }
    // Its table finds it by the new name from now on.
    void setName(std::string name);
    // Standard flags (DXF 70).
    int flags() const { return flags_; }
    void setFlags(int flags) {
        willChange();
        flags_ = flags;
    }

    // Groups of the record that are not modelled, as read.
    const std::vector<RawTag>& rawTags() const { return raw_; }

protected:
    SymbolRecord& operator=(const SymbolRecord&) = default;
    std::unique_ptr<DbObject> stateImage() const override { return imageOf(*this); }
    // A name restored is filed anew in the table's index.
    void restoreState(const DbObject& image) override;

private:
    friend struct dxf::ObjectAccess;
    friend class SymbolTableBase;
    std::string dxfName_;
    std::string name_;
    int flags_ = 0;
    std::vector<RawTag> raw_;
    // Its place in its table once the table's name index holds it.
    std::size_t position_ = kNotIndexed;
    static constexpr std::size_t kNotIndexed = static_cast<std::size_t>(-1);
};

// A layer. Colour index 1..255 (a negative index in the file means the layer
// is off; `isOff` tells and `colorIndex` gives the positive value).
class LayerRecord : public SymbolRecord {
public:
    explicit LayerRecord(std::string name = {}) : SymbolRecord("LAYER", std::move(name)) {}

    int colorIndex() const { return colorIndex_; }
    // Only the low 16 bits count, as for an entity; a layer's colour is 1 to
    // 255, anything else is refused (false, the colour stays).
    bool setColorIndex(int index) {
        const int color = static_cast<std::uint16_t>(index);
        if (color < 1 || color > 255) return false;
        willChange();
        colorIndex_ = color;
        return true;
    }
    bool isOff() const { return off_; }
    void setOff(bool off) {
        willChange();
        off_ = off;
    }
    // Frozen (flag 1) and locked (flag 4) are bits of the standard flags.
    bool isFrozen() const { return (flags() & 1) != 0; }
    void setFrozen(bool frozen) { setFlags(frozen ? flags() | 1 : flags() & ~1); }
    bool isLocked() const { return (flags() & 4) != 0; }
    void setLocked(bool locked) { setFlags(locked ? flags() | 4 : flags() & ~4); }
    // Null means the drawing's "Continuous".
    ObjectId linetypeId() const { return linetypeId_; }
    void setLinetype(ObjectId id) {
        willChange();
        linetypeId_ = id;
    }
    bool isPlottable() const { return plottable_; }
    void setPlottable(bool on) {
        willChange();
        plottable_ = on;
    }
    // Plot style name. Drawings of the host plot by colour, where a layer's
    // plot style name has no effect; it is kept while the drawing is open
    // and not written to the file (the layer's plot style handle, group 390,
    // of a file read is written back as read).
    const std::string& plotStyleName() const { return plotStyleName_; }
    void setPlotStyleName(std::string name) {
        willChange();
        plotStyleName_ = std::move(name);
    }
    // Lineweight in hundredths of a millimetre; -3 default, -2 by block, -1 by layer.
    int lineweight() const { return lineweight_; }
    void setLineweight(int weight) {
        willChange();
        lineweight_ = weight;
    }

protected:
    bool isEssential() const override;
    LayerRecord& operator=(const LayerRecord&) = default;
    std::unique_ptr<DbObject> stateImage() const override { return imageOf(*this); }
    void restoreState(const DbObject& image) override { *this = static_cast<const LayerRecord&>(image); }

private:
    friend struct dxf::ObjectAccess;
    int colorIndex_ = 7;
    bool off_ = false;
    ObjectId linetypeId_;
    bool plottable_ = true;
    std::string plotStyleName_;
    int lineweight_ = -3;
};

// A linetype: a repeating pattern of dashes (positive lengths), gaps
// (negative) and dots (0), in drawing units.
class LinetypeRecord : public SymbolRecord {
public:
    explicit LinetypeRecord(std::string name = {}) : SymbolRecord("LTYPE", std::move(name)) {}

    struct Element {
        double length = 0.0;
        // Complex elements: flags (DXF 74), shape number or text index (75),
        // style (340), scale (46), rotation (50), offsets (44, 45), text (9).
        int flags = 0;
        int shape = 0;
        ObjectId styleId;
        double scale = 1.0;
        double rotation = 0.0;
        double offsetX = 0.0;
        double offsetY = 0.0;
        std::string text;
    };

    const std::string& description() const { return description_; }
    void setDescription(std::string text) {
        willChange();
        description_ = std::move(text);
    }
    const std::vector<Element>& elements() const { return elements_; }
    void setElements(std::vector<Element> elements) {
        willChange();
        elements_ = std::move(elements);
        lengthAsRead_.reset();
    }
    // The sum of the absolute element lengths.
    double patternLength() const;

protected:
    bool isEssential() const override;
    LinetypeRecord& operator=(const LinetypeRecord&) = default;
    std::unique_ptr<DbObject> stateImage() const override { return imageOf(*this); }
    void restoreState(const DbObject& image) override { *this = static_cast<const LinetypeRecord&>(image); }

private:
    friend struct dxf::ObjectAccess;
    std::string description_;
    std::vector<Element> elements_;
    // The total length the file gave (group 40), written back while the
    // elements are those read: writers round it their own way.
    std::optional<double> lengthAsRead_;
};

// A text style. The obliquing angle is in radians, as set; DXF stores degrees.
class TextStyleRecord : public SymbolRecord {
public:
    explicit TextStyleRecord(std::string name = {}) : SymbolRecord("STYLE", std::move(name)) {}

    const std::string& fontFile() const { return fontFile_; }
    void setFontFile(std::string file) {
        willChange();
        fontFile_ = std::move(file);
    }
    const std::string& bigFontFile() const { return bigFontFile_; }
    void setBigFontFile(std::string file) {
        willChange();
        bigFontFile_ = std::move(file);
    }
    // 0 means the height is given with each text.
    double textSize() const { return textSize_; }
    void setTextSize(double size) {
        willChange();
        textSize_ = size;
    }
    double widthFactor() const { return widthFactor_; }
    void setWidthFactor(double factor) {
        willChange();
        widthFactor_ = factor;
    }
    double obliquingAngle() const { return obliquingAngle_; }
    void setObliquingAngle(double radians) {
        willChange();
        obliquingAngle_ = radians;
    }
    double priorSize() const { return priorSize_; }

protected:
    TextStyleRecord& operator=(const TextStyleRecord&) = default;
    std::unique_ptr<DbObject> stateImage() const override { return imageOf(*this); }
    void restoreState(const DbObject& image) override { *this = static_cast<const TextStyleRecord&>(image); }

private:
    friend struct dxf::ObjectAccess;
    std::string fontFile_ = "txt";
    std::string bigFontFile_;
    double textSize_ = 0.0;
    double widthFactor_ = 1.0;
    double obliquingAngle_ = 0.0;
    int generation_ = 0;
    double priorSize_ = 2.5;
};

// A block definition: a named, ordered list of entities with a base point.
// It may be made on its own (std::make_unique<BlockRecord>("NAME")), filled
// and added to a drawing's block table later; until then it owns its
// entities, which get their ids when the block is added.
class BlockRecord : public SymbolRecord {
public:
    explicit BlockRecord(std::string name = {});
    ~BlockRecord() override;

    Point3d origin() const { return origin_; }
    void setOrigin(Point3d origin) {
        willChange();
        origin_ = origin;
    }
    bool isLayout() const;  // "*Model_Space", "*Paper_Space..."

    // Appends the entity; the block owns it from now on. The id is null while
    // the block is not part of a drawing, and for a null entity. When the
    // block is in a drawing (or is added to one), an entity without a layer
    // goes on layer "0" and a text without a style gets "Standard".
    ObjectId append(std::unique_ptr<Entity> entity);

    // The entities that are not erased, in order.
    std::vector<Entity*> entities() const;
    std::vector<ObjectId> entityIds() const;
    // Calls visit(const Entity&) for each entity that is not erased, in
    // order, without collecting them first (for walks over large blocks).
    // Defined in database.h, where entities are complete.
    template <class Visit>
    void forEachEntity(Visit&& visit) const;
    // Erases every entity of the block.
    void eraseEntities();
    // Frees the erased entities for good: their ids then lead nowhere, and
    // pointers to them must not be used any more. For a block rebuilt over
    // and over (a preview), so that erased geometry does not pile up.
    void removeErased();

protected:
    bool isEssential() const override { return isLayout() && database(); }
    // The block's own state; its list of entities is the undo journal's
    // business (entities added and removed), not part of the image.
    std::unique_ptr<DbObject> stateImage() const override;
    void restoreState(const DbObject& image) override;

private:
    friend class Database;
    friend class SymbolTableBase;
    friend struct dxf::ObjectAccess;
    Point3d origin_{};
    std::vector<std::unique_ptr<Entity>> entities_;
    // The BLOCK and ENDBLK groups that are not modelled, and their handles.
    std::vector<RawTag> blockRaw_;
    std::vector<RawTag> endRaw_;
    std::uint64_t blockHandle_ = 0;
    std::uint64_t endHandle_ = 0;
    std::string description_;
};

// The records of one table, in the order added. Look-up ignores erased
// records and compares names ignoring ASCII case.
class SymbolTableBase : public DbObject {
public:
    explicit SymbolTableBase(std::string tableName) : tableName_(std::move(tableName)) {}
    ~SymbolTableBase() override;
    std::string_view dxfName() const override { return "TABLE"; }
    // "LAYER", "LTYPE", ...
    const std::string& tableName() const { return tableName_; }

    ObjectId lookup(std::string_view name) const;
    bool has(std::string_view name) const { return !lookup(name).isNull(); }
    std::size_t size() const;  // records not erased

protected:
    // A table itself never changes once made (its records are added to it).
    std::unique_ptr<DbObject> stateImage() const override { return nullptr; }
    void restoreState(const DbObject&) override {}
    SymbolRecord* findRecord(std::string_view name) const;
    // Adds the record to the table and the table's drawing. Null when the name
    // is empty or already taken by a record that is not erased.
    ObjectId addRecord(std::unique_ptr<SymbolRecord> record);
    std::vector<SymbolRecord*> liveRecords() const;

private:
    friend class Database;
    friend class SymbolRecord;
    friend class UndoJournal;
    friend class dxf::Reader;
    friend struct dxf::ObjectAccess;
    // Files the records appended since (the reader appends them straight
    // to records_) under their names.
    void indexNewRecords() const;
    void renamed(SymbolRecord& record, std::string_view oldName);
    // Undo took a record out or put one back: file them all anew.
    void forgetIndex() const;

    std::string tableName_;
    std::vector<std::unique_ptr<SymbolRecord>> records_;
    std::vector<RawTag> raw_;
    // What look-up goes through, so that finding a name costs the same in a
    // table of fifty thousand records as in one of five: every record by its
    // name in upper case, each name's records in table order (a name is
    // taken by the first of them not erased). The first indexed_ records of
    // records_ are filed.
    mutable std::unordered_map<std::string, std::vector<SymbolRecord*>> byName_;
    mutable std::size_t indexed_ = 0;
};

template <class Record>
class SymbolTable : public SymbolTableBase {
public:
    using SymbolTableBase::SymbolTableBase;

    // The record named `name`, not erased; nullptr when there is none.
    Record* find(std::string_view name) const { return static_cast<Record*>(findRecord(name)); }
    ObjectId add(std::unique_ptr<Record> record) { return addRecord(std::move(record)); }
    std::vector<Record*> records() const {
        std::vector<Record*> result;
        for (SymbolRecord* r : liveRecords()) result.push_back(static_cast<Record*>(r));
        return result;
    }
};

using LayerTable = SymbolTable<LayerRecord>;
using LinetypeTable = SymbolTable<LinetypeRecord>;
using TextStyleTable = SymbolTable<TextStyleRecord>;
using BlockTable = SymbolTable<BlockRecord>;
using RecordTable = SymbolTable<SymbolRecord>;

}  // namespace cad
