#pragma once

// Partial menu files: the host's own text format, stored under the ".cuix"
// name. UTF-8, one entry a line, words separated by blanks, texts in double
// quotes (with \" and \\), '#' or ';' starting a comment line:
//
//     cadhost-menu 1
//     group CHVT_Tiefmark_50
//     menu "Tiefmark"
//       item "Wasserbauprofil zeichnen..." "CHVTTIEFMARK"
//       separator
//       item "Hilfe" "HELP"
//     end
//
// The first line names the format and its version. "group NAME" (once,
// before any menu) is the menu group the file adds; each "menu" ... "end"
// is one drop-down menu of the menu bar; "item LABEL MACRO" runs MACRO (a
// command line) when chosen. Menus may nest, up to
// kMaxMenuDepth deep.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cad {

// The deepest nesting of menus a file may have (the outermost counts 1).
inline constexpr std::size_t kMaxMenuDepth = 32;

struct MenuItem {
    enum class Kind { Command, Separator, Submenu };
    Kind kind = Kind::Command;
    std::string label;
    std::string macro;
    std::vector<MenuItem> items;  // Submenu
};

struct MenuGroup {
    std::string name;
    std::filesystem::path file;
    std::vector<MenuItem> menus;  // each a Submenu
};

// Reads a menu file; on failure nothing, and `error` names the file and line.
std::optional<MenuGroup> ReadMenuFile(const std::filesystem::path& path, std::string& error);

}  // namespace cad
