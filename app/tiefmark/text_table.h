#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tiefmark {

// Columns aligned by characters, not bytes, so that "Gelände" lines up.
// Cells are shown as Printable() makes them.
class TextTable {
public:
    enum class Align { Left, Right };

    explicit TextTable(std::vector<Align> columns) : align_(std::move(columns)) {}
    void addRow(std::vector<std::string> cells);
    // Every row, the columns two blanks apart, each line indented and ended.
    std::string render(const std::string& indent = "  ") const;

private:
    std::vector<Align> align_;
    std::vector<std::vector<std::string>> rows_;
};

// Number of characters of a UTF-8 text.
std::size_t DisplayWidth(const std::string& utf8);

// A text read from a file, safe to show on a terminal: control characters
// (C0, DEL, and the C1 range, where the code page's undefined bytes land)
// written as \xHH or \u00HH, so that NUL, escape sequences and bells of a
// file are seen instead of acting on the terminal.
std::string Printable(std::string_view utf8);

}  // namespace tiefmark
