#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cad {

// One thing that reading a drawing found wrong and mended so that the
// drawing holds together (or that an audit finds the drawing would need):
// the object it concerns, and what was wrong and done, in German.
struct Repair {
    enum class Action {
        Replaced,    // a reference to a record that does not exist, or a value that is none
        Renamed,     // a name taken twice
        Renumbered,  // a handle taken twice
        Added,       // a record or object that was missing
        Removed,     // a reference to an object that does not exist
    };
    Action action = Action::Replaced;
    std::uint64_t handle = 0;  // the object's handle (after the repair)
    std::string kind;          // the object's DXF kind ("LINE", "LAYER", ...)
    std::string what;          // "Linientyp "STRICH" fehlt, durch VonLayer ersetzt"

    // "1F LINE: Linientyp "STRICH" fehlt, durch VonLayer ersetzt"
    std::string describe() const;
};

using RepairReport = std::vector<Repair>;

// How many and which, for one line: "3 Stellen (2 ersetzt, 1 umbenannt)";
// "nichts" for an empty report.
std::string CountRepairs(const RepairReport& report);

// The line a program prints after reading a drawing: "FILE: beim Lesen
// repariert: 3 Stellen (2 ersetzt, 1 umbenannt)", or "FILE: beim Lesen
// nichts repariert".
std::string RepairSummary(const RepairReport& report, std::string_view file);

// The summary line and below it, indented by two blanks, one line per
// repair ("  1F LINE: ..."), each ending in a line feed.
std::string RepairReportText(const RepairReport& report, std::string_view file);

}  // namespace cad
