#pragma once

#include <optional>
#include <string>
#include <vector>

#include "import/cross_section.h"
#include "import/delimited_table.h"
#include "import/line_names.h"
#include "import/source_text.h"

namespace tiefmark::importer {

struct TableOptions {
    std::optional<Delimiter> delimiter;       // else found from the header
    std::vector<std::string> ignoredColumns;  // headers of columns to pass over
    std::optional<std::string> river;         // else from the file name
};

// A table of cross-sections as spreadsheets and survey software export it.
// Its header row names the station column, one column per profile line (a
// line code or label of `lineNames`, case aside) and optionally the
// kilometre; the first line column is the reference line (the terrain),
// which needs a height in every row, while an empty cell of a later line
// means no point there. With a kilometre column the rows make one
// cross-section per kilometre (in the order they first appear); without, the
// file is one cross-section whose kilometre (and river) come from the file
// name ("Lauter_km_12+450.csv"). Throws ImportError with the line and the
// reason.
std::vector<CrossSection> ReadCrossSectionTable(const SourceText& source, const std::vector<LineName>& lineNames,
                                                const TableOptions& options = {});

// Header names of the station and kilometre columns, for messages and help.
const std::vector<std::string>& StationColumnNames();
const std::vector<std::string>& KilometreColumnNames();

}  // namespace tiefmark::importer
