/*
 * Turns the repairs made while reading a drawing into German text for the user. CountRepairs
 * tallies them by action; RepairSummary puts the file's name before that tally, and
 * RepairReportText adds one indented line for each repair below it.
 */
#include "cadhost/db/repairs.h"

#include <array>

#include "dxf_tags.h"

namespace cad {

std::string Repair::describe() const { return dxf::HandleToGroupValue(handle) + " " + kind + ": " + what; }

std::string CountRepairs(const RepairReport& report) {
    if (report.empty()) return "nichts";
    std::array<std::size_t, 5> counts{};
    for (const Repair& r : report) ++counts[static_cast<std::size_t>(r.action)];
    // Indexed by the numeric value of Repair::action, so the order and number of words must match
    // that enumeration.
    static constexpr std::array<const char*, 5> kDone = {"ersetzt", "umbenannt", "neu nummeriert", "ergänzt",
                                                         "entfernt"};
    std::string parts;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] == 0) continue;
        if (!parts.empty()) parts += ", ";
        parts += std::to_string(counts[i]) + " " + kDone[i];
    }
    // Two repairs of action 0 and one of action 4 give "3 Stellen (2 ersetzt, 1 entfernt)".
    return std::to_string(report.size()) + (report.size() == 1 ? " Stelle (" : " Stellen (") + parts + ")";
}

std::string RepairSummary(const RepairReport& report, std::string_view file) {
    if (report.empty()) return std::string(file) + ": beim Lesen nichts repariert";
    return std::string(file) + ": beim Lesen repariert: " + CountRepairs(report);
}

std::string RepairReportText(const RepairReport& report, std::string_view file) {
    std::string text = RepairSummary(report, file) + "\n";
    for (const Repair& r : report) text += "  " + r.describe() + "\n";
    return text;
}

}  // namespace cad
