#pragma once

// The one form of expression the host evaluates from its queue:
//     (command "NAME" "ARGUMENT" ...)
// with string arguments only, in the escapes of the expression language:
// \" \\ \n \t \r.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cad {

// The strings of the call, the command name first; nothing (with `why`)
// for any other expression.
std::optional<std::vector<std::string>> ParseCommandExpression(std::string_view expression, std::string& why);

}  // namespace cad
