#include "repair_notice.h"

#include <cstdio>

#include <fmt/format.h>

#include "cadhost/db/database.h"
#include "command_line.h"
#include "translation.h"

namespace tiefmark {

void ReportRepairs(const cad::Database& drawing, const std::filesystem::path& file) {
    const cad::RepairReport& repairs = drawing.repairs();
    if (repairs.empty()) return;
    // The summary and the repairs are the host's words, German as all of it.
    const std::string summary = cad::RepairSummary(repairs, file.string());
    if (!Verbose()) {
        fmt::print(stderr, "tiefmark: {}; {}\n", summary, _("details with --verbose"));
        return;
    }
    fmt::print(stderr, "tiefmark: {}\n", summary);
    for (const cad::Repair& repair : repairs) fmt::print(stderr, "  {}\n", repair.describe());
}

}  // namespace tiefmark
