#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/read_failure.h"

namespace chvt {

// Line codes of the profile file mapped to a label and a colour; row i is
// (codes[i], labels[i], colorIndices[i]).
struct LineDefinitionTable {
    std::vector<std::string> codes;
    std::vector<std::string> labels;
    std::vector<std::int32_t> colorIndices;

    friend bool operator==(const LineDefinitionTable&, const LineDefinitionTable&) = default;
};

extern LineDefinitionTable currentLineDefinitions;

inline constexpr const char* kLineDefinitionsFileName = "CHVTLinedef.ini";

// Replaces the table's rows with those of installPath\System\CHVTLinedef.ini.
// False only when the file cannot be opened; a file without definitions
// gives an empty table.
bool ReadLineDefinitionsFile(LineDefinitionTable& table, ReadFailure* failure = nullptr);

// Index of the first row whose code equals `code` exactly (case-sensitive).
std::optional<std::size_t> FindLineDefinition(const LineDefinitionTable& table, std::string_view code);

}  // namespace chvt
