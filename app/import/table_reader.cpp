/*
 * Builds cross-sections from a delimited table. ReadCrossSectionTable has ReadTable find the
 * header and Columns give each header cell its role, then goes through the rows once: each row
 * finds or opens the section of its kilometre and adds a point to each line it has a height for.
 * The lines of a section stand in the order of the line columns while the rows are read. A column
 * index means the same column in the header, the roles and the rows.
 */
#include "import/table_reader.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "import/import_error.h"
#include "import/kilometre.h"
#include "import/profile_writer.h"
#include "import/text_fold.h"

namespace tiefmark::importer {
namespace {

// Only the cell is folded, so `names` must already be in ComparableName's form: "Station [m]"
// becomes "station" and is found, while a listed "Station" would match nothing.
bool IsOneOf(const std::vector<std::string>& names, const std::string& cell) {
    const std::string comparable = ComparableName(cell);
    return std::find(names.begin(), names.end(), comparable) != names.end();
}

enum class Role { Station, Kilometre, Line, Ignored };

struct Column {
    Role role = Role::Ignored;
    std::string code;  // Role::Line
};

// Gives one Column per header cell. Ignored names are asked before the known ones, so an ignored
// line column counts neither as a duplicate nor towards the limit. Station and kilometre names
// come before line codes, so a line code "x" would be read as the station.
std::vector<Column> Columns(const Table& table, const std::vector<LineName>& lineNames, const TableOptions& options,
                            const std::string& path) {
    std::vector<Column> columns;
    bool station = false, kilometre = false;
    std::vector<std::string> codes;
    const int line = table.header.line;
    for (std::size_t i = 0; i < table.header.cells.size(); ++i) {
        const std::string& header = table.header.cells[i];
        const std::string number = std::to_string(i + 1);
        Column column;
        if (header.empty()) {
            column.role = Role::Ignored;
            // A column without a header is passed over only if it is empty in every row, as
            // separators at the line ends leave it; a value there would otherwise be lost without
            // a word.
            for (const TableRow& row : table.rows) {
                if (!row.cells[i].empty()) {
                    throw ImportError(path, row.line, cad::Reason(reason::kColumnWithoutHeader, number, row.cells[i]));
                }
            }
        } else if (std::any_of(
                       options.ignoredColumns.begin(), options.ignoredColumns.end(),
                       [&](const std::string& name) { return ComparableName(name) == ComparableName(header); })) {
            column.role = Role::Ignored;
        } else if (IsOneOf(StationColumnNames(), header)) {
            if (station) throw ImportError(path, line, cad::Reason(reason::kTwoStationColumns));
            station = true;
            column.role = Role::Station;
        } else if (IsOneOf(KilometreColumnNames(), header)) {
            if (kilometre) throw ImportError(path, line, cad::Reason(reason::kTwoKilometreColumns));
            kilometre = true;
            column.role = Role::Kilometre;
        } else if (auto code = FindLineCode(lineNames, header)) {
            if (std::find(codes.begin(), codes.end(), *code) != codes.end()) {
                throw ImportError(path, line, cad::Reason(reason::kTwoLineColumns, *code, number, header));
            }
            codes.push_back(*code);
            column.role = Role::Line;
            column.code = *code;
        } else {
            throw ImportError(path, line, cad::Reason(reason::kUnknownColumn, number, header, LineCodeList(lineNames)));
        }
        columns.push_back(std::move(column));
    }
    if (codes.empty()) {
        throw ImportError(path, line, cad::Reason(reason::kNoLineColumn, LineCodeList(lineNames)));
    }
    // The six include the reference line; ApplyWaterLevels holds a section to the same number.
    if (codes.size() > 6) {
        throw ImportError(path, line, cad::Reason(reason::kTooManyLineColumns, codes.size()));
    }
    return columns;
}

}  // namespace

const std::vector<std::string>& StationColumnNames() {
    static const std::vector<std::string> names = {"station", "abstand", "distance", "offset", "sta", "x"};
    return names;
}

const std::vector<std::string>& KilometreColumnNames() {
    static const std::vector<std::string> names = {"km",     "kilometer", "kilometre", "fluss-km", "flusskilometer",
                                                   "profil", "profile",   "querprofil"};
    return names;
}

std::vector<CrossSection> ReadCrossSectionTable(const SourceText& source, const std::vector<LineName>& lineNames,
                                                const TableOptions& options) {
    const std::string& path = source.path();
    const auto table = ReadTable(source, options.delimiter, [](const std::vector<std::string>& cells) {
        return std::any_of(cells.begin(), cells.end(),
                           [](const std::string& cell) { return IsOneOf(StationColumnNames(), cell); });
    });
    if (!table) {
        throw ImportError(path, 0, cad::Reason(reason::kNoStationColumn));
    }
    const std::vector<Column> columns = Columns(*table, lineNames, options, path);
    // columns.size() stands for "not found yet", so the first line column stays the reference.
    // Columns has refused a table without a line column, so the loop leaves a valid index.
    std::size_t stationColumn = 0, referenceColumn = columns.size();
    std::optional<std::size_t> kilometreColumn;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].role == Role::Station) stationColumn = i;
        if (columns[i].role == Role::Kilometre) kilometreColumn = i;
        if (columns[i].role == Role::Line && referenceColumn == columns.size()) referenceColumn = i;
    }

    const StemParts stem = SplitFileStem(std::filesystem::path(path).stem().string());
    std::vector<CrossSection> sections;
    // Keyed by the kilometre as written, so "12+450" and "12.450" would open two sections. Without
    // a kilometre column all rows share the one key from the file name.
    std::map<std::string, std::size_t> byKilometre;
    std::vector<int> lastStationLine;
    for (const TableRow& row : table->rows) {
        const std::string kilometre = kilometreColumn ? row.cells[*kilometreColumn] : stem.kilometre;
        if (kilometreColumn && kilometre.empty())
            throw ImportError(path, row.line, cad::Reason(reason::kKilometreEmpty));
        // For a new kilometre sections.size() is the index its section is about to get. For a
        // known one emplace changes nothing and returns the old entry, so the rows of a section
        // need not stand together.
        auto [at, fresh] = byKilometre.emplace(kilometre, sections.size());
        if (fresh) {
            CrossSection section;
            section.river = options.river ? *options.river : stem.river;
            section.kilometre = kilometre;
            section.source = path;
            section.sourceLine = row.line;
            // Every line column gets its line now, even if it stays without points, so that the
            // rows can find it by position.
            for (const Column& column : columns) {
                if (column.role == Role::Line) section.lines.push_back({column.code, {}});
            }
            sections.push_back(std::move(section));
            lastStationLine.push_back(0);
        }
        CrossSection& section = sections[at->second];

        const std::string& stationCell = row.cells[stationColumn];
        const auto station = CellNumber(stationCell);
        if (!station) {
            throw ImportError(path, row.line,
                              stationCell.empty() ? cad::Reason(reason::kStationEmpty)
                                                  : cad::Reason(reason::kStationNotANumber, stationCell));
        }
        auto& reference = section.lines[0].points;
        // The reference line has a point from each earlier row of the section, so its last station
        // is the previous row's. Equal stations pass, which allows a vertical step: 0, 5, 5 is
        // taken, a 4 after it is refused.
        if (!reference.empty() && *station < reference.back().station) {
            throw ImportError(path, row.line,
                              cad::Reason(reason::kTableStationsDescend, stationCell,
                                          ProfileNumberText(reference.back().station), lastStationLine[at->second]));
        }
        // Set only after the check, whose message names the earlier row.
        lastStationLine[at->second] = row.line;
        // Counts line columns only, and moves on after an empty cell too. With the columns
        // station, terrain, ignored, water, the water column has i = 3 but line = 1.
        std::size_t line = 0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].role != Role::Line) continue;
            const std::string& cell = row.cells[i];
            const auto height = CellNumber(cell);
            if (!height && (i == referenceColumn || !cell.empty())) {
                throw ImportError(path, row.line,
                                  cell.empty() ? cad::Reason(reason::kNoReferenceHeight, columns[i].code)
                                               : cad::Reason(reason::kHeightNotANumber, cell, columns[i].code));
            }
            if (height) section.lines[line].points.push_back({*station, *height, row.line});
            ++line;
        }
    }
    if (sections.empty()) throw ImportError(path, table->header.line, cad::Reason(reason::kNoRow));
    for (CrossSection& section : sections) {
        // Done last, because removing lines earlier would shift the positions the rows use. The
        // reference line stays, as it has a point from each row.
        std::erase_if(section.lines, [](const ProfileLine& line) { return line.points.empty(); });
    }
    return sections;
}

}  // namespace tiefmark::importer
