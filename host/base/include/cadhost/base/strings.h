#pragma once

#include <string_view>

namespace cad {

// The white space of the C library's isspace in the "C" locale:
// space, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text without white space at both ends.
std::string_view TrimWhiteSpace(std::string_view text);

}  // namespace cad
