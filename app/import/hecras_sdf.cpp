// HEC-RAS's GIS export file: records "KEYWORD: value", objects between
// "BEGIN ...:" and "END ...:" records, '#' comments; keywords compare
// regardless of case.
#include <optional>
#include <string_view>

#include "cadhost/base/numbers.h"
#include "cadhost/base/strings.h"
#include "import/hecras_geometry.h"
#include "import/import_error.h"
#include "import/text_fold.h"
#include "import/water_levels.h"

namespace tiefmark::importer {
namespace {

// One "KEYWORD: value" line taken apart. value is a view into the line given to RecordOf, so it
// must not outlive that text; what the reader keeps of it is copied into strings or numbers.
struct Record {
    std::string keyword;  // folded, without the colon
    std::string_view value;
};

// A record line, or nothing for a line of values (coordinates, names).
std::optional<Record> RecordOf(std::string_view line) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view keyword = cad::TrimWhiteSpace(line.substr(0, colon));
    bool letter = false;
    for (char c : keyword) {
        const bool isLetter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        letter = letter || isLetter;
        // Another character before the colon, a comma for instance, makes the line one of values:
        // "Flood, 12:30" is no record. The letter asked for below does the same for a bare
        // "12:30".
        if (!isLetter && !(c >= '0' && c <= '9') && c != ' ' && c != '-' && c != '_' && c != '.' && c != '/' &&
            c != '(' && c != ')')
            return std::nullopt;
    }
    if (!letter) return std::nullopt;
    return Record{FoldCase(keyword), cad::TrimWhiteSpace(line.substr(colon + 1))};
}

std::vector<std::string> CommaList(std::string_view text) {
    std::vector<std::string> items;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view item = cad::TrimWhiteSpace(text.substr(0, comma));
        // Empty items are dropped, so a comma at a line's end before a continuation line adds
        // nothing: "101.2, 101.9," gives two items.
        if (!item.empty()) items.emplace_back(item);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return items;
}

// One cross-section in the course of reading. elevations stays unset without a WATER ELEVATION
// record, which is allowed, whereas a list of the wrong length is refused. Both line numbers are
// kept because the checks on lengths and stations come after the whole text is read.
struct Section {
    int line = 0;
    std::string river, reach, station;
    std::optional<std::vector<double>> elevations;
    int elevationLine = 0;
};

}  // namespace

// Reads the text in one pass into sections, then pairs their elevations with the profile names.
// The pairing waits for the end because, without names or a count in the header, the number of
// profiles comes from the sections themselves. block tells which part of the file the pass is in,
// list which record a line of bare values continues, and section holds the cross-section that is
// open. Keywords that match no branch are passed over.
WaterLevels ReadGisExportWaterLevels(const SourceText& source) {
    const std::string& path = source.path();
    const auto& lines = source.lines();
    WaterLevels result;
    result.source = path;
    std::optional<std::size_t> profileCount;
    int profileCountLine = 0;
    bool namesGiven = false;
    enum class Block { None, Header, CrossSections, Other } block = Block::None;
    enum class List { None, ProfileNames, Elevations } list = List::None;
    std::optional<Section> section;
    std::vector<Section> sections;

    auto numbers = [&](std::string_view text, int number) {
        std::vector<double> values;
        for (const std::string& item : CommaList(text)) {
            const auto value = cad::ParseReal(item);
            if (!value) throw ImportError(path, number, cad::Reason(reason::kWaterElevationNotANumber, item));
            values.push_back(*value);
        }
        return values;
    };

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view text = cad::TrimWhiteSpace(lines[i]);
        const int number = static_cast<int>(i) + 1;
        if (text.empty() || text.front() == '#') continue;
        const auto record = RecordOf(text);
        if (!record) {
            // A line of values belongs to the record before it.
            if (list == List::ProfileNames) {
                for (std::string& name : CommaList(text)) result.profiles.push_back(std::move(name));
            } else if (list == List::Elevations) {
                for (double value : numbers(text, number)) section->elevations->push_back(value);
            }
            continue;
        }
        // A new record ends the list before it. Since END: is a record too, list is Elevations
        // only while section is set, which the access to section->elevations above relies on.
        list = List::None;
        const std::string& keyword = record->keyword;
        if (keyword == "begin header") {
            block = Block::Header;
        } else if (keyword == "begin cross-sections") {
            block = Block::CrossSections;
        } else if (keyword.rfind("begin ", 0) == 0 && block == Block::None) {
            // Blocks of other kinds are skipped from their BEGIN to their END record. A plain END:
            // inside one does not close the block, as the test below asks for "end " with a blank
            // behind it.
            block = Block::Other;
        } else if (keyword == "end header" || keyword == "end cross-sections" ||
                   (block == Block::Other && keyword.rfind("end ", 0) == 0)) {
            if (section) throw ImportError(path, section->line, cad::Reason(reason::kNoEnd));
            block = Block::None;
        } else if (block == Block::Header && keyword == "number of profiles") {
            const auto value = cad::ParseReal(record->value);
            // The range is tested before the cast, as converting a double too large for int is
            // undefined. 2.5 fails the last test, since it is cast to 2.
            if (!value || *value < 1 || *value > 1000 || *value != static_cast<int>(*value)) {
                throw ImportError(path, number, cad::Reason(reason::kProfileCountNotWhole));
            }
            profileCount = static_cast<std::size_t>(*value);
            profileCountLine = number;
        } else if (block == Block::Header && keyword == "profile names") {
            namesGiven = true;
            result.profiles = CommaList(record->value);
            list = List::ProfileNames;
        } else if (block == Block::CrossSections && keyword == "cross-section") {
            if (section) throw ImportError(path, section->line, cad::Reason(reason::kNoEnd));
            section = Section{number, {}, {}, {}, std::nullopt, 0};
        } else if (section && keyword == "stream id") {
            section->river = std::string(record->value);
        } else if (section && keyword == "reach id") {
            section->reach = std::string(record->value);
        } else if (section && keyword == "station") {
            section->station = std::string(record->value);
        } else if (section && keyword == "water elevation") {
            section->elevations = numbers(record->value, number);
            section->elevationLine = number;
            list = List::Elevations;
        } else if (section && keyword == "end") {
            for (const auto& [value, what] :
                 {std::pair{&section->river, "STREAM ID:"}, std::pair{&section->reach, "REACH ID:"},
                  std::pair{&section->station, "STATION:"}}) {
                if (value->empty()) throw ImportError(path, section->line, cad::Reason(reason::kSectionLacks, what));
            }
            sections.push_back(std::move(*section));
            // Moving out leaves the optional set, so without the reset the next CROSS-SECTION:
            // would count as one begun inside another.
            section.reset();
        }
    }
    if (section) throw ImportError(path, section->line, cad::Reason(reason::kNoEnd));

    if (profileCount && namesGiven && result.profiles.size() != *profileCount) {
        throw ImportError(path, profileCountLine,
                          cad::Reason(reason::kProfileCountDiffers, *profileCount, result.profiles.size()));
    }
    if (!namesGiven) {
        // Without names the profiles are counted as HEC-RAS names them.
        std::size_t count = profileCount ? *profileCount : 0;
        for (const Section& s : sections) {
            // Where the header gives no count, the first section with elevations sets it; the
            // check below then holds the other sections to it.
            if (!count && s.elevations) count = s.elevations->size();
        }
        for (std::size_t k = 1; k <= count; ++k) result.profiles.push_back("PF " + std::to_string(k));
    }
    for (const Section& s : sections) {
        if (!s.elevations) continue;  // no results at this cross-section
        // Equal sizes make the index k below valid for both lists.
        if (s.elevations->size() != result.profiles.size()) {
            throw ImportError(
                path, s.elevationLine,
                cad::Reason(reason::kElevationCountDiffers, s.elevations->size(), result.profiles.size()));
        }
        const auto station = RiverStationValue(s.station);
        if (!station) throw ImportError(path, s.line, cad::Reason(reason::kSectionStationNotANumber, s.station));
        // One level comes out per profile: "PF 1" and "PF 2" with 101.2 and 101.9 give two entries
        // that share river, reach, station and line.
        for (std::size_t k = 0; k < result.profiles.size(); ++k) {
            result.levels.push_back(
                {s.river, s.reach, s.station, *station, result.profiles[k], (*s.elevations)[k], s.elevationLine});
        }
    }
    if (result.levels.empty()) {
        throw ImportError(path, 0, cad::Reason(reason::kNoWaterElevation));
    }
    return result;
}

}  // namespace tiefmark::importer
