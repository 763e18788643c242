/*
 * Turns the lines of a delimited text into a header and rows of the header's width, and single
 * cells into numbers. ReadTable walks the source once: it splits lines with SplitCells until the
 * caller's test accepts one as the header, then splits the lines after it at the same delimiter.
 * That delimiter comes from the caller or from DetectDelimiter on the candidate line. Errors carry
 * the path and the 1-based physical line. Cells stay text in the table; CellNumber is a separate
 * step for the caller.
 */
#include "import/delimited_table.h"

#include <algorithm>

#include "cadhost/base/numbers.h"
#include "cadhost/base/strings.h"
#include "import/import_error.h"
#include "import/text_fold.h"

namespace tiefmark::importer {

std::optional<Delimiter> ParseDelimiter(std::string_view name) {
    const std::string folded = FoldCase(name);
    if (folded == "semicolon" || folded == ";") return Delimiter::Semicolon;
    if (folded == "comma" || folded == ",") return Delimiter::Comma;
    if (folded == "tab" || folded == "\t") return Delimiter::Tab;
    if (folded == "blank" || folded == "blanks" || folded == "space" || folded == " ") return Delimiter::Blanks;
    return std::nullopt;
}

const char* DelimiterName(Delimiter delimiter) {
    switch (delimiter) {
        case Delimiter::Semicolon:
            return "semicolon";
        case Delimiter::Comma:
            return "comma";
        case Delimiter::Tab:
            return "tab";
        case Delimiter::Blanks:
            return "blanks";
    }
    return "";
}

namespace {

// Why a row does not fit its header, with the delimiter the table was split at.
const cad::Wording& CellsSeparatedBy(Delimiter delimiter) {
    switch (delimiter) {
        case Delimiter::Semicolon:
            return reason::kCellsBySemicolon;
        case Delimiter::Comma:
            return reason::kCellsByComma;
        case Delimiter::Tab:
            return reason::kCellsByTab;
        case Delimiter::Blanks:
            break;
    }
    return reason::kCellsByBlanks;
}

}  // namespace

// The comma is tried last because it may be a decimal comma: "0,5;101,2" holds a semicolon and so
// splits into 0,5 and 101,2, not into three pieces.
Delimiter DetectDelimiter(std::string_view line) {
    if (line.find('\t') != std::string_view::npos) return Delimiter::Tab;
    if (line.find(';') != std::string_view::npos) return Delimiter::Semicolon;
    if (line.find(',') != std::string_view::npos) return Delimiter::Comma;
    return Delimiter::Blanks;
}

std::vector<std::string> SplitCells(std::string_view line, Delimiter delimiter, const std::string& path,
                                    int lineNumber) {
    const char separator = delimiter == Delimiter::Semicolon ? ';' : delimiter == Delimiter::Comma ? ',' : '\t';
    auto isSeparator = [&](char c) {
        return delimiter == Delimiter::Blanks ? (c == ' ' || c == '\t') : c == separator;
    };
    // With Tab, a tab separates and just the space is padding; with Blanks nothing is padding,
    // since both characters already separate.
    auto isBlank = [&](char c) { return (c == ' ' || c == '\t') && !isSeparator(c); };

    std::vector<std::string> cells;
    std::size_t i = 0;
    // A leading run of blanks would otherwise give an empty first cell. A line of blanks alone has
    // no cells here, while with the other delimiters an empty line gives one empty cell.
    if (delimiter == Delimiter::Blanks) {
        while (i < line.size() && isSeparator(line[i])) ++i;
        if (i == line.size()) return cells;
    }
    while (true) {
        while (i < line.size() && isBlank(line[i])) ++i;
        std::string cell;
        // A quote opens quoted text at the start of a cell; further in, it is kept as an ordinary
        // character. Quoted text may hold the separator and keeps its own blanks.
        if (i < line.size() && line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        cell += '"';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                cell += line[i++];
            }
            if (!closed) throw ImportError(path, lineNumber, cad::Reason(reason::kQuoteNotClosed));
            while (i < line.size() && isBlank(line[i])) ++i;
            if (i < line.size() && !isSeparator(line[i])) {
                throw ImportError(path, lineNumber, cad::Reason(reason::kTextAfterQuote, cells.size() + 1));
            }
        } else {
            const std::size_t start = i;
            while (i < line.size() && !isSeparator(line[i])) ++i;
            cell = std::string(cad::TrimWhiteSpace(line.substr(start, i - start)));
        }
        cells.push_back(std::move(cell));
        // The end is tested after the cell is stored, so a separator at the line's end goes round
        // once more: "a;b;" gives a, b and an empty third cell.
        if (i >= line.size()) break;
        ++i;  // the separator
        if (delimiter == Delimiter::Blanks) {
            while (i < line.size() && isSeparator(line[i])) ++i;
            if (i == line.size()) break;
        }
    }
    return cells;
}

std::optional<double> CellNumber(std::string_view cell) {
    cell = cad::TrimWhiteSpace(cell);
    if (cell.empty()) return std::nullopt;
    std::string number(cell);
    // One decimal separator, point or comma; "1.234,5" is no number here.
    if (number.find(',') != std::string::npos) {
        if (number.find('.') != std::string::npos || std::count(number.begin(), number.end(), ',') > 1) {
            return std::nullopt;
        }
        // A lone comma is taken as the decimal mark, not as a thousands mark: "1,234" becomes
        // 1.234.
        std::replace(number.begin(), number.end(), ',', '.');
    }
    return cad::ParseReal(number);
}

std::optional<Table> ReadTable(const SourceText& source, std::optional<Delimiter> delimiter,
                               const std::function<bool(const std::vector<std::string>&)>& isHeader) {
    const auto& lines = source.lines();
    std::size_t i = 0;
    std::optional<Table> table;
    for (; i < lines.size(); ++i) {
        if (cad::TrimWhiteSpace(lines[i]).empty()) continue;
        // Without a given delimiter it is worked out anew for each candidate, so a comma in a
        // title does not fix the delimiter of a header split by semicolons.
        const Delimiter used = delimiter ? *delimiter : DetectDelimiter(lines[i]);
        const int number = static_cast<int>(i) + 1;
        std::vector<std::string> cells;
        try {
            cells = SplitCells(lines[i], used, source.path(), number);
        } catch (const ImportError&) {
            continue;  // a title line with a stray quote is no header
        }
        if (isHeader(cells)) {
            table = Table{used, TableRow{number, std::move(cells)}, {}};
            break;
        }
    }
    if (!table) return std::nullopt;
    const std::size_t width = table->header.cells.size();
    // i still stands on the header, so the walk starts one further. From here an ImportError of
    // SplitCells goes on to the caller instead of skipping the line.
    for (++i; i < lines.size(); ++i) {
        if (cad::TrimWhiteSpace(lines[i]).empty()) continue;
        const int number = static_cast<int>(i) + 1;
        TableRow row{number, SplitCells(lines[i], table->delimiter, source.path(), number)};
        if (row.cells.size() > width) {
            const bool extraEmpty = std::all_of(row.cells.begin() + static_cast<std::ptrdiff_t>(width), row.cells.end(),
                                                [](const std::string& cell) { return cell.empty(); });
            if (!extraEmpty) {
                throw ImportError(source.path(), number,
                                  cad::Reason(CellsSeparatedBy(table->delimiter), row.cells.size(), width));
            }
        }
        // Fits both ways: with a width of 3, "0;101,2" gains an empty third cell and "0;101,2;;;"
        // loses its empty fourth and fifth. A row can thus be indexed by a header column without a
        // check of its size.
        row.cells.resize(width);
        table->rows.push_back(std::move(row));
    }
    return table;
}

}  // namespace tiefmark::importer
