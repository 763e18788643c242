#pragma once

#include <string>
#include <vector>

namespace tiefmark {

// Columns aligned by characters, not bytes, so that "Gelände" lines up.
// Cells are shown as cad::PrintableText makes them.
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

}  // namespace tiefmark
