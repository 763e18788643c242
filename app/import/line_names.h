#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tiefmark::importer {

// A line code of the line definitions and its label ("GOK", "Gelände").
struct LineName {
    std::string code;
    std::string label;
};

// The code a column or profile name stands for: a code, else a label, each
// compared regardless of case (and of a unit in brackets at its end).
std::optional<std::string> FindLineCode(const std::vector<LineName>& names, std::string_view name);

// "GOK, SOHLE, MW, ..." for messages.
std::string LineCodeList(const std::vector<LineName>& names);

}  // namespace tiefmark::importer
