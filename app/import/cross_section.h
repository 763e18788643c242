#pragma once

#include <string>
#include <vector>

namespace tiefmark::importer {

struct ProfilePoint {
    double station = 0.0;
    double height = 0.0;
    int sourceLine = 0;  // the line of the source that holds it; 0 where none does alone
};

// One profile line: its code of the line definitions and its points.
struct ProfileLine {
    std::string code;
    std::vector<ProfilePoint> points;
};

// One cross-section as an import reads it, on the way to a profile file.
struct CrossSection {
    std::string river;               // may be empty (a table without one)
    std::string reach;               // empty where the source has none
    std::string riverStation;        // as the model writes it ("12450", "840.*"); empty for tables
    std::string kilometre;           // the profile file's kilometre text
    std::vector<ProfileLine> lines;  // lines[0] is the reference line (the terrain)
    std::string source;              // the file it comes from
    int sourceLine = 0;              // where it begins there
};

}  // namespace tiefmark::importer
