/*
 * Lists, finds and creates the paper layouts of a drawing and converts viewports, working directly
 * on DXF groups. Layouts walks the layout dictionary, has ReadLayout turn each object into a
 * LayoutInfo and sorts by tab; FindLayout and AddLayout build on that list, and AddLayout reads
 * its result back from the drawing. The part of a layout object before the AcDbLayout marker and
 * the part after it can use one code for different things, so both reading and writing keep track
 * of the part they are in. MakeViewport and ReadViewport are counterparts over the same groups.
 */
#include "cadhost/db/layouts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cadhost/base/numbers.h"
#include "cadhost/base/strings.h"
#include "cadhost/db/database.h"
#include "dxf_io.h"
#include "names.h"

namespace cad {

namespace {

using A = dxf::ObjectAccess;

// Reads a hexadecimal handle in either letter case: "1F" gives 1 * 16 + 15 = 31. Text with another
// character gives 0, as does empty text.
std::uint64_t HandleOf(std::string_view text) {
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        // Checked before the multiplication: a value above this limit would lose its top digit
        // when shifted by 16, so too long a handle gives 0 instead of a wrong one.
        if (digit < 0 || value > (UINT64_MAX >> 4)) return 0;
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    return value;
}

// Infinite and NaN values also give the fallback, so the sizes and positions built from it stay
// finite.
double RealOf(const std::string& text, double fallback) {
    const std::optional<double> value = ParseReal(TrimWhiteSpace(text));
    return value && std::isfinite(*value) ? *value : fallback;
}

int IntegerOf(const std::string& text) { return static_cast<int>(RealOf(text, 0.0)); }

// Keeps a real recognisable as one: a value that comes back as "297" is written as "297.0", while
// one with a point or an exponent is left alone.
std::string Real(double value) {
    std::string text = dxf::RealToGroupValue(value);
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return text;
}

// Null when the drawing has no root dictionary or no layout entry in it. Layouts treats that as no
// layouts, AddLayout as an error.
Dictionary* LayoutDictionary(const Database& db) {
    const auto* root = db.get<Dictionary>(db.namedObjectsDictionaryId());
    return root ? root->getAt<Dictionary>("ACAD_LAYOUT") : nullptr;
}

std::optional<LayoutInfo> ReadLayout(const Database& db, const RawObject& layout) {
    LayoutInfo info;
    info.layoutId = layout.id();
    bool inLayout = false;
    double left = 0, bottom = 0, width = 0, height = 0, shiftX = 0, shiftY = 0, numerator = 1, denominator = 1;
    int units = 1, rotation = 0;
    bool named = false;
    for (const RawTag& tag : layout.tags()) {
        // A group 100 marker starts a new part. Codes 1 and 330 count only in the AcDbLayout part
        // and the paper settings only outside it, so a name or an owner from another part is not
        // mistaken for the layout's.
        if (tag.code == 100) {
            inLayout = tag.value == "AcDbLayout";
            continue;
        }
        if (inLayout) {
            // The first name in the layout part wins. Tab order and block take the last value
            // found.
            if (tag.code == 1 && !named) {
                info.name = tag.value;
                named = true;
            } else if (tag.code == 71) {
                info.tabOrder = IntegerOf(tag.value);
            } else if (tag.code == 330) {
                info.blockId = ObjectId(&db, HandleOf(tag.value));
            }
            continue;
        }
        switch (tag.code) {
            case 40:
                left = RealOf(tag.value, 0);
                break;
            case 41:
                bottom = RealOf(tag.value, 0);
                break;
            case 44:
                width = RealOf(tag.value, 0);
                break;
            case 45:
                height = RealOf(tag.value, 0);
                break;
            case 46:
                shiftX = RealOf(tag.value, 0);
                break;
            case 47:
                shiftY = RealOf(tag.value, 0);
                break;
            case 72:
                units = IntegerOf(tag.value);
                break;
            case 73:
                rotation = IntegerOf(tag.value);
                break;
            case 142:
                numerator = RealOf(tag.value, 1);
                break;
            case 143:
                denominator = RealOf(tag.value, 1);
                break;
            default:
                break;
        }
    }
    // A layout without a name or whose block is not in the drawing is dropped, so each LayoutInfo
    // handed out refers to a block that exists at that time.
    if (!named || !db.get<BlockRecord>(info.blockId)) return std::nullopt;
    const double toMillimetres = units == 0 ? 25.4 : 1.0;
    // A quarter turn either way exchanges the sides: 210 by 297 becomes 297 by 210.
    if (rotation == 1 || rotation == 3) std::swap(width, height);
    info.paperWidth = width > 0 ? width * toMillimetres : 0.0;
    info.paperHeight = height > 0 ? height * toMillimetres : 0.0;
    info.originX = (left + shiftX) * toMillimetres;
    info.originY = (bottom + shiftY) * toMillimetres;
    // 1 over 50 gives 0.02. A zero or negative part falls back to full size, which also avoids
    // dividing by zero.
    info.scale = numerator > 0 && denominator > 0 ? numerator / denominator : 1.0;
    return info;
}

// The paper's name as plot settings write it.
std::string PaperName(double width, double height) {
    struct Iso {
        const char* name;
        double shortSide, longSide;
    };
    static const Iso sizes[] = {
        {"A4", 210, 297}, {"A3", 297, 420}, {"A2", 420, 594}, {"A1", 594, 841}, {"A0", 841, 1189}};
    // Sorting the sides lets a sheet match in either orientation, while the text keeps the order
    // given: 297 by 210 gives "ISO_A4_(297.00_x_210.00_MM)" and 500 by 300 gives
    // "USER_(500.00_x_300.00_MM)".
    const double shortSide = std::min(width, height), longSide = std::max(width, height);
    char size[64];
    std::snprintf(size, sizeof size, "(%.2f_x_%.2f_MM)", width, height);
    for (const Iso& iso : sizes)
        if (std::abs(iso.shortSide - shortSide) < 0.01 && std::abs(iso.longSide - longSide) < 0.01)
            return std::string("ISO_") + iso.name + "_" + size;
    return std::string("USER_") + size;
}

// Overwrites the first group with this code in the wanted part. If there is none, nothing is
// added, so the tags must already hold the group.
void SetGroup(std::vector<RawTag>& tags, int code, const std::string& value, bool inLayoutPart) {
    bool inLayout = false;
    for (RawTag& tag : tags) {
        if (tag.code == 100) inLayout = tag.value == "AcDbLayout";
        if (tag.code == code && inLayout == inLayoutPart) {
            tag.value = value;
            return;
        }
    }
}

// Leaves a sheet with no margins or shift, unrotated and at 1 to 1, so ReadLayout gives back
// exactly this width and height with origin 0. It writes the tags directly: for an object already
// in the drawing, AddLayout calls A::willChange first.
void SetPaper(RawObject& layout, double width, double height) {
    auto& tags = A::tags(layout);
    SetGroup(tags, 4, PaperName(width, height), false);
    for (int code : {40, 41, 42, 43, 46, 47, 48, 49}) SetGroup(tags, code, "0.0", false);
    SetGroup(tags, 44, Real(width), false);
    SetGroup(tags, 45, Real(height), false);
    SetGroup(tags, 72, "1", false);
    SetGroup(tags, 73, "0", false);
    SetGroup(tags, 142, "1.0", false);
    SetGroup(tags, 143, "1.0", false);
    SetGroup(tags, 11, Real(width), true);
    SetGroup(tags, 21, Real(height), true);
}

}  // namespace

// Takes an ISO name such as "a4", always upright, or a size such as "420x297", width first. "A5"
// is not in the table and has no x, so it gives nothing.
std::optional<PaperSize> PaperSizeByName(std::string_view name) {
    struct Named {
        const char* name;
        double width, height;
    };
    static const Named iso[] = {
        {"A4", 210, 297}, {"A3", 297, 420}, {"A2", 420, 594}, {"A1", 594, 841}, {"A0", 841, 1189}};
    for (const Named& paper : iso)
        if (name.size() == 2 && AsciiUpper(name[0]) == paper.name[0] && name[1] == paper.name[1])
            return PaperSize{paper.width, paper.height};
    const std::size_t x = name.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const std::optional<double> width = ParseReal(name.substr(0, x));
    const std::optional<double> height = ParseReal(name.substr(x + 1));
    // Written as a negated comparison so that NaN is refused as well; the upper limit also stops
    // infinity.
    if (!width || !height || !(*width > 0.0) || !(*height > 0.0) || *width > 100000 || *height > 100000)
        return std::nullopt;
    return PaperSize{*width, *height};
}

// Entries that are not LAYOUT objects or cannot be read are skipped without an error, so the list
// may be shorter than the dictionary. Layouts with the same tab order keep their dictionary order.
std::vector<LayoutInfo> Layouts(const Database& db) {
    std::vector<LayoutInfo> layouts;
    const Dictionary* dictionary = LayoutDictionary(db);
    if (!dictionary) return layouts;
    for (const Dictionary::Entry& entry : dictionary->entries())
        if (const auto* layout = db.get<RawObject>(entry.id); layout && layout->dxfName() == "LAYOUT")
            if (auto info = ReadLayout(db, *layout)) layouts.push_back(std::move(*info));
    std::stable_sort(layouts.begin(), layouts.end(),
                     [](const LayoutInfo& a, const LayoutInfo& b) { return a.tabOrder < b.tabOrder; });
    return layouts;
}

// The list is a temporary that lives until the loop ends, so the match can be moved out of it.
std::optional<LayoutInfo> FindLayout(const Database& db, std::string_view name) {
    for (LayoutInfo& layout : Layouts(db))
        if (SameName(layout.name, name)) return std::move(layout);
    return std::nullopt;
}

// Checks name, size, dictionary and duplicates before it touches the drawing. A new layout goes
// behind the highest tab in use: with tabs 0, 1 and 4 it gets 5.
Result<LayoutInfo> AddLayout(Database& db, std::string_view name, double width, double height) {
    const std::string what = "layout \"" + std::string(name) + "\"";
    if (name.empty()) return Error{"", 0, "a layout needs a name"};
    if (!(width > 0.0) || !(height > 0.0) || !std::isfinite(width) || !std::isfinite(height))
        return Error{"", 0, what + ": the paper size must be positive"};
    Dictionary* dictionary = LayoutDictionary(db);
    if (!dictionary) return Error{"", 0, "the drawing has no layout dictionary"};
    const std::vector<LayoutInfo> layouts = Layouts(db);
    int lastTab = 0;
    for (const LayoutInfo& layout : layouts) {
        if (SameName(layout.name, name)) return Error{"", 0, what + " exists already"};
        lastTab = std::max(lastTab, layout.tabOrder);
    }

    // The untouched default layout becomes the first sheet.
    const ObjectId paperSpace = db.paperSpaceId();
    for (const LayoutInfo& layout : layouts) {
        auto* block = db.get<BlockRecord>(layout.blockId);
        auto* object = db.get<RawObject>(layout.layoutId);
        // Reused only while it is clearly unused: it shows the current paper space, still has its
        // default name, holds no entities and is one of exactly two layouts. Otherwise a new block
        // and layout are made below.
        if (layout.blockId != paperSpace || layout.name != "Layout1" || !block || !object ||
            !block->entityIds().empty() || layouts.size() != 2)
            continue;
        A::willChange(*dictionary);
        A::willChange(*object);
        // The name is stored twice, as the dictionary key and in group 1 of the layout part; both
        // are changed so that they agree.
        for (Dictionary::Entry& entry : A::entries(*dictionary))
            if (entry.id == layout.layoutId) entry.name = std::string(name);
        SetGroup(A::tags(*object), 1, std::string(name), true);
        SetPaper(*object, width, height);
        return *FindLayout(db, name);
    }

    std::string blockName;
    // Takes the first free number: if *Paper_Space0 exists, the next try is *Paper_Space1. The
    // empty test only lets the first round in.
    for (int n = 0; blockName.empty() || db.blocks().has(blockName); ++n)
        blockName = "*Paper_Space" + std::to_string(n);
    const ObjectId blockId = db.blocks().add(std::make_unique<BlockRecord>(blockName));
    auto* block = db.get<BlockRecord>(blockId);
    if (!block) return Error{"", 0, what + ": its block cannot be made"};
    // The block has to exist first, because the layout's groups name its handle. Once the layout
    // has a handle too, the block gets it in group 340, so each points to the other.
    const ObjectId layoutId = dictionary->setAt(
        name, std::make_unique<RawObject>("LAYOUT", dxf::LayoutTags(name, false, lastTab + 1, block->handle(), 0)));
    auto* layout = db.get<RawObject>(layoutId);
    if (!layout) return Error{"", 0, what + ": it cannot be added"};
    SetPaper(*layout, width, height);
    A::raw(*block).insert(A::raw(*block).begin(), RawTag{340, dxf::HandleToGroupValue(layoutId.handle())});
    return *FindLayout(db, name);
}

// Every group that ReadViewport looks at is filled from v; the others are fixed settings. The
// layer must stand before the AcDbViewport marker, because ReadViewport ignores it after that.
std::unique_ptr<Entity> MakeViewport(const ViewportData& v) {
    auto tag = [](int code, const std::string& value) { return RawTag{code, value}; };
    std::vector<RawTag> tags = {tag(100, "AcDbEntity"),
                                tag(67, "1"),
                                tag(8, v.layer),
                                tag(100, "AcDbViewport"),
                                tag(10, Real(v.centre.x)),
                                tag(20, Real(v.centre.y)),
                                tag(30, Real(v.centre.z)),
                                tag(40, Real(v.width)),
                                tag(41, Real(v.height)),
                                tag(68, std::to_string(v.status)),
                                tag(69, std::to_string(v.number)),
                                tag(12, Real(v.viewCentre.x)),
                                tag(22, Real(v.viewCentre.y)),
                                tag(13, "0.0"),
                                tag(23, "0.0"),
                                tag(14, "10.0"),
                                tag(24, "10.0"),
                                tag(15, "10.0"),
                                tag(25, "10.0"),
                                tag(16, "0.0"),
                                tag(26, "0.0"),
                                tag(36, "1.0"),
                                tag(17, "0.0"),
                                tag(27, "0.0"),
                                tag(37, "0.0"),
                                tag(42, "50.0"),
                                tag(43, "0.0"),
                                tag(44, "0.0"),
                                tag(45, Real(v.viewHeight)),
                                tag(50, "0.0"),
                                tag(51, "0.0"),
                                tag(72, "1000"),
                                tag(90, "32864"),
                                tag(1, ""),
                                tag(281, "0"),
                                tag(71, "1"),
                                tag(74, "0"),
                                tag(110, "0.0"),
                                tag(120, "0.0"),
                                tag(130, "0.0"),
                                tag(111, "1.0"),
                                tag(121, "0.0"),
                                tag(131, "0.0"),
                                tag(112, "0.0"),
                                tag(122, "1.0"),
                                tag(132, "0.0"),
                                tag(79, "0"),
                                tag(146, "0.0"),
                                tag(170, "0"),
                                tag(61, "5")};
    return std::make_unique<RawEntity>("VIEWPORT", std::move(tags));
}

// Gives nothing for other kinds of entity and for a viewport without a usable size or view height.
std::optional<ViewportData> ReadViewport(const Entity& entity) {
    const auto* raw = dynamic_cast<const RawEntity*>(&entity);
    if (!raw || raw->dxfName() != "VIEWPORT") return std::nullopt;
    ViewportData v;
    // Cleared so that a viewport lacking these groups reads as 0, whatever a new ViewportData
    // starts with.
    v.number = 0;
    v.status = 0;
    bool inViewport = false, sized = false, viewed = false;
    for (const RawTag& tag : raw->tags()) {
        if (tag.code == 100) {
            inViewport = tag.value == "AcDbViewport";
            continue;
        }
        if (!inViewport) {
            if (tag.code == 8) v.layer = tag.value;
            continue;
        }
        switch (tag.code) {
            case 10:
                v.centre.x = RealOf(tag.value, 0);
                break;
            case 20:
                v.centre.y = RealOf(tag.value, 0);
                break;
            case 30:
                v.centre.z = RealOf(tag.value, 0);
                break;
            case 40:
                v.width = RealOf(tag.value, 0);
                break;
            case 41:
                v.height = RealOf(tag.value, 0);
                sized = true;
                break;
            case 68:
                v.status = IntegerOf(tag.value);
                break;
            case 69:
                v.number = IntegerOf(tag.value);
                break;
            case 12:
                v.viewCentre.x = RealOf(tag.value, 0);
                break;
            case 22:
                v.viewCentre.y = RealOf(tag.value, 0);
                break;
            case 45:
                v.viewHeight = RealOf(tag.value, 0);
                viewed = true;
                break;
            default:
                break;
        }
    }
    // Group 41 and group 45 must both have been present, not just left at a default. An unreadable
    // number was read as 0 and fails the positive test, so users of the data can divide by these
    // sizes.
    if (!sized || !viewed || !(v.width > 0.0) || !(v.height > 0.0) || !(v.viewHeight > 0.0)) return std::nullopt;
    return v;
}

}  // namespace cad
