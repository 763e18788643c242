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

bool IsOneOf(const std::vector<std::string>& names, const std::string& cell) {
    const std::string comparable = ComparableName(cell);
    return std::find(names.begin(), names.end(), comparable) != names.end();
}

enum class Role { Station, Kilometre, Line, Ignored };

struct Column {
    Role role = Role::Ignored;
    std::string code;  // Role::Line
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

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
            for (const TableRow& row : table.rows) {
                if (!row.cells[i].empty()) {
                    throw ImportError(path, row.line,
                                      "column " + number + " has no header but holds " + Quoted(row.cells[i]));
                }
            }
        } else if (std::any_of(
                       options.ignoredColumns.begin(), options.ignoredColumns.end(),
                       [&](const std::string& name) { return ComparableName(name) == ComparableName(header); })) {
            column.role = Role::Ignored;
        } else if (IsOneOf(StationColumnNames(), header)) {
            if (station) throw ImportError(path, line, "two columns name the station");
            station = true;
            column.role = Role::Station;
        } else if (IsOneOf(KilometreColumnNames(), header)) {
            if (kilometre) throw ImportError(path, line, "two columns name the kilometre");
            kilometre = true;
            column.role = Role::Kilometre;
        } else if (auto code = FindLineCode(lineNames, header)) {
            if (std::find(codes.begin(), codes.end(), *code) != codes.end()) {
                throw ImportError(
                    path, line,
                    "two columns name the line " + *code + " (column " + number + ": " + Quoted(header) + ")");
            }
            codes.push_back(*code);
            column.role = Role::Line;
            column.code = *code;
        } else {
            throw ImportError(path, line,
                              "column " + number + " " + Quoted(header) +
                                  " names neither the station, the kilometre nor a line (codes: " +
                                  LineCodeList(lineNames) + "); pass it over with --ignore " + Quoted(header));
        }
        columns.push_back(std::move(column));
    }
    if (codes.empty()) {
        throw ImportError(path, line, "no column names a line (codes: " + LineCodeList(lineNames) + ")");
    }
    if (codes.size() > 6) {
        throw ImportError(path, line,
                          std::to_string(codes.size()) +
                              " columns name lines; a profile file holds at most 6 (the terrain and 5 more)");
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
        throw ImportError(path, 0,
                          "no header row names the station column (Station, Abstand, Distance, Offset, Sta or X)");
    }
    const std::vector<Column> columns = Columns(*table, lineNames, options, path);
    std::size_t stationColumn = 0, referenceColumn = columns.size();
    std::optional<std::size_t> kilometreColumn;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].role == Role::Station) stationColumn = i;
        if (columns[i].role == Role::Kilometre) kilometreColumn = i;
        if (columns[i].role == Role::Line && referenceColumn == columns.size()) referenceColumn = i;
    }

    const StemParts stem = SplitFileStem(std::filesystem::path(path).stem().string());
    std::vector<CrossSection> sections;
    std::map<std::string, std::size_t> byKilometre;
    std::vector<int> lastStationLine;
    for (const TableRow& row : table->rows) {
        const std::string kilometre = kilometreColumn ? row.cells[*kilometreColumn] : stem.kilometre;
        if (kilometreColumn && kilometre.empty()) throw ImportError(path, row.line, "the kilometre is empty");
        auto [at, fresh] = byKilometre.emplace(kilometre, sections.size());
        if (fresh) {
            CrossSection section;
            section.river = options.river ? *options.river : stem.river;
            section.kilometre = kilometre;
            section.source = path;
            section.sourceLine = row.line;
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
                              stationCell.empty() ? "the station is empty"
                                                  : "the station " + Quoted(stationCell) + " is not a number");
        }
        auto& reference = section.lines[0].points;
        if (!reference.empty() && *station < reference.back().station) {
            throw ImportError(path, row.line,
                              "station " + stationCell + " is below station " +
                                  ProfileNumberText(reference.back().station) + " of line " +
                                  std::to_string(lastStationLine[at->second]) +
                                  ": the stations of a cross-section must ascend");
        }
        lastStationLine[at->second] = row.line;
        std::size_t line = 0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].role != Role::Line) continue;
            const std::string& cell = row.cells[i];
            const auto height = CellNumber(cell);
            if (!height && (i == referenceColumn || !cell.empty())) {
                throw ImportError(path, row.line,
                                  cell.empty()
                                      ? "no height of " + columns[i].code + ", the first line, which gives the stations"
                                      : "the height " + Quoted(cell) + " of " + columns[i].code + " is not a number");
            }
            if (height) section.lines[line].points.push_back({*station, *height});
            ++line;
        }
    }
    if (sections.empty()) throw ImportError(path, table->header.line, "the table has no row below its header");
    for (CrossSection& section : sections) {
        std::erase_if(section.lines, [](const ProfileLine& line) { return line.points.empty(); });
    }
    return sections;
}

}  // namespace tiefmark::importer
