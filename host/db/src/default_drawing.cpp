// What every drawing holds: the standard records, the named objects
// dictionary and the layouts of model and paper space. A drawing read from a
// file is completed with whatever it lacks, so that what is written opens in
// any CAD program; the default drawing is an empty one completed so.

#include <algorithm>

#include "dxf_io.h"
#include "names.h"

namespace cad::dxf {

using A = ObjectAccess;

namespace {

// Keeps the groups in the order of the list, which matters because DXF reads a code by the
// subclass marker before it.
std::vector<RawTag> Tags(std::initializer_list<std::pair<int, std::string>> list) {
    std::vector<RawTag> tags;
    for (const auto& [code, value] : list) tags.push_back({code, value});
    return tags;
}

}  // namespace

std::vector<RawTag> LayoutTags(std::string_view name, bool model, int tabOrder, std::uint64_t blockRecord,
                               std::uint64_t viewport) {
    // Several codes occur in both parts with different content: group 1 is empty under
    // "AcDbPlotSettings" and holds the layout's name under "AcDbLayout", and 70 and 76 also appear
    // twice. Moving a line across the second marker would change its meaning. Model and paper
    // layouts differ only in the first 70, in 74 and in the arguments.
    std::vector<RawTag> t = Tags({{100, "AcDbPlotSettings"},
                                  {1, ""},
                                  {2, "none_device"},
                                  {4, "ISO_A3_(420.00_x_297.00_MM)"},
                                  {6, ""},
                                  {40, "7.5"},
                                  {41, "20.0"},
                                  {42, "7.5"},
                                  {43, "20.0"},
                                  {44, "420.0"},
                                  {45, "297.0"},
                                  {46, "0.0"},
                                  {47, "0.0"},
                                  {48, "0.0"},
                                  {49, "0.0"},
                                  {140, "0.0"},
                                  {141, "0.0"},
                                  {142, "1.0"},
                                  {143, "1.0"},
                                  {70, model ? "1712" : "688"},
                                  {72, "1"},
                                  {73, "0"},
                                  {74, model ? "0" : "5"},
                                  {7, ""},
                                  {75, "16"},
                                  {76, "0"},
                                  {77, "2"},
                                  {78, "300"},
                                  {147, "1.0"},
                                  {148, "0.0"},
                                  {149, "0.0"},
                                  {100, "AcDbLayout"},
                                  {1, std::string(name)},
                                  {70, "1"},
                                  {71, std::to_string(tabOrder)},
                                  {10, "0.0"},
                                  {20, "0.0"},
                                  {11, "420.0"},
                                  {21, "297.0"},
                                  {12, "0.0"},
                                  {22, "0.0"},
                                  {32, "0.0"},
                                  {14, "1e+20"},
                                  {24, "1e+20"},
                                  {34, "1e+20"},
                                  {15, "-1e+20"},
                                  {25, "-1e+20"},
                                  {35, "-1e+20"},
                                  {146, "0.0"},
                                  {13, "0.0"},
                                  {23, "0.0"},
                                  {33, "0.0"},
                                  {16, "1.0"},
                                  {26, "0.0"},
                                  {36, "0.0"},
                                  {17, "0.0"},
                                  {27, "1.0"},
                                  {37, "0.0"},
                                  {76, "0"}});
    // Both handles belong to the "AcDbLayout" part and so have to stay behind its marker. A layout
    // without a viewport passes 0, which is written as a handle too.
    t.push_back({330, HandleToGroupValue(blockRecord)});
    t.push_back({331, HandleToGroupValue(viewport)});
    return t;
}

namespace {

// Reads the first group of the code as a hexadecimal handle: "1F" gives 31. A missing group, a
// text that is no number and one too large for 64 bits all give 0, which callers take as "no
// handle".
std::uint64_t RawHandle(const std::vector<RawTag>& tags, int code) {
    for (const RawTag& t : tags)
        if (t.code == code) {
            try {
                return std::stoull(t.value, nullptr, 16);
            } catch (...) {
                return 0;
            }
        }
    return 0;
}

// Whether the entry is a dictionary the drawing keeps as its groups (one
// with groups the host does not model): it stays as it is, with the objects
// it owns, rather than being replaced by an empty one.
bool KeptDictionary(const Dictionary& parent, std::string_view name) {
    const auto* kept = parent.getAt<RawObject>(name);
    return kept && kept->dxfName() == "DICTIONARY";
}

// Returns the dictionary of that name, making an empty one if there is none. A raw dictionary
// counts as "none" here and would lose its entry, so callers ask KeptDictionary first where it
// should stay.
Dictionary& EnsureDictionary(Dictionary& parent, std::string_view name, const StandardObjectAdded& added) {
    if (Dictionary* d = parent.getAt<Dictionary>(name)) return *d;
    // An entry of the name that is no dictionary gives up its name; its
    // object stays in the drawing with what it owns (replaced, it would be
    // erased, and the layouts it held left out on saving).
    std::erase_if(A::entries(parent), [&](const Dictionary::Entry& entry) { return SameName(entry.name, name); });
    // setAt takes the new dictionary over and returns only its id, so the object is fetched by
    // name afterwards.
    const ObjectId id = parent.setAt(name, std::make_unique<Dictionary>());
    if (added) added(parent, "OBJECTS", "Eintrag \"" + std::string(name) + "\" fehlte, angelegt");
    return *parent.getAt<Dictionary>(name);
    (void)id;
}

// Adds the standard record unless its table has it.
template <class Table, class Record>
void EnsureRecord(Table& table, std::unique_ptr<Record> record, const StandardObjectAdded& added) {
    if (table.has(record->name())) return;
    // Copied before the record is moved into the table, as the name is still needed to find it and
    // to report it.
    const std::string name = record->name();
    const ObjectId id = table.add(std::move(record));
    // Reports only what really got into the table; a refused record passes silently.
    if (added && !id.isNull())
        if (const DbObject* made = table.find(name))
            added(*made, table.tableName(), "Standardeintrag \"" + name + "\" fehlte, angelegt");
}

}  // namespace

// Adds each part only where it is lacking, so a complete drawing keeps its own records. The order
// follows the references: linetypes before the layers that use them, viewports and blocks before
// the layouts that point to them, and the root dictionary before its entries. The callback may be
// empty; otherwise it hears of records, dictionaries and layouts made here.
void EnsureStandardObjects(Database& db, const StandardObjectAdded& added) {
    // Records every drawing has.
    EnsureRecord(db.linetypes(), std::make_unique<LinetypeRecord>("ByBlock"), added);
    EnsureRecord(db.linetypes(), std::make_unique<LinetypeRecord>("ByLayer"), added);
    auto continuous = std::make_unique<LinetypeRecord>("Continuous");
    continuous->setDescription("Solid line");
    EnsureRecord(db.linetypes(), std::move(continuous), added);
    auto zero = std::make_unique<LayerRecord>("0");
    // Works because "Continuous" was ensured just above.
    zero->setLinetype(db.linetypes().lookup("Continuous"));
    EnsureRecord(db.layers(), std::move(zero), added);
    // Goes over the layers read from a file too: one whose linetype is unset or no longer resolves
    // gets "Continuous". This is not reported through the callback.
    for (LayerRecord* layer : db.layers().records())
        if (layer->linetypeId().isNull() || !db.get<LinetypeRecord>(layer->linetypeId()))
            layer->setLinetype(db.linetypes().lookup("Continuous"));
    EnsureRecord(db.textStyles(), std::make_unique<TextStyleRecord>("Standard"), added);
    EnsureRecord(db.appIds(), std::make_unique<SymbolRecord>("APPID", "ACAD"), added);
    EnsureRecord(db.dimStyles(), std::make_unique<SymbolRecord>("DIMSTYLE", "Standard"), added);
    auto& dimRaw = A::raw(db.dimStyles());
    bool dimMarker = false;
    for (const RawTag& t : dimRaw) dimMarker = dimMarker || (t.code == 100 && t.value == "AcDbDimStyleTable");
    // The marker goes to the front, because the groups that follow it are read as part of that
    // subclass. Groups the table already has are kept behind it.
    if (!dimMarker) dimRaw.insert(dimRaw.begin(), {{100, "AcDbDimStyleTable"}, {71, "1"}});
    {
        auto active = std::make_unique<SymbolRecord>("VPORT", "*Active");
        // The view centre (210, 148.5) is the middle of the 420 by 297 limits that createDefault
        // sets. With a height of 297 and an aspect ratio of 1.5 the view is 445.5 wide, so the
        // whole sheet fits.
        A::raw(*active) =
            Tags({{10, "0.0"},  {20, "0.0"},  {11, "1.0"},  {21, "1.0"},  {12, "210.0"}, {22, "148.5"}, {13, "0.0"},
                  {23, "0.0"},  {14, "10.0"}, {24, "10.0"}, {15, "10.0"}, {25, "10.0"},  {16, "0.0"},   {26, "0.0"},
                  {36, "1.0"},  {17, "0.0"},  {27, "0.0"},  {37, "0.0"},  {40, "297.0"}, {41, "1.5"},   {42, "50.0"},
                  {43, "0.0"},  {44, "0.0"},  {50, "0.0"},  {51, "0.0"},  {71, "0"},     {72, "1000"},  {73, "1"},
                  {74, "3"},    {75, "0"},    {76, "0"},    {77, "0"},    {78, "0"},     {281, "0"},    {65, "1"},
                  {110, "0.0"}, {120, "0.0"}, {130, "0.0"}, {111, "1.0"}, {121, "0.0"},  {131, "0.0"},  {112, "0.0"},
                  {122, "1.0"}, {132, "0.0"}, {79, "0"},    {146, "0.0"}});
        // The record is built on every call; if the table already has an active viewport,
        // EnsureRecord lets this one go.
        EnsureRecord(db.viewports(), std::move(active), added);
    }
    EnsureRecord(db.blocks(), std::make_unique<BlockRecord>("*Model_Space"), added);
    EnsureRecord(db.blocks(), std::make_unique<BlockRecord>("*Paper_Space"), added);

    // The named objects dictionary, first of the OBJECTS section.
    if (!db.get<Dictionary>(db.namedObjectsDictionaryId())) {
        const ObjectId root = db.addObject(std::make_unique<Dictionary>(), ObjectId());
        // Has to be set before namedObjectsDictionary() is called below, which looks the
        // dictionary up by this handle.
        A::namedObjectsHandle(db) = root.handle();
        if (added) added(*db.get(root), "OBJECTS", "das Wörterbuch der benannten Objekte fehlte, angelegt");
    }
    Dictionary& root = db.namedObjectsDictionary();
    // A dictionary kept as raw groups satisfies the need as it stands; making one here would take
    // its name away.
    if (!KeptDictionary(root, "ACAD_GROUP")) EnsureDictionary(root, "ACAD_GROUP", added);
    // Made only when a layout is missing, so that a kept one stays.
    Dictionary* layoutDictionary = nullptr;
    if (!KeptDictionary(root, "ACAD_LAYOUT")) layoutDictionary = &EnsureDictionary(root, "ACAD_LAYOUT", added);

    // Model and paper space each have a layout that points back to them.
    const auto ensureLayout = [&](BlockRecord& block, std::string_view name, bool model, int tabOrder) {
        auto& raw = A::raw(block);
        const std::uint64_t current = RawHandle(raw, 340);
        // A block counts as having a layout only if its group 340 leads to an object still in the
        // drawing. A handle that leads nowhere is treated like a missing one.
        if (current && db.get(ObjectId(&db, current))) return;
        // Reached with a null pointer only when the drawing's layout dictionary is a raw one. The
        // pointer is captured by reference, so the second call for paper space reuses the
        // dictionary made in the first.
        if (!layoutDictionary) layoutDictionary = &EnsureDictionary(root, "ACAD_LAYOUT", added);
        Dictionary& layouts = *layoutDictionary;
        std::string layoutName(name);
        // Numbers are appended to the full name until it is free: if "Layout1" is taken, the next
        // tries are "Layout11" and "Layout12".
        for (int n = 1; !layouts.getAt(layoutName).isNull(); ++n) layoutName = std::string(name) + std::to_string(n);
        // Only the model layout refers to a viewport, the *Active one ensured above.
        const std::uint64_t viewport = model ? db.viewports().lookup("*Active").handle() : 0;
        const ObjectId id = layouts.setAt(
            layoutName,
            std::make_unique<RawObject>("LAYOUT", LayoutTags(layoutName, model, tabOrder, block.handle(), viewport)));
        // RawHandle takes the first group 340, so stale ones are removed before the new handle
        // goes in. Otherwise the next run could find the old one and make another layout.
        std::erase_if(raw, [](const RawTag& t) { return t.code == 340; });
        raw.insert(raw.begin(), RawTag{340, HandleToGroupValue(id.handle())});
        if (added)
            added(*db.get(id), "OBJECTS",
                  "das Layout von " + block.name() + " fehlte, als \"" + layoutName + "\" angelegt");
    };
    // Plot style names, with the default "Normal", which layers refer to.
    if (root.getAt("ACAD_PLOTSTYLENAME").isNull()) {
        // The two objects need each other's handles: the placeholder is owned by the dictionary,
        // and the dictionary's groups name the placeholder. So the dictionary is added with no
        // groups first, then the placeholder, and the groups are filled in last.
        const ObjectId styles =
            root.setAt("ACAD_PLOTSTYLENAME", std::make_unique<RawObject>("ACDBDICTIONARYWDFLT", std::vector<RawTag>()));
        const ObjectId normal =
            db.addObject(std::make_unique<RawObject>("ACDBPLACEHOLDER", std::vector<RawTag>()), styles);
        // The placeholder is named twice, as the entry "Normal" (350) and as the default (340), so
        // a lookup of an unknown style name leads to it as well.
        A::tags(*db.get<RawObject>(styles)) = Tags({{100, "AcDbDictionary"},
                                                    {281, "1"},
                                                    {3, "Normal"},
                                                    {350, HandleToGroupValue(normal.handle())},
                                                    {100, "AcDbDictionaryWithDefault"},
                                                    {340, HandleToGroupValue(normal.handle())}});
        if (added) added(root, "OBJECTS", "Eintrag \"ACAD_PLOTSTYLENAME\" fehlte, angelegt");
    }

    // Both blocks were ensured above, so find gives a record here. Model space takes tab 0 and the
    // first sheet tab 1; other layout blocks are not looked at.
    ensureLayout(*db.blocks().find("*Model_Space"), "Model", true, 0);
    ensureLayout(*db.blocks().find("*Paper_Space"), "Layout1", false, 1);

    // Layouts and the plot style dictionary are objects of registered classes.
    auto& classes = A::classes(db);
    // A class entry is a list of groups that starts with the DXF name under code 1, and only that
    // first group is compared. A class the drawing already declares keeps its own entry, even with
    // other values.
    const auto ensureClass = [&](const char* dxfName, const char* cppName) {
        const bool known = std::any_of(classes.begin(), classes.end(), [&](const std::vector<RawTag>& c) {
            return !c.empty() && c.front().code == 1 && c.front().value == dxfName;
        });
        if (!known)
            classes.push_back(Tags(
                {{1, dxfName}, {2, cppName}, {3, "ObjectDBX Classes"}, {90, "0"}, {91, "1"}, {280, "0"}, {281, "0"}}));
    };
    // Declared whether or not this run made such objects, since a drawing read from a file may
    // bring its own.
    ensureClass("ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault");
    ensureClass("ACDBPLACEHOLDER", "AcDbPlaceHolder");
    ensureClass("LAYOUT", "AcDbLayout");
}

}  // namespace cad::dxf

namespace cad {

// Sets the header variables first and then adds the standard objects. The journal of a new
// database does not record, so none of this can be undone.
std::unique_ptr<Database> Database::createDefault() {
    std::unique_ptr<Database> db(new Database());
    // Metric defaults, as a drawing started from the host's ISO template.
    db->setHeaderVariable("$INSBASE", {TypedValue(10, Point3d(0, 0, 0))});
    // The minimum lies above the maximum, which is the usual way to say that nothing has been
    // drawn yet. The values stay until extents() finds something in model space.
    db->setHeaderVariable("$EXTMIN", {TypedValue(10, Point3d(1e20, 1e20, 1e20))});
    db->setHeaderVariable("$EXTMAX", {TypedValue(10, Point3d(-1e20, -1e20, -1e20))});
    db->setHeaderVariable("$LIMMIN", {TypedValue(10, 0.0), TypedValue(20, 0.0)});
    db->setHeaderVariable("$LIMMAX", {TypedValue(10, 420.0), TypedValue(20, 297.0)});
    db->setHeaderVariable("$LTSCALE", {TypedValue(40, 1.0)});
    db->setHeaderVariable("$TEXTSIZE", {TypedValue(40, 2.5)});
    // This and the next three variables name records that exist only after EnsureStandardObjects
    // below: text style "Standard", layer "0", linetype "ByLayer" and dimension style "Standard".
    db->setHeaderVariable("$TEXTSTYLE", {TypedValue(7, "Standard")});
    db->setHeaderVariable("$CLAYER", {TypedValue(8, "0")});
    db->setHeaderVariable("$CELTYPE", {TypedValue(6, "ByLayer")});
    db->setHeaderVariable("$DIMSTYLE", {TypedValue(2, "Standard")});
    db->setHeaderVariable("$DIMZIN", {TypedValue(70, 8)});
    db->setHeaderVariable("$LUNITS", {TypedValue(70, 2)});
    db->setHeaderVariable("$LUPREC", {TypedValue(70, 4)});
    db->setHeaderVariable("$MEASUREMENT", {TypedValue(70, 1)});
    dxf::EnsureStandardObjects(*db);
    // Must come last, because the variables and objects set above have all moved the counter on.
    db->changeCount_ = 0;  // what every drawing has is no change
    return db;
}

}  // namespace cad
