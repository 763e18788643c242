// Reads an ASCII DXF file into a drawing. Sections, tables, blocks, entities
// and objects are taken apart here; the groups of each modelled kind go
// through its table in dxf_schema.cpp; everything else is kept raw.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "cadhost/base/cp1252.h"
#include "cadhost/base/system_error.h"
#include "cadhost/db/raw_geometry.h"
#include "dxf_io.h"
#include "names.h"

namespace cad::dxf {

using A = ObjectAccess;

// ---- ReadContext ---------------------------------------------------------

ObjectId ReadContext::idOf(int kind, SymbolRecord* record, DbObject& user) {
    if (record->handle() != 0) return record->id();
    // Records of files without handles get theirs when reading ends.
    pending.push_back({&user, kind, std::string(), record});
    return {};
}

ObjectId ReadContext::find(int kind, std::string_view name, DbObject& user) {
    std::string decoded;
    if (name.find('^') != std::string_view::npos) {
        decoded = DecodeCaret(name);
        name = decoded;
    }
    std::vector<Known>& known = known_[static_cast<std::size_t>(kind)];
    // Names of one pattern ("Layer_1", "Layer_2") part at their end.
    for (const Known& k : known)
        if (k.name.size() == name.size() && (name.empty() || k.name.back() == name.back()) && k.name == name)
            return idOf(kind, k.record, user);
    const SymbolTableBase* table = nullptr;
    switch (kind) {
        case 0:
            table = &db.layers();
            break;
        case 1:
            table = &db.linetypes();
            break;
        case 2:
            table = &db.textStyles();
            break;
        default:
            table = &db.blocks();
            break;
    }
    SymbolRecord* record = A::findRecord(*table, name);
    if (!record) {
        pending.push_back({&user, kind, std::string(name)});
        return {};
    }
    if (known.size() < 32) known.push_back({std::string(name), record});
    return idOf(kind, record, user);
}

ObjectId ReadContext::layer(std::string_view name, DbObject& user) { return find(0, name, user); }
ObjectId ReadContext::linetype(std::string_view name, DbObject& user) { return find(1, name, user); }
ObjectId ReadContext::textStyle(std::string_view name, DbObject& user) { return find(2, name, user); }
ObjectId ReadContext::block(std::string_view name, DbObject& user) { return find(3, name, user); }

namespace {

RawTag ToRaw(const Tag& t) { return RawTag{t.code, std::string(t.value)}; }

// The name a group kept as the file holds it gives, decoded from the caret
// notation.
std::string NameOfGroup(const RawTag& tag) {
    return tag.value.find('^') == std::string::npos ? tag.value : DecodeCaret(tag.value);
}

// Where the groups an object begins with end: its handle, application
// groups ("102 {NAME" ... "102 }") and owner.
std::size_t LeadingGroupsEnd(const std::vector<Tag>& tags) {
    std::size_t i = 0;
    bool owner = false;
    while (i < tags.size()) {
        const Tag& t = tags[i];
        if (t.code == 5) {
            ++i;
        } else if (t.code == 102 && !t.value.empty() && t.value.front() == '{') {
            while (i < tags.size() && !(tags[i].code == 102 && tags[i].value == "}")) ++i;
            if (i < tags.size()) ++i;
        } else if (t.code == 330 && !owner) {
            owner = true;
            ++i;
        } else {
            break;
        }
    }
    return i;
}

// Whether an entity of kind `owner` takes a follower of kind `type` as its
// part: ATTRIB and SEQEND follow an INSERT, VERTEX and SEQEND a POLYLINE.
// After anything else a follower is an entity of its own.
bool TakesFollower(std::string_view owner, std::string_view type) {
    if (owner == "INSERT") return type == "ATTRIB" || type == "SEQEND";
    if (owner == "POLYLINE") return type == "VERTEX" || type == "SEQEND";
    return false;
}

bool IsCommonEntityCode(int code) {
    switch (code) {
        case 6:
        case 8:
        case 48:
        case 60:
        case 62:
        case 67:
        case 284:
        case 347:
        case 370:
        case 390:
        case 420:
        case 430:
        case 440:
            return true;
        default:
            return false;
    }
}

// Entities of R12 files carry no subclass markers; written as a modern file
// they need them. The kinds known here get theirs: the common groups go
// under AcDbEntity, the rest under the kind's markers. Other kinds stay as
// they are.
void AddSubclassMarkers(std::string_view type, std::vector<RawTag>& tags) {
    for (const RawTag& t : tags)
        if (t.code == 100) return;  // written with markers already
    const auto flags = [&] {
        for (const RawTag& t : tags)
            if (t.code == 70) return GroupInteger(t).value_or(0);
        return 0;
    };
    // The marker of the kind, and for the kinds with two parts the groups
    // of the first part and the marker of the second.
    std::string_view first, second;
    std::vector<int> firstCodes;
    if (type == "CIRCLE")
        first = "AcDbCircle";
    else if (type == "POINT")
        first = "AcDbPoint";
    else if (type == "3DFACE")
        first = "AcDbFace";
    else if (type == "TRACE")
        first = "AcDbTrace";
    else if (type == "SEQEND")
        first = "";
    else if (type == "ARC") {
        first = "AcDbCircle";
        second = "AcDbArc";
        firstCodes = {39, 10, 20, 30, 40, 210, 220, 230};
    } else if (type == "ATTRIB" || type == "ATTDEF") {
        first = "AcDbText";
        second = type == "ATTRIB" ? "AcDbAttribute" : "AcDbAttributeDefinition";
        firstCodes = {39, 10, 20, 30, 40, 1, 50, 41, 51, 7, 71, 72, 11, 21, 31, 210, 220, 230};
    } else if (type == "POLYLINE") {
        const int f = flags();
        first = (f & 64)   ? "AcDbPolyFaceMesh"
                : (f & 16) ? "AcDbPolygonMesh"
                : (f & 8)  ? "AcDb3dPolyline"
                           : "AcDb2dPolyline";
    } else if (type == "VERTEX") {
        const int f = flags();
        first = "AcDbVertex";
        second = (f & 128)  ? ((f & 64) ? "AcDbPolyFaceMeshVertex" : "AcDbFaceRecord")
                 : (f & 64) ? "AcDbPolygonMeshVertex"
                 : (f & 32) ? "AcDb3dPolylineVertex"
                            : "AcDb2dVertex";
    } else {
        return;
    }
    std::vector<RawTag> common, part1, part2;
    for (RawTag& t : tags) {
        if (IsCommonEntityCode(t.code))
            common.push_back(std::move(t));
        else if (second.empty() || type == "VERTEX" ||
                 std::find(firstCodes.begin(), firstCodes.end(), t.code) != firstCodes.end())
            part1.push_back(std::move(t));
        else
            part2.push_back(std::move(t));
    }
    tags.clear();
    tags.push_back({100, "AcDbEntity"});
    tags.insert(tags.end(), common.begin(), common.end());
    if (!first.empty()) tags.push_back({100, std::string(first)});
    if (type == "VERTEX") {
        // AcDbVertex holds nothing of its own; all groups are the second part's.
        tags.push_back({100, std::string(second)});
        tags.insert(tags.end(), part1.begin(), part1.end());
        return;
    }
    tags.insert(tags.end(), part1.begin(), part1.end());
    if (!second.empty()) {
        tags.push_back({100, std::string(second)});
        tags.insert(tags.end(), part2.begin(), part2.end());
    }
}

}  // namespace

// ---- Reader --------------------------------------------------------------

class Reader {
public:
    Reader(std::string_view text, Database& db) : tagger_(text), ctx_(db), db_(db) {}
    Reader(TextSource& source, Database& db) : tagger_(source), ctx_(db), db_(db) {}

    void read();
    void finish();
    // Reads a whole drawing from the text (a string_view or a TextSource)
    // of a file of `bytes` bytes; throws ParseError.
    template <class Text>
    static std::unique_ptr<Database> readDrawing(Text& text, std::size_t bytes);

private:
    // The groups of one object after its "0 TYPE" group.
    void collect();
    Tag expectZero(const char* what);
    void expect(const Tag& t, int code, std::string_view value);

    void readHeader();
    void readClasses();
    void readTables();
    void readTable(std::string_view name, SymbolTableBase& table);
    void readBlocks();
    void readEntities(BlockRecord* model, BlockRecord* paper);
    void readObjects();
    void readOtherSection(std::string name);

    // Handle, application groups, owner and extended data of an object; the
    // remaining groups go to `groups(tag, marker)`, subclass markers to
    // `marker(tag)`.
    template <class Groups, class Markers>
    void decode(DbObject& o, int handleCode, Groups&& groups, Markers&& marker);
    void decodeRecord(SymbolRecord& record, std::string_view table);
    // Sets lastRaw_ to the entity when it is of a kind kept raw.
    std::unique_ptr<Entity> readEntity(std::string_view type);
    RawEntity* lastRaw_ = nullptr;
    template <class T>
    std::unique_ptr<Entity> readModelled(const Schema<T>& schema);
    std::unique_ptr<DbObject> readObject(std::string_view type);
    // Typed items of the groups from `from` up to `end` of the object read.
    void parseItems(std::size_t from, std::size_t end, TypedValues& out);
    TypedValue typed(const Tag& t) const;
    void keep(DbObject& o);
    // The name a record of the table is kept under: its own, or when that is
    // taken already "NAME$n" with the next free n.
    std::string takeName(const SymbolTableBase& table, const std::string& name);
    // References by name not found while reading, in two passes around the
    // completion of the standard records.
    void resolveLayersAndBlocks();
    void completeStandardObjects();
    void resolveLinetypesAndStyles();
    void dropEntriesOfMissingObjects();
    // The kinds kept as groups get the repairs of the modelled ones: a
    // missing layer made, a missing linetype by layer, a colour that is none
    // by layer, a missing text or dimension style "Standard". References of
    // an entity's common part and of a layer to a material or plot style
    // that does not exist are removed.
    void repairKeptReferences();
    void repairKeptEntity(RawEntity& entity);
    // A reference (347, 390) to an object that does not exist, noted as a
    // repair of `user`: its group is to be removed.
    bool pointsNowhere(const DbObject& user, const RawTag& tag);
    std::string lastKeptLayer_;  // the layer group of a kept entity checked last
    // Blocks whose entities, as read, are all of kinds that the end of
    // reading has nothing to mend in (lines, polylines, solids and texts
    // without raw groups or followers), with their number and the owner
    // they got when placed: the walks over them at the end are left out, as
    // they would touch every entity of a large drawing again.
    struct PlainBlock {
        std::size_t entities = 0;
        std::uint64_t owner = 0;
    };
    std::unordered_map<const BlockRecord*, PlainBlock> plainBlocks_;
    std::unordered_set<const BlockRecord*> mixedBlocks_;
    static bool NeedsNoRepair(const Entity& entity);
    void notePlaced(const BlockRecord& block, std::size_t plain, bool mixed);
    // The block holds only such entities, as placed, owned by its handle.
    bool allPlain(const BlockRecord& block) const;
    // A follower standing as an entity of its own is saved right after the
    // entity before it in its block (in ENTITIES model space, then paper
    // space); one that takes it as its part there (after an INSERT or
    // POLYLINE of another section or of the other space) would be read
    // again as that part: it is made that part now, and that is reported.
    void attachFollowersAsSaved();
    // A later group of a single field's code is kept raw after the field.
    // When the field is at its default it writes nothing, and the drawing
    // read again would take the later group for the field's value: such a
    // group is removed (the first group of a code counts).
    template <class T>
    void dropShadowedDuplicates(T& object, const Schema<T>& schema, std::vector<RawTag>& raw);
    // Each name missing from its table is looked up once (many entities name
    // the same few missing layers), and a record made for it is a repair
    // when the file has the table.
    std::pair<ObjectId&, bool> lookupOnce(int kind, const SymbolTableBase& table, const std::string& name);
    void noteMade(const SymbolTableBase& table, ObjectId id, std::string what);
    // The block of a reference whose block is missing, made empty; with no
    // name, the one block of references without a block name.
    ObjectId missingBlock(const std::string& name);
    std::string namelessBlock_;

    Tagger tagger_;
    ReadContext ctx_;
    Database& db_;
    std::vector<Tag> tags_;
    std::vector<DbObject*> needHandle_;
    // Names of the records read, per table, and the block records by name.
    std::unordered_map<const SymbolTableBase*, std::unordered_set<std::string>> recordNames_;
    // Per table and repeated name: the last n of "NAME$n" handed out, so that
    // many records of one name are renamed in linear time.
    std::unordered_map<const SymbolTableBase*, std::unordered_map<std::string, int>> lastRenames_;
    std::unordered_map<std::string, BlockRecord*> blocksByName_;
    // The block records whose BLOCK was read.
    std::unordered_set<const BlockRecord*> blocksDefined_;
    // Applications named in extended data, which need APPID records.
    std::unordered_set<std::string> applications_;
    // The tables and whether the OBJECTS section stood in the file: what a
    // file leaves out with its whole table or section (R12 has no block
    // records or objects, a small R12 file often no tables) is implied, and
    // completing it no repair.
    std::unordered_set<std::string> tablesRead_;
    bool sawObjects_ = false;

    // Per kind (0 layer, 1 linetype, 2 text style, 3 block, 4 dimension
    // style): the names looked up at the end of reading.
    std::array<std::unordered_map<std::string, ObjectId>, 5> resolved_;
};

template <class Text>
std::unique_ptr<Database> Reader::readDrawing(Text& text, std::size_t bytes) {
    std::unique_ptr<Database> db(new Database());
    // Handles come from the file; tables it lacks get theirs at the end.
    for (SymbolTableBase* table :
         {static_cast<SymbolTableBase*>(db->viewports_.get()), static_cast<SymbolTableBase*>(db->linetypes_.get()),
          static_cast<SymbolTableBase*>(db->layers_.get()), static_cast<SymbolTableBase*>(db->textStyles_.get()),
          static_cast<SymbolTableBase*>(db->views_.get()), static_cast<SymbolTableBase*>(db->ucss_.get()),
          static_cast<SymbolTableBase*>(db->appIds_.get()), static_cast<SymbolTableBase*>(db->dimStyles_.get()),
          static_cast<SymbolTableBase*>(db->blocks_.get())})
        ObjectAccess::handle(*table) = 0;
    db->index_.clear();
    db->nextHandle_ = 1;
    db->index_.reserve(bytes / 100);
    Reader reader(text, *db);
    reader.read();
    reader.finish();
    db->changeCount_ = 0;  // a drawing just read is unchanged
    return db;
}

std::string Reader::takeName(const SymbolTableBase& table, const std::string& name) {
    std::unordered_set<std::string>& names = recordNames_[&table];
    if (names.insert(UpperName(name)).second) return name;
    const std::string base = name + "$";
    int& n = lastRenames_[&table][UpperName(base)];
    do ++n;
    while (!names.insert(UpperName(base + std::to_string(n))).second);
    return base + std::to_string(n);
}

Tag Reader::expectZero(const char* what) {
    Tag t = tagger_.take(what);
    if (t.code != 0)
        throw ParseError{t.line, "Gruppe 0 (" + std::string(what) + ") erwartet, gefunden Gruppe " +
                                     std::to_string(t.code) + " " + QuoteValue(t.value)};
    return t;
}

void Reader::expect(const Tag& t, int code, std::string_view value) {
    if (t.code != code || (!value.empty() && t.value != value))
        throw ParseError{t.line, "Gruppe " + std::to_string(code) + (value.empty() ? "" : " " + QuoteValue(value)) +
                                     " erwartet, gefunden Gruppe " + std::to_string(t.code) + " " +
                                     QuoteValue(t.value)};
}

void Reader::collect() {
    tags_.clear();
    tagger_.collect(tags_);
}

void Reader::keep(DbObject& o) {
    std::uint64_t& h = A::handle(o);
    A::database(o) = &db_;
    if (h != 0 && db_.registerNewHandle(o)) return;
    if (h != 0)
        ctx_.repair(o, Repair::Action::Renumbered, "Handle " + HandleToGroupValue(h) + " doppelt, neu vergeben");
    h = 0;
    needHandle_.push_back(&o);
}

TypedValue Reader::typed(const Tag& t) const {
    switch (KindOfCode(t.code)) {
        case ValueKind::Real:
            return TypedValue(t.code, t.real());
        case ValueKind::Integer:
            return TypedValue(t.code, t.integer());
        case ValueKind::Reference:
            return TypedValue(t.code, ObjectId(&db_, t.handle()));
        case ValueKind::Point:
            return TypedValue(t.code, t.real());
        case ValueKind::Binary:
            return TypedValue(t.code, std::string(t.value));
        default:
            return TypedValue(t.code, DecodeCaret(t.value));
    }
}

void Reader::parseItems(std::size_t i, std::size_t end, TypedValues& out) {
    for (; i < end; ++i) {
        const Tag& t = tags_[i];
        if (KindOfCode(t.code) == ValueKind::Point && i + 2 < end && tags_[i + 1].code == t.code + 10 &&
            tags_[i + 2].code == t.code + 20) {
            out.emplace_back(t.code, Point3d(t.real(), tags_[i + 1].real(), tags_[i + 2].real()));
            i += 2;
        } else {
            out.push_back(typed(t));
        }
    }
}

template <class Groups, class Markers>
void Reader::decode(DbObject& o, int handleCode, Groups&& groups, Markers&& marker) {
    bool seenMarker = false;
    bool ownerSet = false;
    std::string_view current;
    for (std::size_t i = 0; i < tags_.size(); ++i) {
        const Tag& t = tags_[i];
        if (t.code >= 1000) {
            auto& x = A::xdata(o);
            for (; i < tags_.size(); ++i) {
                x.push_back(ToRaw(tags_[i]));
                if (tags_[i].code == 1001) applications_.insert(std::string(tags_[i].value));
            }
            break;
        }
        if (!seenMarker) {
            if (t.code == handleCode) {
                A::handle(o) = t.handle();
                continue;
            }
            if (t.code == 102 && !t.value.empty() && t.value.front() == '{') {
                auto& app = A::appData(o);
                for (; i < tags_.size(); ++i) {
                    app.push_back(ToRaw(tags_[i]));
                    if (tags_[i].code == 102 && tags_[i].value == "}") break;
                }
                if (i == tags_.size())
                    throw ParseError{t.line, "die Anwendungsgruppe " + QuoteValue(t.value) +
                                                 " wird nicht mit 102 \"}\" geschlossen"};
                continue;
            }
            if (t.code == 330 && !ownerSet) {
                A::owner(o) = t.handle();
                ownerSet = true;
                continue;
            }
        }
        if (t.code == 100) {
            seenMarker = true;
            current = t.value;
            marker(t);
            continue;
        }
        groups(t, current);
    }
}

template <class T>
std::unique_ptr<Entity> Reader::readModelled(const Schema<T>& schema) {
    auto e = std::make_unique<T>();
    T& entity = *e;
    const Schema<Entity>& common = A::entitySchema();
    FieldsRead commonRead, ownRead;
    // Whether the groups come before any subclass marker (or an empty one)
    // or under AcDbEntity's, and under AcDbEntity's: known at each marker.
    bool commonPart = true, entityMarker = false;
    decode(
        entity, 5,
        [&](const Tag& t, std::string_view) {
            if (commonPart) {
                const Field<Entity>* f = common.field(t.code);
                if (f && commonRead.take(*f, t.code)) {
                    f->read(entity, t, ctx_);
                    return;
                }
                if (f || entityMarker) {
                    A::entityRaw(entity).push_back(ToRaw(t));
                    return;
                }
            }
            const Field<T>* f = schema.field(t.code);
            if (f && ownRead.take(*f, t.code))
                f->read(entity, t, ctx_);
            else
                A::rawOf(entity).push_back(ToRaw(t));
        },
        [&](const Tag& t) {
            entityMarker = t.value == "AcDbEntity";
            commonPart = entityMarker || t.value.empty();
            if (!entityMarker && !schema.knowsMarker(t.value)) A::rawOf(entity).push_back(ToRaw(t));
        });
    return e;
}

std::unique_ptr<Entity> Reader::readEntity(std::string_view type) {
    collect();
    lastRaw_ = nullptr;
    if (type == "LINE") return readModelled(A::lineSchema());
    if (type == "LWPOLYLINE") return readModelled(A::polylineSchema());
    if (type == "SOLID") return readModelled(A::solidSchema());
    if (type == "TEXT") return readModelled(A::textSchema());
    if (type == "INSERT") return readModelled(A::insertSchema());
    auto e = std::make_unique<RawEntity>(std::string(type), std::vector<RawTag>());
    RawEntity& raw = *e;
    auto& tags = A::tags(raw);
    decode(
        raw, 5, [&](const Tag& t, std::string_view) { tags.push_back(ToRaw(t)); },
        [&](const Tag& t) { tags.push_back(ToRaw(t)); });
    AddSubclassMarkers(type, tags);
    lastRaw_ = e.get();
    return e;
}

void Reader::decodeRecord(SymbolRecord& record, std::string_view table) {
    const std::string_view marker = RecordMarker(table);
    const auto generic = [&](auto& r, const auto& schema) {
        FieldsRead read;
        decode(
            r, table == "DIMSTYLE" ? 105 : 5,
            [&](const Tag& t, std::string_view) {
                const auto* f = schema.field(t.code);
                if (f && read.take(*f, t.code))
                    f->read(r, t, ctx_);
                else
                    A::raw(r).push_back(ToRaw(t));
            },
            [&](const Tag& t) {
                if (t.value != "AcDbSymbolTableRecord" && t.value != marker) A::raw(r).push_back(ToRaw(t));
            });
    };
    if (auto* layer = dynamic_cast<LayerRecord*>(&record))
        generic(*layer, A::layerSchema());
    else if (auto* ltype = dynamic_cast<LinetypeRecord*>(&record))
        generic(*ltype, A::linetypeSchema());
    else if (auto* style = dynamic_cast<TextStyleRecord*>(&record))
        generic(*style, A::styleSchema());
    else if (auto* block = dynamic_cast<BlockRecord*>(&record))
        generic(*block, A::blockRecordSchema());
    else
        generic(record, A::recordSchema());
}

void Reader::read() {
    Tag t;
    while (true) {
        // A file ends with EOF: a file that stops after a section may have
        // been cut short, and saving what it holds would lose the rest.
        if (!tagger_.next(t))
            throw ParseError{tagger_.line() + 1,
                             "unerwartetes Dateiende, erwartet: 0 SECTION oder 0 EOF "
                             "(die Datei ist vielleicht abgeschnitten)"};
        if (t.code == 0 && t.value == "EOF") break;
        expect(t, 0, "SECTION");
        const Tag name = tagger_.take("der Name des Abschnitts (Gruppe 2)");
        expect(name, 2, "");
        if (name.value == "HEADER")
            readHeader();
        else if (name.value == "CLASSES")
            readClasses();
        else if (name.value == "TABLES")
            readTables();
        else if (name.value == "BLOCKS")
            readBlocks();
        else if (name.value == "ENTITIES")
            readEntities(db_.blocks().find("*Model_Space"), db_.blocks().find("*Paper_Space"));
        else if (name.value == "OBJECTS")
            readObjects();
        else
            readOtherSection(std::string(name.value));
    }
}

void Reader::readHeader() {
    Tag t = tagger_.take("eine Kopfvariable (Gruppe 9) oder 0 ENDSEC");
    while (!(t.code == 0 && t.value == "ENDSEC")) {
        expect(t, 9, "");
        const std::string name(t.value);
        tags_.clear();
        tagger_.collect(tags_, 9);
        TypedValues values;
        parseItems(0, tags_.size(), values);
        db_.header_.push_back({name, std::move(values)});
        tagger_.release();
        t = tagger_.take("eine Kopfvariable (Gruppe 9) oder 0 ENDSEC");
    }
}

void Reader::readClasses() {
    Tag t = expectZero("CLASS oder ENDSEC");
    while (t.value != "ENDSEC") {
        expect(t, 0, "CLASS");
        collect();
        std::vector<RawTag> raw;
        for (const Tag& g : tags_) raw.push_back(ToRaw(g));
        db_.classes_.push_back(std::move(raw));
        tagger_.release();
        t = expectZero("CLASS oder ENDSEC");
    }
}

void Reader::readTables() {
    Tag t = expectZero("TABLE oder ENDSEC");
    while (t.value != "ENDSEC") {
        expect(t, 0, "TABLE");
        const Tag name = tagger_.take("der Name der Tabelle (Gruppe 2)");
        expect(name, 2, "");
        // A table the file has twice is one table: it keeps the handle of
        // its first (kept again, it would be taken for a handle taken twice
        // and be found under two handles).
        const bool again = !tablesRead_.insert(std::string(name.value)).second;
        // The table's own groups: handle, owner, count and the rest.
        collect();
        SymbolTableBase* table = nullptr;
        // A copy: reading the records releases the text the group lies in.
        const std::string n(name.value);
        if (n == "VPORT")
            table = db_.viewports_.get();
        else if (n == "LTYPE")
            table = db_.linetypes_.get();
        else if (n == "LAYER")
            table = db_.layers_.get();
        else if (n == "STYLE")
            table = db_.textStyles_.get();
        else if (n == "VIEW")
            table = db_.views_.get();
        else if (n == "UCS")
            table = db_.ucss_.get();
        else if (n == "APPID")
            table = db_.appIds_.get();
        else if (n == "DIMSTYLE")
            table = db_.dimStyles_.get();
        else if (n == "BLOCK_RECORD")
            table = db_.blocks_.get();
        if (!table) throw ParseError{name.line, "unbekannte Tabelle " + QuoteValue(n)};
        const std::uint64_t handleBefore = A::handle(*table);
        auto& raw = A::raw(*table);
        raw.clear();
        decode(
            *table, 5,
            [&](const Tag& g, std::string_view) {
                if (g.code != 70) raw.push_back(ToRaw(g));
            },
            [&](const Tag& g) {
                if (g.value != "AcDbSymbolTable") raw.push_back(ToRaw(g));
            });
        if (again) {
            A::handle(*table) = handleBefore;
        } else {
            keep(*table);
        }
        readTable(n, *table);
        t = expectZero("TABLE oder ENDSEC");
    }
}

void Reader::readTable(std::string_view name, SymbolTableBase& table) {
    while (true) {
        tagger_.release();
        const Tag t = expectZero("ein Tabelleneintrag oder ENDTAB");
        if (t.value == "ENDTAB") return;
        if (t.value != name)
            throw ParseError{t.line, "Tabelle " + std::string(name) + ": Eintrag " + std::string(name) +
                                         " oder ENDTAB erwartet, gefunden " + QuoteValue(t.value)};
        std::unique_ptr<SymbolRecord> record;
        if (name == "LAYER")
            record = std::make_unique<LayerRecord>();
        else if (name == "LTYPE")
            record = std::make_unique<LinetypeRecord>();
        else if (name == "STYLE")
            record = std::make_unique<TextStyleRecord>();
        else if (name == "BLOCK_RECORD")
            record = std::make_unique<BlockRecord>();
        else
            record = std::make_unique<SymbolRecord>(std::string(name), std::string());
        collect();
        decodeRecord(*record, name);
        if (record->name().empty() && name != "DIMSTYLE")
            throw ParseError{t.line, "Tabelle " + std::string(name) + ": Eintrag ohne Namen (Gruppe 2)"};
        // Two records of one name: the first stands, as CAD programs do; a
        // later one is kept under a name of its own so that nothing is lost.
        SymbolRecord& kept = *record;
        if (std::string taken = takeName(table, kept.name()); taken != kept.name()) {
            ctx_.repair(kept, Repair::Action::Renamed,
                        "Name " + QuoteValue(kept.name()) + " doppelt, umbenannt in " + QuoteValue(taken));
            kept.setName(std::move(taken));
        }
        if (name == "BLOCK_RECORD") blocksByName_.emplace(UpperName(kept.name()), static_cast<BlockRecord*>(&kept));
        A::records(table).push_back(std::move(record));
        keep(kept);
        A::owner(kept) = A::handle(table);
    }
}

void Reader::readBlocks() {
    Tag t = expectZero("BLOCK oder ENDSEC");
    while (t.value != "ENDSEC") {
        expect(t, 0, "BLOCK");
        collect();
        std::uint64_t blockHandle = 0, recordHandle = 0;
        std::string name;
        Point3d origin;
        std::vector<RawTag> raw;
        bool markers = false;
        for (const Tag& g : tags_) {
            switch (g.code) {
                case 5:
                    blockHandle = g.handle();
                    break;
                case 330:
                    if (!markers) {
                        recordHandle = g.handle();
                        break;
                    }
                    raw.push_back(ToRaw(g));
                    break;
                case 2:
                    name = DecodeCaret(g.value);
                    break;
                case 3:
                    break;
                case 10:
                    origin.x = g.real();
                    break;
                case 20:
                    origin.y = g.real();
                    break;
                case 30:
                    origin.z = g.real();
                    break;
                case 100:
                    markers = true;
                    break;
                default:
                    raw.push_back(ToRaw(g));
            }
        }
        if (name.empty()) throw ParseError{t.line, "BLOCK ohne Namen (Gruppe 2)"};
        if (SameName(name, "$MODEL_SPACE"))
            name = "*Model_Space";
        else if (SameName(name, "$PAPER_SPACE"))
            name = "*Paper_Space";
        BlockRecord* block = nullptr;
        if (recordHandle) block = db_.get<BlockRecord>(ObjectId(&db_, recordHandle));
        if (!block) {
            const auto known = blocksByName_.find(UpperName(name));
            block = known != blocksByName_.end() ? known->second : nullptr;
        }
        // A second BLOCK of a block is kept as a block of its own (its
        // entities would otherwise join the first one's).
        const bool again = block && blocksDefined_.contains(block);
        if (!block || again) {
            const std::string taken = takeName(db_.blocks(), name);
            auto made = std::make_unique<BlockRecord>(taken);
            if (again)
                ctx_.repair(*made, Repair::Action::Renamed,
                            "Block " + QuoteValue(name) + " doppelt definiert, umbenannt in " + QuoteValue(taken));
            block = made.get();
            A::records(db_.blocks()).push_back(std::move(made));
            A::database(*block) = &db_;
            needHandle_.push_back(block);
            blocksByName_.emplace(UpperName(taken), block);
        }
        blocksDefined_.insert(block);
        block->setOrigin(origin);
        A::blockRaw(*block) = std::move(raw);
        A::blockHandle(*block) = blockHandle;

        // The block's entities, up to ENDBLK.
        Entity* previous = nullptr;
        std::size_t plain = 0;
        bool mixed = false;
        while (true) {
            tagger_.release();
            const Tag e = expectZero("ein Objekt oder ENDBLK");
            if (e.value == "ENDBLK") break;
            // What ends a block, a section or the file is no entity: read as
            // one it would be written back as the end of something.
            if (e.value == "ENDSEC" || e.value == "EOF" || e.value == "BLOCK" || e.value == "SECTION")
                throw ParseError{e.line, "der Block " + QuoteValue(name) + " wird nicht mit ENDBLK geschlossen"};
            std::unique_ptr<Entity> entity = readEntity(e.value);
            keep(*entity);
            if (previous && TakesFollower(previous->dxfName(), e.value)) {
                A::subEntities(*previous).push_back(std::move(entity));
                mixed = true;
                continue;
            }
            previous = entity.get();
            if (NeedsNoRepair(*entity)) {
                ++plain;
                A::owner(*entity) = A::handle(*block);
            } else {
                mixed = true;
            }
            A::entities(*block).push_back(std::move(entity));
        }
        notePlaced(*block, plain, mixed);
        collect();
        std::vector<RawTag> endRaw;
        for (const Tag& g : tags_) {
            if (g.code == 5)
                A::endHandle(*block) = g.handle();
            else if (g.code != 330 && g.code != 100)
                endRaw.push_back(ToRaw(g));
        }
        A::endRaw(*block) = std::move(endRaw);
        t = expectZero("BLOCK oder ENDSEC");
    }
}

void Reader::readEntities(BlockRecord* model, BlockRecord* paper) {
    // A space the file has not defined yet is made, known by its name, so
    // that a BLOCK of it further on (or a record of the name) finds it rather
    // than making a second one.
    const auto space = [&](const char* name) {
        auto made = std::make_unique<BlockRecord>(takeName(db_.blocks(), name));
        BlockRecord* block = made.get();
        A::records(db_.blocks()).push_back(std::move(made));
        A::database(*block) = &db_;
        needHandle_.push_back(block);
        blocksByName_.emplace(UpperName(block->name()), block);
        return block;
    };
    if (!model) model = space("*Model_Space");
    Entity* previous = nullptr;
    BlockRecord* previousBlock = nullptr;
    A::entities(*model).reserve(1024);
    // Per space: the entities placed that need no repair, and whether any does.
    struct Placed {
        std::size_t plain = 0;
        bool mixed = false;
    } placedModel, placedPaper;
    const auto placed = [&](const BlockRecord* block) -> Placed& { return block == model ? placedModel : placedPaper; };
    const auto place = [&](BlockRecord& block, std::unique_ptr<Entity> entity) {
        Placed& counts = placed(&block);
        if (NeedsNoRepair(*entity)) {
            ++counts.plain;
            A::owner(*entity) = A::handle(block);
        } else {
            counts.mixed = true;
        }
        previousBlock = &block;
        A::entities(block).push_back(std::move(entity));
    };
    while (true) {
        tagger_.release();
        const Tag e = expectZero("ein Objekt oder ENDSEC");
        if (e.value == "ENDSEC") {
            notePlaced(*model, placedModel.plain, placedModel.mixed);
            if (paper) notePlaced(*paper, placedPaper.plain, placedPaper.mixed);
            return;
        }
        if (e.value == "EOF" || e.value == "SECTION")
            throw ParseError{e.line, "der Abschnitt ENTITIES wird nicht mit ENDSEC geschlossen"};
        std::unique_ptr<Entity> entity = readEntity(e.value);
        keep(*entity);
        if (previous && TakesFollower(previous->dxfName(), e.value)) {
            A::subEntities(*previous).push_back(std::move(entity));
            placed(previousBlock).mixed = true;
            continue;
        }
        previous = entity.get();
        bool onPaper = A::paperSpace(*entity);
        if (!onPaper && lastRaw_) {
            for (const RawTag& r : A::tags(*lastRaw_))
                if (r.code == 67) {
                    onPaper = r.value.find('1') != std::string::npos;
                    break;
                }
        }
        // An entity of paper space goes there, also before paper space is
        // defined or has its handle (saved, it is written there).
        if (onPaper && !paper) paper = space("*Paper_Space");
        if (paper && (onPaper || (A::handle(*paper) != 0 && A::owner(*entity) == A::handle(*paper))))
            place(*paper, std::move(entity));
        else
            place(*model, std::move(entity));
    }
}

std::unique_ptr<DbObject> Reader::readObject(std::string_view type) {
    collect();
    if (type == "DICTIONARY") {
        bool plain = true, soft = false, hard = false;
        for (const Tag& g : tags_) {
            if (g.code == 350) soft = true;
            if (g.code == 360) hard = true;
            if (g.code >= 1000) break;
            if (g.code != 5 && g.code != 102 && g.code != 330 && g.code != 100 && g.code != 280 && g.code != 281 &&
                g.code != 3 && g.code != 350 && g.code != 360 && !(g.code >= 300 && g.code <= 369))
                plain = false;
        }
        if (plain && !(soft && hard)) {
            auto d = std::make_unique<Dictionary>();
            Dictionary& dict = *d;
            std::string pendingName;
            bool havePending = false;
            bool simple = true;
            decode(
                dict, 5,
                [&](const Tag& g, std::string_view) {
                    switch (g.code) {
                        case 280:
                            A::hardOwner(dict) = g.integer() != 0;
                            break;
                        case 281:
                            A::mergeStyle(dict) = g.int32();
                            break;
                        case 3:
                            pendingName = DecodeCaret(g.value);
                            havePending = true;
                            break;
                        case 350:
                        case 360:
                            if (!havePending) {
                                simple = false;
                                break;
                            }
                            A::entries(dict).push_back({pendingName, ObjectId(&db_, g.handle())});
                            havePending = false;
                            break;
                        default:
                            simple = false;
                    }
                },
                [&](const Tag& g) {
                    if (g.value != "AcDbDictionary") simple = false;
                });
            A::hardEntries(dict) = hard;
            if (simple && !havePending) return d;
        }
    }
    if (type == "XRECORD") {
        // Items follow the subclass marker and its cloning flag; without the
        // marker they follow the handle, application groups and owner. They
        // are read as strictly either way: the writer adds the marker, and
        // what was read must read again.
        auto x = std::make_unique<Xrecord>();
        Xrecord& xr = *x;
        std::size_t itemsFrom = tags_.size();
        bool marked = false;  // an xrecord of no items ends with its marker and flag
        int mergeStyle = 1;
        for (std::size_t i = 0; i < tags_.size(); ++i)
            if (tags_[i].code == 100 && tags_[i].value == "AcDbXrecord") {
                marked = true;
                itemsFrom = i + 1;
                if (itemsFrom < tags_.size() && tags_[itemsFrom].code == 280) {
                    mergeStyle = tags_[itemsFrom].int32();
                    ++itemsFrom;
                }
                break;
            }
        if (!marked) itemsFrom = LeadingGroupsEnd(tags_);
        // Extended data (from a 1001 group on) follows the items.
        std::size_t xdataFrom = itemsFrom;
        while (xdataFrom < tags_.size() && tags_[xdataFrom].code != 1001) ++xdataFrom;
        TypedValues items;
        parseItems(itemsFrom, xdataFrom, items);
        // Groups before the items other than handle, owner, application
        // groups, marker and flag keep the object raw.
        bool simple = true;
        std::vector<Tag> all = std::move(tags_);
        tags_.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(itemsFrom));
        decode(
            xr, 5,
            [&](const Tag& g, std::string_view) {
                if (g.code != 280) simple = false;
            },
            [&](const Tag&) {});
        tags_ = std::move(all);
        if (simple) {
            A::items(xr) = std::move(items);
            A::mergeStyle(xr) = mergeStyle;
            for (std::size_t i = xdataFrom; i < tags_.size(); ++i) {
                A::xdata(xr).push_back(ToRaw(tags_[i]));
                if (tags_[i].code == 1001) applications_.insert(std::string(tags_[i].value));
            }
            return x;
        }
    }
    auto o = std::make_unique<RawObject>(std::string(type), std::vector<RawTag>());
    RawObject& raw = *o;
    auto& tags = A::tags(raw);
    decode(
        raw, 5, [&](const Tag& g, std::string_view) { tags.push_back(ToRaw(g)); },
        [&](const Tag& g) { tags.push_back(ToRaw(g)); });
    return o;
}

void Reader::readObjects() {
    sawObjects_ = true;
    while (true) {
        tagger_.release();
        const Tag t = expectZero("ein Objekt oder ENDSEC");
        if (t.value == "ENDSEC") return;
        if (t.value == "EOF" || t.value == "SECTION")
            throw ParseError{t.line, "der Abschnitt OBJECTS wird nicht mit ENDSEC geschlossen"};
        std::unique_ptr<DbObject> object = readObject(t.value);
        keep(*object);
        if (db_.namedObjectsHandle_ == 0 && dynamic_cast<Dictionary*>(object.get()))
            db_.namedObjectsHandle_ = A::handle(*object);
        db_.objects_.push_back(std::move(object));
    }
}

void Reader::readOtherSection(std::string name) {
    std::vector<RawTag> raw;
    while (true) {
        tagger_.release();
        const Tag t = tagger_.take("0 ENDSEC");
        if (t.code == 0 && t.value == "ENDSEC") break;
        if (t.code == 0 && t.value == "EOF")
            throw ParseError{t.line, "der Abschnitt " + QuoteValue(name) + " wird nicht mit ENDSEC geschlossen"};
        raw.push_back(ToRaw(t));
    }
    db_.otherSections_.emplace_back(std::move(name), std::move(raw));
}

void Reader::finish() {
    for (SymbolTableBase* table :
         {static_cast<SymbolTableBase*>(db_.viewports_.get()), static_cast<SymbolTableBase*>(db_.linetypes_.get()),
          static_cast<SymbolTableBase*>(db_.layers_.get()), static_cast<SymbolTableBase*>(db_.textStyles_.get()),
          static_cast<SymbolTableBase*>(db_.views_.get()), static_cast<SymbolTableBase*>(db_.ucss_.get()),
          static_cast<SymbolTableBase*>(db_.appIds_.get()), static_cast<SymbolTableBase*>(db_.dimStyles_.get()),
          static_cast<SymbolTableBase*>(db_.blocks_.get())})
        if (A::handle(*table) == 0) needHandle_.push_back(table);
    // BLOCK and ENDBLK groups have handles of their own, which new objects
    // must not take.
    for (auto& r : A::records(*db_.blocks_)) {
        auto& block = static_cast<BlockRecord&>(*r);
        for (const std::uint64_t h : {A::blockHandle(block), A::endHandle(block)})
            if (h >= db_.nextHandle_) db_.nextHandle_ = h + 1;
    }
    for (DbObject* o : needHandle_) {
        // A table without a handle of its own is queued twice (when read and
        // above); a second handle would leave the first in the index.
        if (A::handle(*o) != 0) continue;
        A::handle(*o) = db_.newHandle();
        db_.registerHandle(*o);
    }
    // The root dictionary found by its handle may have been a later one.
    if (const TypedValues* seed = db_.headerVariable("$HANDSEED"))
        if (!seed->empty() && seed->front().id().handle() > db_.nextHandle_)
            db_.nextHandle_ = seed->front().id().handle();

    attachFollowersAsSaved();

    // Owners follow from where the objects stand.
    const auto own = [&](SymbolTableBase& table) {
        A::owner(table) = 0;
        for (auto& r : A::records(table)) {
            A::owner(*r) = A::handle(table);
            A::database(*r) = &db_;
        }
    };
    own(*db_.viewports_);
    own(*db_.linetypes_);
    own(*db_.layers_);
    own(*db_.textStyles_);
    own(*db_.views_);
    own(*db_.ucss_);
    own(*db_.appIds_);
    own(*db_.dimStyles_);
    own(*db_.blocks_);
    std::unordered_set<std::uint64_t> blockHandles;
    for (auto& r : A::records(*db_.blocks_)) {
        auto& block = static_cast<BlockRecord&>(*r);
        for (std::uint64_t* h : {&A::blockHandle(block), &A::endHandle(block)}) {
            if (*h == 0) {
                *h = db_.newHandle();
            } else if (db_.index_.contains(*h) || !blockHandles.insert(*h).second) {
                ctx_.repair(block, Repair::Action::Renumbered,
                            "Handle " + HandleToGroupValue(*h) +
                                (h == &A::blockHandle(block) ? " des BLOCK" : " des ENDBLK") +
                                " doppelt, neu vergeben");
                *h = db_.newHandle();
            }
        }
        if (allPlain(block)) continue;  // owned by it already
        for (auto& e : A::entities(block)) {
            A::owner(*e) = A::handle(block);
            for (const auto& sub : A::subEntities(std::as_const(*e))) A::owner(*sub) = A::handle(*e);
        }
    }

    resolveLayersAndBlocks();
    completeStandardObjects();
    resolveLinetypesAndStyles();
    repairKeptReferences();
    dropEntriesOfMissingObjects();
    // Extended data is kept as the file holds it, in caret notation; the
    // records hold names decoded.
    std::vector<std::string> named;
    for (const std::string& raw : applications_)
        if (std::string name = NameOfGroup({1001, raw}); !db_.appIds().has(name)) named.push_back(std::move(name));
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    for (const std::string& name : named) {
        const ObjectId made = db_.appIds().add(std::make_unique<SymbolRecord>("APPID", name));
        noteMade(db_.appIds(), made, "Anwendung " + QuoteValue(name) + " der erweiterten Daten fehlte, angelegt");
    }

    for (ReadContext::PendingRepair& r : ctx_.repairs) {
        r.repair.handle = r.object->handle();
        r.repair.kind = std::string(r.object->dxfName());
        db_.repairs_.push_back(std::move(r.repair));
    }
}

std::pair<ObjectId&, bool> Reader::lookupOnce(int kind, const SymbolTableBase& table, const std::string& name) {
    const auto [it, added] = resolved_[static_cast<std::size_t>(kind)].try_emplace(UpperName(name));
    if (added) it->second = table.lookup(name);
    return {it->second, added};
}

void Reader::noteMade(const SymbolTableBase& table, ObjectId id, std::string what) {
    if (const DbObject* record = db_.get(id); record && tablesRead_.contains(table.tableName()))
        ctx_.repair(*record, Repair::Action::Added, std::move(what));
}

void Reader::resolveLayersAndBlocks() {
    for (const ReadContext::Pending& p : ctx_.pending) {
        if (p.record) {
            // Found while reading, in a file without handles.
            const ObjectId id = p.record->id();
            if (auto* e = dynamic_cast<Entity*>(p.user)) {
                if (p.kind == 0)
                    e->setLayer(id);
                else if (p.kind == 1)
                    e->setLinetype(id);
            }
            if (auto* l = dynamic_cast<LayerRecord*>(p.user); l && p.kind == 1) l->setLinetype(id);
            if (auto* t = dynamic_cast<Text*>(p.user); t && p.kind == 2) t->setTextStyle(id);
            if (auto* b = dynamic_cast<BlockReference*>(p.user); b && p.kind == 3) b->setBlock(id);
        } else if (p.kind == 0 && p.name.empty()) {
            ctx_.repair(*p.user, Repair::Action::Replaced, "Layer ohne Namen, durch \"0\" ersetzt");
        } else if (p.kind == 0) {
            // A layer only entities name is made (a small R12 file has no
            // layer table); missing from the table the file has, it is a
            // repair.
            auto [known, first] = lookupOnce(0, db_.layers(), p.name);
            if (first && known.isNull()) {
                known = db_.layers().add(std::make_unique<LayerRecord>(p.name));
                noteMade(db_.layers(), known, "Layer " + QuoteValue(p.name) + " fehlte, angelegt");
            }
            if (auto* e = dynamic_cast<Entity*>(p.user)) e->setLayer(known);
        } else if (p.kind == 3) {
            if (auto* b = dynamic_cast<BlockReference*>(p.user)) b->setBlock(missingBlock(p.name));
        }
    }
}

ObjectId Reader::missingBlock(const std::string& name) {
    // A missing block is made empty; references without a block name get one
    // of a name of its own, so that the drawing saved reads whole.
    if (name.empty() && namelessBlock_.empty()) namelessBlock_ = takeName(db_.blocks(), "Block_ohne_Namen");
    const std::string& made = name.empty() ? namelessBlock_ : name;
    auto [known, first] = lookupOnce(3, db_.blocks(), made);
    if (first && known.isNull()) {
        known = db_.blocks().add(std::make_unique<BlockRecord>(made));
        if (const DbObject* block = db_.get(known))
            ctx_.repair(*block, Repair::Action::Added,
                        name.empty() ? "Block " + QuoteValue(made) + " für Einfügungen ohne Blocknamen leer angelegt"
                                     : "Block " + QuoteValue(made) + " fehlte, leer angelegt");
    }
    return known;
}

void Reader::resolveLinetypesAndStyles() {
    // After the standard records: a reference to "Continuous" in a file
    // without it finds the one added.
    for (const ReadContext::Pending& p : ctx_.pending) {
        if (p.record || (p.kind != 1 && p.kind != 2)) continue;
        auto* layer = dynamic_cast<LayerRecord*>(p.user);
        if (p.kind == 1) {
            const ObjectId id = lookupOnce(1, db_.linetypes(), p.name).first;
            if (auto* e = dynamic_cast<Entity*>(p.user)) e->setLinetype(id);
            // A layer keeps "Continuous", which the standard records gave it.
            if (layer && !id.isNull()) layer->setLinetype(id);
            if (id.isNull())
                ctx_.repair(*p.user, Repair::Action::Replaced,
                            "Linientyp " + QuoteValue(p.name) + " fehlt, durch " +
                                (layer ? "\"Continuous\"" : "VonLayer") + " ersetzt");
            continue;
        }
        ObjectId id = lookupOnce(2, db_.textStyles(), p.name).first;
        if (id.isNull()) {
            id = db_.textStyles().lookup("Standard");
            ctx_.repair(*p.user, Repair::Action::Replaced,
                        "Textstil " + QuoteValue(p.name) + " fehlt, durch \"Standard\" ersetzt");
        }
        if (auto* t = dynamic_cast<Text*>(p.user)) t->setTextStyle(id);
    }
}

void Reader::completeStandardObjects() {
    // Before R13 there were no block records, no objects and no linetypes
    // ByBlock and ByLayer: adding them to such a file is no repair.
    const TypedValues* version = db_.headerVariable("$ACADVER");
    const bool beforeR13 = !version || version->empty() || version->front().text() < "AC1012";
    EnsureStandardObjects(db_, [&](const DbObject& added, std::string_view place, std::string what) {
        if (place == "OBJECTS" ? !sawObjects_ : !tablesRead_.contains(std::string(place))) return;
        if (beforeR13) {
            const auto* linetype = dynamic_cast<const LinetypeRecord*>(&added);
            if (place == "BLOCK_RECORD" ||
                (linetype && (SameName(linetype->name(), "ByBlock") || SameName(linetype->name(), "ByLayer"))))
                return;
        }
        ctx_.repair(added, Repair::Action::Added, std::move(what));
    });
}

namespace {

// Where a kind kept as groups names its text style (7) or dimension style
// (3): the subclass of that group.
struct StyleGroup {
    std::string_view kind, marker;
    int code;
};
constexpr StyleGroup kStyleGroups[] = {{"MTEXT", "AcDbMText", 7},   {"ATTRIB", "AcDbText", 7},
                                       {"ATTDEF", "AcDbText", 7},   {"DIMENSION", "AcDbDimension", 3},
                                       {"LEADER", "AcDbLeader", 3}, {"TOLERANCE", "AcDbFcf", 3}};

}  // namespace

// In step with the `repair` of repairKeptReferences: what this says needs
// none is an entity that `repair` leaves as it is (no raw groups, no
// followers, a kind neither kept raw nor a reference).
bool Reader::NeedsNoRepair(const Entity& entity) {
    const std::type_info& type = typeid(entity);
    if (type != typeid(Line) && type != typeid(Polyline) && type != typeid(Solid) && type != typeid(Text)) return false;
    const ObjectExtras& extras = A::extras(entity);
    return extras.entityRaw.empty() && extras.raw.empty() && extras.subEntities.empty();
}

void Reader::notePlaced(const BlockRecord& block, std::size_t plain, bool mixed) {
    if (mixed) {
        mixedBlocks_.insert(&block);
        return;
    }
    const auto [known, added] = plainBlocks_.try_emplace(&block, PlainBlock{0, A::handle(block)});
    if (known->second.owner != A::handle(block)) mixedBlocks_.insert(&block);
    known->second.entities += plain;
}

bool Reader::allPlain(const BlockRecord& block) const {
    const auto known = plainBlocks_.find(&block);
    return known != plainBlocks_.end() && !mixedBlocks_.contains(&block) &&
           known->second.entities == A::entities(block).size() && known->second.owner == A::handle(block);
}

void Reader::attachFollowersAsSaved() {
    // `before`: the entity saved before the first of the block's; the last
    // of the block's is given back. A block of plain kinds holds none that
    // takes a follower, nor a follower; both blocks of one moved are mixed
    // already (a follower is a kept kind, INSERT and POLYLINE no plain one).
    const auto attach = [&](BlockRecord& block, Entity* before) -> Entity* {
        auto& entities = A::entities(block);
        if (allPlain(block)) return entities.empty() ? before : entities.back().get();
        std::size_t kept = 0;
        for (std::size_t i = 0; i < entities.size(); ++i) {
            Entity& entity = *entities[i];
            if (before && TakesFollower(before->dxfName(), entity.dxfName())) {
                ctx_.repair(entity, Repair::Action::Replaced,
                            "steht gespeichert hinter " + std::string(before->dxfName()) + ' ' +
                                HandleToGroupValue(A::handle(*before)) + ", als dessen Teil übernommen");
                A::subEntities(*before).push_back(std::move(entities[i]));
                continue;
            }
            before = &entity;
            if (kept != i) entities[kept] = std::move(entities[i]);
            ++kept;
        }
        entities.resize(kept);
        return before;
    };
    BlockRecord* model = db_.blocks_->find("*Model_Space");
    BlockRecord* paper = db_.blocks_->find("*Paper_Space");
    for (auto& r : A::records(*db_.blocks_)) {
        auto& block = static_cast<BlockRecord&>(*r);
        if (&block != paper) attach(block, nullptr);
    }
    if (paper) attach(*paper, model && !A::entities(*model).empty() ? A::entities(*model).back().get() : nullptr);
}

void Reader::repairKeptReferences() {
    const auto pointer = [](const RawTag& t) { return t.code == 347 || t.code == 390; };
    const auto dropPointersNowhere = [&](const DbObject& user, std::vector<RawTag>& tags) {
        std::erase_if(tags, [&](const RawTag& t) { return pointer(t) && pointsNowhere(user, t); });
    };
    const auto repair = [&](Entity& entity) {
        // Most of a drawing is of the modelled kinds that are neither kept
        // raw nor references: they are told by their exact type, without
        // the casts.
        const std::type_info& type = typeid(entity);
        if (type != typeid(Line) && type != typeid(Polyline) && type != typeid(Solid) && type != typeid(Text)) {
            if (auto* kept = dynamic_cast<RawEntity*>(&entity)) return repairKeptEntity(*kept);
            // A reference without a block group names no block at all.
            if (auto* reference = dynamic_cast<BlockReference*>(&entity); reference && reference->blockId().isNull())
                reference->setBlock(missingBlock(""));
        }
        // A modelled kind keeps the other groups of its common part raw (in
        // a file without markers among its own ones, where 347 and 390 mean
        // the same). Only an entity that has such groups is changed.
        const ObjectExtras& extras = A::extras(std::as_const(entity));
        if (std::any_of(extras.entityRaw.begin(), extras.entityRaw.end(), pointer) ||
            std::any_of(extras.raw.begin(), extras.raw.end(), pointer)) {
            dropPointersNowhere(entity, A::entityRaw(entity));
            dropPointersNowhere(entity, A::rawOf(entity));
        }
        if (!extras.entityRaw.empty()) dropShadowedDuplicates(entity, A::entitySchema(), A::entityRaw(entity));
        if (extras.raw.empty()) return;
        if (auto* line = dynamic_cast<Line*>(&entity))
            dropShadowedDuplicates(*line, A::lineSchema(), A::rawOf(entity));
        else if (auto* polyline = dynamic_cast<Polyline*>(&entity))
            dropShadowedDuplicates(*polyline, A::polylineSchema(), A::rawOf(entity));
        else if (auto* solid = dynamic_cast<Solid*>(&entity))
            dropShadowedDuplicates(*solid, A::solidSchema(), A::rawOf(entity));
        else if (auto* text = dynamic_cast<Text*>(&entity))
            dropShadowedDuplicates(*text, A::textSchema(), A::rawOf(entity));
        else if (auto* insert = dynamic_cast<BlockReference*>(&entity))
            dropShadowedDuplicates(*insert, A::insertSchema(), A::rawOf(entity));
    };
    // A reference's missing block joins the table while it is walked (by
    // index, as the table may grow); the blocks made hold no entities.
    auto& blocks = A::records(*db_.blocks_);
    for (std::size_t i = 0, n = blocks.size(); i < n; ++i) {
        auto& block = static_cast<BlockRecord&>(*blocks[i]);
        if (allPlain(block)) continue;
        for (auto& entity : A::entities(block)) {
            repair(*entity);
            for (auto& sub : A::subEntities(std::as_const(*entity))) repair(*sub);
        }
    }
    for (auto& layer : A::records(*db_.layers_)) {
        dropPointersNowhere(*layer, A::raw(*layer));
        if (!A::raw(*layer).empty())
            dropShadowedDuplicates(static_cast<LayerRecord&>(*layer), A::layerSchema(), A::raw(*layer));
    }
}

template <class T>
void Reader::dropShadowedDuplicates(T& object, const Schema<T>& schema, std::vector<RawTag>& raw) {
    const auto single = [&](const RawTag& t) {
        const Field<T>* f = schema.field(t.code);
        return f && !f->repeats && f->write;
    };
    if (std::none_of(raw.begin(), raw.end(), single)) return;
    const WriteContext context(db_);
    std::erase_if(raw, [&](const RawTag& t) {
        if (!single(t)) return false;
        TagWriter written;
        schema.field(t.code)->write(object, written, context);
        if (!written.str().empty()) return false;
        ctx_.repair(
            object, Repair::Action::Removed,
            "Gruppe " + std::to_string(t.code) + ' ' + QuoteValue(t.value) + " doppelt, entfernt (es gilt die erste)");
        return true;
    });
}

void Reader::repairKeptEntity(RawEntity& entity) {
    const StyleGroup* style = nullptr;
    for (const StyleGroup& s : kStyleGroups)
        if (s.kind == entity.dxfName()) style = &s;
    const std::vector<RawTag>& groups = entity.tags();
    std::vector<RawTag>* tags = nullptr;  // taken only to change them
    const auto change = [&]() -> std::vector<RawTag>& {
        if (!tags) tags = &A::tags(entity);
        return *tags;
    };
    // The common part lies before the first subclass marker after
    // AcDbEntity; a kind of an R12 file that got no markers holds all its
    // groups in one part.
    std::string_view marker;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const RawTag& t = groups[i];
        if (t.code == 100) {
            marker = t.value;
            if (!style && marker != "AcDbEntity") break;
            continue;
        }
        if (t.code == 101) break;  // an embedded object's groups are its own
        const bool common = marker.empty() || marker == "AcDbEntity";
        if (common && t.code == 8) {
            // Entities of one layer tend to follow each other.
            if (!t.value.empty() && t.value == lastKeptLayer_) continue;
            const std::string name = NameOfGroup(t);
            if (name.empty()) {
                change()[i].value = "0";
                ctx_.repair(entity, Repair::Action::Replaced, "Layer ohne Namen, durch \"0\" ersetzt");
                continue;
            }
            auto [known, first] = lookupOnce(0, db_.layers(), name);
            if (first && known.isNull()) {
                // Made after the standard records, it takes their linetype
                // itself (as the layers made before did from them).
                auto layer = std::make_unique<LayerRecord>(name);
                layer->setLinetype(db_.linetypes().lookup("Continuous"));
                known = db_.layers().add(std::move(layer));
                noteMade(db_.layers(), known, "Layer " + QuoteValue(name) + " fehlte, angelegt");
            }
            lastKeptLayer_ = t.value;
        } else if (common && t.code == 6) {
            const std::string name = NameOfGroup(t);
            if (SameName(name, "ByLayer") || !lookupOnce(1, db_.linetypes(), name).first.isNull()) continue;
            ctx_.repair(entity, Repair::Action::Replaced,
                        "Linientyp " + QuoteValue(name) + " fehlt, durch VonLayer ersetzt");
            change()[i].code = -1;
        } else if (common && t.code == 62) {
            const std::optional<std::int32_t> c = GroupInteger(t);
            if (!c || (*c >= kColorByBlock && *c <= kColorByLayer)) continue;
            ctx_.repair(entity, Repair::Action::Replaced,
                        "Farbe " + std::to_string(*c) + " ungültig, durch VonLayer ersetzt");
            change()[i].code = -1;
        } else if (common && (t.code == 347 || t.code == 390)) {
            if (pointsNowhere(entity, t)) change()[i].code = -1;
        } else if (style && t.code == style->code && (marker.empty() || marker == style->marker)) {
            const std::string name = NameOfGroup(t);
            const bool text = style->code == 7;
            const SymbolTableBase& table =
                text ? static_cast<const SymbolTableBase&>(db_.textStyles()) : db_.dimStyles();
            if (!lookupOnce(text ? 2 : 4, table, name).first.isNull()) continue;
            ctx_.repair(
                entity, Repair::Action::Replaced,
                (text ? "Textstil " : "Bemaßungsstil ") + QuoteValue(name) + " fehlt, durch \"Standard\" ersetzt");
            change()[i].value = "Standard";
        }
    }
    if (tags) std::erase_if(*tags, [](const RawTag& t) { return t.code == -1; });
}

bool Reader::pointsNowhere(const DbObject& user, const RawTag& tag) {
    std::uint64_t handle = 0;
    std::string_view value = tag.value;
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), handle, 16);
    if (error != std::errc() || end != value.data() + value.size() || handle == 0 || db_.index_.contains(handle))
        return false;
    ctx_.repair(
        user, Repair::Action::Removed,
        (tag.code == 347 ? "Material " : "Plotstil ") + HandleToGroupValue(handle) + " fehlt, Verweis entfernt");
    return true;
}

void Reader::dropEntriesOfMissingObjects() {
    for (const auto& object : db_.objects_) {
        auto* dictionary = dynamic_cast<Dictionary*>(object.get());
        if (!dictionary) continue;
        std::erase_if(A::entries(*dictionary), [&](const Dictionary::Entry& entry) {
            if (db_.index_.contains(entry.id.handle())) return false;
            ctx_.repair(*dictionary, Repair::Action::Removed,
                        "Eintrag " + QuoteValue(entry.name) + " verwies auf das fehlende Objekt " +
                            HandleToGroupValue(entry.id.handle()) + ", entfernt");
            return true;
        });
    }
}

}  // namespace cad::dxf

namespace cad {

namespace {

// The version a file says it is, from its $ACADVER (empty when none).
std::string_view VersionOf(std::string_view text) {
    const std::size_t at = text.substr(0, 1 << 16).find("$ACADVER");
    if (at == std::string_view::npos) return {};
    std::size_t p = text.find('\n', at);
    if (p == std::string_view::npos) return {};
    p = text.find('\n', p + 1);
    if (p == std::string_view::npos) return {};
    std::size_t end = text.find('\n', p + 1);
    std::string_view v = text.substr(p + 1, end == std::string_view::npos ? std::string_view::npos : end - p - 1);
    while (!v.empty() && (v.back() == '\r' || v.back() == ' ')) v.remove_suffix(1);
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    return v;
}

}  // namespace

namespace {

constexpr std::string_view kBinaryDxf = "AutoCAD Binary DXF";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

Error BinaryDxfError(const std::string& file) {
    return Error{file, 1, "binäres DXF wird nicht unterstützt; speichern Sie die Zeichnung als ASCII-DXF"};
}

Error InvalidUtf8Error(const std::string& file, int line, std::string_view version) {
    return Error{file, line,
                 "kein gültiges UTF-8, wie es eine Zeichnung der Version " + std::string(version) + " sein muss"};
}

// Files before 2007 are 8-bit text of their code page (taken as 1252) unless
// they are valid UTF-8; later ones must be UTF-8.
bool DecodesCp1252(std::string_view version) { return version.empty() || version < "AC1021"; }

// Why a file could not be read (not what it holds).
struct ReadFailure {
    std::string message;
};

// The first byte of a file that is no part of valid UTF-8, at this offset.
struct InvalidUtf8 {
    std::uint64_t offset;
};

// A DXF file read in pieces as the tagger asks for them, from an offset to
// the size it had when opened: checked as UTF-8 as it comes (InvalidUtf8 at
// the first byte that is none), or decoded from code page 1252.
class FileText final : public dxf::TextSource {
public:
    FileText(int fd, std::uint64_t from, std::uint64_t size, bool cp1252)
        : fd_(fd), offset_(from), size_(size), cp1252_(cp1252) {}

    std::size_t read(char* out, std::size_t room) override {
        if (offset_ >= size_) {
            // A character cut short by the end of the file.
            if (carried_ > 0) throw InvalidUtf8{offset_ - carried_};
            return 0;
        }
        if (cp1252_) {
            // A byte becomes up to three of UTF-8.
            scratch_.resize(std::max<std::size_t>(room / 3, 1));
            const std::size_t n = readRaw(scratch_.data(), scratch_.size());
            const std::string decoded = DecodeCp1252(std::string_view(scratch_.data(), n));
            std::memcpy(out, decoded.data(), decoded.size());
            return decoded.size();
        }
        const std::uint64_t at = offset_;
        const std::size_t n = readRaw(out, room);
        check(out, n, at);
        return n;
    }

    // Reads and checks what the tagger did not ask for (after the end of
    // the drawing, or after an error), as all of a file is checked.
    void readRest() {
        std::vector<char> piece(1u << 20);
        while (read(piece.data(), piece.size()) > 0) {}
    }

    // The bytes as they stand in the file, from where the last read ended.
    std::size_t readRaw(char* out, std::size_t room) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(room, size_ - offset_));
        std::size_t done = 0;
        while (done < want) {
            const ssize_t n = ::pread(fd_, out + done, want - done, static_cast<off_t>(offset_ + done));
            if (n < 0 && errno == EINTR) continue;
            // Shorter than when it was opened: cut by another program.
            if (n <= 0) throw ReadFailure{"kann nicht gelesen werden: " + SystemErrorText(n < 0 ? errno : EIO)};
            done += static_cast<std::size_t>(n);
        }
        offset_ += done;
        return done;
    }

private:
    // Checks n bytes read from offset `at`; a character cut by the end of
    // the piece is finished by the next one.
    void check(const char* p, std::size_t n, std::uint64_t at) {
        std::size_t i = 0;
        if (carried_ > 0) {
            const std::uint64_t start = at - carried_;
            while (i < n && carried_ < expected_) {
                if ((static_cast<unsigned char>(p[i]) >> 6) != 2) throw InvalidUtf8{start};
                ++i;
                ++carried_;
            }
            if (carried_ < expected_) return;  // still cut (a piece of a byte or two)
            carried_ = 0;
        }
        const std::string_view rest(p + i, n - i);
        const std::size_t bad = InvalidUtf8At(rest);
        if (bad == rest.size()) return;
        const auto c = static_cast<unsigned char>(rest[bad]);
        const std::size_t length = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        const std::size_t present = rest.size() - bad;
        bool cut = length > present;
        for (std::size_t k = 1; cut && k < present; ++k) cut = (static_cast<unsigned char>(rest[bad + k]) >> 6) == 2;
        if (!cut) throw InvalidUtf8{at + i + bad};
        carried_ = present;
        expected_ = length;
    }

    int fd_;
    std::uint64_t offset_;
    std::uint64_t size_;
    bool cp1252_;
    std::size_t carried_ = 0;   // bytes of a character cut by the end of the last piece
    std::size_t expected_ = 0;  // its length
    std::vector<char> scratch_;
};

// The number of the line of the file that holds the byte at `offset`.
int LineAt(int fd, std::uint64_t from, std::uint64_t offset) {
    std::vector<char> piece(1u << 20);
    std::int64_t lines = 1;
    while (from < offset) {
        const ssize_t n =
            ::pread(fd, piece.data(), std::min<std::uint64_t>(piece.size(), offset - from), static_cast<off_t>(from));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        lines += std::count(piece.data(), piece.data() + n, '\n');
        from += static_cast<std::uint64_t>(n);
    }
    return static_cast<int>(std::min<std::int64_t>(lines, std::numeric_limits<int>::max()));
}

// Whether VersionOf of the head of a text would look further than the head
// (its version's lines do not end in it).
bool VersionRunsPast(std::string_view head) {
    std::size_t at = head.substr(0, 1 << 16).find("$ACADVER");
    if (at == std::string_view::npos) return false;
    for (int lines = 0; lines < 3; ++lines, ++at)
        if ((at = head.find('\n', at)) == std::string_view::npos) return true;
    return false;
}

}  // namespace

Result<std::unique_ptr<Database>> Database::readDxfText(std::string_view input, std::string_view name) {
    const std::string file(name);
    if (input.substr(0, kBinaryDxf.size()) == kBinaryDxf) return BinaryDxfError(file);
    // A byte order mark is no part of the text.
    if (input.substr(0, 3) == kByteOrderMark) input.remove_prefix(3);
    std::string decoded;
    const std::string_view version = VersionOf(input);
    if (const std::size_t invalid = InvalidUtf8At(input); invalid < input.size()) {
        if (!DecodesCp1252(version)) {
            const std::string_view before = input.substr(0, invalid);
            return InvalidUtf8Error(file, static_cast<int>(std::count(before.begin(), before.end(), '\n')) + 1,
                                    version);
        }
        decoded = DecodeCp1252(input);
        input = decoded;
    }
    try {
        return dxf::Reader::readDrawing(input, input.size());
    } catch (const dxf::ParseError& e) {
        return Error{file, e.line, e.message};
    } catch (const std::bad_alloc&) {
        return Error{file, 0, "nicht genug Speicher, um die Zeichnung zu lesen"};
    }
}

Result<std::unique_ptr<Database>> Database::readDxf(const std::filesystem::path& path) {
    const std::string file = path.string();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Error{file, 0, "kann nicht zum Lesen geöffnet werden: " + SystemErrorText(errno)};
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return Error{file, 0,
                     S_ISDIR(info.st_mode) ? "ist ein Ordner, keine Zeichnung" : "ist keine gewöhnliche Datei"};
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size == 0) return Error{file, 1, "die Datei ist leer"};
    // The file is streamed, not held whole (nor mapped: a file cut short by
    // another program while being read must give an error, not a bus
    // error). Its head tells the kind of file and its version first; a
    // version that runs past the head takes more of it.
    std::string head;
    std::string_view version;
    std::uint64_t from = 0;
    try {
        for (std::size_t want = (64u << 10) + 4096;; want *= 2) {
            head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(want, size)));
            FileText(fd, 0, size, false).readRaw(head.data(), head.size());
            std::string_view text = head;
            if (text.substr(0, kBinaryDxf.size()) == kBinaryDxf) return BinaryDxfError(file);
            from = text.substr(0, 3) == kByteOrderMark ? 3 : 0;
            text.remove_prefix(from);
            version = VersionOf(text);
            if (head.size() == size || !VersionRunsPast(text)) break;
        }
    } catch (const ReadFailure& failure) {
        return Error{file, 0, failure.message};
    }
    // Read as UTF-8 while it is; a file before 2007 that is not is read again
    // from code page 1252.
    for (const bool cp1252 : {false, true}) {
        FileText text(fd, from, size, cp1252);
        try {
            try {
                auto db = dxf::Reader::readDrawing(text, static_cast<std::size_t>(size));
                text.readRest();
                return db;
            } catch (const dxf::ParseError& e) {
                // An error of a file that is no UTF-8 may be one of the
                // wrong reading.
                text.readRest();
                return Error{file, e.line, e.message};
            }
        } catch (const InvalidUtf8& invalid) {
            if (!DecodesCp1252(version)) return InvalidUtf8Error(file, LineAt(fd, from, invalid.offset), version);
        } catch (const ReadFailure& failure) {
            return Error{file, 0, failure.message};
        } catch (const std::bad_alloc&) {
            return Error{file, 0, "nicht genug Speicher, um die Zeichnung zu lesen"};
        }
    }
    return Error{file, 0, "kann nicht gelesen werden"};  // not reached: code page 1252 decodes every byte
}

}  // namespace cad
