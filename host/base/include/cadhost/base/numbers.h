#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cad {

// The leading-number rule of the C library's atoi: white space skipped, an
// optional sign, decimal digits; the rest is ignored; 0 without digits.
// Values outside the 32-bit range clamp to its ends.
std::int32_t LeadingInteger(std::string_view text);

// The leading-number rule of strtod for decimal numbers: white space skipped,
// an optional sign, digits with an optional decimal point and an optional
// exponent; the rest is ignored; 0 without a number. The decimal point is
// always '.', whatever the process locale. Rounding is exact (std::from_chars).
// Infinity, NaN and hexadecimal forms are not numbers here; magnitudes beyond
// the double range clamp to the largest finite value, tiny ones give zero.
double LeadingReal(std::string_view text);

// A whole text as a finite real number in C notation ('.' as the decimal
// point, an optional sign and exponent), blanks and tabs around it allowed;
// nothing for anything else. Unlike strtod it ignores the process locale,
// which a Qt application sets from the user's environment (a German locale
// would read "0.5" as 0).
std::optional<double> ParseReal(std::string_view text);

// A real number as printf would write it with "%.*e", "%.*f" or "%.*g" in
// the C locale, whatever the process locale.
std::string FormatReal(double value, std::chars_format format, int precision);

// A real number as a whole number from low to high, truncated toward zero: a
// value outside the range (infinities included) gives the nearer end, NaN
// gives low. Casting such a value to int directly is undefined behaviour.
constexpr int ClampToInt(double value, int low, int high) {
    if (!(value > low)) return low;
    if (!(value < high)) return high;
    return static_cast<int>(value);
}

}  // namespace cad
