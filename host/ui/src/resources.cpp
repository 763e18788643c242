/*
 * Keeps dialogs, images, icons and cursors by module handle and resource id, and builds cursors
 * from text patterns. The add methods create a module's entry on first use, while the lookups only
 * search and give null for an unknown module or id. Lookups hand out pointers into the registry's
 * own maps, so those pointers last no longer than the module's entry. The current module is a
 * separate shared value that the registry's lookups do not consult.
 */
#include "cadhost/ui/resources.h"

#include <map>

namespace cad {

namespace {
// Rows start on a new byte and the leftmost pixel is the highest bit: with 2 bytes per row, x =
// 10, y = 2 reads byte 2 * 2 + 1 = 5 under 0x80 >> 2 = 0x20. A plane too short for the pixel reads
// as 0, but negative coordinates must be kept out by the caller.
bool BitAt(const std::vector<std::uint8_t>& plane, int bytesPerRow, int x, int y) {
    const std::size_t index = static_cast<std::size_t>(y) * bytesPerRow + x / 8;
    return index < plane.size() && (plane[index] & (0x80u >> (x % 8))) != 0;
}
}  // namespace

// The range test comes first because BitAt does not know the width: an x past the edge could hit
// padding bits or the next row.
bool CursorResource::isDrawn(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && BitAt(mask, bytesPerRow(), x, y);
}

// A pixel with its mask bit set and its bitmap bit clear is drawn but not black, which is what 'o'
// in a pattern gives.
bool CursorResource::isBlack(int x, int y) const { return isDrawn(x, y) && BitAt(bitmap, bytesPerRow(), x, y); }

// Stops at the first error and gives no cursor; `error`, if given, is written only then. Rows and
// columns in the messages count from 1.
std::optional<CursorResource> CursorResource::fromPattern(int id, const std::vector<std::string_view>& rows,
                                                          int hotSpotX, int hotSpotY, std::string* error) {
    auto fail = [&](std::string message) -> std::optional<CursorResource> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    if (rows.empty() || rows.front().empty()) return fail("cursor " + std::to_string(id) + ": empty pattern");
    CursorResource cursor;
    cursor.id = id;
    cursor.width = static_cast<int>(rows.front().size());
    cursor.height = static_cast<int>(rows.size());
    if (hotSpotX < 0 || hotSpotY < 0 || hotSpotX >= cursor.width || hotSpotY >= cursor.height)
        return fail("cursor " + std::to_string(id) + ": hot spot outside the pattern");
    cursor.hotSpotX = hotSpotX;
    cursor.hotSpotY = hotSpotY;
    const int stride = cursor.bytesPerRow();
    cursor.bitmap.assign(static_cast<std::size_t>(stride) * cursor.height, 0);
    cursor.mask.assign(cursor.bitmap.size(), 0);
    for (int y = 0; y < cursor.height; ++y) {
        const std::string_view row = rows[static_cast<std::size_t>(y)];
        // The first row sets the width; a shorter row would otherwise be read past its end below.
        if (static_cast<int>(row.size()) != cursor.width)
            return fail("cursor " + std::to_string(id) + ", row " + std::to_string(y + 1) + ": " +
                        std::to_string(row.size()) + " characters, expected " + std::to_string(cursor.width));
        for (int x = 0; x < cursor.width; ++x) {
            const std::size_t index = static_cast<std::size_t>(y) * stride + x / 8;
            const auto bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
            switch (row[static_cast<std::size_t>(x)]) {
                case 'X':
                    cursor.bitmap[index] |= bit;
                    cursor.mask[index] |= bit;
                    break;
                case 'o':
                    cursor.mask[index] |= bit;
                    break;
                case '.':
                case ' ':
                    break;
                default:
                    return fail("cursor " + std::to_string(id) + ", row " + std::to_string(y + 1) + ", column " +
                                std::to_string(x + 1) + ": unexpected character '" + std::string(1, row[x]) +
                                "' (use X, o or .)");
            }
        }
    }
    return cursor;
}

struct ResourceRegistry::Module {
    // std::map keeps element addresses stable while others are added.
    std::map<int, DialogTemplate> dialogs;
    std::map<int, ImageResource> images;
    std::map<int, IconResource> icons;
    std::map<int, CursorResource> cursors;
};

ResourceRegistry& ResourceRegistry::instance() {
    static ResourceRegistry registry;
    return registry;
}

ResourceRegistry::Module* ResourceRegistry::findModule(ModuleHandle handle) {
    for (auto& [key, module] : modules_)
        if (key == handle) return module.get();
    return nullptr;
}

const ResourceRegistry::Module* ResourceRegistry::findModule(ModuleHandle handle) const {
    for (const auto& [key, module] : modules_)
        if (key == handle) return module.get();
    return nullptr;
}

ResourceRegistry::Module& ResourceRegistry::module(ModuleHandle handle) {
    if (Module* found = findModule(handle)) return *found;
    // The Module sits on the heap, so references to it still hold when modules_ grows and moves
    // its entries.
    modules_.emplace_back(handle, std::make_unique<Module>());
    return *modules_.back().second;
}

void ResourceRegistry::addDialog(ModuleHandle handle, DialogTemplate dialog) {
    // The id is copied first, so the map key does not refer into the object being moved. An id
    // already present is overwritten in place, and earlier pointers to it then see the new
    // content.
    const int id = dialog.id;
    module(handle).dialogs.insert_or_assign(id, std::move(dialog));
}
void ResourceRegistry::addImage(ModuleHandle handle, ImageResource image) {
    const int id = image.id;
    module(handle).images.insert_or_assign(id, std::move(image));
}
void ResourceRegistry::addIcon(ModuleHandle handle, IconResource icon) {
    const int id = icon.id;
    module(handle).icons.insert_or_assign(id, std::move(icon));
}
void ResourceRegistry::addCursor(ModuleHandle handle, CursorResource cursor) {
    const int id = cursor.id;
    module(handle).cursors.insert_or_assign(id, std::move(cursor));
}

// Destroys the module's maps with all they hold, which ends the pointers looked up from them; an
// unknown handle changes nothing.
void ResourceRegistry::removeModule(ModuleHandle handle) {
    std::erase_if(modules_, [&](const auto& entry) { return entry.first == handle; });
}

namespace {
template <class Map>
const typename Map::mapped_type* Lookup(const Map* map, int id) {
    if (!map) return nullptr;
    const auto it = map->find(id);
    return it == map->end() ? nullptr : &it->second;
}
}  // namespace

const DialogTemplate* ResourceRegistry::dialog(ModuleHandle handle, int id) const {
    const Module* m = findModule(handle);
    return Lookup(m ? &m->dialogs : nullptr, id);
}
const ImageResource* ResourceRegistry::image(ModuleHandle handle, int id) const {
    const Module* m = findModule(handle);
    return Lookup(m ? &m->images : nullptr, id);
}
const IconResource* ResourceRegistry::icon(ModuleHandle handle, int id) const {
    const Module* m = findModule(handle);
    return Lookup(m ? &m->icons : nullptr, id);
}
// One default-constructed object outside the registry, known by its address, so the handle stays
// the same and removeModule() cannot end it.
CursorHandle StandardArrowCursor() {
    static const CursorResource arrow;
    return &arrow;
}

CursorHandle ResourceRegistry::cursor(ModuleHandle handle, int id) const {
    const Module* m = findModule(handle);
    return Lookup(m ? &m->cursors : nullptr, id);
}

namespace {
ModuleHandle& CurrentModuleSlot() {
    static ModuleHandle current = kHostModule;
    return current;
}
}  // namespace

ModuleHandle CurrentResourceModule() { return CurrentModuleSlot(); }
void SetCurrentResourceModule(ModuleHandle module) { CurrentModuleSlot() = module; }

}  // namespace cad
