#pragma once
// Resource data of loaded modules: dialog templates, images, icons and
// cursors, kept per module and looked up in the current resource module.

#include "cadhost/ui/dialog_template.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cad {

// Identifies a module (the host program or a loaded application module) as
// the owner of resources. The value is chosen by whoever loads the module;
// 0 is the host program itself.
struct ModuleHandle {
    std::uintptr_t value = 0;
    friend auto operator<=>(const ModuleHandle&, const ModuleHandle&) = default;
};

inline constexpr ModuleHandle kHostModule{0};

// An encoded picture (PNG bytes), decoded only by backends that show it.
struct ImageResource {
    int id = 0;
    std::vector<std::uint8_t> png;
};

// An icon: a PNG with transparency, typically 32 x 32.
struct IconResource {
    int id = 0;
    std::vector<std::uint8_t> png;
};

// A monochrome cursor. Both planes hold one bit per pixel, rows from the
// top, each row padded to whole bytes, the most significant bit leftmost.
// mask 1 = the pixel is drawn, bitmap 1 = it is black, 0 = white;
// mask 0 = transparent.
struct CursorResource {
    int id = 0;
    int width = 0;
    int height = 0;
    int hotSpotX = 0;
    int hotSpotY = 0;
    std::vector<std::uint8_t> bitmap;
    std::vector<std::uint8_t> mask;

    int bytesPerRow() const { return (width + 7) / 8; }
    bool isDrawn(int x, int y) const;
    bool isBlack(int x, int y) const;

    // Builds a cursor from rows of characters: 'X' black, 'o' white, '.' or
    // ' ' transparent. Every row must have the same length. On a bad pattern
    // returns nothing and, when error is given, says which row and why.
    static std::optional<CursorResource> fromPattern(int id, const std::vector<std::string_view>& rows, int hotSpotX,
                                                     int hotSpotY, std::string* error = nullptr);
};

// A cursor as the windowing layer hands it around. Shown, null is the
// standard arrow; as a window's class cursor null is none at all (the
// pointer then keeps what was shown last).
using CursorHandle = const CursorResource*;

// The standard arrow as a handle of its own (a cursor without a picture,
// id 0): as a class cursor it shows the arrow.
CursorHandle StandardArrowCursor();

// Process-wide store of every module's resources.
class ResourceRegistry {
public:
    static ResourceRegistry& instance();

    void addDialog(ModuleHandle module, DialogTemplate dialog);
    void addImage(ModuleHandle module, ImageResource image);
    void addIcon(ModuleHandle module, IconResource icon);
    void addCursor(ModuleHandle module, CursorResource cursor);
    // Forgets everything a module registered (when it is unloaded).
    void removeModule(ModuleHandle module);

    // Look-ups in one module; null when it has no such resource. The pointers
    // stay valid until the module's resources are removed.
    const DialogTemplate* dialog(ModuleHandle module, int id) const;
    const ImageResource* image(ModuleHandle module, int id) const;
    const IconResource* icon(ModuleHandle module, int id) const;
    CursorHandle cursor(ModuleHandle module, int id) const;

private:
    ResourceRegistry() = default;
    struct Module;
    Module* findModule(ModuleHandle module);
    const Module* findModule(ModuleHandle module) const;
    Module& module(ModuleHandle module);
    std::vector<std::pair<ModuleHandle, std::unique_ptr<Module>>> modules_;
};

// The module whose resources dialogs and cursors are loaded from.
ModuleHandle CurrentResourceModule();
void SetCurrentResourceModule(ModuleHandle module);

// Makes a module's resources current for a scope and restores the previous
// module when it ends, on every path out.
class ResourceModuleGuard {
public:
    explicit ResourceModuleGuard(ModuleHandle module) : previous_(CurrentResourceModule()) {
        SetCurrentResourceModule(module);
    }
    ~ResourceModuleGuard() { SetCurrentResourceModule(previous_); }
    ResourceModuleGuard(const ResourceModuleGuard&) = delete;
    ResourceModuleGuard& operator=(const ResourceModuleGuard&) = delete;

private:
    ModuleHandle previous_;
};

}  // namespace cad
