#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/cross_section.h"
#include "import/kilometre.h"
#include "import/source_text.h"

namespace tiefmark::importer {

struct HecRasOptions {
    StationUnit stationUnit = StationUnit::Metre;  // of the river stations
    std::string terrainCode = "GOK";               // the code the terrain line gets
};

// The cross-sections of a HEC-RAS plain-text geometry file (".g01" ...): every
// node "Type RM Length L Ch R = 1 ,RS,..." below a "River Reach=RIVER,REACH"
// line, with the terrain of its "#Sta/Elev= N" block (N station and
// elevation pairs in columns of 8 characters, 10 to a line). Bridges,
// culverts and other structures are passed over. The river station becomes
// the kilometre text. Throws ImportError with the line and the reason.
std::vector<CrossSection> ReadHecRasGeometry(const SourceText& source, const HecRasOptions& options = {});

// A river station as a number: "12450", "840.*" (an interpolated
// cross-section) give 12450 and 840; nothing for anything else.
std::optional<double> RiverStationValue(std::string_view text);

}  // namespace tiefmark::importer
