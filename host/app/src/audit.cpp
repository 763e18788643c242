/*
 * Reads one DXF drawing and turns its repair report into text on stdout and an exit status, while
 * a failed read goes to stderr.
 */
#include "audit.h"

#include <cstdio>

#include "cadhost/db/database.h"

namespace cadhost {

int RunAudit(const std::filesystem::path& file) {
    auto read = cad::Database::readDxf(file);
    if (!read) {
        std::fprintf(stderr, "cadhost: Zeichnung nicht geöffnet: %s\n", read.error().describe().c_str());
        return 2;
    }
    const cad::RepairReport& repairs = read.value()->repairs();
    std::fputs(cad::RepairReportText(repairs, file.string()).c_str(), stdout);
    return repairs.empty() ? 0 : 1;
}

}  // namespace cadhost
