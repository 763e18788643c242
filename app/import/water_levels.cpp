/*
 * Reads water levels and adds them to cross-sections as horizontal lines. ReadWaterLevels picks
 * the reader by content, and ReadWaterLevelTable turns table rows into levels and a list of
 * profiles. A WaterCodeMap, filled by assignments and files, says which line code a profile gets.
 * ApplyWaterLevels joins these: it settles a code per profile, finds the one cross-section of each
 * level and then appends the lines. It addresses profiles by their index in levels.profiles, so
 * the profile of each level has to stand in that list exactly as written.
 */
#include "import/water_levels.h"

#include <algorithm>
#include <map>
#include <set>

#include "cadhost/base/strings.h"
#include "import/hecras_geometry.h"
#include "import/import_error.h"
#include "import/text_fold.h"

namespace tiefmark::importer {
namespace {

// The first five values index `column` in ReadWaterLevelTable, so Other has to stay last and a
// further role needs a larger vector there.
enum class Role { River, Reach, Station, Profile, Elevation, Other };

Role RoleOf(const std::string& header) {
    // The names are written as ComparableName gives them: "W.S. Elev (m)" loses its unit and
    // becomes "w.s. elev". An entry with a capital letter would match nothing.
    static const std::vector<std::pair<Role, std::vector<std::string>>> names = {
        {Role::River, {"river", "stream", "stream id", "fluss", "gew\xC3\xA4sser"}},
        {Role::Reach, {"reach", "reach id", "abschnitt"}},
        {Role::Station, {"river sta", "river station", "rs", "station"}},
        {Role::Profile, {"profile", "profile name", "profil"}},
        {Role::Elevation,
         {"w.s. elev", "ws elev", "wse", "wsel", "water elevation", "water surface elevation", "elevation",
          "wasserspiegel", "wsp"}},
    };
    const std::string comparable = ComparableName(header);
    for (const auto& [role, list] : names) {
        if (std::find(list.begin(), list.end(), comparable) != list.end()) return role;
    }
    return Role::Other;
}

// True for a row of "(m)", "[m]" and empty cells; an entirely empty row counts as well and is
// passed over with it.
bool IsUnitsRow(const std::vector<std::string>& cells) {
    return std::all_of(cells.begin(), cells.end(), [](const std::string& cell) {
        return cell.empty() || (cell.front() == '(' && cell.back() == ')') ||
               (cell.front() == '[' && cell.back() == ']');
    });
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A river station followed by a word, as HEC-RAS's output table names the
// sections inside a structure ("12300 BR U", "4100 Culv"): no cross-section
// of the geometry's.
bool IsStructureSection(std::string_view text) {
    text = cad::TrimWhiteSpace(text);
    const auto blank = text.find_first_of(" \t");
    if (blank == std::string_view::npos) return false;
    const std::string_view rest = cad::TrimWhiteSpace(text.substr(blank));
    // The letter makes the difference: "12300 BR U" splits into 12300 and "BR U" and is a
    // structure, while "12300 50" is not.
    return RiverStationValue(text.substr(0, blank)) && !rest.empty() &&
           ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'));
}

}  // namespace

WaterLevels ReadWaterLevelTable(const SourceText& source, std::optional<Delimiter> delimiter) {
    const std::string& path = source.path();
    const auto table = ReadTable(source, delimiter, [](const std::vector<std::string>& cells) {
        // River and reach are optional, so the header is the row that names the other three. Those
        // three then have an index in `column` below.
        std::set<Role> roles;
        for (const std::string& cell : cells) roles.insert(RoleOf(cell));
        return roles.count(Role::Station) && roles.count(Role::Profile) && roles.count(Role::Elevation);
    });
    if (!table) {
        throw ImportError(path, 0, cad::Reason(reason::kNoLevelColumns));
    }
    std::vector<std::optional<std::size_t>> column(5);
    for (std::size_t i = 0; i < table->header.cells.size(); ++i) {
        const Role role = RoleOf(table->header.cells[i]);
        if (role == Role::Other) continue;  // further results of the output table
        auto& slot = column[static_cast<std::size_t>(role)];
        // Different headers can mean the same role, as "WSE" and "Elevation" do. Which of them
        // holds the level cannot be told, so the table is refused.
        if (slot)
            throw ImportError(path, table->header.line, cad::Reason(reason::kTwoColumnsName, table->header.cells[i]));
        slot = i;
    }
    WaterLevels result;
    result.source = path;
    for (const TableRow& row : table->rows) {
        if (IsUnitsRow(row.cells)) continue;  // "(m)" under "W.S. Elev"
        // Gives an empty text for a column the table lacks; for river and reach ApplyWaterLevels
        // takes that as "any".
        auto cell = [&](Role role) -> std::string {
            const auto& index = column[static_cast<std::size_t>(role)];
            return index ? row.cells[*index] : std::string();
        };
        WaterLevel level;
        level.river = cell(Role::River);
        level.reach = cell(Role::Reach);
        level.riverStation = cell(Role::Station);
        level.profile = cell(Role::Profile);
        level.line = row.line;
        const auto station = RiverStationValue(level.riverStation);
        if (!station && IsStructureSection(level.riverStation)) continue;  // "12300 BR U": inside a bridge
        if (!station)
            throw ImportError(path, row.line, cad::Reason(reason::kRiverStationNotANumber, level.riverStation));
        level.station = *station;
        if (level.profile.empty()) throw ImportError(path, row.line, cad::Reason(reason::kProfileNameEmpty));
        const std::string elevation = cell(Role::Elevation);
        const auto value = CellNumber(elevation);
        if (!value) throw ImportError(path, row.line, cad::Reason(reason::kElevationNotANumber, elevation));
        level.elevation = *value;
        // Compared as written, unlike the names in WaterCodeMap, so "PF 1" and "pf 1" are two
        // profiles here. ApplyWaterLevels looks a level's profile up in the same way.
        if (std::find(result.profiles.begin(), result.profiles.end(), level.profile) == result.profiles.end()) {
            result.profiles.push_back(level.profile);
        }
        result.levels.push_back(std::move(level));
    }
    if (result.levels.empty()) throw ImportError(path, table->header.line, cad::Reason(reason::kNoRow));
    return result;
}

WaterLevels ReadWaterLevels(const SourceText& source, std::optional<Delimiter> delimiter) {
    for (const std::string& line : source.lines()) {
        const std::string folded = FoldCase(cad::TrimWhiteSpace(line));
        // "BEGIN HEADER:" folds to "begin header:" and marks the GIS export. One such line
        // anywhere in the file is enough, and the delimiter is then not used.
        if (folded.rfind("begin ", 0) == 0 && !folded.empty() && folded.back() == ':') {
            return ReadGisExportWaterLevels(source);
        }
    }
    return ReadWaterLevelTable(source, delimiter);
}

void WaterCodeMap::addAssignment(const std::string& text, const std::string& origin, int line) {
    // Splits at the first '=', so "PF 1=W=2" gives the name "PF 1" and the code "W=2". An empty
    // code passes, an empty name does not.
    const auto equals = text.find('=');
    if (equals == std::string::npos) {
        throw ImportError(origin, line, cad::Reason(reason::kNotNameCode, text));
    }
    Entry entry{std::string(cad::TrimWhiteSpace(std::string_view(text).substr(0, equals))),
                std::string(cad::TrimWhiteSpace(std::string_view(text).substr(equals + 1))), origin, line};
    if (entry.name.empty()) throw ImportError(origin, line, cad::Reason(reason::kNamesNoProfile, text));
    const std::string key = ComparableName(entry.name);
    // Options and files fill the same map, so a name given in both is refused, not overridden.
    if (entries_.count(key)) throw ImportError(origin, line, cad::Reason(reason::kMappedTwice, entry.name));
    entries_.emplace(key, std::move(entry));
}

void WaterCodeMap::addFile(const SourceText& source) {
    for (std::size_t i = 0; i < source.lines().size(); ++i) {
        std::string line(cad::TrimWhiteSpace(source.lines()[i]));
        if (line.empty() || line.front() == '#') continue;
        const auto separator = line.find_first_of("=;\t");
        // This is the first of the three characters, so no '=' stands before it and addAssignment
        // splits here: "PF 1;W1" is read as "PF 1=W1". A line with none of them goes on unchanged
        // and is refused there with its line number.
        if (separator != std::string::npos) line[separator] = '=';
        addAssignment(line, source.path(), static_cast<int>(i) + 1);
    }
}

// The checks come first: `sections` is not changed until the last loop, so an error in a mapping,
// a code or a match leaves it as it was.
void ApplyWaterLevels(std::vector<CrossSection>& sections, const WaterLevels& levels, const WaterCodeMap& codes,
                      const std::vector<LineName>& lineNames) {
    const std::string& path = levels.source;
    // Every mapping must name a profile of the file: a typo would else leave
    // the profile unmapped without a word.
    for (const auto& mapping : codes.entries()) {
        const std::string& key = mapping.first;
        const WaterCodeMap::Entry& entry = mapping.second;
        const bool known = std::any_of(levels.profiles.begin(), levels.profiles.end(),
                                       [&](const std::string& profile) { return ComparableName(profile) == key; });
        if (!known) {
            std::string list;
            for (const std::string& profile : levels.profiles) list += (list.empty() ? "" : ", ") + Quoted(profile);
            throw ImportError(entry.origin, entry.line, cad::Reason(reason::kProfileNotIn, entry.name, path, list));
        }
    }
    // The line code of every profile, in the file's order; empty leaves it out.
    std::vector<std::string> profileCodes;
    // Holds the codes of all sections together, so a profile cannot take a code that any section
    // already has a line of.
    std::set<std::string> used;
    for (const CrossSection& section : sections) {
        for (const ProfileLine& line : section.lines) used.insert(line.code);
    }
    for (const std::string& profile : levels.profiles) {
        std::string origin = path;
        int line = 0;
        std::optional<std::string> code;
        if (auto entry = codes.entries().find(ComparableName(profile)); entry != codes.entries().end()) {
            origin = entry->second.origin;
            line = entry->second.line;
            // An empty mapping gives a code that is present but empty and so passes the `!code`
            // tests; only a code that FindLineCode does not find is absent.
            code = entry->second.code.empty() ? std::string() : FindLineCode(lineNames, entry->second.code);
            if (!code) {
                throw ImportError(origin, line,
                                  cad::Reason(reason::kNoLineCode, entry->second.code, LineCodeList(lineNames)));
            }
        } else {
            code = FindLineCode(lineNames, profile);
        }
        if (!code) {
            throw ImportError(path, 0, cad::Reason(reason::kProfileWithoutCode, profile, LineCodeList(lineNames)));
        }
        // Empty codes are not put into `used`, so several profiles can be left out.
        if (!code->empty() && !used.insert(*code).second) {
            throw ImportError(origin, line, cad::Reason(reason::kCodeTwice, *code, profile));
        }
        profileCodes.push_back(*code);
    }

    // Each level to its cross-section: by river, reach and river station where
    // the source names them, by the river station alone where it does not.
    std::vector<std::vector<std::optional<double>>> elevations(
        sections.size(), std::vector<std::optional<double>>(levels.profiles.size()));
    // Keys are compared exactly, so a level meets a section only when both stations are the same
    // double. A section whose river station has no value is not entered and gets no level.
    std::multimap<double, std::size_t> byStation;
    for (std::size_t s = 0; s < sections.size(); ++s) {
        if (const auto station = RiverStationValue(sections[s].riverStation)) byStation.emplace(*station, s);
    }
    for (const WaterLevel& level : levels.levels) {
        std::optional<std::size_t> match;
        const auto [first, last] = byStation.equal_range(level.station);
        for (auto candidate = first; candidate != last; ++candidate) {
            const std::size_t s = candidate->second;
            const CrossSection& section = sections[s];
            // River and reach must agree letter by letter where the level names them. With station
            // 4100 in two reaches, a level that names neither fits both and is refused instead of
            // going to the first.
            if (!level.river.empty() && level.river != section.river) continue;
            if (!level.reach.empty() && level.reach != section.reach) continue;
            if (match) {
                throw ImportError(path, level.line, cad::Reason(reason::kSeveralReaches, level.riverStation));
            }
            match = s;
        }
        const std::string where = (level.river.empty() ? "" : level.river + " ") +
                                  (level.reach.empty() ? "" : level.reach + " ") + level.riverStation;
        if (!match) {
            throw ImportError(path, level.line, cad::Reason(reason::kNotInGeometry, where));
        }
        const std::size_t k = static_cast<std::size_t>(
            std::find(levels.profiles.begin(), levels.profiles.end(), level.profile) - levels.profiles.begin());
        auto& slot = elevations[*match][k];
        // The slot is empty until a level arrives. A second one for the same profile and section
        // is refused even if the elevation is the same.
        if (slot) {
            throw ImportError(path, level.line, cad::Reason(reason::kSecondLevel, level.profile, where));
        }
        slot = level.elevation;
    }

    for (std::size_t s = 0; s < sections.size(); ++s) {
        CrossSection& section = sections[s];
        // A copy, because push_back below can move section.lines elsewhere and leave a reference
        // to the first line's points dangling.
        const std::vector<ProfilePoint> terrain =
            section.lines.empty() ? std::vector<ProfilePoint>() : section.lines[0].points;
        for (std::size_t k = 0; k < levels.profiles.size(); ++k) {
            if (profileCodes[k].empty() || !elevations[s][k]) continue;
            ProfileLine water{profileCodes[k], {}};
            water.points.reserve(terrain.size());
            // The level's line lies in another file: its points are named by
            // the cross-section.
            for (const ProfilePoint& point : terrain) water.points.push_back({point.station, *elevations[s][k], 0});
            section.lines.push_back(std::move(water));
        }
        // The terrain counts among the six, while the number in the message leaves out the first
        // line. Six profiles on bare terrain make 7 lines, and the message says 6.
        if (section.lines.size() > 6) {
            throw ImportError(path, 0,
                              cad::Reason(reason::kTooManyWaterLines,
                                          section.river + ' ' + section.reach + ' ' + section.riverStation,
                                          section.lines.size() - 1));
        }
    }
}

}  // namespace tiefmark::importer
