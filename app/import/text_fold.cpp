/*
 * Brings names into a form in which they can be compared as plain strings. ComparableName trims
 * and shortens the name, then hands the result to FoldCase.
 */
#include "import/text_fold.h"

#include "cadhost/base/strings.h"

namespace tiefmark::importer {

std::string FoldCase(std::string_view utf8) {
    std::string folded(utf8);
    for (std::size_t i = 0; i < folded.size(); ++i) {
        char& c = folded[i];
        if (c == '\xC3' && i + 1 < folded.size()) {
            // U+00C0 to U+00DE, without the multiplication sign U+00D7.
            auto& next = reinterpret_cast<unsigned char&>(folded[i + 1]);
            // "Ä" is C3 84 and becomes C3 A4; the lower-case letters lie 0x20 higher under the
            // same first byte.
            if (next >= 0x80 && next <= 0x9E && next != 0x97) next = static_cast<unsigned char>(next + 0x20);
            ++i;
        } else {
            c = cad::AsciiLower(c);
        }
    }
    return folded;
}

std::string ComparableName(std::string_view name) {
    name = cad::TrimWhiteSpace(name);
    if (!name.empty() && (name.back() == ')' || name.back() == ']')) {
        const char open = name.back() == ')' ? '(' : '[';
        // start > 0 keeps a name that is nothing but a bracket, such as "(m)", from becoming
        // empty.
        if (auto start = name.rfind(open); start != std::string_view::npos && start > 0) {
            name = cad::TrimWhiteSpace(name.substr(0, start));
        }
    }
    std::string collapsed;
    for (char c : name) {
        if (cad::IsWhiteSpace(c)) {
            if (!collapsed.empty() && collapsed.back() != ' ') collapsed += ' ';
        } else {
            collapsed += c;
        }
    }
    return FoldCase(collapsed);
}

}  // namespace tiefmark::importer
