/*
 * Reads the cross-sections of a HEC-RAS geometry text, with one terrain line to a section.
 * ReadHecRasGeometry goes through the lines once as a small state machine: a reach line sets river
 * and reach for the nodes below it, a node of type 1 opens a section, and the next
 * station-elevation block fills it by way of ReadStationElevations. awaitingTerrain ties the last
 * two together, so a section without a block is refused when the next reach, the next node or the
 * end of the text comes. The first fault found ends the import with an ImportError.
 */
#include "import/hecras_geometry.h"

#include "cadhost/base/numbers.h"
#include "cadhost/base/strings.h"
#include "import/import_error.h"
#include "import/profile_writer.h"

namespace tiefmark::importer {
namespace {

constexpr std::size_t kColumnWidth = 8;
constexpr std::size_t kMaxPoints = 1000000;  // far above what models hold; bounds a broken count

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::optional<std::size_t> WholeNumber(std::string_view text) {
    text = cad::TrimWhiteSpace(text);
    // Nine digits stay below 1000000000, which fits even a std::size_t of 32 bits, so the sum
    // below cannot overflow. A sign or a decimal point is refused in the loop.
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::size_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

// The numbers of a "#Sta/Elev=" block after line `header` (an index), as
// station and elevation pairs; `next` is left at the block's last line.
std::vector<ProfilePoint> ReadStationElevations(const SourceText& source, std::size_t header, std::size_t count,
                                                std::size_t& next) {
    const auto& lines = source.lines();
    const std::size_t needed = 2 * count;
    std::vector<double> values;
    std::vector<int> valueLines;  // the line of each value
    // The caller has held count to kMaxPoints, so a wrong count in the file cannot ask for
    // unbounded memory here.
    values.reserve(needed);
    valueLines.reserve(needed);
    std::size_t i = header;
    while (values.size() < needed) {
        ++i;
        // An equals sign marks the next record, so the block ended before its count was met. The
        // error names the block's own line, where the count stands.
        if (i >= lines.size() || lines[i].find('=') != std::string::npos) {
            throw ImportError(source.path(), static_cast<int>(header) + 1,
                              cad::Reason(reason::kBlockShort, count, values.size(), needed));
        }
        const std::string_view line = lines[i];
        const int number = static_cast<int>(i) + 1;
        std::size_t column = 0;
        // Cells are cut by position because full ones touch: "1234.5671234.568" is 1234.567 and
        // 1234.568, which a split at blanks would take for one text.
        for (; column < line.size() && values.size() < needed; column += kColumnWidth) {
            const std::string_view cell = cad::TrimWhiteSpace(line.substr(column, kColumnWidth));
            if (cell.empty()) {
                if (cad::TrimWhiteSpace(line.substr(column)).empty()) break;  // a short last line
                throw ImportError(source.path(), number,
                                  cad::Reason(reason::kNoNumberInColumns, column + 1, column + kColumnWidth));
            }
            const auto value = cad::ParseReal(cell);
            if (!value) {
                throw ImportError(source.path(), number,
                                  cad::Reason(reason::kNotANumberInColumns, cell, column + 1, column + kColumnWidth));
            }
            values.push_back(*value);
            valueLines.push_back(number);
        }
        // Once the count is met, column is at the first unread cell. With a count of 2 four values
        // are taken, and a fifth on the same line means that count and data disagree.
        if (column < line.size() && !cad::TrimWhiteSpace(line.substr(column)).empty()) {
            throw ImportError(source.path(), number, cad::Reason(reason::kBlockLong, count));
        }
    }
    // The caller passes its own loop index as next, so its ++i goes on with the line after the
    // block.
    next = i;
    std::vector<ProfilePoint> points;
    points.reserve(count);
    // A point is named at the line of its station.
    for (std::size_t k = 0; k < needed; k += 2) points.push_back({values[k], values[k + 1], valueLines[k]});
    return points;
}

}  // namespace

std::optional<double> RiverStationValue(std::string_view text) {
    text = cad::TrimWhiteSpace(text);
    // The order matters, as the point is at the end only once the star is gone: "840.*" becomes
    // "840." and then "840", while "840.5*" keeps its fraction.
    if (!text.empty() && text.back() == '*') text.remove_suffix(1);
    if (!text.empty() && text.back() == '.') text.remove_suffix(1);  // "840.*"
    return cad::ParseReal(text);
}

std::vector<CrossSection> ReadHecRasGeometry(const SourceText& source, const HecRasOptions& options) {
    const std::string& path = source.path();
    const auto& lines = source.lines();
    std::vector<CrossSection> sections;
    std::string river, reach;
    bool haveReach = false;
    bool awaitingTerrain = false;  // the last cross-section still needs its #Sta/Elev= block
    bool inDescription = false;
    auto requireTerrain = [&] {
        if (awaitingTerrain) {
            const CrossSection& last = sections.back();
            throw ImportError(path, last.sourceLine,
                              cad::Reason(reason::kNoBlock, last.river + ' ' + last.reach + ' ' + last.riverStation));
        }
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const int number = static_cast<int>(i) + 1;
        // A description is free text, and a line of it may begin like a record, so the lines up to
        // its end are passed over.
        if (inDescription) {
            inDescription = !StartsWith(line, "END DESCRIPTION:");
            continue;
        }
        if (StartsWith(line, "BEGIN DESCRIPTION:")) {
            inDescription = true;
        } else if (StartsWith(line, "River Reach=")) {
            requireTerrain();
            const std::string_view names = line.substr(12);
            const auto comma = names.find(',');
            river = std::string(cad::TrimWhiteSpace(names.substr(0, comma)));
            reach = comma == std::string_view::npos ? std::string()
                                                    : std::string(cad::TrimWhiteSpace(names.substr(comma + 1)));
            haveReach = true;
        } else if (StartsWith(line, "Type RM Length L Ch R")) {
            requireTerrain();
            const auto equals = line.find('=');
            std::string_view fields = equals == std::string_view::npos ? std::string_view() : line.substr(equals + 1);
            const auto comma = fields.find(',');
            const auto type = WholeNumber(fields.substr(0, comma));
            if (!type) throw ImportError(path, number, cad::Reason(reason::kNodeTypeNotANumber));
            // requireTerrain has passed, so awaitingTerrain is false here and a block below this
            // structure is not taken for a section's terrain.
            if (*type != 1) continue;  // a bridge, culvert or other structure
            if (!haveReach) throw ImportError(path, number, cad::Reason(reason::kNoReach));
            // With "= 1 ,12450   ,100,100,100" the type is 1 and the station "12450", which in
            // metres becomes the kilometre "12+450".
            fields = comma == std::string_view::npos ? std::string_view() : fields.substr(comma + 1);
            const std::string station(cad::TrimWhiteSpace(fields.substr(0, fields.find(','))));
            const auto value = RiverStationValue(station);
            if (!value) throw ImportError(path, number, cad::Reason(reason::kRiverStationNotANumber, station));
            const auto kilometre = KilometreText(*value, options.stationUnit);
            if (!kilometre) throw ImportError(path, number, cad::Reason(reason::kRiverStationOutOfRange, station));
            CrossSection section;
            section.river = river;
            section.reach = reach;
            section.riverStation = station;
            section.kilometre = *kilometre;
            section.source = path;
            section.sourceLine = number;
            sections.push_back(std::move(section));
            awaitingTerrain = true;
        } else if (StartsWith(line, "#Sta/Elev=") && awaitingTerrain) {
            const auto count = WholeNumber(line.substr(10));
            if (!count) throw ImportError(path, number, cad::Reason(reason::kPointCountNotWhole));
            if (*count == 0) throw ImportError(path, number, cad::Reason(reason::kBlockWithoutPoint));
            if (*count > kMaxPoints) throw ImportError(path, number, cad::Reason(reason::kBlockTooLarge));
            std::vector<ProfilePoint> points = ReadStationElevations(source, i, *count, i);
            for (std::size_t k = 1; k < points.size(); ++k) {
                // Equal stations are allowed, as at a vertical wall; a step back is refused.
                // number was taken before i moved, so the error names the block's first line.
                if (points[k].station < points[k - 1].station) {
                    throw ImportError(path, number,
                                      cad::Reason(reason::kModelStationsDescend, ProfileNumberText(points[k].station),
                                                  ProfileNumberText(points[k - 1].station)));
                }
            }
            sections.back().lines.push_back({options.terrainCode, std::move(points)});
            // Cleared by the first block, so a section gets one terrain line, as lines[0], and a
            // further block below the same node is passed over.
            awaitingTerrain = false;
        }
    }
    requireTerrain();
    // With the check above, a returned list has at least one section, and each has its terrain.
    if (sections.empty()) throw ImportError(path, 0, cad::Reason(reason::kNoCrossSection));
    return sections;
}

}  // namespace tiefmark::importer
