/*
 * Tells from a text's first lines which kind of input it is, and maps the format names to the
 * enumeration and back. DetectInputFormat goes over those lines twice: first for HEC-RAS records,
 * then for a profile point or a table header. The first match decides, and a text without one
 * counts as a profile file.
 */
#include "import/format_detection.h"

#include <algorithm>

#include "cadhost/base/strings.h"
#include "import/delimited_table.h"
#include "import/table_reader.h"
#include "import/text_fold.h"

namespace tiefmark::importer {
namespace {

constexpr std::size_t kLinesLooked = 200;  // a model's first node lies near its top

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool NamesAStation(std::string_view line) {
    std::vector<std::string> cells;
    try {
        // The empty path and the 0 would just serve an error's text, which is dropped here: a line
        // that cannot be split names no station.
        cells = SplitCells(line, DetectDelimiter(line), "", 0);
    } catch (const std::exception&) {
        return false;
    }
    return std::any_of(cells.begin(), cells.end(), [](const std::string& cell) {
        const auto& names = StationColumnNames();
        return std::find(names.begin(), names.end(), ComparableName(cell)) != names.end();
    });
}

}  // namespace

std::optional<InputFormat> ParseInputFormat(std::string_view name) {
    const std::string folded = FoldCase(name);
    if (folded == "profile") return InputFormat::ProfileFile;
    if (folded == "table") return InputFormat::Table;
    if (folded == "hecras" || folded == "hec-ras") return InputFormat::HecRasGeometry;
    return std::nullopt;
}

const char* InputFormatName(InputFormat format) {
    switch (format) {
        case InputFormat::ProfileFile:
            return "profile";
        case InputFormat::Table:
            return "table";
        case InputFormat::HecRasGeometry:
            return "hecras";
    }
    return "";
}

InputFormat DetectInputFormat(const SourceText& source) {
    const auto& lines = source.lines();
    const std::size_t end = std::min(lines.size(), kLinesLooked);
    // This pass covers the whole range first, so a record further down wins over a title above it
    // that looks like a table header.
    for (std::size_t i = 0; i < end; ++i) {
        const std::string_view line = lines[i];
        if (StartsWith(line, "Geom Title=") || StartsWith(line, "River Reach=") ||
            StartsWith(line, "Type RM Length L Ch R")) {
            return InputFormat::HecRasGeometry;
        }
    }
    for (std::size_t i = 0; i < end; ++i) {
        const std::string_view line = lines[i];
        if (cad::TrimWhiteSpace(line).empty()) continue;
        // KILOMETRE,CODE<tab>...: a profile file's point line.
        const auto comma = line.find(',');
        const auto tab = line.find('\t');
        // In a point line the comma stands before the first tab. Where it comes after, as in a
        // column title "Height, m" behind a tab, the line goes on to NamesAStation.
        if (comma != std::string_view::npos && tab != std::string_view::npos && comma < tab) {
            return InputFormat::ProfileFile;
        }
        if (NamesAStation(line)) return InputFormat::Table;
    }
    return InputFormat::ProfileFile;
}

}  // namespace tiefmark::importer
