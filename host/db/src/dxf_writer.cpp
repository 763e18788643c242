// Writes a drawing as DXF 2013 (AC1027) in UTF-8.

#include <algorithm>
#include <optional>
#include <typeinfo>

#include "cadhost/base/save_file.h"
#include "dxf_io.h"
#include "names.h"

namespace cad::dxf {

using A = ObjectAccess;

// Looks in a small cache first, then in the database, and gives the fallback when neither knows
// the record. Each fallback is reported against the object that uses the reference, so a missing
// layer named by three entities gives three entries, since misses are not cached.
std::string_view WriteContext::nameOf(ObjectId id, std::string_view fallback, const DbObject& user,
                                      std::string_view what) const {
    // The slot is the handle modulo the cache size, so two handles can share one and push each
    // other out. Both database and handle are compared, which makes such a clash a miss and not a
    // wrong name; the last test keeps a slot without a database from matching a null id.
    KnownName& known = knownNames_[id.handle() % knownNames_.size()];
    if (known.db == id.database() && known.handle == id.handle() && known.db) return known.name;
    if (const SymbolRecord* r = db.get<SymbolRecord>(id)) {
        known = {id.database(), id.handle(), r->name()};
        return r->name();
    }
    // No record at all is the default; one erased or never added is not.
    const bool erased = id.database() == &db && A::objectEvenErased(db, id.handle());
    // A null id takes the fallback silently, as does everything when no report is attached.
    if (repairs_ && !id.isNull())
        repairs_->push_back({Repair::Action::Replaced, user.handle(), std::string(user.dxfName()),
                             std::string(what) + (erased ? " gelöscht" : " fehlt") + ", durch " +
                                 (fallback == "ByLayer" ? "VonLayer" : '"' + std::string(fallback) + '"') +
                                 " ersetzt"});
    return fallback;
}

// Unlike nameOf, this neither reports nor falls back: an id of another drawing, or one that is not
// a block, gives an empty name the caller has to handle.
std::string_view WriteContext::blockNameOf(ObjectId id) const {
    const DbObject* known = id.database() == &db ? A::objectEvenErased(db, id.handle()) : nullptr;
    if (const auto* block = dynamic_cast<const BlockRecord*>(known)) return block->name();
    return {};
}

// Turns one drawing into DXF text, once: write() calls the section methods in file order, and each
// puts its groups into w_. The flag ctx_.onPaper is shared state, set around each run of entities
// and cleared afterwards, because the schemas are handed ctx_ while they write fields. The drawing
// is held by reference and must outlive the writer.
class Writer {
public:
    explicit Writer(const Database& db, RepairReport* repairs = nullptr) : db_(db), ctx_(db, repairs) {}
    // With a sink no repair report is passed on, so replaced references go into the file
    // unreported.
    Writer(const Database& db, TagWriter::Sink sink, void* context) : db_(db), ctx_(db), w_(sink, context) {}
    // The whole text, or (with a sink) what the sink was not given yet.
    std::string write();
    void reserve(std::size_t bytes) { w_.reserve(bytes); }

private:
    void header();
    void classes();
    void tables();
    void table(const SymbolTableBase& t);
    void blocks();
    void entitiesSection();
    void objects();
    void start(const DbObject& o, std::string_view type, int handleCode = 5);
    void raw(const std::vector<RawTag>& tags);
    void xdata(const DbObject& o) { raw(o.extendedData()); }
    void entity(const Entity& e);
    void typedValue(const TypedValue& v);
    bool isGone(ObjectId id) const;
    // The handle of the plot style "Normal" that layers without one refer to.
    std::uint64_t defaultPlotStyle();
    // Unset means not looked up yet; 0 means looked up and none found, so a drawing without the
    // style is searched once and not again for each layer.
    std::optional<std::uint64_t> defaultPlotStyle_;
    bool isWritten(const DbObject& o) const;
    template <class T>
    void modelled(const T& e, const Schema<T>& schema);

    const Database& db_;
    WriteContext ctx_;
    TagWriter w_;
};

// These values are already in caret notation. Going through text() would encode them a second
// time: "^J" would come out as "^ J" and read back as two characters instead of a line feed.
void Writer::raw(const std::vector<RawTag>& tags) {
    for (const RawTag& t : tags) w_.raw(t.code, t.value);
}

// Writes the opening shared by records, entities and objects: type, handle, application groups,
// owner. The caller follows with its subclass markers and ends with the extended data.
void Writer::start(const DbObject& o, std::string_view type, int handleCode) {
    w_.raw(0, type);
    w_.handle(handleCode, A::handle(o));
    raw(A::appData(o));
    w_.handle(330, A::owner(o));
}

// The type held by the variant picks the form, not the group code. A point at code 10 becomes
// three groups, 10, 20 and 30; a string is encoded in caret notation; a reference to an erased
// object becomes handle 0.
void Writer::typedValue(const TypedValue& v) {
    if (const auto* s = std::get_if<std::string>(&v.value))
        w_.text(v.code, *s);
    else if (const auto* d = std::get_if<double>(&v.value))
        w_.real(v.code, *d);
    else if (const auto* i = std::get_if<std::int64_t>(&v.value))
        w_.integer(v.code, *i);
    else if (const auto* p = std::get_if<Point3d>(&v.value))
        w_.point(v.code, *p);
    else if (const auto* id = std::get_if<ObjectId>(&v.value))
        w_.handle(v.code, isGone(*id) ? 0 : id->handle());
}

std::uint64_t Writer::defaultPlotStyle() {
    if (defaultPlotStyle_) return *defaultPlotStyle_;
    // Stored before the search, so the early return and a failed conversion both leave 0 as the
    // remembered answer.
    defaultPlotStyle_ = 0;
    const auto* root = db_.get<Dictionary>(db_.namedObjectsDictionaryId());
    const auto* styles = root ? db_.get<RawObject>(root->getAt("ACAD_PLOTSTYLENAME")) : nullptr;
    if (!styles) return 0;
    // The default entry (340) of the dictionary, else its "Normal" entry.
    const auto& tags = styles->tags();
    std::string handle;
    // A 340 group wins wherever it stands: it overwrites a handle taken from "Normal", and once it
    // is set a later "Normal" is ignored. Without one, the pair 3 "Normal" followed by a group
    // with value "1F" gives handle 1F, read from the group right after the name.
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].code == 340)
            handle = tags[i].value;
        else if (handle.empty() && tags[i].code == 3 && tags[i].value == "Normal" && i + 1 < tags.size())
            handle = tags[i + 1].value;
    }
    // stoull throws on text that does not start as a hexadecimal number and on one too large; both
    // then count as no style. A handle that parses is kept only if the drawing has an object for
    // it, so layers are not pointed at nothing.
    try {
        const std::uint64_t h = handle.empty() ? 0 : std::stoull(handle, nullptr, 16);
        if (db_.get(ObjectId(&db_, h))) defaultPlotStyle_ = h;
    } catch (...) {}
    return *defaultPlotStyle_;
}

bool Writer::isGone(ObjectId id) const {
    // A reference to an object of this drawing that was erased is written as
    // a null reference, as the object is not written.
    if (id.database() != &db_ || id.isNull()) return false;
    // A handle the index does not know is not counted as gone and is written as it stands; only a
    // known object that will be left out turns into a null reference.
    const DbObject* known = db_.index_.find(id.handle());
    return known && !isWritten(*known);
}

bool Writer::isWritten(const DbObject& o) const {
    // An object is written when neither it nor any of its owners is erased.
    const DbObject* current = &o;
    // The limit ends the walk if owners form a ring, in which case the object counts as written.
    // An owner handle of 0, or one not in the index, ends it the same way.
    for (int depth = 0; current && depth < 256; ++depth) {
        if (current->isErased()) return false;
        const std::uint64_t owner = A::owner(*current);
        current = owner ? db_.index_.find(owner) : nullptr;
    }
    return true;
}

std::string Writer::write() {
    header();
    classes();
    tables();
    blocks();
    entitiesSection();
    objects();
    // Sections the drawing keeps only as groups follow the modelled ones, with their groups
    // unchanged in order.
    for (const auto& [name, tags] : db_.otherSections_) {
        w_.text(0, "SECTION");
        w_.raw(2, name);
        raw(tags);
        w_.text(0, "ENDSEC");
    }
    w_.text(0, "EOF");
    w_.flush();
    // With a sink the flush has just emptied the buffer, so the result is an empty string; without
    // one it is the whole text. The buffer is moved out, so the writer is finished after this.
    return std::move(w_.str());
}

void Writer::header() {
    w_.text(0, "SECTION");
    w_.text(2, "HEADER");
    w_.text(9, "$ACADVER");
    w_.text(1, "AC1027");
    w_.text(9, "$DWGCODEPAGE");
    w_.text(3, "ANSI_1252");
    for (const auto& v : db_.header_) {
        // These three are written by this method itself. Copying the stored ones too would give
        // the variable twice, with a version or handle seed that need not fit this file.
        if (SameName(v.name, "$ACADVER") || SameName(v.name, "$DWGCODEPAGE") || SameName(v.name, "$HANDSEED")) continue;
        w_.raw(9, v.name);
        for (const TypedValue& value : v.values) typedValue(value);
    }
    w_.text(9, "$HANDSEED");
    // The next free handle, so that a program adding objects starts above those already given out.
    w_.handle(5, db_.nextHandle_);
    w_.text(0, "ENDSEC");
}

void Writer::classes() {
    w_.text(0, "SECTION");
    w_.text(2, "CLASSES");
    for (const auto& c : db_.classes_) {
        w_.text(0, "CLASS");
        raw(c);
    }
    w_.text(0, "ENDSEC");
}

void Writer::tables() {
    w_.text(0, "SECTION");
    w_.text(2, "TABLES");
    table(*db_.viewports_);
    table(*db_.linetypes_);
    table(*db_.layers_);
    table(*db_.textStyles_);
    table(*db_.views_);
    table(*db_.ucss_);
    table(*db_.appIds_);
    table(*db_.dimStyles_);
    table(*db_.blocks_);
    w_.text(0, "ENDSEC");
}

void Writer::table(const SymbolTableBase& t) {
    const std::string& name = t.tableName();
    w_.text(0, "TABLE");
    w_.text(2, name);
    w_.handle(5, A::handle(t));
    raw(A::appData(t));
    w_.handle(330, 0);
    w_.text(100, "AcDbSymbolTable");
    w_.integer(70, static_cast<std::int64_t>(t.size()));
    raw(A::raw(t));
    xdata(t);
    // DXF gives the handle of a dimension style record in group 105; the other tables use 5.
    const int handleCode = name == "DIMSTYLE" ? 105 : 5;
    for (const auto& r : A::records(t)) {
        if (r->isErased()) continue;
        start(*r, name, handleCode);
        w_.text(100, "AcDbSymbolTableRecord");
        if (const auto* layer = dynamic_cast<const LayerRecord*>(r.get())) {
            A::layerSchema().write(*layer, w_, ctx_);
        } else if (const auto* ltype = dynamic_cast<const LinetypeRecord*>(r.get())) {
            A::linetypeSchema().write(*ltype, w_, ctx_);
        } else if (const auto* style = dynamic_cast<const TextStyleRecord*>(r.get())) {
            A::styleSchema().write(*style, w_, ctx_);
        } else if (const auto* block = dynamic_cast<const BlockRecord*>(r.get())) {
            A::blockRecordSchema().write(*block, w_, ctx_);
        } else {
            // The record schema serves several tables, so the subclass marker has to be derived
            // from the table's name here.
            w_.text(100, RecordMarker(name));
            A::recordSchema().write(*r, w_, ctx_);
        }
        raw(r->rawTags());
        if (dynamic_cast<const BlockRecord*>(r.get())) {
            // A block made here: no layout, unitless, explodable, scalable
            // unevenly, as CAD programs make it.
            const auto& tags = r->rawTags();
            // Only missing codes are filled in. A block record that came with its own 70 among the
            // raw groups keeps it, and the code does not appear twice.
            const auto has = [&](int code) {
                return std::any_of(tags.begin(), tags.end(), [code](const RawTag& g) { return g.code == code; });
            };
            if (!has(340)) w_.handle(340, 0);
            if (!has(70)) w_.integer(70, 0);
            if (!has(280)) w_.integer(280, 1);
            if (!has(281)) w_.integer(281, 0);
        }
        if (dynamic_cast<const LayerRecord*>(r.get())) {
            const auto& tags = r->rawTags();
            const bool hasStyle = std::any_of(tags.begin(), tags.end(), [](const RawTag& g) { return g.code == 390; });
            // A layer that carries its own 390 keeps it. Without a default style the group is left
            // out, as a 0 would be a reference to nothing.
            if (!hasStyle && defaultPlotStyle() != 0) w_.handle(390, defaultPlotStyle());
        }
        // Extended data closes a record in DXF, so it has to come after the defaults added above.
        xdata(*r);
    }
    w_.text(0, "ENDTAB");
}

void Writer::blocks() {
    w_.text(0, "SECTION");
    w_.text(2, "BLOCKS");
    for (const BlockRecord* block : db_.blocks_->records()) {
        const bool paper = SameName(block->name(), "*Paper_Space");
        // Wider than the test for the current paper space: a layout block named "*Paper_Space0" is
        // on paper too, yet has its entities written here and not in the ENTITIES section.
        const bool onPaper = block->isLayout() && !SameName(block->name(), "*Model_Space");
        const auto& braw = A::blockRaw(*block);
        // Gives the first group of that code among those kept for the BLOCK entity. The view
        // points into the block's own groups or the fallback literal, so it must be used before
        // either changes.
        const auto rawValue = [&](int code, std::string_view fallback) -> std::string_view {
            for (const RawTag& t : braw)
                if (t.code == code) return t.value;
            return fallback;
        };
        w_.text(0, "BLOCK");
        // The BLOCK and ENDBLK entities have handles of their own, apart from that of the block
        // record, which is named as their owner.
        w_.handle(5, A::blockHandle(*block));
        w_.handle(330, A::handle(*block));
        w_.text(100, "AcDbEntity");
        if (onPaper) w_.integer(67, 1);
        w_.raw(8, rawValue(8, "0"));
        w_.text(100, "AcDbBlockBegin");
        w_.text(2, block->name());
        w_.raw(70, rawValue(70, "0"));
        w_.point(10, block->origin());
        w_.text(3, block->name());
        w_.raw(1, rawValue(1, ""));
        // Codes 8, 70 and 1 were written above from these same groups, and 67 was decided by
        // onPaper; repeating them would give the reader two values.
        for (const RawTag& t : braw)
            if (t.code != 8 && t.code != 70 && t.code != 1 && t.code != 67) w_.raw(t.code, t.value);
        // Model space and the current paper space hold their entities in
        // the ENTITIES section; other layouts' blocks hold them here.
        if (!SameName(block->name(), "*Model_Space") && !paper) {
            ctx_.onPaper = block->isLayout();
            for (const auto& e : A::entities(*block))
                if (!e->isErased()) entity(*e);
            ctx_.onPaper = false;
        }
        w_.text(0, "ENDBLK");
        w_.handle(5, A::endHandle(*block));
        w_.handle(330, A::handle(*block));
        w_.text(100, "AcDbEntity");
        if (onPaper) w_.integer(67, 1);
        // The layer belongs before the AcDbBlockEnd marker, so it is picked out first and the
        // remaining groups follow the marker. Layer "0" stands in when none was kept.
        bool layerWritten = false;
        for (const RawTag& t : A::endRaw(*block))
            if (t.code == 8) {
                w_.raw(8, t.value);
                layerWritten = true;
            }
        if (!layerWritten) w_.text(8, "0");
        w_.text(100, "AcDbBlockEnd");
        for (const RawTag& t : A::endRaw(*block))
            if (t.code != 8 && t.code != 67) w_.raw(t.code, t.value);
    }
    w_.text(0, "ENDSEC");
}

template <class T>
void Writer::modelled(const T& e, const Schema<T>& schema) {
    // The order keeps groups under the right marker: common fields and the unmodelled common
    // groups stay in the AcDbEntity part, then come the schema's own fields, the entity's other
    // raw groups and the extended data.
    start(e, schema.dxfName());
    w_.text(100, "AcDbEntity");
    const Schema<Entity>& common = A::entitySchema();
    for (const Field<Entity>& f : common.subclasses().front().fields) f.write(e, w_, ctx_);
    raw(A::entityRaw(e));
    schema.write(e, w_, ctx_);
    raw(A::rawOf(e));
    xdata(e);
}

void Writer::entity(const Entity& e) {
    // The kinds of most entities by their exact type first, without a cast.
    const std::type_info& type = typeid(e);
    // These comparisons match the exact class only. An object of a class derived from one of these
    // falls through to the casts below, which still find its base.
    if (type == typeid(Line))
        modelled(static_cast<const Line&>(e), A::lineSchema());
    else if (type == typeid(Polyline))
        modelled(static_cast<const Polyline&>(e), A::polylineSchema());
    else if (type == typeid(Text))
        modelled(static_cast<const Text&>(e), A::textSchema());
    else if (type == typeid(Solid))
        modelled(static_cast<const Solid&>(e), A::solidSchema());
    else if (const auto* line = dynamic_cast<const Line*>(&e))
        modelled(*line, A::lineSchema());
    else if (const auto* pline = dynamic_cast<const Polyline*>(&e))
        modelled(*pline, A::polylineSchema());
    else if (const auto* text = dynamic_cast<const Text*>(&e))
        modelled(*text, A::textSchema());
    else if (const auto* solid = dynamic_cast<const Solid*>(&e))
        modelled(*solid, A::solidSchema());
    else if (const auto* insert = dynamic_cast<const BlockReference*>(&e))
        modelled(*insert, A::insertSchema());
    else if (const auto* rawEntity = dynamic_cast<const RawEntity*>(&e)) {
        // The kept groups include whatever subclass markers the entity had, so none is added here.
        start(e, rawEntity->dxfName());
        raw(rawEntity->tags());
        xdata(e);
    }
    // Dependent entities follow their owner directly, and by recursion theirs follow them,
    // whatever branch was taken above.
    for (const auto& sub : A::subEntities(e)) entity(*sub);
}

void Writer::entitiesSection() {
    w_.text(0, "SECTION");
    w_.text(2, "ENTITIES");
    if (const BlockRecord* model = db_.blocks_->find("*Model_Space")) {
        ctx_.onPaper = false;
        for (const auto& e : A::entities(*model))
            if (!e->isErased()) entity(*e);
    }
    if (const BlockRecord* paper = db_.blocks_->find("*Paper_Space")) {
        // Set before the entities are written, as the fields consult the context as they go; the
        // model space loop above needs it false.
        ctx_.onPaper = true;
        for (const auto& e : A::entities(*paper))
            if (!e->isErased()) entity(*e);
        ctx_.onPaper = false;
    }
    w_.text(0, "ENDSEC");
}

void Writer::objects() {
    w_.text(0, "SECTION");
    w_.text(2, "OBJECTS");
    const DbObject* root = db_.get(db_.namedObjectsDictionaryId());
    std::vector<const DbObject*> order;
    // Readers take the first dictionary of the OBJECTS section as the root, so it goes ahead of
    // the rest, and the loop leaves it out to avoid writing it twice.
    if (root) order.push_back(root);
    for (const auto& o : db_.objects_)
        if (o.get() != root && isWritten(*o)) order.push_back(o.get());
    for (const DbObject* o : order) {
        if (const auto* dict = dynamic_cast<const Dictionary*>(o)) {
            start(*dict, "DICTIONARY");
            w_.text(100, "AcDbDictionary");
            if (dict->isHardOwner()) w_.integer(280, 1);
            w_.integer(281, dict->mergeStyle());
            // In DXF a 360 entry is a hard owner reference and a 350 entry a soft one; the whole
            // dictionary uses one code.
            const int code = A::hardEntries(*dict) ? 360 : 350;
            for (const Dictionary::Entry& entry : dict->entries()) {
                w_.text(3, entry.name);
                w_.handle(code, entry.id.handle());
            }
        } else if (const auto* xrecord = dynamic_cast<const Xrecord*>(o)) {
            start(*xrecord, "XRECORD");
            w_.text(100, "AcDbXrecord");
            w_.integer(280, xrecord->mergeStyle());
            for (const TypedValue& v : xrecord->items()) typedValue(v);
        } else if (const auto* rawObject = dynamic_cast<const RawObject*>(o)) {
            start(*rawObject, rawObject->dxfName());
            raw(rawObject->tags());
        } else {
            // Skips the extended data as well, which would otherwise attach itself to the object
            // written before.
            continue;
        }
        xdata(*o);
    }
    w_.text(0, "ENDSEC");
}

}  // namespace cad::dxf

namespace cad {

// Checks the drawing by a round trip in memory: writing collects the references that had to be
// replaced, and reading the result back adds what the reader had to repair. If the text cannot be
// read at all, the report ends with that failure and keeps the entries gathered while writing.
RepairReport Database::audit() const {
    RepairReport report;
    dxf::Writer writer(*this, &report);
    const std::string text = writer.write();
    auto again = readDxfText(text, "audit");
    if (!again) {
        report.push_back({Repair::Action::Removed, 0, "DXF",
                          "gespeichert ließe sich die Zeichnung nicht wieder lesen: " + again.error().describe()});
        return report;
    }
    const RepairReport& reading = again.value()->repairs();
    report.insert(report.end(), reading.begin(), reading.end());
    return report;
}

std::string Database::writeDxfText() const {
    std::size_t entities = 0;
    for (const BlockRecord* block : blocks_->records()) entities += dxf::ObjectAccess::entities(*block).size();
    dxf::Writer writer(*this);
    // An estimate that spares repeated growing, not a limit: 10,000 entities reserve 65,536 +
    // 2,560,000 = 2,625,536 bytes, and the buffer still doubles if the text is longer.
    writer.reserve((1 << 16) + entities * 256);
    return writer.write();
}

Result<void> Database::saveDxf(const std::filesystem::path& path) const {
    const std::string file = path.string();
    // A temporary file beside the target, renamed over it when complete;
    // removed on every other way out.
    SaveFile out(path);
    if (!out.open()) return Error{file, 0, "kann keine temporäre Datei daneben anlegen: " + out.failure().reason()};
    try {
        // The sink is a plain function pointer, so the lambda can capture nothing and gets the
        // file back through the context pointer. The text passes through in pieces, so it is never
        // held whole.
        dxf::Writer writer(
            *this, [](void* context, std::string_view piece) { static_cast<SaveFile*>(context)->write(piece); }, &out);
        writer.write();
    } catch (const std::bad_alloc&) {
        // Leaves without commit(), so the target keeps its former content.
        return Error{file, 0, "nicht genug Speicher, um die Zeichnung zu schreiben"};
    }
    if (!out.commit()) {
        const SaveFailure& failed = out.failure();
        // The step tells a complete file that could not take the target's place from one that
        // could not be written.
        return Error{
            file, 0,
            (failed.step == SaveStep::Replace ? "kann nicht ersetzt werden: " : "kann nicht geschrieben werden: ") +
                failed.reason()};
    }
    return {};
}

}  // namespace cad
