#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "import/cross_section.h"
#include "import/delimited_table.h"
#include "import/line_names.h"
#include "import/source_text.h"

namespace tiefmark::importer {

// The water level of one water surface profile at one cross-section.
struct WaterLevel {
    std::string river;         // empty when the source names none
    std::string reach;         // empty when the source names none
    std::string riverStation;  // as written
    double station = 0.0;      // its value
    std::string profile;
    double elevation = 0.0;
    int line = 0;  // where it stands in the source
};

struct WaterLevels {
    std::string source;
    std::vector<std::string> profiles;  // in the source's order
    std::vector<WaterLevel> levels;
};

// HEC-RAS's GIS export file (".sdf"): the water surface profiles of the
// header's "PROFILE NAMES:" and each cross-section's "WATER ELEVATION:", one
// value per profile, with its STREAM ID, REACH ID and STATION.
WaterLevels ReadGisExportWaterLevels(const SourceText& source);

// A table of water levels, one a row: the river station, the profile name
// and the elevation, optionally the river and the reach (as HEC-RAS's
// profile output table has them: "River", "Reach", "River Sta", "Profile",
// "W.S. Elev").
WaterLevels ReadWaterLevelTable(const SourceText& source, std::optional<Delimiter> delimiter = std::nullopt);

// Either of the two, by the content.
WaterLevels ReadWaterLevels(const SourceText& source, std::optional<Delimiter> delimiter = std::nullopt);

// Which line code each water surface profile becomes; an empty code leaves
// the profile out. Names compare regardless of case.
class WaterCodeMap {
public:
    // "NAME=CODE" as an option gives it; throws ImportError (file "option").
    void addAssignment(const std::string& text, const std::string& origin = "--water-code", int line = 0);
    // A file of such lines ('=', ';' or a tab between name and code; blank
    // lines and lines starting with '#' are passed over).
    void addFile(const SourceText& source);

    struct Entry {
        std::string name;
        std::string code;
        std::string origin;
        int line = 0;
    };
    const std::map<std::string, Entry>& entries() const { return entries_; }

private:
    std::map<std::string, Entry> entries_;  // by comparable name
};

// Adds a line per mapped water surface profile to each cross-section that
// has a level of it: the level's elevation at every station of the terrain.
// The profile's code comes from the map, else from a line code or label of
// the same name. Throws ImportError for a profile without a code, a code of
// no line definition or given twice, a level whose cross-section is not
// among `sections` (or not only one of them), and a cross-section that would
// get more lines than a profile file holds.
void ApplyWaterLevels(std::vector<CrossSection>& sections, const WaterLevels& levels, const WaterCodeMap& codes,
                      const std::vector<LineName>& lineNames);

}  // namespace tiefmark::importer
