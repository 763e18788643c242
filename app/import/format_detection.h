#pragma once

#include <optional>
#include <string_view>

#include "import/source_text.h"

namespace tiefmark::importer {

// The kinds of input that become profiles.
enum class InputFormat {
    ProfileFile,     // the plug-in's own format, read as it is
    Table,           // a table of stations and heights
    HecRasGeometry,  // a HEC-RAS plain-text geometry file
};

// "profile", "table", "hecras"; nothing for another name.
std::optional<InputFormat> ParseInputFormat(std::string_view name);
const char* InputFormatName(InputFormat format);

// The format a text is in, by its content: a HEC-RAS geometry by its
// records ("Geom Title=", "River Reach=", "Type RM Length L Ch R ="), a
// profile file by its first line (a comma, then a tab), a table by a header
// that names a station column; anything else is taken for a profile file,
// whose checks then say what is wrong with it.
InputFormat DetectInputFormat(const SourceText& source);

}  // namespace tiefmark::importer
