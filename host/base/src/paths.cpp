/*
 * Swaps separators byte by byte, harmless to multi-byte UTF-8 characters, and builds the path from
 * char8_t so it is read as UTF-8.
 */
#include "cadhost/base/paths.h"

#include <algorithm>
#include <string>

namespace cad {

std::filesystem::path ToNativePath(std::string_view utf8Path) {
    std::u8string text(utf8Path.size(), u8'\0');
    std::transform(utf8Path.begin(), utf8Path.end(), text.begin(),
                   [](char c) { return static_cast<char8_t>(c == '\\' ? '/' : c); });
    return std::filesystem::path(text);
}

}  // namespace cad
