#pragma once

#include <string>
#include <string_view>

namespace tiefmark::importer {

// The text in lower case for comparing names regardless of case: ASCII and
// the Latin-1 letters (so "GELÄNDE" and "Gelände" compare equal), UTF-8 in
// and out.
std::string FoldCase(std::string_view utf8);

// A column or profile name as written by people and programs, made
// comparable: trimmed, inner white space as one blank, a unit in brackets at
// the end left off ("W.S. Elev (m)", "Station [m]"), case folded.
std::string ComparableName(std::string_view name);

}  // namespace tiefmark::importer
