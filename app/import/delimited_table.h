#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/source_text.h"

namespace tiefmark::importer {

// How the cells of a table row are separated.
enum class Delimiter { Semicolon, Comma, Tab, Blanks };

std::optional<Delimiter> ParseDelimiter(std::string_view name);  // "semicolon", ";", "comma", ",", "tab", "blank", ...
const char* DelimiterName(Delimiter delimiter);

// The delimiter a header line uses: a tab, else a semicolon, else a comma,
// else runs of blanks.
Delimiter DetectDelimiter(std::string_view line);

// The cells of one row, trimmed. A cell may be quoted in double quotes (""
// inside stands for one); with Blanks, runs of blanks and tabs separate the
// cells. Throws ImportError for a quote that does not close on its line.
std::vector<std::string> SplitCells(std::string_view line, Delimiter delimiter, const std::string& path,
                                    int lineNumber);

// A cell as a number, with a decimal point or a decimal comma; nothing for
// an empty cell or anything but a whole number.
std::optional<double> CellNumber(std::string_view cell);

struct TableRow {
    int line = 0;  // physical line
    std::vector<std::string> cells;
};

struct Table {
    Delimiter delimiter = Delimiter::Semicolon;
    TableRow header;
    std::vector<TableRow> rows;  // the non-blank lines after the header
};

// The table of a text: the header is the first non-blank line whose cells
// `isHeader` accepts (lines before it, a title for instance, are passed
// over); every later line that is not blank is a row. A row shorter than the
// header has empty cells at its end; one longer is refused unless the extra
// cells are empty. Nothing when no line is a header.
std::optional<Table> ReadTable(const SourceText& source, std::optional<Delimiter> delimiter,
                               const std::function<bool(const std::vector<std::string>&)>& isHeader);

}  // namespace tiefmark::importer
