/*
 * Matches a name in two passes over the lines, codes before labels, so a code wins even over the
 * label of an earlier line. An empty name finds nothing, and an empty list reads "none" in
 * messages.
 */
#include "import/line_names.h"

#include "import/text_fold.h"

namespace tiefmark::importer {

std::optional<std::string> FindLineCode(const std::vector<LineName>& names, std::string_view name) {
    const std::string wanted = ComparableName(name);
    if (wanted.empty()) return std::nullopt;
    for (const LineName& line : names) {
        if (ComparableName(line.code) == wanted) return line.code;
    }
    for (const LineName& line : names) {
        if (ComparableName(line.label) == wanted) return line.code;
    }
    return std::nullopt;
}

std::string LineCodeList(const std::vector<LineName>& names) {
    std::string list;
    for (const LineName& line : names) list += (list.empty() ? "" : ", ") + line.code;
    return list.empty() ? "none" : list;
}

}  // namespace tiefmark::importer
