/*
 * Lays out rows of text in aligned columns; cells are made printable when added, and column widths
 * are measured afresh over the stored rows at each render.
 */
#include "text_table.h"

#include <algorithm>

#include "cadhost/base/strings.h"

namespace tiefmark {

std::size_t DisplayWidth(const std::string& utf8) {
    // Skips UTF-8 continuation bytes (10xxxxxx): "ä" is C3 A4, and only C3 counts, giving 1.
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void TextTable::addRow(std::vector<std::string> cells) {
    for (std::string& cell : cells) cell = cad::PrintableText(cell);
    rows_.push_back(std::move(cells));
}

std::string TextTable::render(const std::string& indent) const {
    std::vector<std::size_t> widths(align_.size(), 0);
    for (const auto& row : rows_) {
        // A row may be shorter than the column list; cells beyond it are dropped.
        for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c) {
            widths[c] = std::max(widths[c], DisplayWidth(row[c]));
        }
    }
    std::string out;
    for (const auto& row : rows_) {
        std::string line = indent;
        for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c) {
            // Cannot underflow: the width is the maximum over these same cells.
            const std::string padding(widths[c] - DisplayWidth(row[c]), ' ');
            if (c > 0) line += "  ";
            line += align_[c] == Align::Right ? padding + row[c] : row[c] + padding;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        // A row without cells loses even a blank indent and becomes an empty line.
        out += line + "\n";
    }
    return out;
}

}  // namespace tiefmark
