/*
 * Puts the dialog template and the embedded picture files into the host's resource registry under
 * one module handle, and takes them out by that handle. The logo and the icons go in as raw bytes,
 * while cursor files are first split into pattern rows.
 */
#include "resources/plugin_resources.h"

#include "resources/embedded_files.h"

#include <string>
#include <string_view>
#include <vector>

namespace chvt {

namespace {

std::vector<std::uint8_t> Bytes(std::string_view name) {
    const auto bytes = EmbeddedFile(name);
    return {bytes.begin(), bytes.end()};
}

// A cursor pattern file: one line per row, 'X' black, 'o' white, '.' clear.
std::optional<cad::CursorResource> Cursor(int id, std::string_view name, int hotSpotX, int hotSpotY) {
    const auto bytes = EmbeddedFile(name);
    // The rows are cut as views into the embedded bytes, not as copies.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<std::string_view> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view row = text.substr(start, end - start);
        // A file with CRLF line ends would otherwise carry an extra character in its rows.
        if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
        if (!row.empty()) rows.push_back(row);
        // Steps past the newline; after a last row without one, start is size + 1 and the loop
        // ends.
        start = end + 1;
    }
    return cad::CursorResource::fromPattern(id, rows, hotSpotX, hotSpotY);
}

}  // namespace

void RegisterPluginResources(cad::ModuleHandle module) {
    auto& registry = cad::ResourceRegistry::instance();
    registry.addDialog(module, SettingsDialogTemplate());
    registry.addImage(module, {IDB_LOGO, Bytes("logo_218.png")});
    registry.addIcon(module, {IDI_SETTINGS_EXPORT, Bytes("icon_216_export.png")});
    registry.addIcon(module, {IDI_SETTINGS_IMPORT, Bytes("icon_214_import.png")});
    // A pattern that yields no cursor is skipped without stopping the rest.
    if (auto pan = Cursor(IDC_CURSOR_PAN, "cursor_5000_pan.txt", 8, 7)) registry.addCursor(module, std::move(*pan));
    if (auto active = Cursor(IDC_CURSOR_ACTIVE, "cursor_5001_active.txt", 15, 16))
        registry.addCursor(module, std::move(*active));
}

void RemovePluginResources(cad::ModuleHandle module) { cad::ResourceRegistry::instance().removeModule(module); }

}  // namespace chvt
