#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tiefmark::importer {

// The unit of a model's river stations.
enum class StationUnit { Metre, Kilometre, Foot, Mile };

std::optional<StationUnit> ParseStationUnit(std::string_view name);  // "m", "km", "ft", "mi"

// A river station as the kilometre text of a profile file: 12450 m gives
// "12+450", 12450.25 m "12+450.25" (to the millimetre), 5 m "0+005".
// Nothing for a value that is not finite or beyond a billion kilometres.
std::optional<std::string> KilometreText(double riverStation, StationUnit unit);

// A file name's stem split into the river and the kilometre it names, as
// the profile files are named: "Lauter_km_12+450" gives "Lauter" and
// "12+450", "Wernitz 3+120" "Wernitz" and "3+120" (a decimal comma of the
// kilometre becomes a point). Without a kilometre the whole stem is the river.
struct StemParts {
    std::string river;
    std::string kilometre;
};
StemParts SplitFileStem(std::string_view stem);

}  // namespace tiefmark::importer
