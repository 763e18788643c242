#pragma once

#include <string>
#include <string_view>

namespace cad {

// The white space of the C library's isspace in the "C" locale:
// space, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text without white space at both ends.
std::string_view TrimWhiteSpace(std::string_view text);

// ASCII case: only 'A' to 'Z' and 'a' to 'z' change, every other byte (UTF-8
// included) stays as it is, whatever the C library's locale. Names of
// commands, symbols, variables and file extensions compare this way.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string ToAsciiLower(std::string_view text);
std::string ToAsciiUpper(std::string_view text);

// Equality and order of texts with ASCII letters folded to one case.
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}
bool LessIgnoringAsciiCase(std::string_view a, std::string_view b);

// A text read from a file, safe to show on a terminal or in a message:
// control characters (C0, DEL, and the C1 range, where the code page's
// undefined bytes land) written as \xHH or \u00HH, so that NUL, escape
// sequences and bells of a file are seen instead of acting on the terminal.
std::string PrintableText(std::string_view utf8);

// Length of a UTF-8 text in UTF-16 units, as the platform's buffers count
// characters: a four-byte sequence takes two.
constexpr std::size_t Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

}  // namespace cad
